/*
 * Writes JSON values as compact UTF-8 onto the end of a byte array, leaving what is already there
 * alone. append() picks the form by type, and arrays and objects call it again for their contents,
 * so nesting in the data becomes recursion depth. Nothing is kept between calls.
 */
#include "jsonwriter.h"

#include <QLocale>

#include <cmath>

namespace JsonWriter {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Grows the buffer once for the worst case, writes through a raw pointer without bounds checks,
// then cuts off the rest. A letter and a newline reserve 2 + 12 = 14 bytes and use 5. Any new
// escape must stay within six bytes per unit.
void appendString(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    // At worst every UTF-16 unit becomes a six-byte \u escape.
    out.resize(start + 2 + 6 * text.size());
    char *d = out.data() + start;
    *d++ = '"';
    const char16_t *s = text.utf16();
    const char16_t *const end = s + text.size();
    while (s < end) {
        const char16_t c = *s++;
        if (c < 0x80) {
            if (c >= 0x20 && c != u'"' && c != u'\\') {
                *d++ = char(c);
                continue;
            }
            *d++ = '\\';
            switch (c) {
            case u'"': *d++ = '"'; break;
            case u'\\': *d++ = '\\'; break;
            case u'\b': *d++ = 'b'; break;
            case u'\f': *d++ = 'f'; break;
            case u'\n': *d++ = 'n'; break;
            case u'\r': *d++ = 'r'; break;
            case u'\t': *d++ = 't'; break;
            default:
                *d++ = 'u';
                *d++ = '0';
                *d++ = '0';
                *d++ = kHex[c >> 4];
                *d++ = kHex[c & 0xF];
            }
        } else if (c < 0x800) {
            *d++ = char(0xC0 | (c >> 6));
            *d++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && s < end && QChar::isLowSurrogate(*s)) {
            // Consumes the second unit as well. The pair D83D DE00 is U+1F600 and becomes F0 9F 98
            // 80: four bytes where twelve were reserved.
            const char32_t u = QChar::surrogateToUcs4(c, *s++);
            *d++ = char(0xF0 | (u >> 18));
            *d++ = char(0x80 | ((u >> 12) & 0x3F));
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
            *d++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate has no UTF-8 form; the escape keeps it, as QJsonDocument does.
            *d++ = '\\';
            *d++ = 'u';
            *d++ = kHex[c >> 12];
            *d++ = kHex[(c >> 8) & 0xF];
            *d++ = kHex[(c >> 4) & 0xF];
            *d++ = kHex[c & 0xF];
        } else {
            *d++ = char(0xE0 | (c >> 12));
            *d++ = char(0x80 | ((c >> 6) & 0x3F));
            *d++ = char(0x80 | (c & 0x3F));
        }
    }
    *d++ = '"';
    out.resize(d - out.constData());
}

void appendNumber(QByteArray &out, const QJsonValue &value)
{
    const double number = value.toDouble();
    // Whole numbers, including integers beyond 2^53 that the value holds exactly.
    const qint64 whole = value.toInteger(0);
    // toInteger(0) also gives 0 for values that are not whole, so the second test singles out a
    // real zero. 2.5 yields whole 0 but number 2.5 and takes the shortest floating form;
    // infinities and NaN end as null.
    if (whole != 0 || number == 0)
        out += QByteArray::number(whole);
    else if (std::isfinite(number))
        out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    else
        out += "null";
}

} // namespace

void append(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        appendNumber(out, value);
        break;
    case QJsonValue::String:
        appendString(out, value.toString());
        break;
    case QJsonValue::Array:
        appendArray(out, value.toArray());
        break;
    case QJsonValue::Object:
        appendObject(out, value.toObject());
        break;
    }
}

// Leaves out the member named by skip, at this level only: nested objects go through append(),
// which passes no skip. An empty skip omits nothing.
void appendObject(QByteArray &out, const QJsonObject &object, QStringView skip)
{
    out += '{';
    bool first = true;
    for (auto it = object.constBegin(), end = object.constEnd(); it != end; ++it) {
        const QString key = it.key();
        if (!skip.isEmpty() && key == skip)
            continue;
        if (!first)
            out += ',';
        // Cleared only after a member passes the skip test; skipping "a" in {"a":1,"b":2}
        // therefore gives {"b":2} without a leading comma.
        first = false;
        appendString(out, key);
        out += ':';
        append(out, it.value());
    }
    out += '}';
}

void appendArray(QByteArray &out, const QJsonArray &array)
{
    out += '[';
    bool first = true;
    for (const QJsonValue &value : array) {
        if (!first)
            out += ',';
        first = false;
        append(out, value);
    }
    out += ']';
}

} // namespace JsonWriter

#include "jsonwriter.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace JsonWriter {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Writes through a raw pointer into the array's spare room and sets the
// array's size once at the end: resizing or appending per token cost more
// than the text conversion itself on a 50,000-message cache.
class Sink
{
public:
    explicit Sink(QByteArray &out)
        : m_out(out)
        , m_used(out.size())
    {
    }
    ~Sink() { m_out.resize(m_used); }
    Sink(const Sink &) = delete;
    Sink &operator=(const Sink &) = delete;

    // Room for at least `count` bytes; valid until the next call.
    char *room(qsizetype count)
    {
        if (m_used + count > m_out.size())
            grow(count);
        return m_out.data() + m_used;
    }
    void commit(const char *end) { m_used = end - m_out.constData(); }
    void put(char c)
    {
        *room(1) = c;
        ++m_used;
    }
    void put(const char *text, qsizetype length)
    {
        std::copy_n(text, length, room(length));
        m_used += length;
    }

private:
    void grow(qsizetype count)
    {
        const qsizetype needed = m_used + count;
        // Uses the capacity reserved by the caller before allocating more.
        m_out.resize(needed <= m_out.capacity() ? m_out.capacity() : std::max(needed, 2 * m_out.capacity() + 256));
    }

    QByteArray &m_out;
    qsizetype m_used;
};

// Whether four UTF-16 units are all printable ASCII other than '"' and '\\',
// that is, go out unchanged. Mail text is mostly such runs.
bool plainAscii4(quint64 units)
{
    constexpr quint64 ones = 0x0001000100010001ULL;
    constexpr quint64 signs = 0x8000800080008000ULL;
    if (units & 0xFF80FF80FF80FF80ULL) // some unit at or above 0x80
        return false;
    constexpr quint64 lows = 0x0080008000800080ULL;
    if (((units + 0x60 * ones) & lows) != lows) // some unit below 0x20
        return false;
    const auto hasZero = [](quint64 x) { return ((x - ones) & ~x & signs) != 0; };
    return !hasZero(units ^ (u'"' * ones)) && !hasZero(units ^ (u'\\' * ones));
}

void appendString(Sink &sink, QStringView text)
{
    // At worst every UTF-16 unit becomes a six-byte \u escape.
    char *d = sink.room(2 + 6 * text.size());
    *d++ = '"';
    const char16_t *s = text.utf16();
    const char16_t *const end = s + text.size();
    while (s < end) {
        while (end - s >= 4) {
            quint64 units;
            std::memcpy(&units, s, sizeof units);
            if (!plainAscii4(units))
                break;
            d[0] = char(s[0]);
            d[1] = char(s[1]);
            d[2] = char(s[2]);
            d[3] = char(s[3]);
            d += 4;
            s += 4;
        }
        if (s == end)
            break;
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
    sink.commit(d);
}

template<typename Value>
void appendNumber(Sink &sink, const Value &value)
{
    const double number = value.toDouble();
    // Whole numbers, including integers beyond 2^53 that the value holds exactly.
    const qint64 whole = value.toInteger(0);
    if (whole != 0 || number == 0) {
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, whole);
        Q_UNUSED(error);
        sink.put(digits, end - digits);
    } else if (std::isfinite(number)) {
        const QByteArray text = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        sink.put(text.constData(), text.size());
    } else {
        sink.put("null", 4);
    }
}

void appendObject(Sink &sink, const QJsonObject &object, QStringView skip);
void appendArray(Sink &sink, const QJsonArray &array);

// Reads members through QJsonValueConstRef: turning each into a QJsonValue
// first would copy every text into a container of its own.
template<typename Value>
void appendValue(Sink &sink, const Value &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        sink.put("null", 4);
        break;
    case QJsonValue::Bool:
        if (value.toBool())
            sink.put("true", 4);
        else
            sink.put("false", 5);
        break;
    case QJsonValue::Double:
        appendNumber(sink, value);
        break;
    case QJsonValue::String:
        appendString(sink, value.toString());
        break;
    case QJsonValue::Array:
        appendArray(sink, value.toArray());
        break;
    case QJsonValue::Object:
        appendObject(sink, value.toObject(), {});
        break;
    }
}

void appendObject(Sink &sink, const QJsonObject &object, QStringView skip)
{
    sink.put('{');
    bool first = true;
    for (auto it = object.constBegin(), end = object.constEnd(); it != end; ++it) {
        const QString key = it.key();
        if (!skip.isEmpty() && key == skip)
            continue;
        if (!first)
            sink.put(',');
        first = false;
        appendString(sink, key);
        sink.put(':');
        appendValue(sink, it.value());
    }
    sink.put('}');
}

void appendArray(Sink &sink, const QJsonArray &array)
{
    sink.put('[');
    for (auto it = array.constBegin(), end = array.constEnd(); it != end; ++it) {
        if (it != array.constBegin())
            sink.put(',');
        appendValue(sink, *it);
    }
    sink.put(']');
}

} // namespace

void append(QByteArray &out, const QJsonValue &value)
{
    Sink sink(out);
    appendValue(sink, value);
}

void appendObject(QByteArray &out, const QJsonObject &object, QStringView skip)
{
    Sink sink(out);
    appendObject(sink, object, skip);
}

void appendArray(QByteArray &out, const QJsonArray &array)
{
    Sink sink(out);
    appendArray(sink, array);
}

} // namespace JsonWriter

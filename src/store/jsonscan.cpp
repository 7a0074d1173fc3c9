/*
 * Works on JSON text in place and speaks in byte offsets, so that a large text need not be built
 * as a document. The strict scanners check the grammar and return the offset past a value, or -1;
 * the quick finders and decoders rely on text that has passed them and check little. The last
 * function walks a top-level object while its bytes still arrive and hands list elements to
 * visitors as offsets. It repeats a strict scan whenever the bytes at hand may have cut it short,
 * which works because the scanners keep no state between calls.
 */
#include "jsonscan.h"

#include "isotime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace JsonScan {

namespace {

// Multiplied by a byte value, this repeats that value in all eight bytes.
constexpr quint64 kOnes = 0x0101010101010101ULL;
constexpr quint64 kHighs = 0x8080808080808080ULL;

inline quint64 hasZeroByte(quint64 x)
{
    // Taking one from a zero byte borrows and sets its top bit; ~x drops bytes that had the bit
    // already. The borrow can also mark a 0x01 just above a zero byte, so the result tells whether
    // there is a zero, not where.
    return (x - kOnes) & ~x & kHighs;
}

// Some byte of the eight is '"', '\\', a control character or not ASCII:
// the string scan must look at it.
inline bool needsLook(quint64 x)
{
    // The same borrow with 0x20: a line feed gives 0x0A - 0x20 = 0xEA, whose top bit is set. The
    // xors below turn a quote or a backslash into a zero byte.
    const quint64 below20 = (x - 0x20 * kOnes) & ~x & kHighs;
    return ((x & kHighs) | below20 | hasZeroByte(x ^ (0x22 * kOnes)) | hasZeroByte(x ^ (0x5C * kOnes))) != 0;
}

inline bool isSpaceByte(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// skipSpace for the scan's inner loops, where text written by us has none.
inline qsizetype skipWhite(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && isSpaceByte(text[at])) [[unlikely]]
        ++at;
    return at;
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), or 0.
int utf8Length(const uchar *p, const uchar *end)
{
    const uchar c = p[0];
    // Tests the bound before the byte, so a sequence cut off by the end of the text gives 0 and is
    // not read past.
    const auto cont = [&](int i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    // Lead bytes 0xC0 and 0xC1 are left out because they could only spell ASCII in two bytes.
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        if (c == 0xE0 && p[1] < 0xA0)
            return 0; // overlong
        if (c == 0xED && p[1] >= 0xA0)
            return 0; // a surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        // Overlong as well: smaller second bytes would spell code points below U+10000, which fit
        // in three bytes.
        if (c == 0xF0 && p[1] < 0x90)
            return 0;
        if (c == 0xF4 && p[1] >= 0x90)
            return 0; // beyond U+10FFFF
        return 4;
    }
    return 0;
}

// at: the opening quote. Returns the offset past the closing quote, or -1.
// `escaped` tells whether any escape was met.
qsizetype scanString(QByteArrayView text, qsizetype at, bool *escaped)
{
    const uchar *const begin = reinterpret_cast<const uchar *>(text.data());
    const uchar *const end = begin + text.size();
    const uchar *p = begin + at + 1;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
#endif
    for (;;) {
        // Set when the sixteen-byte loop has already found the byte to look at, so that the
        // eight-byte loop does not test it again.
        bool found = false;
#if defined(__SSE2__)
        // Sixteen bytes a step: quote, backslash, and (as signed bytes below
        // 0x20) control characters and every byte of a non-ASCII sequence.
        while (end - p >= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i look = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                                              _mm_cmplt_epi8(x, space));
            if (const unsigned mask = unsigned(_mm_movemask_epi8(look))) {
                // The lowest mask bit belongs to the first byte in memory: for abc" the mask ends
                // in 1000 and p moves on by 3.
                p += __builtin_ctz(mask);
                found = true;
                break;
            }
            p += 16;
        }
#endif
        while (!found && end - p >= 8) {
            quint64 x;
            std::memcpy(&x, p, 8);
            // The test does not say which byte it was, so bytes are taken singly from here, and
            // the wide loops are tried again after each one.
            if (needsLook(x))
                break;
            p += 8;
        }
        // The closing quote is missing. A text that has only partly arrived ends here too;
        // Window::step then scans again with more of it.
        if (p >= end)
            return -1;
        const uchar c = *p;
        if (c == '"')
            return p + 1 - begin;
        if (c == '\\') {
            if (escaped)
                *escaped = true;
            if (p + 1 >= end)
                return -1;
            switch (p[1]) {
            case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
                p += 2;
                break;
            case 'u':
                // The whole escape is six bytes: backslash, u and four hex digits.
                if (end - p < 6)
                    return -1;
                for (int i = 2; i < 6; ++i)
                    if (hexValue(char(p[i])) < 0)
                        return -1;
                p += 6;
                break;
            default:
                return -1;
            }
        } else if (c < 0x20) {
            return -1;
        } else if (c >= 0x80) {
            const int n = utf8Length(p, end);
            if (n == 0)
                return -1;
            p += n;
        } else {
            ++p;
        }
    }
}

qsizetype scanNumber(QByteArrayView text, qsizetype at)
{
    const qsizetype n = text.size();
    qsizetype p = at;
    if (p < n && text[p] == '-')
        ++p;
    // Also the refusal for every value that starts with an unknown byte, since scanValue sends
    // those here.
    if (p >= n || !isDigit(text[p]))
        return -1;
    bool plainInteger = true;
    // Nothing may follow a leading zero but a point or an exponent: 012 ends after the 0, and the
    // caller then refuses the 1 where it needs a separator.
    if (text[p] == '0') {
        ++p;
    } else {
        while (p < n && isDigit(text[p]))
            ++p;
    }
    if (p < n && text[p] == '.') {
        plainInteger = false;
        ++p;
        if (p >= n || !isDigit(text[p]))
            return -1;
        while (p < n && isDigit(text[p]))
            ++p;
    }
    if (p < n && (text[p] == 'e' || text[p] == 'E')) {
        plainInteger = false;
        ++p;
        if (p < n && (text[p] == '+' || text[p] == '-'))
            ++p;
        if (p >= n || !isDigit(text[p]))
            return -1;
        while (p < n && isDigit(text[p]))
            ++p;
    }
    // The reader refuses numbers that are no finite double (1e400) and those
    // that round to nothing (1e-400); short integers cannot be either.
    if (!plainInteger || p - at > 15) {
        // Converted only to learn whether it can be; the value itself is dropped.
        double value = 0;
        const auto [ptr, error] = std::from_chars(text.data() + at, text.data() + p, value);
        if (error != std::errc() || ptr != text.data() + p)
            return -1;
    }
    return p;
}

bool literalAt(QByteArrayView text, qsizetype at, QByteArrayView word)
{
    // Only the word is compared: in trueX the X is left for the caller, which finds no separator
    // there.
    return text.size() - at >= word.size() && std::memcmp(text.data() + at, word.data(), size_t(word.size())) == 0;
}

qsizetype scanValue(QByteArrayView text, qsizetype at, int depth);

qsizetype scanArray(QByteArrayView text, qsizetype at, int depth)
{
    // Bounds the recursion between scanValue, scanArray and scanObject, and with it the stack that
    // deeply nested text can use.
    if (depth > kMaxDepth)
        return -1;
    qsizetype p = skipWhite(text, at + 1);
    if (p < text.size() && text[p] == ']')
        return p + 1;
    for (;;) {
        p = scanValue(text, p, depth);
        if (p < 0)
            return -1;
        p = skipWhite(text, p);
        if (p >= text.size())
            return -1;
        if (text[p] == ']')
            return p + 1;
        if (text[p] != ',')
            return -1;
        // After a comma a value has to follow: in [1,] the next round meets the bracket, which
        // scanValue refuses.
        p = skipWhite(text, p + 1);
    }
}

// Reads one member's name and colon; returns the offset of its value.
qsizetype scanKey(QByteArrayView text, qsizetype at, Member *member)
{
    if (at >= text.size() || text[at] != '"')
        return -1;
    bool escaped = false;
    const qsizetype end = scanString(text, at, &escaped);
    if (end < 0)
        return -1;
    if (member) {
        // Leaves out both quotes: for "id" at offset 0 the string ends at 4, and the slice takes 2
        // bytes from offset 1.
        member->rawKey = text.sliced(at + 1, end - at - 2);
        member->keyEscaped = escaped;
    }
    qsizetype p = skipWhite(text, end);
    if (p >= text.size() || text[p] != ':')
        return -1;
    return skipWhite(text, p + 1);
}

// Validates an object; with `members`, records each member.
qsizetype scanObject(QByteArrayView text, qsizetype at, int depth, std::vector<Member> *members)
{
    if (depth > kMaxDepth)
        return -1;
    qsizetype p = skipWhite(text, at + 1);
    if (p < text.size() && text[p] == '}')
        return p + 1;
    for (;;) {
        // Made in place; nested values scan without a list, so it stays put.
        Member *member = members ? &members->emplace_back() : nullptr;
        p = scanKey(text, p, member);
        if (p < 0)
            return -1;
        const qsizetype valueEnd = scanValue(text, p, depth);
        if (valueEnd < 0)
            return -1;
        if (member) {
            // Filled in only once the value has passed, so after a failure the last entry of the
            // list may be incomplete.
            member->valueBegin = p;
            member->valueEnd = valueEnd;
        }
        p = skipWhite(text, valueEnd);
        if (p >= text.size())
            return -1;
        if (text[p] == '}')
            return p + 1;
        if (text[p] != ',')
            return -1;
        p = skipWhite(text, p + 1);
    }
}

qsizetype scanValue(QByteArrayView text, qsizetype at, int depth)
{
    if (at >= text.size())
        return -1;
    switch (text[at]) {
    case '{':
        // Members of nested objects are checked but not recorded; a caller that wants them runs
        // membersOf on the value's offset.
        return scanObject(text, at, depth + 1, nullptr);
    case '[':
        return scanArray(text, at, depth + 1);
    case '"':
        return scanString(text, at, nullptr);
    case 't':
        return literalAt(text, at, "true") ? at + 4 : -1;
    case 'f':
        return literalAt(text, at, "false") ? at + 5 : -1;
    case 'n':
        return literalAt(text, at, "null") ? at + 4 : -1;
    default:
        return scanNumber(text, at);
    }
}

// Past the closing quote of an already validated string.
qsizetype endOfString(QByteArrayView text, qsizetype at)
{
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    const char *p = begin + at + 1;
    for (;;) {
        // Jumps from quote to quote, which is enough because the text has been validated: only
        // escaping has to be settled.
        const char *quote = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
        if (!quote)
            return text.size();
        // A quote preceded by an odd number of backslashes is escaped.
        const char *b = quote;
        // Counts the backslashes right before the quote. In a\" there is one, so the quote is
        // escaped; in a\\" there are two, which pair up, and the quote closes the string.
        while (b > p && b[-1] == '\\')
            --b;
        if (((quote - b) & 1) == 0)
            return quote + 1 - begin;
        p = quote + 1;
    }
}

void appendDecoded(QString &out, QByteArrayView inner)
{
    qsizetype i = 0;
    const qsizetype n = inner.size();
    while (i < n) {
        qsizetype run = i;
        // A stretch without escapes is decoded in one go. Cutting at a backslash cannot split a
        // character, as bytes of a multi-byte sequence are 0x80 or higher.
        while (run < n && inner[run] != '\\')
            ++run;
        if (run > i)
            out.append(QString::fromUtf8(inner.sliced(i, run - i)));
        if (run >= n)
            break;
        const char e = inner[run + 1];
        switch (e) {
        case 'b': out.append(QChar(u'\b')); break;
        case 'f': out.append(QChar(u'\f')); break;
        case 'n': out.append(QChar(u'\n')); break;
        case 'r': out.append(QChar(u'\r')); break;
        case 't': out.append(QChar(u'\t')); break;
        case 'u': {
            char16_t unit = 0;
            for (int k = 2; k < 6; ++k)
                unit = char16_t(unit * 16 + hexValue(inner[run + k]));
            out.append(QChar(unit));
            i = run + 6;
            continue;
        }
        // Quote, backslash and slash stand for themselves.
        default: out.append(QLatin1Char(e)); break;
        }
        i = run + 2;
    }
}

} // namespace

qsizetype skipSpace(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && isSpaceByte(text[at]))
        ++at;
    return at;
}

qsizetype skipValue(QByteArrayView text, qsizetype at, int depth)
{
    return scanValue(text, at, depth);
}

bool validate(QByteArrayView text)
{
    const qsizetype end = scanValue(text, skipSpace(text, 0), 0);
    // Only white space may follow the value, so {} {} is refused; an empty text fails already in
    // scanValue.
    return end >= 0 && skipSpace(text, end) == text.size();
}

qsizetype endOfValue(QByteArrayView text, qsizetype at)
{
    const char c = text[at];
    if (c == '"')
        return endOfString(text, at);
    if (c == '{' || c == '[') {
        // Counts both kinds of bracket together, which validated text allows. Strings are passed
        // whole so that brackets inside them do not count: {"a":"}"} ends at offset 9, not at the
        // inner brace.
        int depth = 0;
        qsizetype p = at;
        while (p < text.size()) {
            const char d = text[p];
            if (d == '"') {
                p = endOfString(text, p);
                continue;
            }
            if (d == '{' || d == '[') {
                ++depth;
            } else if (d == '}' || d == ']') {
                if (--depth == 0)
                    return p + 1;
            }
            ++p;
        }
        return text.size();
    }
    // A number or a literal has no end mark of its own, so it runs up to the next separator,
    // closing bracket or white space.
    qsizetype p = at;
    while (p < text.size() && text[p] != ',' && text[p] != '}' && text[p] != ']' && !isSpaceByte(text[p]))
        ++p;
    return p;
}

void membersOf(QByteArrayView text, qsizetype at, std::vector<Member> &out)
{
    // Cleared, not replaced, so a caller that passes the same vector for many objects reuses its
    // memory.
    out.clear();
    qsizetype p = skipSpace(text, at + 1);
    while (p < text.size() && text[p] == '"') {
        Member member;
        const qsizetype keyEnd = endOfString(text, p);
        member.rawKey = text.sliced(p + 1, keyEnd - p - 2);
        member.keyEscaped = member.rawKey.contains('\\');
        // The inner call stops at the colon, + 1 passes it, and the outer call finds the value.
        p = skipSpace(text, skipSpace(text, keyEnd) + 1);
        member.valueBegin = p;
        member.valueEnd = endOfValue(text, p);
        out.push_back(member);
        p = skipSpace(text, member.valueEnd);
        if (p >= text.size() || text[p] != ',')
            break;
        p = skipSpace(text, p + 1);
    }
}

QString keyText(const Member &member)
{
    if (!member.keyEscaped)
        return QString::fromUtf8(member.rawKey);
    QString out;
    appendDecoded(out, member.rawKey);
    return out;
}

QByteArray keyBytes(const Member &member)
{
    // Nothing is copied: the result is valid only as long as the bytes the key points to. An
    // escaped key gives bytes of its own.
    if (!member.keyEscaped)
        return QByteArray::fromRawData(member.rawKey.data(), member.rawKey.size());
    return keyText(member).toUtf8();
}

bool keyIs(const Member &member, QStringView name)
{
    if (member.keyEscaped)
        return keyText(member) == name;
    // A name beyond ASCII has to be compared as decoded text. For an ASCII name one byte is one
    // character, so the loop below compares sizes and bytes without building a string.
    for (const QChar c : name)
        if (c.unicode() >= 0x80)
            return QString::fromUtf8(member.rawKey) == name;
    if (member.rawKey.size() != name.size())
        return false;
    // The uchar cast keeps key bytes from 0x80 up from turning negative, so they differ from any
    // ASCII character.
    for (qsizetype i = 0; i < name.size(); ++i)
        if (char16_t(uchar(member.rawKey[i])) != name[i].unicode())
            return false;
    return true;
}

std::optional<qint64> timeAt(QByteArrayView text, qsizetype begin, qsizetype end)
{
    if (end - begin < 2 || text[begin] != '"')
        return std::nullopt;
    QByteArrayView inner;
    // Without escapes the bytes between the quotes are the text itself and can be parsed where
    // they lie; otherwise the string is decoded first.
    if (plainStringAt(text, begin, end, inner))
        return parseAsciiTimeMs(inner);
    return parseTimeMs(stringAt(text, begin, end));
}

bool plainStringAt(QByteArrayView text, qsizetype begin, qsizetype end, QByteArrayView &inner)
{
    if (end - begin < 2 || text[begin] != '"')
        return false;
    // Set before the check for escapes, so `inner` holds the raw bytes even when the answer is
    // false because of a backslash.
    inner = text.sliced(begin + 1, end - begin - 2);
    return !std::memchr(inner.data(), '\\', size_t(inner.size()));
}

QString stringAt(QByteArrayView text, qsizetype begin, qsizetype end)
{
    if (end - begin < 2 || text[begin] != '"')
        return QString();
    const QByteArrayView inner = text.sliced(begin + 1, end - begin - 2);
    if (!inner.contains('\\'))
        return QString::fromUtf8(inner);
    QString out;
    // Enough for the whole result: an escape of two or six bytes gives one UTF-16 unit, and UTF-8
    // never gives more units than it has bytes.
    out.reserve(inner.size());
    appendDecoded(out, inner);
    return out;
}

QJsonValue valueAt(QByteArrayView text, qsizetype begin, qsizetype end)
{
    // An empty range stands for a value that is not there, which is not the same as a JSON null.
    if (begin >= end)
        return QJsonValue(QJsonValue::Undefined);
    // The first byte settles the type, as the range is expected to hold one validated value.
    switch (text[begin]) {
    case '"':
        return QJsonValue(stringAt(text, begin, end));
    case 't':
        return QJsonValue(true);
    case 'f':
        return QJsonValue(false);
    case 'n':
        return QJsonValue(QJsonValue::Null);
    case '{':
    case '[': {
        const QJsonDocument document =
                QJsonDocument::fromJson(QByteArray::fromRawData(text.data() + begin, end - begin));
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    default:
        break;
    }
    // Integers that fit are kept exact, as the reader keeps them.
    const QByteArrayView number = text.sliced(begin, end - begin);
    // Eighteen characters cannot overflow a qint64, whose largest value has nineteen digits.
    // Longer numbers, fractions and exponents take the way below.
    if (number.size() <= 18 && !number.contains('.') && !number.contains('e') && !number.contains('E')) {
        qint64 value = 0;
        const auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (error == std::errc() && ptr == number.data() + number.size())
            return QJsonValue(value);
    }
    // QJsonDocument reads only an array or an object at the top, so 1.5 is parsed as [1.5] and
    // taken out again.
    QByteArray wrapped;
    wrapped.reserve(number.size() + 2);
    wrapped += '[';
    wrapped += number;
    wrapped += ']';
    return QJsonDocument::fromJson(wrapped).array().at(0);
}

namespace {

// The part of a text that has arrived. A step scans what is there; its
// result stands when it ended before the last byte seen (or the text is
// whole), else it runs again over more. Steps have no effect until they
// stand, so a step cut short by the end of what arrived is simply redone.
class Window
{
public:
    Window(QByteArrayView text, const Arrival &arrival)
        : m_text(text)
        , m_arrival(arrival)
        , m_seen(arrival ? arrival(kAhead) : text.size())
    {
    }

    // Runs `scan` over the bytes seen so far and returns its result once it stands. A scan may run
    // several times, so what it writes has to be overwritten or cleared on each run.
    template<typename Scan>
    qsizetype step(qsizetype at, Scan &&scan)
    {
        for (;;) {
            if (m_seen < 0)
                return -1;
            const qsizetype result = scan(m_text.first(m_seen));
            // A result that touches the end of the bytes seen proves nothing: 12 may go on as 123,
            // and -1 may only mean a value cut in half. With the whole text present either result
            // is final.
            if ((result >= 0 && result < m_seen) || m_seen == m_text.size())
                return result;
            // Twice the part already tried: a long value is scanned again
            // only a few times.
            m_seen = m_arrival(std::max(m_seen + kAhead, at + 2 * (m_seen - at)));
        }
    }
    // Waits for the whole text, which may come in several pieces yet;
    // false when it does not come.
    bool whole()
    {
        // A negative count means that no more will come; it ends the loop and cannot equal the
        // size.
        while (m_seen >= 0 && m_seen < m_text.size())
            m_seen = m_arrival(m_text.size());
        return m_seen == m_text.size();
    }

private:
    static constexpr qsizetype kAhead = 256 * 1024;
    QByteArrayView m_text;
    // Held by reference, so the caller's function has to outlive the window.
    const Arrival &m_arrival;
    qsizetype m_seen;
};

// Past white space and a ',' (and the white space after it), or past
// `close`, telling which in `closed`; -1 when neither follows.
qsizetype afterSeparator(QByteArrayView text, qsizetype at, char close, bool &closed)
{
    const qsizetype p = skipSpace(text, at);
    // Assigned on every call, so a repeated run replaces what a run over cut text had left.
    closed = p < text.size() && text[p] == close;
    if (closed)
        return p + 1;
    if (p >= text.size() || text[p] != ',')
        return -1;
    return skipSpace(text, p + 1);
}

} // namespace

bool scanObject(QByteArrayView text, std::vector<ListVisitor> &lists, std::vector<Member> *top, const Arrival &arrival)
{
    Window window(text, arrival);
    const auto separator = [&](qsizetype at, char close, bool &closed) {
        return window.step(at, [&](QByteArrayView seen) { return afterSeparator(seen, at, close, closed); });
    };
    // Gives the offset of the first key or of the closing brace; text that does not start with an
    // object is refused.
    qsizetype p = window.step(0, [](QByteArrayView seen) -> qsizetype {
        const qsizetype q = skipSpace(seen, 0);
        return q < seen.size() && seen[q] == '{' ? skipSpace(seen, q + 1) : -1;
    });
    if (p < 0)
        return false;
    std::vector<Member> members;
    bool closed = false;
    // The byte at p may be read directly: step returns an offset below the bytes seen unless the
    // whole text is there.
    if (p < text.size() && text[p] == '}') {
        ++p;
        closed = true;
    }
    while (!closed) {
        Member key;
        p = window.step(p, [&](QByteArrayView seen) { return scanKey(seen, p, &key); });
        if (p < 0)
            return false;
        ListVisitor *list = nullptr;
        // The search does not stop at a match, so of two visitors with the same name the later one
        // is used.
        for (ListVisitor &candidate : lists)
            if (keyIs(key, candidate.name))
                list = &candidate;
        qsizetype valueEnd = -1;
        if (list) {
            // A kind other than 0 means this list was met before, as with a repeated name; the
            // visitor is told to start over before the new value's elements come. The kinds set
            // below are 1 for null, 2 for an array and 3 for anything else.
            if (list->kind != 0 && list->restart)
                list->restart();
            if (p < text.size() && text[p] == '[') {
                list->kind = 2;
                qsizetype q = window.step(p, [p](QByteArrayView seen) { return skipSpace(seen, p + 1); });
                if (q < 0)
                    return false;
                // An empty array is told apart here, since the loop below expects an element
                // first; the visitor is not called for it.
                if (q < text.size() && text[q] == ']') {
                    valueEnd = q + 1;
                } else {
                    for (;;) {
                        const qsizetype at = q;
                        const qsizetype elementEnd = window.step(at, [&](QByteArrayView seen) {
                            // This scan may run again over more bytes, and members from the
                            // shorter try must not stay in the list.
                            members.clear();
                            // The top object is level 1, its array level 2 and an element level 3.
                            // scanObject is given the level itself, while scanValue adds one to
                            // the 2 it gets.
                            if (at < seen.size() && seen[at] == '{')
                                return scanObject(seen, at, 3, &members);
                            return scanValue(seen, at, 2);
                        });
                        // Elements are handed over as soon as they stand, before the rest of the
                        // text is known to be valid, so a visitor can have received some when the
                        // whole scan returns false. A visitor's own false ends the scan too.
                        if (elementEnd < 0 || !list->element(at, elementEnd, members))
                            return false;
                        bool end = false;
                        q = separator(elementEnd, ']', end);
                        if (q < 0)
                            return false;
                        if (end) {
                            valueEnd = q;
                            break;
                        }
                    }
                }
            } else {
                int kind = 3;
                valueEnd = window.step(p, [&](QByteArrayView seen) {
                    // Decided inside the step because the bytes may not have arrived before it; a
                    // cut nu counts as 3 until the next run corrects it.
                    kind = literalAt(seen, p, "null") ? 1 : 3;
                    return scanValue(seen, p, 1);
                });
                list->kind = kind;
            }
        } else {
            valueEnd = window.step(p, [p](QByteArrayView seen) { return scanValue(seen, p, 1); });
        }
        if (valueEnd < 0)
            return false;
        // Lists are recorded here as well as plain members, with offsets that valueAt and the
        // other readers accept.
        if (top) {
            key.valueBegin = p;
            key.valueEnd = valueEnd;
            top->push_back(key);
        }
        // Sets `closed` at the brace, which ends the loop. After a comma the next round needs a
        // key, so a trailing comma is refused.
        p = separator(valueEnd, '}', closed);
        if (p < 0)
            return false;
    }
    // The rest has to arrive before it is read: only white space may follow the object, and a text
    // that never becomes complete is refused even if its object was.
    return window.whole() && skipSpace(text, p) == text.size();
}

} // namespace JsonScan

/*
 * Cuts mail HTML into tokens that lie end to end over the source, and decodes the character
 * references, URLs and inline styles found in them. next() picks the token kind from the
 * characters at m_pos and hands tags to tag(), which moves m_pos past the tag; follow() then
 * updates m_foreign and m_rawEnd, which tell the following call whether to read markup or raw
 * text. Names, attribute values and style declarations are views into the caller's text, which has
 * to outlive them.
 */
#include "htmlscan.h"

#include <QHash>

namespace html {

namespace {

// Attributes kept per tag; the rest stay in the source text, unread.
constexpr qsizetype kMaxAttributes = 64;

// Exactly the five characters HTML counts as white space. QChar::isSpace() would also accept a
// no-break space and so end names and unquoted values too early.
bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\f' || u == u'\r';
}

bool isAsciiAlpha(QChar c)
{
    // Setting bit 0x20 folds upper case onto lower: "A" (0x41) becomes "a" (0x61), while the
    // neighbours "@" and "[" land on 0x60 and 0x7b, just outside the range.
    const char16_t u = c.unicode() | 0x20;
    return u >= u'a' && u <= u'z';
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiAlpha(c) || (c.unicode() >= u'0' && c.unicode() <= u'9');
}

bool oneOf(QStringView name, std::initializer_list<QStringView> names)
{
    for (const QStringView n : names)
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isRawTextElement(QStringView name)
{
    return oneOf(name, {u"script", u"style", u"textarea", u"title", u"xmp", u"iframe", u"noembed", u"noframes",
                        u"plaintext"});
}

// HTML start tags that end svg or math content where they appear.
bool breaksOutOfForeignContent(QStringView name)
{
    return oneOf(name, {u"b",     u"big",     u"blockquote", u"body", u"br",   u"center", u"code", u"dd",
                        u"div",   u"dl",      u"dt",         u"em",   u"embed", u"h1",    u"h2",   u"h3",
                        u"h4",    u"h5",      u"h6",         u"head", u"hr",   u"i",      u"img",  u"li",
                        u"listing", u"menu",  u"meta",       u"nobr", u"ol",   u"p",      u"pre",  u"ruby",
                        u"s",     u"small",   u"span",       u"strong", u"strike", u"sub", u"sup", u"table",
                        u"tt",    u"u",       u"ul",         u"var"});
}

// Built once, on first use. Lookup is case-sensitive, hence the capitals in "Tab" and "NewLine".
const QHash<QString, char32_t> &namedEntities()
{
    static const QHash<QString, char32_t> entities = {
        {QStringLiteral("amp"), U'&'},      {QStringLiteral("lt"), U'<'},       {QStringLiteral("gt"), U'>'},
        {QStringLiteral("quot"), U'"'},     {QStringLiteral("apos"), U'\''},    {QStringLiteral("nbsp"), 0xa0},
        {QStringLiteral("colon"), U':'},    {QStringLiteral("sol"), U'/'},      {QStringLiteral("bsol"), U'\\'},
        {QStringLiteral("period"), U'.'},   {QStringLiteral("comma"), U','},    {QStringLiteral("lpar"), U'('},
        {QStringLiteral("rpar"), U')'},     {QStringLiteral("num"), U'#'},      {QStringLiteral("percnt"), U'%'},
        {QStringLiteral("quest"), U'?'},    {QStringLiteral("equals"), U'='},   {QStringLiteral("commat"), U'@'},
        {QStringLiteral("Tab"), U'\t'},     {QStringLiteral("NewLine"), U'\n'}, {QStringLiteral("excl"), U'!'},
        {QStringLiteral("dollar"), U'$'},   {QStringLiteral("lowbar"), U'_'},   {QStringLiteral("plus"), U'+'},
        {QStringLiteral("ast"), U'*'},      {QStringLiteral("semi"), U';'},     {QStringLiteral("lsqb"), U'['},
        {QStringLiteral("rsqb"), U']'},     {QStringLiteral("lcub"), U'{'},     {QStringLiteral("rcub"), U'}'},
        {QStringLiteral("verbar"), U'|'},   {QStringLiteral("hellip"), 0x2026}, {QStringLiteral("mdash"), 0x2014},
        {QStringLiteral("ndash"), 0x2013},  {QStringLiteral("lsquo"), 0x2018}, {QStringLiteral("rsquo"), 0x2019},
        {QStringLiteral("ldquo"), 0x201c},  {QStringLiteral("rdquo"), 0x201d}, {QStringLiteral("copy"), 0xa9},
        {QStringLiteral("reg"), 0xae},      {QStringLiteral("trade"), 0x2122}, {QStringLiteral("zwnj"), 0x200c},
        {QStringLiteral("zwj"), 0x200d},    {QStringLiteral("shy"), 0xad},     {QStringLiteral("middot"), 0xb7},
        {QStringLiteral("bull"), 0x2022},   {QStringLiteral("laquo"), 0xab},   {QStringLiteral("raquo"), 0xbb},
        {QStringLiteral("euro"), 0x20ac},
    };
    return entities;
}

void appendCodePoint(QString &out, char32_t c)
{
    // Zero, surrogates and numbers past the last code point become U+FFFD, so a numeric reference
    // can't put a null or half a surrogate pair into the result.
    if (c == 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        c = 0xfffd;
    out += QStringView(QChar::fromUcs4(c));
}

} // namespace

// The pointer leads into this token's own attribute list, so it is valid only while the token
// lives and the list is unchanged.
const Attribute *Token::attribute(QStringView attributeName) const
{
    for (const Attribute &a : attributes)
        if (a.name.compare(attributeName, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

Token Scanner::next()
{
    // Raw text comes before the end-of-text check: a style tag that closes the source is still
    // followed by its RawText token, here an empty one.
    if (!m_rawEnd.isEmpty())
        return rawText();
    const qsizetype size = m_text.size();
    if (m_pos >= size)
        return Token{Token::End, size, size};
    const qsizetype start = m_pos;
    if (m_text[start] == u'<' && start + 1 < size) {
        const QChar c = m_text[start + 1];
        if (isAsciiAlpha(c)) {
            Token t = tag(start, false);
            follow(t);
            return t;
        }
        // "</" counts as an end tag only before a letter; "</>" and "</ b>" fall through to the
        // bogus comment below.
        if (c == u'/' && start + 2 < size && isAsciiAlpha(m_text[start + 2])) {
            Token t = tag(start, true);
            follow(t);
            return t;
        }
        const bool comment = c == u'!' && m_text.sliced(start + 2).startsWith(u"--");
        if (comment) {
            // Ends at "-->" or "--!>"; "<!-->" and "<!--->" end at once.
            qsizetype i = start + 4;
            qsizetype end = size;
            if (i < size && m_text[i] == u'>')
                end = i + 1;
            else if (i + 1 < size && m_text[i] == u'-' && m_text[i + 1] == u'>')
                end = i + 2;
            else {
                // Without a closing mark the loop runs out and end keeps the value size: the
                // comment swallows the rest of the text.
                for (; i + 2 < size; ++i) {
                    if (m_text[i] != u'-' || m_text[i + 1] != u'-')
                        continue;
                    if (m_text[i + 2] == u'>') {
                        end = i + 3;
                        break;
                    }
                    if (i + 3 < size && m_text[i + 2] == u'!' && m_text[i + 3] == u'>') {
                        end = i + 4;
                        break;
                    }
                }
            }
            m_pos = end;
            return Token{Token::Comment, start, end};
        }
        if (c == u'!' || c == u'?' || c == u'/') {
            // A bogus comment, up to the next ">".
            const qsizetype close = m_text.indexOf(u'>', start + 2);
            m_pos = close < 0 ? size : close + 1;
            return Token{Token::Comment, start, m_pos};
        }
    }
    // Text runs to the next "<" (a lone "<" is text too).
    const qsizetype lt = m_text.indexOf(u'<', start + 1);
    m_pos = lt < 0 ? size : lt;
    return Token{Token::Text, start, m_pos};
}

// Expects "<" or "</" plus a letter at the given position, as next() has checked, so the name is
// never empty. It leaves m_pos behind the closing ">", or at the end of the text if there is none.
Token Scanner::tag(qsizetype at, bool end)
{
    const qsizetype size = m_text.size();
    Token t;
    t.kind = end ? Token::EndTag : Token::StartTag;
    t.begin = at;
    qsizetype i = at + (end ? 2 : 1);
    const qsizetype nameStart = i;
    while (i < size && !isSpace(m_text[i]) && m_text[i] != u'/' && m_text[i] != u'>')
        ++i;
    t.name = m_text.sliced(nameStart, i - nameStart);
    while (i < size) {
        const QChar c = m_text[i];
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == u'>') {
            ++i;
            t.end = i;
            m_pos = i;
            return t;
        }
        if (c == u'/') {
            ++i;
            // Only a "/" directly before ">" marks the tag as self-closing: "<br/>" does, "<br /
            // >" does not.
            t.selfClosing = i < size && m_text[i] == u'>';
            continue;
        }
        t.selfClosing = false;
        Attribute a;
        a.begin = i;
        // Stepping over the first character unseen also guarantees progress. "<a =x>" has one
        // attribute, named "=x", without a value.
        ++i; // the first character may be "="
        while (i < size && !isSpace(m_text[i]) && m_text[i] != u'/' && m_text[i] != u'>' && m_text[i] != u'=')
            ++i;
        a.name = m_text.sliced(a.begin, i - a.begin);
        // Looks past spaces for "=" with a second index; if none follows, i stays at the end of
        // the name and the spaces are not counted as part of the attribute.
        qsizetype j = i;
        while (j < size && isSpace(m_text[j]))
            ++j;
        if (j < size && m_text[j] == u'=') {
            ++j;
            while (j < size && isSpace(m_text[j]))
                ++j;
            if (j < size && (m_text[j] == u'"' || m_text[j] == u'\'')) {
                const qsizetype close = m_text.indexOf(m_text[j], j + 1);
                const qsizetype valueEnd = close < 0 ? size : close;
                a.value = m_text.sliced(j + 1, valueEnd - j - 1);
                i = close < 0 ? size : close + 1;
            } else {
                const qsizetype valueStart = j;
                // "/" does not end an unquoted value: "<a href=x/>" has the value "x/" and is not
                // self-closing.
                while (j < size && !isSpace(m_text[j]) && m_text[j] != u'>')
                    ++j;
                a.value = m_text.sliced(valueStart, j - valueStart);
                i = j;
            }
        }
        a.end = i;
        // Attributes past the limit are still read, so the tag ends in the right place, but not
        // stored. The limit also bounds the search for a repeated name.
        if (t.attributes.size() < kMaxAttributes && !t.attribute(a.name))
            t.attributes.append(a);
    }
    // The text ends inside the tag: the engine drops it.
    t.end = size;
    m_pos = size;
    return t;
}

// Keeps the state that decides how the next token is read; next() calls it once for each tag,
// after tag() has moved m_pos. m_foreign counts open svg and math elements together, without
// telling them apart.
void Scanner::follow(const Token &token)
{
    if (token.kind == Token::EndTag) {
        if (m_foreign > 0 && (token.is(u"svg") || token.is(u"math")))
            --m_foreign;
        else if (m_foreign > 0 && (token.is(u"p") || token.is(u"br")))
            m_foreign = 0;
        return;
    }
    if (m_foreign > 0) {
        if (breaksOutOfForeignContent(token.name))
            m_foreign = 0;
        else if ((token.is(u"svg") || token.is(u"math")) && !token.selfClosing)
            ++m_foreign;
        // Still inside svg or math, a style or script tag must not set m_rawEnd, because its
        // content is markup there. Returning here also keeps a nested svg from resetting the depth
        // to 1.
        if (m_foreign > 0)
            return;
    }
    // The self-closing mark means nothing on an HTML element: "<style/>" starts a style sheet.
    if (m_rawTextElements && isRawTextElement(token.name))
        m_rawEnd = token.name.toString().toLower();
    else if ((token.is(u"svg") || token.is(u"math")) && !token.selfClosing)
        m_foreign = 1;
}

// Reads up to, but not including, the end tag that matches m_rawEnd; next() then returns that tag
// as an ordinary EndTag. Without a match, and for plaintext, the content runs to the end of the
// text.
Token Scanner::rawText()
{
    const qsizetype size = m_text.size();
    const qsizetype start = m_pos;
    qsizetype end = size;
    if (m_rawEnd != u"plaintext") {
        const qsizetype nameLength = m_rawEnd.size();
        for (qsizetype i = m_text.indexOf(u"</", start); i >= 0; i = m_text.indexOf(u"</", i + 2)) {
            const qsizetype after = i + 2 + nameLength;
            // Later matches lie further right, so the name can't fit behind them either.
            if (after > size)
                break;
            if (m_text.sliced(i + 2, nameLength).compare(m_rawEnd, Qt::CaseInsensitive) != 0)
                continue;
            // The name must end here as well: "</styles>" does not close a style element.
            if (after == size || isSpace(m_text[after]) || m_text[after] == u'/' || m_text[after] == u'>') {
                end = i;
                break;
            }
        }
    }
    // Has to be cleared, or every later call would come back here and return an empty token before
    // the same end tag.
    m_rawEnd.clear();
    m_pos = end;
    return Token{Token::RawText, start, end};
}

// One pass, with the output never read again: "&amp;lt;" becomes "&lt;" and not "<".
QString decodeEntities(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        if (j < size && text[j] == u'#') {
            ++j;
            const bool hex = j < size && (text[j] == u'x' || text[j] == u'X');
            if (hex)
                ++j;
            const auto digitOf = [hex](QChar ch) {
                const char16_t d = ch.unicode();
                if (d >= u'0' && d <= u'9')
                    return int(d - u'0');
                if (hex && (d | 0x20) >= u'a' && (d | 0x20) <= u'f')
                    return int((d | 0x20) - u'a' + 10);
                return -1;
            };
            char32_t value = 0;
            const qsizetype digitsStart = j;
            for (int digit = 0; j < size && (digit = digitOf(text[j])) >= 0; ++j) {
                // Past the last code point the value only has to stay out of range.
                if (value <= 0x10ffff)
                    value = value * (hex ? 16 : 10) + char32_t(digit);
            }
            // No digits, as in "&#;" or "&#x;": the "&" is kept and the rest is copied as plain
            // text.
            if (j == digitsStart) {
                out += c;
                ++i;
                continue;
            }
            if (j < size && text[j] == u';')
                ++j;
            appendCodePoint(out, value);
            i = j;
            continue;
        }
        // Takes at most 32 characters as a name, so a long run of letters after each "&" costs a
        // bounded amount of work.
        while (j < size && j - i <= 32 && isAsciiAlnum(text[j]))
            ++j;
        const QString name = text.sliced(i + 1, j - i - 1).toString();
        const auto found = namedEntities().constFind(name);
        const bool terminated = j < size && text[j] == u';';
        // Without ";" only the oldest names count, and not before a letter, digit or "=".
        const bool legacy = name == u"amp" || name == u"lt" || name == u"gt" || name == u"quot" || name == u"nbsp";
        if (found != namedEntities().constEnd()
            && (terminated || (legacy && (j >= size || (!isAsciiAlnum(text[j]) && text[j] != u'='))))) {
            appendCodePoint(out, *found);
            i = terminated ? j + 1 : j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Decoding comes first, since a line break may itself be written as a reference: " ht&#10;tp:x "
// decodes to a broken "http:x" with spaces around it, then loses the line break and lastly the
// outer spaces.
QString urlValue(QStringView raw)
{
    QString url = decodeEntities(raw);
    url.removeIf([](QChar c) { return c == u'\t' || c == u'\n' || c == u'\r'; });
    qsizetype from = 0;
    qsizetype to = url.size();
    while (from < to && url[from].unicode() <= 0x20)
        ++from;
    while (to > from && url[to - 1].unicode() <= 0x20)
        --to;
    return from == 0 && to == url.size() ? url : url.sliced(from, to - from);
}

// For "background: url(a;b); color: red" the ";" in brackets is skipped at depth 1, giving
// ("background", " url(a;b)") and (" color", " red"). Spaces are kept, so callers trim as needed.
QList<std::pair<QStringView, QStringView>> styleDeclarations(QStringView style)
{
    QList<std::pair<QStringView, QStringView>> out;
    const qsizetype n = style.size();
    qsizetype i = 0;
    while (i < n && out.size() < 256) {
        const qsizetype start = i;
        qsizetype colon = -1;
        int depth = 0;
        QChar quote;
        for (; i < n; ++i) {
            const QChar c = style[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'"' || c == u'\'')
                quote = c;
            else if (c == u'(')
                ++depth;
            else if (c == u')' && depth > 0)
                --depth;
            else if (c == u':' && colon < 0 && depth == 0)
                colon = i;
            else if (c == u';' && depth == 0)
                break;
        }
        // Drops pieces with no colon or with nothing before it, such as the empty one in ";;".
        if (colon > start)
            out.append({style.sliced(start, colon - start), style.sliced(colon + 1, i - colon - 1)});
        ++i;
    }
    return out;
}

// Compares only the start of the text, so a raw value with leading spaces or encoded letters has
// to go through urlValue() first.
bool isRemoteAddress(QStringView url)
{
    return url.startsWith(u"http:", Qt::CaseInsensitive) || url.startsWith(u"https:", Qt::CaseInsensitive);
}

} // namespace html

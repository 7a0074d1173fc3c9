#include "composebody.h"

#include "linkaddress.h"
#include "signature.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <bit>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isBold(const QTextCharFormat &format)
{
    return format.fontWeight() >= QFont::DemiBold;
}

bool isLink(const QTextCharFormat &format)
{
    return format.isAnchor() && !format.anchorHref().isEmpty();
}

bool carriesAttribute(const QTextCharFormat &format)
{
    return isBold(format) || format.fontItalic() || format.fontUnderline() || format.fontStrikeOut()
        || isLink(format);
}

bool isOrdered(const QTextList *list)
{
    switch (list->format().style()) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        return true;
    default:
        return false;
    }
}

// The HTML is written through a pointer into a buffer made large enough at
// the start: the pieces are many and short, and QString::append's checks per
// call cost more than the copying.
class HtmlWriter
{
public:
    explicit HtmlWriter(qsizetype expected)
    {
        m_buffer.resize(expected);
        m_at = m_buffer.data();
        m_end = m_at + expected;
    }

    void put(QStringView text)
    {
        room(text.size());
        for (const QChar c : text)
            *m_at++ = c;
    }
    template<size_t N>
    void put(const char16_t (&literal)[N])
    {
        put(QStringView(literal, N - 1));
    }

    // Text as HTML. Spaces that HTML would collapse (at either end of a line,
    // or after another space) are written as no-break spaces, so what the
    // user spaced out stays spaced out in every reader. `afterSpace` tells
    // whether the character before the text was a space or a soft break, and
    // is updated; `next` is the character after the text in its line: U+2029
    // at the end of the block, U+2028 before a soft break. `keepSpaces` is off
    // for attributes.
    void escaped(QStringView text, bool &afterSpace, QChar next, bool keepSpaces = true)
    {
        const qsizetype n = text.size();
        room(n * 6);
        const char16_t *in = text.utf16();
        char16_t *w = reinterpret_cast<char16_t *>(m_at);
        bool spaceBefore = afterSpace;
        for (qsizetype i = 0; i < n; ++i) {
            // Letters and most punctuation lie between ">" and U+00A0: copied
            // in a tight loop, the rest is looked at one by one.
            if (in[i] > u'>' && in[i] < 0xA0) {
#if defined(__SSE2__)
                // Eight at a time: all eight are stored (there is room for
                // six times the text), as many as are plain are kept.
                while (i + 8 <= n) {
                    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
                    const __m128i beyond =
                        _mm_subs_epu16(_mm_sub_epi16(chars, _mm_set1_epi16(u'>' + 1)), _mm_set1_epi16(0xA0 - u'>' - 2));
                    const int plain = _mm_movemask_epi8(_mm_cmpeq_epi16(beyond, _mm_setzero_si128()));
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(w), chars);
                    if (plain != 0xFFFF) {
                        const int kept = std::countr_one(unsigned(plain)) / 2;
                        i += kept;
                        w += kept;
                        break;
                    }
                    i += 8;
                    w += 8;
                }
#endif
                while (i < n && in[i] > u'>' && in[i] < 0xA0)
                    *w++ = in[i++];
                spaceBefore = false;
                if (i == n)
                    break;
            }
            const char16_t c = in[i];
            if ((c < 64 && !((kSpecialAscii >> c) & 1)) || (c >= 0xA0 && c != 0x00A0 && c != 0x2028
                                                              && c != QChar::ObjectReplacementCharacter)
                || (c > u'>' && c < 0xA0)) {
                *w++ = c;
                spaceBefore = false;
                continue;
            }
            if (c == u' ') {
                const char16_t following = i + 1 < n ? in[i + 1] : next.unicode();
                if (!keepSpaces || (!spaceBefore && following != 0x2028 && following != QChar::ParagraphSeparator))
                    *w++ = c;
                else
                    w = copy(w, u"&nbsp;");
                spaceBefore = true;
                continue;
            }
            switch (c) {
            case u'&': w = copy(w, u"&amp;"); break;
            case u'<': w = copy(w, u"&lt;"); break;
            case u'>': w = copy(w, u"&gt;"); break;
            case u'"': w = copy(w, u"&quot;"); break;
            case 0x2028: w = copy(w, u"<br>"); break;
            case QChar::ObjectReplacementCharacter: break; // images are not part of the body
            default: w = copy(w, u"&nbsp;"); // a no-break space
            }
            spaceBefore = c == 0x2028;
        }
        afterSpace = spaceBefore;
        m_at = reinterpret_cast<QChar *>(w);
    }

    QString take()
    {
        m_buffer.truncate(m_at - m_buffer.data());
        return std::move(m_buffer);
    }

private:
    static constexpr quint64 kSpecialAscii =
        (1ull << u' ') | (1ull << u'"') | (1ull << u'&') | (1ull << u'<') | (1ull << u'>');

    template<size_t N>
    static char16_t *copy(char16_t *w, const char16_t (&literal)[N])
    {
        for (size_t i = 0; i + 1 < N; ++i)
            *w++ = literal[i];
        return w;
    }

    void room(qsizetype n)
    {
        if (m_end - m_at < n) [[unlikely]]
            grow(n);
    }
    Q_DECL_COLD_FUNCTION void grow(qsizetype n)
    {
        const qsizetype used = m_at - m_buffer.data();
        const qsizetype size = std::max(m_buffer.size() * 2, used + n);
        m_buffer.resize(size);
        m_at = m_buffer.data() + used;
        m_end = m_buffer.data() + size;
    }

    QString m_buffer;
    QChar *m_at = nullptr;
    QChar *m_end = nullptr;
};

enum Mark : quint8 { Bold = 1, Italic = 2, Underline = 4, Strike = 8, Link = 16 };

// What the HTML carries of each character format, by format index. Kept
// from one export to the next (the body is exported again after every pause
// in typing), and trusted for an index only while the document's format there
// is still the one it was worked out from: a format that has not changed
// shares its data, so that test is a pointer comparison. Any document can use
// it; equal formats carry equal marks.
class FormatMarks
{
public:
    void begin(const QTextDocument &document)
    {
        m_formats = document.allFormats();
        ++m_export;
    }
    // The document's list is let go, so that an edit never has to copy it.
    void end() { m_formats = {}; }

    quint8 of(int index)
    {
        // Looked up once per fragment: the hot half is kept apart and small.
        if (size_t(index) < m_seen.size()) {
            const Seen &seen = m_seen[size_t(index)];
            if (seen.checked == m_export)
                return seen.marks;
        }
        return check(index);
    }
    // The link target of an index whose marks include Link.
    const QString &href(int index) const { return m_entries[size_t(index)].href; }

private:
    Q_NEVER_INLINE quint8 check(int index)
    {
        if (index < 0 || index >= m_formats.size())
            return 0;
        if (size_t(index) >= m_entries.size()) {
            m_entries.resize(size_t(index) + 1);
            m_seen.resize(size_t(index) + 1);
        }
        Entry &entry = m_entries[size_t(index)];
        Seen &seen = m_seen[size_t(index)];
        seen.checked = m_export;
        const QTextFormat &format = m_formats.at(index);
        if (!entry.known || !(entry.format == format)) {
            const QTextCharFormat chars = format.toCharFormat();
            const bool link = isLink(chars);
            entry.href = link ? chars.anchorHref() : QString();
            seen.marks = (isBold(chars) ? Bold : 0) | (chars.fontItalic() ? Italic : 0)
                | (chars.fontStrikeOut() ? Strike : 0) | (link ? Link : 0)
                // Every reader underlines a link, and Qt's reader marks one as underlined.
                | (chars.fontUnderline() && !link ? Underline : 0);
            entry.format = format;
            entry.known = true;
        }
        return seen.marks;
    }

    struct Seen
    {
        quint64 checked = 0; // the export that last compared it
        quint8 marks = 0;
    };
    struct Entry
    {
        QTextFormat format;
        QString href;
        bool known = false;
    };
    QList<QTextFormat> m_formats;
    std::vector<Seen> m_seen;
    std::vector<Entry> m_entries;
    quint64 m_export = 0;
};

// Out of line, so the loop over fragments holds a plain reference instead of
// looking up the thread's copy each time.
Q_NEVER_INLINE FormatMarks &formatMarks()
{
    thread_local FormatMarks marks;
    return marks;
}

// Inside a link, in the order they open; they close in reverse.
struct Tag
{
    Mark mark;
    QStringView open;
    QStringView close;
};
constexpr Tag kTags[] = {{Bold, u"<strong>", u"</strong>"},
                         {Italic, u"<em>", u"</em>"},
                         {Underline, u"<u>", u"</u>"},
                         {Strike, u"<s>", u"</s>"}};

void openMarks(HtmlWriter &out, quint8 m, const QString &href)
{
    if (!m)
        return;
    if (m & Link) {
        out.put(u"<a href=\"");
        bool afterSpace = false;
        out.escaped(href, afterSpace, QChar(u'x'), false);
        out.put(u"\" target=\"_blank\">");
    }
    for (const Tag &tag : kTags)
        if (m & tag.mark)
            out.put(tag.open);
}

void closeMarks(HtmlWriter &out, quint8 m)
{
    if (!m)
        return;
    for (auto tag = std::rbegin(kTags); tag != std::rend(kTags); ++tag)
        if (m & tag->mark)
            out.put(tag->close);
    if (m & Link)
        out.put(u"</a>");
}

// `raw` is the document's raw text, so fragments are read in place.
// Neighbouring fragments that differ only in what the HTML does not carry
// share their tags, as they will after the HTML is read back; such a run is
// escaped in one go, which reads each character as it would fragment by
// fragment (the escaping looks only at the characters and their neighbours).
void appendBlockContent(HtmlWriter &out, const QTextBlock &block, QStringView raw, FormatMarks &marks)
{
    QTextBlock::iterator it = block.begin();
    if (it.atEnd()) {
        out.put(u"<br>");
        return;
    }
    static const QString noHref;
    bool afterSpace = true; // a leading space is kept too
    // Fragments of a block are contiguous; counting along avoids asking each
    // for its position, which walks the document's fragment tree.
    qsizetype position = block.position();
    qsizetype runStart = position;
    quint8 open = 0;
    // A copy, not a pointer into the marks: a format seen for the first time
    // grows their table and would move the open link's target.
    QString openHref;
    bool opened = false; // nothing open before the first fragment
    int openIndex = -1;
    while (!it.atEnd()) {
        const QTextFragment fragment = it.fragment();
        ++it;
        if (!fragment.isValid())
            continue;
        const qsizetype at = position;
        position += fragment.length();
        const int index = fragment.charFormatIndex();
        if (index == openIndex)
            continue;
        openIndex = index;
        const quint8 m = marks.of(index);
        const QString &href = (m & Link) ? marks.href(index) : noHref;
        if (opened && m == open && href == openHref)
            continue;
        if (at > runStart) {
            out.escaped(raw.sliced(runStart, at - runStart), afterSpace, raw[at]);
            closeMarks(out, open);
        }
        runStart = at;
        openMarks(out, m, href);
        open = m;
        openHref = href;
        opened = true;
    }
    out.escaped(raw.sliced(runStart, position - runStart), afterSpace, QChar(QChar::ParagraphSeparator));
    closeMarks(out, open);
}

// The parent a scratch document asks first for every resource its HTML
// names (style sheets while reading, images while laying out). An empty
// answer that is not null stops the document from reading the named file
// itself, so a draft never makes us open a path it chose.
class ResourceBlocker : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QVariant loadResource(int, const QUrl &) { return QVariant(QByteArray("")); }
};

// Images are not part of a body we write; dropping them also means nothing
// later asks for their data.
void dropImages(QTextDocument &document)
{
    QList<std::pair<int, int>> images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images.append({it.fragment().position(), it.fragment().length()});
    QTextCursor cursor(&document);
    for (auto it = images.crbegin(); it != images.crend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

// A link keeps its target only when the link dialog would take it; any
// other scheme stays as its plain text.
void checkLinks(QTextDocument &document)
{
    struct Piece
    {
        int start;
        int end;
        QTextCharFormat format;
    };
    std::vector<Piece> pieces;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            if (!format.isAnchor() && !format.hasProperty(QTextFormat::AnchorHref))
                continue;
            // The body's own HTML may carry a taken link unencoded; it stays as written.
            const QString href = format.anchorHref();
            if (linkAddress(href) || linkAddress(QUrl(href, QUrl::TolerantMode).toString(QUrl::FullyEncoded)))
                continue;
            format.setAnchor(false);
            format.clearProperty(QTextFormat::AnchorHref);
            format.setFontUnderline(false);
            format.clearForeground();
            const int start = it.fragment().position();
            pieces.push_back({start, start + it.fragment().length(), format});
        }
    QTextCursor cursor(&document);
    for (const Piece &piece : pieces) {
        cursor.setPosition(piece.start);
        cursor.setPosition(piece.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(piece.format);
    }
}

// "<p><br></p>" is how an empty paragraph is written; Qt reads it as a
// paragraph holding one line break.
void emptyBreakOnlyBlocks(QTextDocument &document)
{
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.length() == 2 && block.text().front().unicode() == 0x2028) {
            cursor.setPosition(block.position());
            cursor.setPosition(block.position() + 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
}

bool isVoidElement(QStringView name)
{
    static const char16_t *const names[] = {u"br",  u"img",  u"hr",   u"input", u"meta",  u"link",  u"wbr",
                                            u"col", u"area", u"base", u"embed", u"param", u"source", u"track"};
    for (const char16_t *n : names)
        if (name.compare(QStringView(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// How deeply elements nest, counted by one pass over the tags (start tags of
// elements that hold content, minus end tags), stopping once past `limit`.
// Qt's HTML reader takes time quadratic in the nesting depth, so a hostile
// draft is turned away before it is read.
int nestingDepth(QStringView html, int limit)
{
    const qsizetype n = html.size();
    int depth = 0;
    int deepest = 0;
    qsizetype i = 0;
    while (i < n) {
        if (html[i] != u'<') {
            ++i;
            continue;
        }
        ++i;
        const bool closing = i < n && html[i] == u'/';
        if (closing)
            ++i;
        const qsizetype nameStart = i;
        while (i < n && (html[i].isLetterOrNumber() || html[i] == u'-'))
            ++i;
        const QStringView name = html.sliced(nameStart, i - nameStart);
        QChar quote;
        bool selfClosing = false;
        while (i < n) {
            const QChar c = html[i++];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                selfClosing = html[i - 2] == u'/';
                break;
            }
        }
        if (name.isEmpty())
            continue; // comments, doctype, stray "<"
        if (closing) {
            depth = std::max(0, depth - 1);
        } else if (!selfClosing && !isVoidElement(name)) {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                return deepest;
        }
    }
    return deepest;
}

} // namespace

bool hasFormatting(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.textList())
            return true;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (carriesAttribute(it.fragment().charFormat()))
                return true;
    }
    return false;
}

QString htmlBody(const QTextDocument &document)
{
    if (!hasFormatting(document))
        return {};
    const QString raw = document.toRawText();
    // Tags and entities make the HTML longer than the text; four times holds
    // a formatted message without growing.
    HtmlWriter out(qsizetype(document.characterCount()) * 4);
    FormatMarks &marks = formatMarks();
    marks.begin(document);
    const QTextList *openList = nullptr;
    bool ordered = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextList *list = block.textList();
        if (openList && list != openList) {
            out.put(ordered ? u"</ol>" : u"</ul>");
            openList = nullptr;
        }
        if (list && !openList) {
            ordered = isOrdered(list);
            out.put(ordered ? u"<ol>" : u"<ul>");
            openList = list;
        }
        out.put(list ? u"<li>" : u"<p>");
        appendBlockContent(out, block, raw, marks);
        out.put(list ? u"</li>" : u"</p>");
    }
    if (openList)
        out.put(ordered ? u"</ol>" : u"</ul>");
    marks.end();
    return out.take();
}

QString plainBody(const QTextDocument &document)
{
    QString text = document.toPlainText();
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    text.truncate(end);
    return text;
}

qsizetype plainBodyLength(const QTextDocument &document)
{
    // The plain text has one character for each of the document's but the
    // last; what it turns into a line break or a space counts as white space here.
    qsizetype end = document.characterCount() - 1;
    while (end > 0) {
        const QChar c = document.characterAt(int(end - 1));
        if (!c.isSpace() && c != QChar(0xfdd0) && c != QChar(0xfdd1))
            break;
        --end;
    }
    return end;
}

void setPlainBody(QTextDocument &document, const QString &text)
{
    document.clear();
    QTextCursor cursor(&document);
    cursor.insertText(text, QTextCharFormat());
}

bool importDraftHtml(QTextDocument &document, const QString &html, const QString &plainFallback)
{
    if (std::optional<QTextDocumentFragment> fragment = readBodyHtml(html)) {
        document.clear();
        QTextCursor(&document).insertFragment(*fragment);
        // A reader that understood nothing leaves no text behind.
        if (!document.toPlainText().trimmed().isEmpty() || plainFallback.trimmed().isEmpty())
            return true;
    }
    setPlainBody(document, plainFallback);
    return false;
}

std::optional<QTextDocumentFragment> readBodyHtml(const QString &html)
{
    if (html.size() > kMaxDraftHtml || nestingDepth(html, kMaxDraftNesting) > kMaxDraftNesting)
        return std::nullopt;
    ResourceBlocker blocker;
    QTextDocument scratch(&blocker);
    scratch.setHtml(html);
    dropImages(scratch);
    emptyBreakOnlyBlocks(scratch);
    checkLinks(scratch);
    return QTextDocumentFragment(&scratch);
}

void applySignatureEdit(QTextDocument &document, const SignatureEdit &edit)
{
    QTextCursor cursor(&document);
    cursor.setPosition(edit.position);
    cursor.setPosition(edit.position + edit.removeLength, QTextCursor::KeepAnchor);
    cursor.insertText(edit.insert, QTextCharFormat());
}

#include "composebody.moc"

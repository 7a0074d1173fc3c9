#include "composebody.h"

#include "signature.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QVariant>

#include <algorithm>
#include <vector>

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

// Text as HTML. Spaces that HTML would collapse (at either end of a line,
// or after another space) are written as no-break spaces, so what the user
// spaced out stays spaced out in every reader. Runs of ordinary characters
// are copied whole.
// `next` is the character after the text in its line: U+2029 at the end of
// the block, U+2028 before a soft break; `keepSpaces` is off for attributes.
void appendEscaped(QString &out, QStringView text, bool &afterSpace, QChar next, bool keepSpaces = true)
{
    const qsizetype n = text.size();
    qsizetype copied = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        constexpr quint64 kSpecialAscii = (1ull << u' ') | (1ull << u'"') | (1ull << u'&') | (1ull << u'<') | (1ull << u'>');
        const bool special = c < 64 ? bool((kSpecialAscii >> c) & 1)
                                    : c >= 0xA0 && (c == 0x00A0 || c == 0x2028 || c == QChar::ObjectReplacementCharacter);
        if (!special) {
            afterSpace = false;
            continue;
        }
        const QChar following = i + 1 < n ? text[i + 1] : next;
        if (c == u' '
            && (!keepSpaces
                || (!afterSpace && following.unicode() != 0x2028 && following != QChar::ParagraphSeparator))) {
            afterSpace = true;
            continue;
        }
        out.append(text.sliced(copied, i - copied));
        copied = i + 1;
        switch (c) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case 0x2028: out += QLatin1String("<br>"); break;
        case QChar::ObjectReplacementCharacter: break; // images are not part of the body
        default: out += QLatin1String("&nbsp;"); // a no-break space, or a space HTML would collapse
        }
        afterSpace = c == u' ' || c == 0x2028;
    }
    out.append(text.sliced(copied));
}

// The attributes of each character format, worked out once per format index.
class Marks
{
public:
    enum : quint8 { Bold = 1, Italic = 2, Underline = 4, Strike = 8, Link = 16, Known = 128 };

    quint8 of(const QTextFragment &fragment)
    {
        const int index = fragment.charFormatIndex();
        if (index < 0)
            return 0;
        if (size_t(index) >= m_marks.size()) {
            m_marks.resize(size_t(index) + 1, 0);
            m_hrefs.resize(size_t(index) + 1);
        }
        quint8 &marks = m_marks[size_t(index)];
        if (!(marks & Known)) {
            const QTextCharFormat format = fragment.charFormat();
            const bool link = isLink(format);
            if (link)
                m_hrefs[size_t(index)] = format.anchorHref();
            marks = Known | (isBold(format) ? Bold : 0) | (format.fontItalic() ? Italic : 0)
                | (format.fontStrikeOut() ? Strike : 0) | (link ? Link : 0)
                // Every reader underlines a link, and Qt's reader marks one as underlined.
                | (format.fontUnderline() && !link ? Underline : 0);
        }
        return marks;
    }

    // The link target of a fragment whose marks include Link.
    const QString &href(const QTextFragment &fragment) const { return m_hrefs[size_t(fragment.charFormatIndex())]; }

private:
    std::vector<quint8> m_marks;
    std::vector<QString> m_hrefs;
};

void openMarks(QString &out, quint8 m, const QString &href)
{
    if (m & Marks::Link) {
        out += QLatin1String("<a href=\"");
        bool afterSpace = false;
        appendEscaped(out, href, afterSpace, QChar(u'x'), false);
        out += QLatin1String("\" target=\"_blank\">");
    }
    if (m & Marks::Bold)
        out += QLatin1String("<strong>");
    if (m & Marks::Italic)
        out += QLatin1String("<em>");
    if (m & Marks::Underline)
        out += QLatin1String("<u>");
    if (m & Marks::Strike)
        out += QLatin1String("<s>");
}

void closeMarks(QString &out, quint8 m)
{
    if (m & Marks::Strike)
        out += QLatin1String("</s>");
    if (m & Marks::Underline)
        out += QLatin1String("</u>");
    if (m & Marks::Italic)
        out += QLatin1String("</em>");
    if (m & Marks::Bold)
        out += QLatin1String("</strong>");
    if (m & Marks::Link)
        out += QLatin1String("</a>");
}

// `raw` is the document's raw text, so fragments are read in place.
// Neighbouring fragments that differ only in what the HTML does not carry
// share their tags, as they will after the HTML is read back.
void appendBlockContent(QString &out, const QTextBlock &block, QStringView raw, Marks &marks)
{
    bool afterSpace = true; // a leading space is kept too
    QTextBlock::iterator it = block.begin();
    if (it.atEnd()) {
        out += QLatin1String("<br>");
        return;
    }
    // Fragments of a block are contiguous; counting along avoids asking each
    // for its position, which walks the document's fragment tree.
    qsizetype position = block.position();
    quint8 open = 0;
    QString openHref;
    while (!it.atEnd()) {
        const QTextFragment fragment = it.fragment();
        ++it;
        if (!fragment.isValid())
            continue;
        const qsizetype at = position;
        const qsizetype length = fragment.length();
        position += length;
        const quint8 m = marks.of(fragment);
        static const QString noHref;
        const QString &href = (m & Marks::Link) ? marks.href(fragment) : noHref;
        if (m != open || href != openHref) {
            closeMarks(out, open);
            openMarks(out, m, href);
            open = m;
            openHref = href;
        }
        const qsizetype end = at + length;
        const QChar next = it.atEnd() || end >= raw.size() ? QChar(QChar::ParagraphSeparator) : raw[end];
        appendEscaped(out, raw.sliced(at, length), afterSpace, next);
    }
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
    QString out;
    out.reserve(document.characterCount() * 4);
    const QString raw = document.toRawText();
    Marks marks;
    const QTextList *openList = nullptr;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextList *list = block.textList();
        if (openList && list != openList) {
            out += isOrdered(openList) ? QLatin1String("</ol>") : QLatin1String("</ul>");
            openList = nullptr;
        }
        if (list && !openList) {
            out += isOrdered(list) ? QLatin1String("<ol>") : QLatin1String("<ul>");
            openList = list;
        }
        out += list ? QLatin1String("<li>") : QLatin1String("<p>");
        appendBlockContent(out, block, raw, marks);
        out += list ? QLatin1String("</li>") : QLatin1String("</p>");
    }
    if (openList)
        out += isOrdered(openList) ? QLatin1String("</ol>") : QLatin1String("</ul>");
    return out;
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

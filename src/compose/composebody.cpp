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
// spaced out stays spaced out in every reader.
void appendEscaped(QString &out, QStringView text, bool &afterSpace, bool blockEnds)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case 0x00A0: out += QLatin1String("&nbsp;"); break;
        case 0x2028: out += QLatin1String("<br>"); break;
        case QChar::ObjectReplacementCharacter: break; // images are not part of the body
        case u' ':
            if (afterSpace || (blockEnds && i + 1 == n) || (i + 1 < n && text[i + 1].unicode() == 0x2028))
                out += QLatin1String("&nbsp;");
            else
                out += u' ';
            break;
        default: out += c;
        }
        afterSpace = c == u' ' || c.unicode() == 0x2028;
    }
}

void appendBlockContent(QString &out, const QTextBlock &block)
{
    bool afterSpace = true; // a leading space is kept too
    QTextBlock::iterator it = block.begin();
    if (it.atEnd()) {
        out += QLatin1String("<br>");
        return;
    }
    while (!it.atEnd()) {
        const QTextFragment fragment = it.fragment();
        ++it;
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        const bool link = isLink(format);
        const bool bold = isBold(format);
        const bool italic = format.fontItalic();
        // Every reader underlines a link, and Qt's reader marks one as underlined.
        const bool underline = format.fontUnderline() && !link;
        const bool strike = format.fontStrikeOut();
        if (link) {
            out += QLatin1String("<a href=\"");
            bool noSpaces = false;
            appendEscaped(out, format.anchorHref(), noSpaces, false);
            out += QLatin1String("\" target=\"_blank\">");
        }
        if (bold)
            out += QLatin1String("<strong>");
        if (italic)
            out += QLatin1String("<em>");
        if (underline)
            out += QLatin1String("<u>");
        if (strike)
            out += QLatin1String("<s>");
        appendEscaped(out, fragment.text(), afterSpace, it.atEnd());
        if (strike)
            out += QLatin1String("</s>");
        if (underline)
            out += QLatin1String("</u>");
        if (italic)
            out += QLatin1String("</em>");
        if (bold)
            out += QLatin1String("</strong>");
        if (link)
            out += QLatin1String("</a>");
    }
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
    out.reserve(document.characterCount() * 2);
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
        appendBlockContent(out, block);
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

/*
 * Converts a message body between the editor's document and its HTML and plain texts. On the way
 * out, htmlBody() gives an empty text when nothing is formatted; otherwise it walks the blocks,
 * keeps track of the open list and has each run of equally formatted text escaped and wrapped in
 * its tags. On the way in, importDraftHtml() shuts off resource loading before it parses, and
 * turns to the plain text when the HTML is too long or yields no text.
 */
#include "bodydocument.h"

#include "signature.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QVariant>

namespace {

bool isBold(const QTextCharFormat &format)
{
    return format.fontWeight() >= QFont::DemiBold;
}

bool isLink(const QTextCharFormat &format)
{
    // A named anchor without a target is not a link and gets no link tag.
    return format.isAnchor() && !format.anchorHref().isEmpty();
}

bool carriesAttribute(const QTextCharFormat &format)
{
    return isBold(format) || format.fontItalic() || format.fontUnderline() || format.fontStrikeOut()
        || isLink(format);
}

bool isOrdered(const QTextList *list)
{
    // The numbering style itself is not carried over: letters and Roman numerals also become a
    // plain ordered list.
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
    // The caller passes afterSpace on from one fragment to the next, because the fragments of a
    // block form one line: a bold "a " followed by a plain " b" needs a no-break space across the
    // boundary.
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
            // The checks look both ways: at the space or line start before this one, and at the
            // end of the block or a line break right after it.
            if (afterSpace || (blockEnds && i + 1 == n) || (i + 1 < n && text[i + 1].unicode() == 0x2028))
                out += QLatin1String("&nbsp;");
            else
                out += u' ';
            break;
        default: out += c;
        }
        // Set from the original character, not from what was written, so three spaces in a row
        // come out as one ordinary and two no-break spaces.
        afterSpace = c == u' ' || c.unicode() == 0x2028;
    }
}

void appendBlockContent(QString &out, const QTextBlock &block)
{
    bool afterSpace = true; // a leading space is kept too
    QTextBlock::iterator it = block.begin();
    // HTML readers collapse an empty paragraph, so a line break is written to keep the blank line
    // visible.
    if (it.atEnd()) {
        out += QLatin1String("<br>");
        return;
    }
    while (!it.atEnd()) {
        const QTextFragment fragment = it.fragment();
        // Advanced before the fragment is written, so that it.atEnd() below tells whether this
        // fragment is the block's last.
        ++it;
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        const bool link = isLink(format);
        const bool bold = isBold(format);
        const bool italic = format.fontItalic();
        const bool underline = format.fontUnderline();
        const bool strike = format.fontStrikeOut();
        if (link) {
            out += QLatin1String("<a href=\"");
            // The address gets a flag of its own, so its characters do not affect how spaces in
            // the visible text are written. Escaping also keeps a quote in it from ending the
            // attribute.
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
        // Tags close in reverse order and within the same fragment, which keeps the nesting valid.
        // A link that is half bold therefore becomes two neighbouring links to the same address.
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

} // namespace

bool hasFormatting(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Being in a list is formatting enough, even when its text is plain.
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
        // Lists are compared by identity, not kind, so two bulleted lists in a row stay two lists.
        // The old one closes before another opens, so lists are never nested in the output.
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
    // A document that ends inside a list has no later block to close it.
    if (openList)
        out += isOrdered(openList) ? QLatin1String("</ol>") : QLatin1String("</ul>");
    return out;
}

QString plainBody(const QTextDocument &document)
{
    QString text = document.toPlainText();
    qsizetype end = text.size();
    // Only the end is trimmed: blank lines and spaces at the start are kept.
    while (end > 0 && text[end - 1].isSpace())
        --end;
    text.truncate(end);
    return text;
}

void lockResources(QTextDocument &document)
{
    // A valid empty answer stops the document from falling back to reading
    // the named file itself.
    document.setResourceProvider([](const QUrl &) { return QVariant(QByteArray()); });
}

void setPlainBody(QTextDocument &document, const QString &text)
{
    document.clear();
    QTextCursor cursor(&document);
    // The explicit default format keeps the new text from taking on formatting left at the cursor.
    cursor.insertText(text, QTextCharFormat());
}

bool importDraftHtml(QTextDocument &document, const QString &html, const QString &plainFallback)
{
    // Must come before setHtml(), which could otherwise lead the document to load what the HTML
    // refers to.
    lockResources(document);
    if (html.size() <= kMaxDraftHtml) {
        // The result is kept even without any text if the plain fallback is blank too, since
        // falling back would gain nothing.
        document.setHtml(html);
        // A reader that understood nothing leaves no text behind.
        if (!document.toPlainText().trimmed().isEmpty() || plainFallback.trimmed().isEmpty())
            return true;
    }
    setPlainBody(document, plainFallback);
    return false;
}

void applySignatureEdit(QTextDocument &document, const SignatureEdit &edit)
{
    QTextCursor cursor(&document);
    // The position was counted in toPlainText(), which has one character for each document
    // position, so it can be used here unchanged.
    cursor.setPosition(edit.position);
    cursor.setPosition(edit.position + edit.removeLength, QTextCursor::KeepAnchor);
    // Inserting over the selection removes the old text and adds the new in one undo step. An
    // empty insert just removes.
    cursor.insertText(edit.insert, QTextCharFormat());
}

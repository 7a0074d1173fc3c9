#include "composeeditor.h"

#include "composebody.h"
#include "composetoolbar.h"
#include "linkaddress.h"
#include "theme.h"

#include <QFont>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>

namespace {

// Pasted text is bounded like the body itself.
constexpr qsizetype kMaxPastedText = 1024 * 1024;

// A format with only the attributes of a body; everything else a paste
// brought (font, size, colour, background) is left behind. A link keeps its
// target only when the link dialog would take it; otherwise its text stays
// as plain text (the underline was the link's).
QTextCharFormat bodyFormat(const QTextCharFormat &from)
{
    const bool anchor = from.isAnchor() && !from.anchorHref().isEmpty();
    const std::optional<QString> target = anchor ? linkAddress(from.anchorHref()) : std::nullopt;
    if (target) {
        QTextCharFormat link = ComposeEditor::linkFormat(*target);
        if (from.fontWeight() >= QFont::DemiBold)
            link.setFontWeight(QFont::Bold);
        link.setFontItalic(from.fontItalic());
        link.setFontStrikeOut(from.fontStrikeOut());
        return link;
    }
    QTextCharFormat format;
    if (from.fontWeight() >= QFont::DemiBold)
        format.setFontWeight(QFont::Bold);
    if (from.fontItalic())
        format.setFontItalic(true);
    if (from.fontUnderline() && !anchor)
        format.setFontUnderline(true);
    if (from.fontStrikeOut())
        format.setFontStrikeOut(true);
    return format;
}

// The fragment with its formats reduced to the body's attributes; list
// membership stays, every other block format goes.
QTextDocumentFragment cleaned(const QTextDocumentFragment &fragment)
{
    QTextDocument scratch;
    QTextCursor cursor(&scratch);
    cursor.insertFragment(fragment);
    // Ranges first: changing a format merges and splits the fragments.
    struct Piece
    {
        int start;
        int end;
        QTextCharFormat format;
    };
    QList<Piece> pieces;
    for (QTextBlock block = scratch.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat plainBlock;
        if (QTextList *list = block.textList())
            plainBlock.setObjectIndex(list->objectIndex());
        plainBlock.setIndent(block.blockFormat().indent());
        QTextCursor(block).setBlockFormat(plainBlock);
        // A block's own character format (a link the paste opened it with)
        // would go to the text the first block joins at the cursor.
        QTextCursor(block).setBlockCharFormat(bodyFormat(block.charFormat()));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            if (piece.isValid())
                pieces.append({piece.position(), piece.position() + piece.length(), bodyFormat(piece.charFormat())});
        }
    }
    cursor.beginEditBlock();
    for (const Piece &piece : std::as_const(pieces)) {
        cursor.setPosition(piece.start);
        cursor.setPosition(piece.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(piece.format);
    }
    cursor.endEditBlock();
    return QTextDocumentFragment(&scratch);
}

} // namespace

ComposeEditor::ComposeEditor(QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("composeEditor"));
    setAcceptRichText(true);
    setTabChangesFocus(true);
    // Links are followed by nobody while writing.
    setTextInteractionFlags(Qt::TextEditorInteraction);
}

QTextCharFormat ComposeEditor::linkFormat(const QString &href)
{
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(href);
    format.setFontUnderline(true);
    format.setForeground(brand());
    return format;
}

bool ComposeEditor::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasHtml() || source->hasText();
}

void ComposeEditor::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    if (source->hasHtml()) {
        if (const std::optional<QTextDocumentFragment> fragment = readBodyHtml(source->html())) {
            cursor.insertFragment(cleaned(*fragment));
            ensureCursorVisible();
            return;
        }
    }
    // Unreadable or oversized HTML comes in as its plain text.
    if (source->hasText())
        cursor.insertText(source->text().left(kMaxPastedText), QTextCharFormat());
    ensureCursorVisible();
}

QMimeData *ComposeEditor::createMimeDataFromSelection() const
{
    // Copies leave as plain text and as the body's own small HTML.
    auto *data = new QMimeData;
    const QTextDocumentFragment selection = textCursor().selection();
    data->setText(selection.toPlainText());
    QTextDocument scratch;
    QTextCursor(&scratch).insertFragment(selection);
    if (const QString html = htmlBody(scratch); !html.isEmpty())
        data->setHtml(html);
    return data;
}

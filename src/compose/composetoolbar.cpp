/*
 * Turns button clicks into formatting edits on a QTextEdit and keeps the pressed look of the
 * buttons in step with the text at the caret. Clicks go to the toggle methods, which change the
 * editor; the editor's format and cursor signals come back to followFormat, which sets the checked
 * states from what the editor reports. The toolbar holds no formatting state of its own. A link
 * takes a detour: askLink opens a LinkDialog without blocking, and applyLink runs once the dialog
 * has accepted an address.
 */
#include "composetoolbar.h"

#include "composeeditor.h"
#include "composeglyphs.h"
#include "homewidgets.h"
#include "linkaddress.h"
#include "plaintext.h"
#include "theme.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A free function has no tr() of its own, so the translation context is named by hand.
QString badLinkText()
{
    return QCoreApplication::translate("ComposeToolbar",
                                       "Enter an address that starts with https://, http:// or mailto:.");
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedSize(1, 20);
    // The local variable hides the theme's line() colour function, hence the global scope.
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(::line().name()));
    return line;
}

} // namespace

ComposeToolbar::ComposeToolbar(QTextEdit *editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("composeToolbar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 4, 18, 4);
    row->setSpacing(2);

    // button() appends to m_buttons as it goes, so the order of these calls is the order buttons()
    // returns. It has to match the order of the layout below, or Tab would jump about.
    m_undo = button(QStringLiteral("undoButton"), int(ComposeGlyph::Undo), tr("Undo"));
    m_redo = button(QStringLiteral("redoButton"), int(ComposeGlyph::Redo), tr("Redo"));
    m_bold = button(QStringLiteral("boldButton"), int(ComposeGlyph::Bold), tr("Bold"), true);
    m_italic = button(QStringLiteral("italicButton"), int(ComposeGlyph::Italic), tr("Italic"), true);
    m_underline = button(QStringLiteral("underlineButton"), int(ComposeGlyph::Underline), tr("Underline"), true);
    m_strike = button(QStringLiteral("strikeButton"), int(ComposeGlyph::Strike), tr("Strike-through"), true);
    QToolButton *clear = button(QStringLiteral("clearFormatButton"), int(ComposeGlyph::ClearFormat),
                                tr("Clear formatting"));
    QToolButton *numbered = button(QStringLiteral("numberedListButton"), int(ComposeGlyph::NumberedList),
                                   tr("Numbered list"));
    QToolButton *bulleted = button(QStringLiteral("bulletedListButton"), int(ComposeGlyph::BulletedList),
                                   tr("Bulleted list"));
    QToolButton *link = button(QStringLiteral("linkButton"), int(ComposeGlyph::Link), tr("Link"));

    for (QWidget *w : {static_cast<QWidget *>(m_undo), static_cast<QWidget *>(m_redo), static_cast<QWidget *>(m_bold),
                       static_cast<QWidget *>(m_italic), static_cast<QWidget *>(m_underline),
                       static_cast<QWidget *>(m_strike), static_cast<QWidget *>(clear)})
        row->addWidget(w);
    row->addSpacing(6);
    row->addWidget(divider(this));
    row->addSpacing(6);
    row->addWidget(numbered);
    row->addWidget(bulleted);
    row->addSpacing(6);
    row->addWidget(divider(this));
    row->addSpacing(6);
    row->addWidget(link);
    row->addStretch(1);

    // The two keys every editor has; the others would take the body's own.
    m_bold->setShortcut(QKeySequence::Bold);
    m_italic->setShortcut(QKeySequence::Italic);
    // The editor's signals report changes only, so the state before the first edit is set here.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    connect(m_undo, &QToolButton::clicked, editor, &QTextEdit::undo);
    connect(m_redo, &QToolButton::clicked, editor, &QTextEdit::redo);
    connect(editor, &QTextEdit::undoAvailable, m_undo, &QToolButton::setEnabled);
    connect(editor, &QTextEdit::redoAvailable, m_redo, &QToolButton::setEnabled);
    // Connected to clicked and not to toggled: followFormat calls setChecked, which emits toggled
    // but not clicked, so following the caret never edits the text.
    connect(m_bold, &QToolButton::clicked, this, &ComposeToolbar::toggleBold);
    connect(m_italic, &QToolButton::clicked, this, &ComposeToolbar::toggleItalic);
    connect(m_underline, &QToolButton::clicked, this, &ComposeToolbar::toggleUnderline);
    connect(m_strike, &QToolButton::clicked, this, &ComposeToolbar::toggleStrike);
    connect(clear, &QToolButton::clicked, this, &ComposeToolbar::clearFormatting);
    connect(numbered, &QToolButton::clicked, this, [this] { toggleList(true); });
    connect(bulleted, &QToolButton::clicked, this, [this] { toggleList(false); });
    connect(link, &QToolButton::clicked, this, &ComposeToolbar::askLink);
    connect(editor, &QTextEdit::currentCharFormatChanged, this, &ComposeToolbar::followFormat);
    connect(editor, &QTextEdit::cursorPositionChanged, this, &ComposeToolbar::followFormat);
}

// The glyph travels as an int, which keeps ComposeGlyph out of the header. The button shows no
// text, so the tip doubles as its name for screen readers.
QToolButton *ComposeToolbar::button(const QString &name, int glyph, const QString &tip, bool checkable)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setIcon(composeIcon(ComposeGlyph(glyph), sub()));
    b->setIconSize(QSize(18, 18));
    b->setFixedSize(30, 30);
    b->setAutoRaise(true);
    b->setCheckable(checkable);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    // Tab reaches the buttons; a click leaves the caret in the body.
    b->setFocusPolicy(Qt::TabFocus);
    b->setCursor(Qt::PointingHandCursor);
    // The border is there from the start, only transparent, so gaining focus colours it without
    // shifting the icon.
    b->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid transparent; border-radius: 6px;"
                                    " background: transparent; }"
                                    "QToolButton:hover { background: %1; }"
                                    "QToolButton:checked { background: %2; }"
                                    "QToolButton:focus { border-color: %3; }")
                             .arg(hoverTint().name(QColor::HexArgb), selection().name(QColor::HexArgb),
                                  brand().name()));
    m_buttons.append(b);
    return b;
}

// Runs on each caret move or format change, and after each toggle, because a click has already
// flipped a checkable button by itself and the editor has the last word. The underline of a link
// does not press the Underline button: it counts as part of the link.
void ComposeToolbar::followFormat()
{
    const QTextCharFormat format = m_editor->currentCharFormat();
    const bool link = format.isAnchor() && !format.anchorHref().isEmpty();
    m_bold->setChecked(format.fontWeight() >= QFont::DemiBold);
    m_italic->setChecked(format.fontItalic());
    m_underline->setChecked(format.fontUnderline() && !link);
    m_strike->setChecked(format.fontStrikeOut());
}

// The new format carries a single property and is merged, so italic, links and the rest stay as
// they are. Anything from DemiBold up counts as bold, by the same test as in followFormat: 600 or
// 700 goes to Normal, 400 goes to Bold. With a selection the merge changes the selected text,
// without one the text typed next.
void ComposeToolbar::toggleBold()
{
    QTextCharFormat format;
    format.setFontWeight(m_editor->currentCharFormat().fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
    m_editor->mergeCurrentCharFormat(format);
    followFormat();
}

void ComposeToolbar::toggleItalic()
{
    QTextCharFormat format;
    format.setFontItalic(!m_editor->currentCharFormat().fontItalic());
    m_editor->mergeCurrentCharFormat(format);
    followFormat();
}

void ComposeToolbar::toggleUnderline()
{
    QTextCharFormat format;
    format.setFontUnderline(!m_editor->currentCharFormat().fontUnderline());
    m_editor->mergeCurrentCharFormat(format);
    followFormat();
}

void ComposeToolbar::toggleStrike()
{
    QTextCharFormat format;
    format.setFontStrikeOut(!m_editor->currentCharFormat().fontStrikeOut());
    m_editor->mergeCurrentCharFormat(format);
    followFormat();
}

// Replaces the character format instead of merging into it, so links lose their anchor along with
// bold and the others. The edit block makes text and list changes one undo step; the edits made
// through other cursors count too, since the block belongs to the document.
void ComposeToolbar::clearFormatting()
{
    QTextCursor cursor = m_editor->textCursor();
    cursor.beginEditBlock();
    if (cursor.hasSelection())
        cursor.setCharFormat(QTextCharFormat());
    // Covers the text typed next, which is all there is to clear when nothing is selected.
    m_editor->setCurrentCharFormat(QTextCharFormat());
    // The blocks of the selection leave their lists.
    QTextCursor walk(m_editor->document());
    walk.setPosition(cursor.selectionStart());
    const int end = cursor.selectionEnd();
    // Starts at the block holding the start of the selection, even when that is in mid-block. With
    // blocks at 0, 8 and 15 and a selection from 5 to 12, the first two are visited. Without a
    // selection start and end are equal, and only the caret's block is.
    for (QTextBlock block = walk.block(); block.isValid() && block.position() <= end; block = block.next()) {
        if (QTextList *list = block.textList()) {
            list->remove(block);
            QTextCursor at(block);
            // Read after the removal: a format taken earlier would still name the list and put the
            // block back. The removal also turns the list's indent into the block's own, so that
            // is reset.
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(0);
            at.setBlockFormat(format);
        }
    }
    cursor.endEditBlock();
    followFormat();
}

// Three cases, decided by the list at the caret: the same style takes the selected blocks out of
// their lists, another style restyles the list, and no list makes a new one. Either way it is one
// undo step.
void ComposeToolbar::toggleList(bool numbered)
{
    const QTextListFormat::Style style = numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
    QTextCursor cursor = m_editor->textCursor();
    cursor.beginEditBlock();
    QTextList *list = cursor.currentList();
    if (list && list->format().style() == style) {
        QTextCursor walk(m_editor->document());
        walk.setPosition(cursor.selectionStart());
        const int end = cursor.selectionEnd();
        for (QTextBlock block = walk.block(); block.isValid() && block.position() <= end; block = block.next()) {
            // Each block is taken out of its own list, which need not be the one at the caret.
            if (QTextList *own = block.textList()) {
                own->remove(block);
                QTextCursor at(block);
                QTextBlockFormat format = block.blockFormat();
                format.setIndent(0);
                at.setBlockFormat(format);
            }
        }
    } else if (list) {
        // The style belongs to the list, so all its items change, also those outside the
        // selection.
        QTextListFormat format = list->format();
        format.setStyle(style);
        list->setFormat(format);
    } else {
        cursor.createList(style);
    }
    cursor.endEditBlock();
}

void ComposeToolbar::askLink()
{
    if (m_editor->isReadOnly())
        return;
    // This copy remembers the selection while the dialog is open, and Qt keeps its position right
    // if the document changes meanwhile.
    const QTextCursor at = m_editor->textCursor();
    const QTextCharFormat current = at.charFormat();
    auto *dialog = new LinkDialog(current.isAnchor() ? current.anchorHref() : QString(), window());
    QPointer<ComposeToolbar> self(this);
    // open() returns at once, so the link is applied from this signal. The dialog deletes itself
    // on close, but through a deferred delete, so its address can still be read here.
    connect(dialog, &QDialog::accepted, this, [self, dialog, at] {
        if (self)
            self->applyLink(at, dialog->address());
    });
    dialog->open();
}

// Checks for read-only again, as the editor may have become so since askLink. A selection keeps
// its words and its other formatting and gains the link; without one the address itself is
// inserted as the link's text.
void ComposeToolbar::applyLink(QTextCursor at, const QString &href)
{
    if (m_editor->isReadOnly() || href.isEmpty())
        return;
    if (at.hasSelection()) {
        at.mergeCharFormat(ComposeEditor::linkFormat(href));
    } else {
        at.insertText(href, ComposeEditor::linkFormat(href));
        // Typing on after the link is plain text again.
        m_editor->setTextCursor(at);
        m_editor->setCurrentCharFormat(QTextCharFormat());
    }
    m_editor->setFocus();
}

// Opens with the address of the link at the caret, or empty when there is none.
LinkDialog::LinkDialog(const QString &start, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("linkDialog"));
    setWindowTitle(tr("Link"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(400);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    auto *title = new QLabel(tr("Web address"), this);
    title->setFont(homeFont(16, QFont::DemiBold));
    column->addWidget(title);
    m_field = new QLineEdit(start, this);
    m_field->setObjectName(QStringLiteral("linkField"));
    title->setBuddy(m_field);
    m_field->setPlaceholderText(QStringLiteral("https://"));
    column->addWidget(m_field);
    m_error = errorLabel(QStringLiteral("linkError"), this);
    column->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("linkCancel"));
    cancel->setProperty("kind", QStringLiteral("text"));
    auto *add = new QPushButton(tr("Add link"), this);
    add->setObjectName(QStringLiteral("linkApply"));
    add->setProperty("kind", QStringLiteral("filled"));
    add->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &LinkDialog::apply);
    connect(m_field, &QLineEdit::returnPressed, this, &LinkDialog::apply);
    m_field->setFocus();
}

// An address that linkAddress turns down shows the error and leaves the dialog open with the text
// as typed. What is kept is the form linkAddress returns, not the raw text.
void LinkDialog::apply()
{
    const std::optional<QString> address = linkAddress(m_field->text());
    if (!address) {
        setPlainText(m_error, badLinkText());
        m_error->show();
        return;
    }
    // Set before accept(), because the accepted handler reads it.
    m_address = *address;
    accept();
}

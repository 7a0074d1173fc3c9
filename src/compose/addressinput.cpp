/*
 * Joins a recipient field to its list of suggestions and marks the entries that are not addresses.
 * Changes of the text, caret or selection run suggest, which fills, shows or hides the popup, and
 * choose writes the picked contact back into the text. The focus stays in the field, so event and
 * keyPressEvent pass the list's keys on to the popup. markEntries draws its marks by way of an
 * input method event, so it must wait while a real composition is open.
 */
#include "addressinput.h"

#include "addresses.h"
#include "addressinputpopup.h"
#include "mailstore.h"
#include "theme.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextCharFormat>

AddressInput::AddressInput(MailStore *store, QWidget *parent)
    : QLineEdit(parent)
    , m_store(store)
    , m_popup(new AddressInputPopup(this))
{
    // A change of the text, or of where the caret or selection ends, decides again.
    connect(this, &QLineEdit::textChanged, this, &AddressInput::suggest);
    connect(this, &QLineEdit::cursorPositionChanged, this, &AddressInput::suggest);
    connect(this, &QLineEdit::selectionChanged, this, &AddressInput::suggest);
    connect(m_popup, &AddressInputPopup::rowClicked, this, &AddressInput::choose);
    connect(this, &QLineEdit::textChanged, this, &AddressInput::markEntries);
    connect(this, &QLineEdit::cursorPositionChanged, this, &AddressInput::markEntries);
}

AddressInput::~AddressInput() = default;

QString AddressInput::current(QStringView text)
{
    return currentEntry(text).toString();
}

bool AddressInput::isPopupVisible() const
{
    return m_popup->isVisible();
}

QList<Contact> AddressInput::suggestions() const
{
    return isPopupVisible() ? m_popup->contacts() : QList<Contact>();
}

int AddressInput::highlightedRow() const
{
    return isPopupVisible() ? m_popup->highlighted() : -1;
}

void AddressInput::suggest()
{
    if (m_choosing)
        return;
    const QString text = this->text();
    m_lastText = text;
    // Text set by the program (a reply's recipients) opens nothing.
    if (!m_store || !hasFocus()) {
        hidePopup();
        return;
    }
    // Where the selection ends, or else the caret, tells whether the user is at the end of the
    // text. In "ann, bo" a caret at 7 counts as the end and a caret at 3 does not.
    const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
    const QList<Contact> shown = fieldSuggestions(*m_store, text, isReadOnly(), end == text.size());
    if (shown.isEmpty()) {
        hidePopup();
        return;
    }
    m_popup->setContacts(shown);
    m_popup->showUnder(this);
    // The list follows the field while its window moves; it closes instead.
    if (QWidget *top = window(); top != m_watchedWindow) {
        // The field may have been moved to another window since the list last opened, so the
        // filter leaves the old window before it goes on the new one.
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
}

void AddressInput::hidePopup()
{
    if (m_popup->isVisible())
        m_popup->hide();
}

void AddressInput::choose(int row)
{
    const QList<Contact> &shown = m_popup->contacts();
    if (!isPopupVisible() || row < 0 || row >= shown.size())
        return;
    // Built from the text the suggestions were made for, and before the list is hidden, because
    // shown refers to the popup's own contacts.
    const QString chosen = withChosenContact(m_lastText, shown[row]);
    hidePopup();
    // An edit like typing: it can be undone and reports textEdited.
    m_choosing = true;
    // These three calls change selection, text and caret, and each would run suggest on a
    // half-finished edit. m_choosing holds that back, and one call at the end decides for the
    // final text.
    selectAll();
    insert(chosen);
    setCursorPosition(int(text().size()));
    m_choosing = false;
    suggest();
}

bool AddressInput::isListKey(const QKeyEvent *key) const
{
    if (!isPopupVisible())
        return false;
    // The keypad flag is ignored so that Enter on the number pad chooses too. Any other modifier
    // leaves the key to the line edit.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

bool AddressInput::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isListKey(static_cast<QKeyEvent *>(event))) {
        // Escape must close the list, not the dialog around the field.
        event->accept();
        return true;
    }
    // Tab would move the focus before keyPressEvent sees it.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab && isListKey(key)) {
            choose(m_popup->highlighted());
            return true;
        }
    }
    return QLineEdit::event(event);
}

void AddressInput::keyPressEvent(QKeyEvent *event)
{
    if (!isListKey(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        m_popup->moveHighlight(-1);
        break;
    case Qt::Key_Down:
        m_popup->moveHighlight(1);
        break;
    case Qt::Key_Escape:
        hidePopup();
        break;
    default: // Return, Enter
        choose(m_popup->highlighted());
        break;
    }
    event->accept();
}

void AddressInput::markEntries()
{
    if (m_composing)
        return;
    const QString text = this->text();
    const int caret = cursorPosition();
    QList<RecipientEntry> marked;
    for (const RecipientEntry &entry : recipientEntries(text)) {
        // Both ends are included: an entry at 5 with length 2 counts as being typed for carets 5
        // to 7.
        const bool typing = hasFocus() && caret >= entry.start && caret <= entry.start + entry.length;
        if (!entry.isAddress && !typing)
            marked.append(entry);
    }
    // With old marks but no new ones the code goes on, because an event without formats is what
    // removes the old marks.
    if (marked.isEmpty() && m_marked.isEmpty())
        return;
    m_marked = marked;
    // A line edit takes per-range formats only through an input method event;
    // its ranges count from the caret.
    QTextCharFormat format;
    format.setForeground(flagRed());
    format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    format.setUnderlineColor(flagRed());
    QList<QInputMethodEvent::Attribute> attributes;
    // An entry at 5 gets the offset 3 when the caret is at 2, and -4 when it is at 9. The marks
    // must be sent again whenever the caret moves.
    for (const RecipientEntry &entry : std::as_const(m_marked))
        attributes.append({QInputMethodEvent::TextFormat, int(entry.start) - caret, int(entry.length), format});
    QInputMethodEvent event(QString(), attributes);
    // Calls the base class directly; the override below would call markEntries again.
    QLineEdit::inputMethodEvent(&event);
}

void AddressInput::inputMethodEvent(QInputMethodEvent *event)
{
    m_composing = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
    if (!m_composing) {
        // The event just handled has replaced the field's formats, so the remembered marks no
        // longer show and are worked out afresh.
        m_marked.clear();
        markEntries();
    }
}

void AddressInput::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    markEntries();
}

void AddressInput::focusOutEvent(QFocusEvent *event)
{
    hidePopup();
    QLineEdit::focusOutEvent(event);
    // Runs after the base class has handled the change: without the focus, the entry at the caret
    // is no longer spared.
    markEntries();
}

void AddressInput::hideEvent(QHideEvent *event)
{
    hidePopup();
    QLineEdit::hideEvent(event);
}

void AddressInput::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ReadOnlyChange && isReadOnly())
        hidePopup();
    QLineEdit::changeEvent(event);
}

bool AddressInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            hidePopup();
            break;
        default:
            break;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

#pragma once

#include "addresses.h"
#include "contacts.h"

#include <QLineEdit>
#include <QPointer>

class AddressInputPopup;
class MailStore;

// A To, Cc or Bcc field: free text of addresses separated by "," or ";",
// with up to six contacts offered below it while the caret stands at the end.
// The field keeps the focus while the list is open: Up and Down move the
// highlight (the first row is highlighted at first), Return, Enter and Tab
// choose it, Escape closes the list; a click chooses a row.
class AddressInput : public QLineEdit
{
    Q_OBJECT
public:
    explicit AddressInput(MailStore *store, QWidget *parent = nullptr);
    ~AddressInput() override;

    // The entry being typed: the text after the last "," or ";", leading white space removed.
    static QString current(QStringView text);

    bool isPopupVisible() const;
    // The contacts on offer; empty while the list is closed.
    QList<Contact> suggestions() const;
    // The highlighted row, -1 while the list is closed.
    int highlightedRow() const;
    AddressInputPopup *popup() const { return m_popup; }

    // Replaces the entry being typed by the contact on that row and a separator.
    void choose(int row);

    // The entries shown as not addresses: every one but the entry the caret
    // is in while the field has the focus (it is still being typed).
    QList<RecipientEntry> markedEntries() const { return m_marked; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void suggest();
    void hidePopup();
    void markEntries();
    // The keys the open list takes from the field (and from any shortcut).
    bool isListKey(const QKeyEvent *event) const;

    QPointer<MailStore> m_store;
    QString m_lastText; // the text the shown suggestions were made for
    AddressInputPopup *m_popup;
    QPointer<QWidget> m_watchedWindow;
    bool m_choosing = false;
    bool m_composing = false; // an input method's text is open: formats would close it
    QList<RecipientEntry> m_marked;
};

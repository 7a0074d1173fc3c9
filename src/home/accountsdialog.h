#pragma once

#include "records.h"

#include <QDialog>

#include <functional>

class MailStore;

// The list of connected mailboxes with their state, the way to add,
// reconnect and remove them, their signatures, and the service's account pages.
class AccountsDialog : public QDialog
{
    Q_OBJECT
public:
    AccountsDialog(MailStore *store, QWidget *parent = nullptr);

    // The second line of a mailbox row for its "provider".
    static QString providerLabel(const QString &provider);

    // What the mailbox rows' buttons do (set by the home screen); the
    // signature button opens its dialog itself.
    std::function<void(const Record &mailbox)> onReconnect;
    std::function<void(const Record &mailbox)> onRemove;

Q_SIGNALS:
    void addAccountRequested();
    // A link row could not be opened in the browser.
    void pageFailed();

private:
    QWidget *mailboxRow(const Record &mailbox);
    QWidget *linkTile(int glyph, const QString &label, const QString &address);

    MailStore *m_store;
};

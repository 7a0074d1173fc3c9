#pragma once

#include "records.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class MailStore;
class QVBoxLayout;

// Assigns the mailboxes to the user's own groups. Follows the store: the
// rows are drawn again on every announcement.
class AccountGroupsDialog : public QDialog
{
    Q_OBJECT
public:
    AccountGroupsDialog(MailStore *store, QWidget *parent = nullptr);

private:
    void refresh();
    void choose(const Record &mailbox);

    MailStore *m_store;
    QVBoxLayout *m_rows = nullptr;
    // Address and group of each row shown: the rows are built again only
    // when these change, not on every sync.
    std::optional<QList<std::pair<QString, QString>>> m_shown;
};

// The choice list of one mailbox and the "New group" question, for tests.
// The options offered for a mailbox, in order.
QStringList groupOptions(const MailStore &store, const Record &mailbox);

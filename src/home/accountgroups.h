#pragma once

#include "records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class MailStore;

// A named set of mailboxes for the sidebar; the name may be empty.
struct AccountGroup
{
    QString name;
    RecordList boxes;
    bool operator==(const AccountGroup &other) const
    {
        if (name != other.name || boxes.size() != other.boxes.size())
            return false;
        for (qsizetype i = 0; i < boxes.size(); ++i)
            if (!boxes[i].isSame(other.boxes[i]))
                return false;
        return true;
    }
};

// The mailboxes that match the filter (address, label or group contain it,
// ignoring case), grouped by "provider", by the user's "custom" groups, or
// for any other grouping as one unnamed group, which is kept even when empty.
QList<AccountGroup> groupAccounts(const RecordList &mailboxes, QStringView grouping, QStringView filter);

namespace Organizing {
// The preference "account_grouping": "none", "provider" or "custom"; "none" when missing.
QString accountGrouping(const MailStore &store);
// The distinct non-empty groups of the mailboxes, by their lower-case forms.
QStringList accountGroups(const MailStore &store);
// Shows the trimmed group at once and stores it on the service ("" removes
// it); a refusal puts the former group back and goes on to the caller.
QCoro::Task<void> setAccountGroup(MailStore *store, Record mailbox, QString group);
} // namespace Organizing

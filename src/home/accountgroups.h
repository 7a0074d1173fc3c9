#pragma once

#include "records.h"

#include <QList>
#include <QString>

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
} // namespace Organizing

/*
 * Sorts mailboxes into named groups for display and changes the group of a single mailbox.
 * Grouping works on a filtered copy and leaves the store alone. A change is shown in the store's
 * list first, then sent to the service, and afterwards either replaced by the service's answer or
 * undone. Since the list can change during the request, the mailbox is looked up by id for each
 * write.
 */
#include "accountgroups.h"

#include "mailstore.h"
#include "neverresume.h"
#include "storecall.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

// A member as text: texts as they are, numbers and flags written out, missing as "".
QString textOf(const Record &record, QStringView key)
{
    const QJsonValue value = record.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers are written without a fraction or exponent: 3.0 gives "3", 3.5 gives
        // "3.5".
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        return QString::number(number);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// The result is both the heading and the value groupAccounts() compares with, so these four names
// must match its list exactly. A missing or unknown provider counts as IMAP.
QString providerGroup(const Record &mailbox)
{
    const QString provider = textOf(mailbox, u"provider");
    if (provider == u"pellmora")
        return QStringLiteral("Pellmora");
    if (provider == u"microsoft")
        return QStringLiteral("Microsoft");
    if (provider == u"google")
        return QStringLiteral("Google");
    return QCoreApplication::translate("AccountGroups", "Other (IMAP)");
}

// Used for order only: "Work" and "work" compare equal here but remain two groups, and the stable
// sorts keep them in the order they were first seen.
bool caseLess(const QString &a, const QString &b)
{
    return a.toLower() < b.toLower();
}

} // namespace

QList<AccountGroup> groupAccounts(const RecordList &mailboxes, QStringView grouping, QStringView filter)
{
    // A filter of " Work " becomes "work". An empty or blank one keeps every mailbox.
    const QString needle = filter.trimmed().toString().toLower();
    RecordList kept;
    for (const Record &mailbox : mailboxes) {
        if (needle.isEmpty() || textOf(mailbox, u"address").toLower().contains(needle)
            || textOf(mailbox, u"label").toLower().contains(needle)
            || textOf(mailbox, u"group").toLower().contains(needle))
            kept.append(mailbox);
    }

    QList<AccountGroup> groups;
    // Groups left without mailboxes, for instance by the filter, get no heading.
    const auto addNonEmpty = [&groups](AccountGroup group) {
        if (!group.boxes.isEmpty())
            groups.append(std::move(group));
    };

    if (grouping == u"provider") {
        // This list fixes the order of the groups, whatever the order of the mailboxes.
        for (const QString name : {QStringLiteral("Pellmora"), QStringLiteral("Microsoft"), QStringLiteral("Google"),
                                   QCoreApplication::translate("AccountGroups", "Other (IMAP)")}) {
            AccountGroup group{name, {}};
            for (const Record &mailbox : std::as_const(kept))
                if (providerGroup(mailbox) == name)
                    group.boxes.append(mailbox);
            addNonEmpty(std::move(group));
        }
        return groups;
    }

    if (grouping == u"custom") {
        QStringList names;
        QSet<QString> seen;
        for (const Record &mailbox : std::as_const(kept)) {
            const QString name = textOf(mailbox, u"group");
            if (!name.isEmpty() && !seen.contains(name)) {
                seen.insert(name);
                names.append(name);
            }
        }
        std::stable_sort(names.begin(), names.end(), caseLess);
        // Added after sorting so that the mailboxes without a group come last. The empty name is
        // the key they are matched by; "Ungrouped" is only its heading.
        names.append(QString());
        for (const QString &name : std::as_const(names)) {
            AccountGroup group{name.isEmpty() ? QCoreApplication::translate("AccountGroups", "Ungrouped") : name, {}};
            for (const Record &mailbox : std::as_const(kept))
                if (textOf(mailbox, u"group") == name)
                    group.boxes.append(mailbox);
            addNonEmpty(std::move(group));
        }
        return groups;
    }

    groups.append(AccountGroup{QString(), kept});
    return groups;
}

QString Organizing::accountGrouping(const MailStore &store)
{
    const QJsonValue value = store.preferences.value(u"account_grouping");
    if (value.isString())
        return value.toString();
    return QStringLiteral("none");
}

// Reads all mailboxes of the store, without the filter that groupAccounts() applies.
QStringList Organizing::accountGroups(const MailStore &store)
{
    QStringList names;
    QSet<QString> seen;
    for (const Record &mailbox : store.mailboxes) {
        const QString name = textOf(mailbox, u"group");
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    std::stable_sort(names.begin(), names.end(), caseLess);
    return names;
}

namespace {

// The list may have been replaced by a sync meanwhile: the mailbox is found again by its id.
void setGroupOf(MailStore &store, const QJsonValue &id, const QJsonValue &group)
{
    // A mailbox that has left the list meanwhile is skipped, not added again.
    const qsizetype at = indexOfId(store.mailboxes, id);
    if (at < 0)
        return;
    // Undefined means the record had no such member. Removing it, rather than storing an empty
    // value, puts the record back as it was.
    if (group.isUndefined())
        store.mailboxes[at].remove(QStringLiteral("group"));
    else
        store.mailboxes[at].set(QStringLiteral("group"), group);
}

} // namespace

// Shows the change, asks the service, then settles on its answer or restores the old value and
// throws. The cache is saved only after a success, and a failure to save it is not reported.
QCoro::Task<void> Organizing::setAccountGroup(MailStore *store, Record mailbox, QString group)
{
    QPointer<MailStore> self(store);
    const QJsonValue id = mailbox.value(u"id");
    const qsizetype at = indexOfId(store->mailboxes, id);
    // The value to go back to comes from the live list, since the record passed in may be older.
    // That record is used only when the list no longer has the mailbox.
    const QJsonValue before = at < 0 ? mailbox.value(u"group") : store->mailboxes[at].value(u"group");
    setGroupOf(*store, id, group.trimmed());
    store->announce();
    std::exception_ptr failure;
    QJsonObject answer;
    try {
        const QJsonObject request{{QStringLiteral("group"), group}};
        answer = co_await callService(store, "PATCH", QStringLiteral("/api/native/mailboxes/%1/").arg(mailbox.idText()),
                                      QueryItems(), request, Call::AccountGroup);
    } catch (...) {
        failure = std::current_exception();
    }
    // Stands before any further use of the store, on the failure path too, because the store may
    // have been closed during the request. The exception waits in a variable, as a catch handler
    // cannot await.
    co_await StopIfGone{self};
    if (failure) {
        setGroupOf(*store, id, before);
        store->announce();
        std::rethrow_exception(failure);
    }
    // The service's version replaces the one shown so far. An answer without a group gives
    // undefined, which removes the member.
    setGroupOf(*store, id, answer.value(u"mailbox").toObject().value(u"group"));
    store->announce();
    try {
        co_await store->saveCache();
    } catch (...) {
        // The group is on the service; the next sync writes the cache again.
    }
    co_await StopIfGone{self};
    store->announce();
}

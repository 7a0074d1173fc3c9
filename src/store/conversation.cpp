#include "mailstore.h"

#include <QHash>

#include <algorithm>

namespace {

// The conversation key as text: a text as it is, a number written out.
QString threadKey(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return value.toVariant().toString();
    return {};
}

// Where each conversation's messages stand in a store's recent list. The
// reader asks on every change of the store, and reading the key of every
// message each time stalls a long list; the list's record handles tell
// cheaply whether it is still the same list.
struct ThreadIndex
{
    const MailStore *store = nullptr;
    qsizetype size = -1;
    quintptr fingerprint = 0;
    QHash<QString, QList<qsizetype>> positions;
};

quintptr fingerprintOf(const RecordList &list)
{
    quintptr sum = 0;
    for (const Record &m : list)
        sum = sum * 1000003u + quintptr(m.identity());
    return sum;
}

const QList<qsizetype> &positionsOf(const MailStore &store, const QString &key)
{
    thread_local ThreadIndex index;
    const quintptr fingerprint = fingerprintOf(store.messages);
    if (index.store != &store || index.size != store.messages.size() || index.fingerprint != fingerprint) {
        index.store = &store;
        index.size = store.messages.size();
        index.fingerprint = fingerprint;
        index.positions.clear();
        for (qsizetype i = 0; i < store.messages.size(); ++i) {
            const QJsonValue thread = store.messages[i].value(u"thread");
            if (thread.isUndefined())
                continue;
            const QString text = threadKey(thread);
            if (!text.isEmpty())
                index.positions[text].append(i);
        }
    }
    static const QList<qsizetype> none;
    const auto it = index.positions.constFind(key);
    return it == index.positions.constEnd() ? none : *it;
}

} // namespace

RecordList MailStore::conversation(const Record &message) const
{
    const QString key = threadKey(message.value(u"thread"));
    if (key.isEmpty() || message.isTrue(u"live"))
        return {};
    const QJsonValue id = message.value(u"id");
    const QJsonValue mailbox = message.value(u"mailbox_id");
    RecordList out;
    for (const qsizetype i : positionsOf(*this, key)) {
        const Record &m = messages[i];
        // A record edited in place since the index was made is checked again.
        if (threadKey(m.value(u"thread")) == key && m.value(u"mailbox_id") == mailbox && m.value(u"id") != id)
            out.append(m);
    }
    // Oldest first: the newest-first order turned round.
    sortNewest(out, u"received_at");
    std::reverse(out.begin(), out.end());
    return out;
}

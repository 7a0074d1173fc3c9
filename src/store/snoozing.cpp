// Snoozing messages of the recent list and waking them when their time comes.
#include "snoozing.h"

#include "isotime.h"
#include "mailboxapi.h"
#include "mailstore.h"
#include "messagefacts.h"
#include "neverresume.h"

#include <QPointer>

namespace Snoozing {

QCoro::Task<void> snooze(MailStore *store, qint64 id, std::optional<QDateTime> until)
{
    QPointer<MailStore> self(store);
    std::optional<Record> message = store->message(id);
    if (!message)
        co_return;
    const QJsonValue before = message->value(u"snoozed_until");
    const QJsonValue after = until ? QJsonValue(utcIso(*until)) : QJsonValue(QJsonValue::Null);
    message->set(QStringLiteral("snoozed_until"), after);
    message->remove(QStringLiteral("woke_at"));
    // It leaves the inbox views, so it cannot stay the open message.
    if (until && store->selectedId == id)
        store->selectedId.reset();
    store->announce();

    QJsonObject body;
    body.insert(QStringLiteral("until"), after);
    std::exception_ptr failure;
    try {
        const HttpAnswer answer = co_await store->http->request(
            "POST", store->url(QStringLiteral("/api/native/messages/%1/snooze/").arg(id)), store->headers(),
            body, Call::Snooze);
        co_await StopIfGone{self};
        MailboxApi::json(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await StopIfGone{self};
    if (failure) {
        if (before.isUndefined())
            message->remove(QStringLiteral("snoozed_until"));
        else
            message->set(QStringLiteral("snoozed_until"), before);
        store->announce();
        std::rethrow_exception(failure);
    }
    // The service has it: a device write that fails must not undo it.
    try {
        co_await store->saveCache();
    } catch (...) {
    }
}

void wakeSnoozed(MailStore &store, const QDateTime &now)
{
    const qint64 at = now.toMSecsSinceEpoch();
    // QDateTime has no microseconds, so the text never carries them.
    QString wokeAt;
    for (const Record &listed : std::as_const(store.messages)) {
        const MessageFacts &facts = factsOf(listed);
        if (!facts.hasSnoozed || facts.snoozedMs > at || listed.has(u"woke_at"))
            continue;
        if (wokeAt.isEmpty())
            wokeAt = utcIso(now);
        Record message = listed;
        message.set(QStringLiteral("woke_at"), wokeAt);
        message.set(QStringLiteral("is_read"), false);
    }
    if (!wokeAt.isEmpty())
        store.announce();
}

int snoozedCount(const MailStore &store, const QDateTime &now)
{
    const qint64 at = now.toMSecsSinceEpoch();
    int count = 0;
    for (const Record &message : store.messages)
        count += factsOf(message).snoozedAt(at) ? 1 : 0;
    return count;
}

} // namespace Snoozing

// Message actions answered by the input: moves and their undo, read and flag
// changes, snoozes and the folder list for moving. Changes are optimistic, so
// whatever comes back, a message leaves the list only when its move was
// taken, and never appears twice.
#include "errors.h"
#include "fuzzstore.h"
#include "messageactions.h"
#include "snoozing.h"

#include <QDateTime>

namespace {

bool moveTaken(const fuzzstore::Script &script, qint64 id)
{
    const QString path = QStringLiteral("/api/native/messages/%1/action/").arg(id);
    for (const fuzzstore::Asked &asked : script.asked())
        if (asked.path == path && asked.status == 200)
            return true;
    return false;
}

QCoro::Task<void> moveAndUndo(MailStore *store, qint64 id, QString action)
{
    const std::optional<Record> token = co_await MailboxApi::messageAction(store, id, action);
    if (token)
        co_await MailboxApi::undoMove(store, *token);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzstore::Script script(data, size);
    auto store = fuzzstore::signedInStore();
    const RecordList before = store->messages;
    fuzzstore::run(moveAndUndo(store.get(), 11, QStringLiteral("archive")));
    fuzzstore::run(store->setMessageState(13, false, true));
    fuzzstore::run(Snoozing::snooze(store.get(), 14, QDateTime::currentDateTime().addDays(1)));
    fuzzstore::run(Snoozing::snooze(store.get(), 13, std::nullopt));
    fuzzstore::run(MailboxApi::mailboxFolders(store.get(), QJsonValue(1)));
    fuzzstore::run(moveAndUndo(store.get(), 14, QStringLiteral("delete")));
    Snoozing::wakeSnoozed(*store);
    (void)Snoozing::snoozedCount(*store);

    if (!fuzzstore::uniqueIds(store->messages))
        __builtin_trap();
    for (const Record &message : before)
        if (indexOfId(store->messages, *message.id()) < 0 && !moveTaken(script, *message.id()))
            __builtin_trap();
    return 0;
}

// Placeholder until the sync engine lands.
#include "mailstore.h"

// Each body in this group is a coroutine that awaits nothing, so callers can already co_await the
// whole set of sync, cache, draft and send methods while the store's state stays as it is.
QCoro::Task<void> MailStore::sync() { co_return; }
QCoro::Task<void> MailStore::refreshIfReady() { co_return; }
// A caller sees a finished fetch without records, not a failure.
QCoro::Task<RecordList> MailStore::fetchAll(QString, QString) { co_return RecordList{}; }
QCoro::Task<void> MailStore::watchForMail() { co_return; }
QCoro::Task<void> MailStore::saveCache() { co_return; }
QCoro::Task<void> MailStore::loadCache() { co_return; }
QCoro::Task<QByteArray> MailStore::cacheKey(std::optional<bool>) { co_return QByteArray{}; }
// Ignores its arguments and returns a default-constructed Record; the drafts list is not touched.
QCoro::Task<Record> MailStore::saveLocalDraft(std::optional<QString>, QString, QString, QString, QString, QString,
                                              QString, std::optional<Record>, std::optional<qint64>, bool)
{
    co_return Record{};
}
QCoro::Task<void> MailStore::uploadDrafts() { co_return; }
// The result is an empty optional whatever the arguments.
QCoro::Task<std::optional<QString>> MailStore::send(QString, QString, QString, QString, QList<Attachment>, QString,
                                                    QString, QString, std::optional<Record>, std::optional<qint64>,
                                                    std::optional<QDateTime>)
{
    co_return std::nullopt;
}
QCoro::Task<void> MailStore::announceNewMail(RecordList) { co_return; }

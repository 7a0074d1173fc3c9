/*
 * Holds the store's basic parts: its setup and shutdown, the request address and headers, the
 * emptying of its lists, and the files of the active profile. The production flag selects which
 * cache file and held messages are meant, so it must still name the old profile while that
 * profile's files are deleted.
 */
#include "mailstore.h"

#include "errors.h"
#include "heldmail.h"

#include <QFile>
#include <QStandardPaths>

MailStore::MailStore(std::unique_ptr<Vault> vault, StoreOptions options, QObject *parent)
    : QObject(parent)
    , http(new ServiceClient(this))
    , m_vault(std::move(vault))
    , m_options(std::move(options))
{
    // The options parameter has been moved from by now, so only m_options may be read here.
    server = m_options.origins.production;
    if (m_options.dataDirectory.isEmpty())
        m_options.dataDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

MailStore::~MailStore() = default;

Headers MailStore::headers() const
{
    // Without a token the header is still sent, with nothing after "Bearer ".
    return {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.value_or(QString()).toUtf8()},
            {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
}

QUrl MailStore::url(const QString &path, const QueryItems &query) const
{
    return serviceUrl(server, path, query);
}

void MailStore::dispose()
{
    // Observers go before the calls are aborted: the work those calls end still announces.
    disconnect(this, &MailStore::changed, nullptr, nullptr);
    http->close();
}

// Does not announce; the caller does that once its change is complete. Resetting the live folder
// also makes running live loads drop their results, because their descriptor is no longer current.
void MailStore::clearLists()
{
    mailboxes.clear();
    messages.clear();
    drafts.clear();
    draftCopies.clear();
    selectedId.reset();
    view = QStringLiteral("All inboxes");
    searchText.clear();
    liveFolder.reset();
    liveMessages.clear();
    liveNext.clear();
    liveLoading = false;
    liveError.clear();
    folderLists.clear();
    shownFolders.clear();
    loadingFolders.clear();
    attachmentLists.clear();
    attachmentLoadTimes.clear();
    preferences = QJsonObject();
    preferencesRead = false;
}

int MailStore::unsyncedDraftCount() const
{
    int count = 0;
    for (const Record &draft : drafts)
        if (draft.isTrue(u"local"))
            ++count;
    return count;
}

bool MailStore::keepsMailOfThisAccount() const
{
    return unsyncedDraftCount() > 0
           || !HeldMailFiles::list(HeldMailFiles::folder(m_options.dataDirectory, productionProfile)).isEmpty();
}

// Scans the whole list instead of trusting its order: ids 12, 40 and 31 give 40. Messages without
// an id are skipped, and an empty list gives 0.
qint64 MailStore::cursor() const
{
    qint64 highest = 0;
    for (const Record &message : messages)
        if (const auto id = message.id(); id && *id > highest)
            highest = *id;
    return highest;
}

// Compares position by position, so the same accounts in another order count as different. Other
// fields, such as unread counts, are ignored.
bool MailStore::sameMailboxIdentities(const RecordList &a, const RecordList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].value(u"id") != b[i].value(u"id") || a[i].value(u"address") != b[i].value(u"address"))
            return false;
    return true;
}

QString MailStore::cacheFile(std::optional<bool> production) const
{
    // Without an argument the active profile decides.
    const bool prod = production.value_or(productionProfile);
    return m_options.dataDirectory + (prod ? QStringLiteral("/mail-cache.production.v1") : QStringLiteral("/mail-cache.v1"));
}

QCoro::Task<void> MailStore::deleteCacheFile()
{
    const QString file = cacheFile();
    if (QFile::exists(file))
        QFile::remove(file);
    // A copy kept aside after a failed open is saved mail too, and so are
    // messages held through their undo delay (sealed with the key that goes).
    QFile::remove(file + QStringLiteral(".unreadable"));
    HeldMailFiles::removeAll(m_options.dataDirectory, productionProfile);
    // The marked file is gone, so the mark must go too, or it would apply to the next file written
    // under this name.
    if (m_unreadableCache == file)
        m_unreadableCache.clear();
    co_return;
}

/*
 * Collects what a service database and a cache file hold after a run, in forms that a test can
 * compare. The database is read through a read-only connection into bodies and counts, and the
 * cache is decrypted into its message and draft lists. The two helpers at the end reduce such
 * results to sorted ids and to a yes or no for one body. Reading problems are reported as text
 * through an out parameter, which is left untouched on success.
 */
#include "evidence.h"

#include "cachecipher.h"
#include "cachefile.h"

#include <QFile>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

// The result may be partly filled when error is set, so callers must check error before they trust
// a count.
ServiceHolds readService(const QString &databasePath, const QString &account, const QString &friendAccount,
                         QString *error)
{
    ServiceHolds holds;
    // A fresh name keeps this connection apart from any other in the process.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block destroys the queries and the handle before removeDatabase runs, which
        // needs the connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        // Reading waits up to five seconds for a lock held by a writer.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery drafts(db);
            drafts.prepare(QStringLiteral("SELECT d.record, d.send_at_ms FROM drafts d JOIN accounts a"
                                          " ON d.account_id = a.id WHERE a.email = ?"));
            drafts.addBindValue(account);
            if (!drafts.exec())
                *error = drafts.lastError().text();
            while (drafts.next()) {
                // A record that isn't a JSON object still adds an entry, with an empty body.
                holds.draftBodies.append(
                        QJsonDocument::fromJson(drafts.value(0).toByteArray()).object().value(u"body").toString());
                if (!drafts.value(1).isNull())
                    ++holds.scheduled;
            }
            QSqlQuery inbox(db);
            inbox.prepare(QStringLiteral("SELECT m.subject, m.body FROM messages m JOIN mailboxes b ON m.mailbox_id = b.id"
                                         " JOIN accounts a ON b.account_id = a.id WHERE a.email = ? AND m.folder <> 'sent'"));
            inbox.addBindValue(friendAccount);
            if (!inbox.exec())
                *error = inbox.lastError().text();
            while (inbox.next()) {
                const QString subject = inbox.value(0).toString();
                // Two messages with one subject but different bodies give 2 deliveries and 1 copy
                // of each; a repeated message raises both counts.
                ++holds.deliveries[subject];
                ++holds.copies[subject + u'\n' + inbox.value(1).toString()];
                holds.deliveredBodies.append(inbox.value(1).toString());
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return holds;
}

// A missing file means empty lists, while nullopt means that an existing file could not be read,
// and why then tells the reason.
std::optional<CachedLists> cachedLists(const QString &path, const QString &keyBase64, QString *why)
{
    if (!QFile::exists(path))
        return CachedLists();
    const std::optional<QByteArray> file = readWholeFile(path);
    const QByteArray key = QByteArray::fromBase64(keyBase64.toLatin1());
    if (!file) {
        *why = QStringLiteral("unreadable file");
        return std::nullopt;
    }
    if (key.size() != kCacheKeySize) {
        *why = QStringLiteral("no key for an existing cache file");
        return std::nullopt;
    }
    // A failed decryption and a snapshot without usable lists both end in the same message below.
    const std::optional<QJsonObject> snapshot = openCache(*file, key);
    const std::optional<CacheLists> lists = snapshot ? snapshotLists(*snapshot) : std::nullopt;
    if (!lists) {
        *why = QStringLiteral("the cache does not open (%1 bytes)").arg(file->size());
        return std::nullopt;
    }
    return CachedLists{lists->messages, lists->drafts};
}

// Ids are sorted as text, so "10" comes before "9". An id that occurs three times is added to
// repeated twice; pass null to skip that check.
QStringList sortedIds(const RecordList &list, QStringList *repeated)
{
    QStringList ids;
    for (const Record &record : list)
        ids.append(record.idText());
    ids.sort();
    for (qsizetype i = 1; repeated && i < ids.size(); ++i)
        if (ids[i] == ids[i - 1])
            repeated->append(ids[i]);
    return ids;
}

// A held body may continue after the given text, so "Hi" is found in "Hi there". An empty body is
// found in any list that isn't empty.
bool heldSomewhere(const QString &body, const QStringList &bodies)
{
    for (const QString &held : bodies)
        if (held.startsWith(body))
            return true;
    return false;
}

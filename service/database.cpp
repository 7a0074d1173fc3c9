#include "database.h"

#include <QDir>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>

#include <memory>


using namespace Qt::StringLiterals;

namespace db {

namespace {

const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " email TEXT NOT NULL UNIQUE,"
    " password_hash BLOB NOT NULL,"
    " password_salt BLOB NOT NULL,"
    " password_iterations INTEGER NOT NULL,"
    " created_at TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS tokens ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " account_id INTEGER NOT NULL REFERENCES accounts(id),"
    " token_hash BLOB NOT NULL UNIQUE,"
    " device TEXT NOT NULL DEFAULT '',"
    " created_at TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS mailboxes ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " account_id INTEGER NOT NULL REFERENCES accounts(id),"
    " address TEXT NOT NULL,"
    " label TEXT NOT NULL DEFAULT '',"
    " provider TEXT NOT NULL DEFAULT 'pellmora',"
    " can_modify INTEGER NOT NULL DEFAULT 1,"
    " last_error TEXT,"
    " grp TEXT,"
    " signature TEXT NOT NULL DEFAULT '',"
    " position INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS mailboxes_address ON mailboxes(address)",
    "CREATE INDEX IF NOT EXISTS mailboxes_account ON mailboxes(account_id, position)",

    "CREATE TABLE IF NOT EXISTS messages ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " mailbox_id INTEGER NOT NULL REFERENCES mailboxes(id),"
    " folder TEXT NOT NULL,"
    " sender TEXT NOT NULL DEFAULT '',"
    " recipients TEXT NOT NULL DEFAULT '',"
    " cc TEXT NOT NULL DEFAULT '',"
    " subject TEXT NOT NULL DEFAULT '',"
    " preview TEXT NOT NULL DEFAULT '',"
    " body TEXT NOT NULL DEFAULT '',"
    " html TEXT NOT NULL DEFAULT '',"
    " has_attachments INTEGER NOT NULL DEFAULT 0,"
    " is_read INTEGER NOT NULL DEFAULT 0,"
    " flagged INTEGER NOT NULL DEFAULT 0,"
    " received_at TEXT NOT NULL,"
    " snoozed_until TEXT,"
    " thread TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX IF NOT EXISTS messages_mailbox_folder ON messages(mailbox_id, folder, id)",
    "CREATE INDEX IF NOT EXISTS messages_folder_time ON messages(mailbox_id, folder, received_at, id)",

    "CREATE TABLE IF NOT EXISTS attachments ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " message_id INTEGER NOT NULL REFERENCES messages(id),"
    " name TEXT NOT NULL,"
    " type TEXT NOT NULL,"
    " data BLOB NOT NULL)",
    "CREATE INDEX IF NOT EXISTS attachments_message ON attachments(message_id)",

    // seq is renewed on every save so that it orders drafts by last update.
    "CREATE TABLE IF NOT EXISTS drafts ("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " account_id INTEGER NOT NULL REFERENCES accounts(id),"
    " draft_id TEXT NOT NULL,"
    " version INTEGER NOT NULL,"
    " mailbox_id INTEGER,"
    " record TEXT NOT NULL,"
    " updated_at TEXT NOT NULL,"
    " send_at_ms INTEGER,"
    " UNIQUE(account_id, draft_id))",
    "CREATE INDEX IF NOT EXISTS drafts_schedule ON drafts(send_at_ms)",

    "CREATE TABLE IF NOT EXISTS draft_attachments ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " account_id INTEGER NOT NULL,"
    " draft_id TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " type TEXT NOT NULL,"
    " data BLOB NOT NULL)",
    "CREATE INDEX IF NOT EXISTS draft_attachments_draft ON draft_attachments(account_id, draft_id)",

    // Where a moved message came from, so that the move can be taken back.
    "CREATE TABLE IF NOT EXISTS message_moves ("
    " message_id INTEGER PRIMARY KEY REFERENCES messages(id),"
    " from_folder TEXT NOT NULL)",

    // Snoozes that have not come due yet; a due one is removed when the message wakes.
    "CREATE TABLE IF NOT EXISTS snoozes ("
    " message_id INTEGER PRIMARY KEY REFERENCES messages(id),"
    " until_ms INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS snoozes_due ON snoozes(until_ms)",

    // Folders a mailbox offers for moving; a message in one has folder "f" + id.
    "CREATE TABLE IF NOT EXISTS folders ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " mailbox_id INTEGER NOT NULL REFERENCES mailboxes(id),"
    " name TEXT NOT NULL,"
    " position INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS folders_mailbox ON folders(mailbox_id, position)",

    // The Message-ID-like key shared by a sent message's copies, so a reply finds
    // the answered message in each receiving mailbox.
    "CREATE TABLE IF NOT EXISTS message_keys ("
    " message_id INTEGER PRIMARY KEY REFERENCES messages(id),"
    " mkey TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS message_keys_key ON message_keys(mkey)",

    // Drafts that were sent, so that a stale save from another device cannot bring one back.
    "CREATE TABLE IF NOT EXISTS sent_drafts ("
    " account_id INTEGER NOT NULL REFERENCES accounts(id),"
    " draft_id TEXT NOT NULL,"
    " version INTEGER NOT NULL,"
    " sent_at TEXT NOT NULL,"
    " PRIMARY KEY(account_id, draft_id))",

    // The providers' own folders as their servers name them ("[Gmail]/Spam", "Archiv/2025").
    // store is the messages.folder value holding their mail: a well-known folder
    // ("inbox", "junk", "trash"…), a folder for moving ("f" + id) or "p" + this row's id.
    "CREATE TABLE IF NOT EXISTS provider_folders ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " mailbox_id INTEGER NOT NULL REFERENCES mailboxes(id),"
    " folder_id TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " store TEXT NOT NULL,"
    " role TEXT NOT NULL DEFAULT '',"
    " position INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE(mailbox_id, folder_id))",
    "CREATE INDEX IF NOT EXISTS provider_folders_store ON provider_folders(mailbox_id, store)",

    // Junk mail up to this id was seen; newer unread junk is counted in "junk_unread".
    "CREATE TABLE IF NOT EXISTS junk_seen ("
    " mailbox_id INTEGER PRIMARY KEY REFERENCES mailboxes(id),"
    " last_id INTEGER NOT NULL)",

    // Simulated trouble with a provider connection: slow answers, failed browsing or search.
    "CREATE TABLE IF NOT EXISTS mailbox_trouble ("
    " mailbox_id INTEGER PRIMARY KEY REFERENCES mailboxes(id),"
    " delay_ms INTEGER NOT NULL DEFAULT 0,"
    " fail_browse INTEGER NOT NULL DEFAULT 0,"
    " fail_search INTEGER NOT NULL DEFAULT 0)",

    // Rules of an account; mailbox_id NULL watches every mailbox of the account.
    "CREATE TABLE IF NOT EXISTS rules ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " account_id INTEGER NOT NULL REFERENCES accounts(id),"
    " mailbox_id INTEGER REFERENCES mailboxes(id),"
    " field TEXT NOT NULL,"
    " contains TEXT NOT NULL,"
    " action TEXT NOT NULL,"
    " folder TEXT NOT NULL DEFAULT '',"
    " folder_name TEXT NOT NULL DEFAULT '',"
    " enabled INTEGER NOT NULL DEFAULT 1,"
    " hits INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS rules_account ON rules(account_id, id)",

    // The preferences document of an account, as JSON text.
    "CREATE TABLE IF NOT EXISTS preferences ("
    " account_id INTEGER PRIMARY KEY REFERENCES accounts(id),"
    " document TEXT NOT NULL)",

    // Server settings of a mailbox connected by IMAP (the password is not kept).
    "CREATE TABLE IF NOT EXISTS imap_settings ("
    " mailbox_id INTEGER PRIMARY KEY REFERENCES mailboxes(id),"
    " username TEXT NOT NULL,"
    " imap_host TEXT NOT NULL,"
    " imap_port INTEGER NOT NULL,"
    " smtp_host TEXT NOT NULL,"
    " smtp_port INTEGER NOT NULL,"
    " smtp_ssl INTEGER NOT NULL)",
};

// Full-text index over every message; kept in step by triggers. html is left out:
// its text is in body. box holds "m" + mailbox id, so a search of one mailbox is
// narrowed inside the index instead of row by row.
const char *const kSearchIndex[] = {
    "CREATE VIEW messages_fts_source AS SELECT id, sender, recipients, cc, subject, body,"
    " 'm' || mailbox_id AS box FROM messages",
    "CREATE VIRTUAL TABLE messages_fts USING fts5(sender, recipients, cc, subject, body, box,"
    " content='messages_fts_source', content_rowid='id', tokenize='unicode61 remove_diacritics 2')",
    "CREATE TRIGGER messages_fts_insert AFTER INSERT ON messages BEGIN"
    " INSERT INTO messages_fts(rowid, sender, recipients, cc, subject, body, box)"
    " VALUES (new.id, new.sender, new.recipients, new.cc, new.subject, new.body, 'm' || new.mailbox_id); END",
    "CREATE TRIGGER messages_fts_delete AFTER DELETE ON messages BEGIN"
    " INSERT INTO messages_fts(messages_fts, rowid, sender, recipients, cc, subject, body, box)"
    " VALUES ('delete', old.id, old.sender, old.recipients, old.cc, old.subject, old.body, 'm' || old.mailbox_id); END",
    "CREATE TRIGGER messages_fts_update AFTER UPDATE OF sender, recipients, cc, subject, body, mailbox_id ON messages"
    " BEGIN"
    " INSERT INTO messages_fts(messages_fts, rowid, sender, recipients, cc, subject, body, box)"
    " VALUES ('delete', old.id, old.sender, old.recipients, old.cc, old.subject, old.body, 'm' || old.mailbox_id);"
    " INSERT INTO messages_fts(rowid, sender, recipients, cc, subject, body, box)"
    " VALUES (new.id, new.sender, new.recipients, new.cc, new.subject, new.body, 'm' || new.mailbox_id); END",
    // A database from before the index gets it filled once.
    "INSERT INTO messages_fts(messages_fts) VALUES ('rebuild')",
};

[[noreturn]] void fail(const QSqlError &error)
{
    throw Error(error.text().toStdString());
}

} // namespace

QString fileName(const QString &dataDir)
{
    return QDir(dataDir).filePath(u"pellmora.sqlite3"_s);
}

bool open(const QString &dataDir, QString *error)
{
    if (!QDir().mkpath(dataDir)) {
        *error = u"cannot create data directory "_s + dataDir;
        return false;
    }
    auto database = QSqlDatabase::addDatabase(u"QSQLITE"_s);
    database.setDatabaseName(fileName(dataDir));
    // Waiting on a lock holds the one event loop; fail soon and answer 500 instead.
    database.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=1000"_s);
    if (!database.open()) {
        *error = database.lastError().text();
        return false;
    }
    try {
        exec(u"PRAGMA journal_mode=WAL"_s);
        // Every write is acknowledged to a client; it must survive a power loss.
        exec(u"PRAGMA synchronous=FULL"_s);
        exec(u"PRAGMA foreign_keys=ON"_s);
        for (const char *statement : kSchema)
            exec(QString::fromLatin1(statement));
        if (!scalar(u"SELECT 1 FROM sqlite_master WHERE name = 'messages_fts'"_s).isValid()) {
            Transaction transaction;
            for (const char *statement : kSearchIndex)
                exec(QString::fromLatin1(statement));
            transaction.commit();
        }
    } catch (const Error &failure) {
        *error = QString::fromStdString(failure.what());
        return false;
    }
    return true;
}

namespace {
// A null QString would bind as SQL NULL; text columns want "" instead.
QVariant bindable(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QString(u""_s);
    return value;
}

QSqlQuery run(QSqlQuery query, const QString &sql, const QVariantList &binds)
{
    if (!query.prepare(sql))
        fail(query.lastError());
    for (const QVariant &value : binds)
        query.addBindValue(bindable(value));
    if (!query.exec())
        fail(query.lastError());
    return query;
}
} // namespace

QSqlQuery &prepared(const QString &sql)
{
    // Never freed: the driver finalizes the statements when the connection closes.
    // Held by pointer, so a statement stays put while others are added.
    static auto *statements = new QHash<QString, std::shared_ptr<QSqlQuery>>();
    std::shared_ptr<QSqlQuery> &statement = (*statements)[sql];
    if (!statement) {
        auto fresh = std::make_shared<QSqlQuery>();
        fresh->setForwardOnly(true);
        if (!fresh->prepare(sql))
            fail(fresh->lastError());
        statement = fresh;
    }
    return *statement;
}

void run(QSqlQuery &statement, const QVariantList &binds)
{
    for (qsizetype i = 0; i < binds.size(); ++i)
        statement.bindValue(int(i), bindable(binds[i]));
    if (!statement.exec())
        fail(statement.lastError());
}

QSqlQuery exec(const QString &sql, const QVariantList &binds)
{
    return run(QSqlQuery(), sql, binds);
}

QSqlQuery scan(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    return run(std::move(query), sql, binds);
}

QVariant scalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery query = exec(sql, binds);
    return query.next() ? query.value(0) : QVariant();
}

Transaction::Transaction()
{
    QSqlDatabase database = QSqlDatabase::database();
    if (!database.transaction())
        fail(database.lastError());
}

Transaction::~Transaction()
{
    if (!m_done)
        QSqlDatabase::database().rollback();
}

void Transaction::commit()
{
    QSqlDatabase database = QSqlDatabase::database();
    if (!database.commit())
        fail(database.lastError()); // the destructor rolls back
    m_done = true;
}

QString isoUtc(const QDateTime &when)
{
    return when.toUTC().toString(Qt::ISODate);
}

QString nowIso()
{
    return isoUtc(QDateTime::currentDateTimeUtc());
}

} // namespace db

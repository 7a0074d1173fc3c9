/*
 * Keeps the table of simulated provider folders filled, and turns message ids into per-folder refs
 * and back. Finding or adding a folder first runs ensureFolders, which puts in missing rows. A
 * folder's row id is mixed into its refs and cursors, while its store is the value messages.folder
 * holds for its mail. The text refs and the page cursors share one pair of functions, refNumber
 * and messageOfNumber, which undo each other for ids from 1 to 2^53 - 1.
 */
#include "livefolders.h"

#include "database.h"
#include "mailstore.h"
#include "paging.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace live {

namespace {

// With 62 bits a ref fits a qint64 without touching the sign, so cursor() can cast it and
// readCursor() can take a negative number as a refusal.
constexpr quint64 kRefMask = (quint64(1) << 62) - 1;
// Odd multipliers: a bijection on 62-bit numbers, so a ref maps back to one message.
constexpr quint64 kRefMultiplier = 0x2545F4914F6CDD1DULL;
constexpr quint64 kFolderMultiplier = 0x9E3779B97F4A7C15ULL;
// The largest ref, 2^62 - 1, is 4611686018427387903, which has 19 digits.
constexpr qsizetype kRefChars = 19;
// Standard folders take positions 0 to 4, folders for moving count from 50 and added ones from
// 100.
constexpr int kCustomPosition = 100;

constexpr quint64 inverse(quint64 odd)
{
    // The start value already has three correct bits, because an odd number squared is 1 modulo 8.
    // The rounds then reach 6, 12, 24, 48 and 96 bits, which covers 64. An even number has no
    // inverse here.
    quint64 x = odd; // Newton's iteration doubles the correct low bits each round
    for (int i = 0; i < 6; ++i)
        x *= 2 - odd * x;
    return x;
}
constexpr quint64 kRefInverse = inverse(kRefMultiplier);
static_assert(kRefMultiplier * kRefInverse == 1);

// The three tables below must use the same five store keys, because ensureFolders counts exactly
// those; ids and names may differ.
struct Default
{
    const char16_t *id;
    const char16_t *name;
    const char16_t *store;
    const char16_t *role;
};

// What each kind of provider calls its standard folders.
const Default kGoogle[] = {
    {u"INBOX", u"Inbox", u"inbox", u""},
    {u"[Gmail]/Sent Mail", u"Sent Mail", u"sent", u""},
    {u"[Gmail]/All Mail", u"All Mail", u"archive", u""},
    {u"[Gmail]/Spam", u"Spam", u"junk", u"junk"},
    {u"[Gmail]/Trash", u"Trash", u"trash", u"trash"},
};
const Default kMicrosoft[] = {
    {u"Inbox", u"Inbox", u"inbox", u""},
    {u"Sent Items", u"Sent Items", u"sent", u""},
    {u"Archive", u"Archive", u"archive", u""},
    {u"Junk Email", u"Junk Email", u"junk", u"junk"},
    {u"Deleted Items", u"Deleted Items", u"trash", u"trash"},
};
const Default kOther[] = {
    {u"INBOX", u"Inbox", u"inbox", u""},
    {u"Sent", u"Sent", u"sent", u""},
    {u"Archive", u"Archive", u"archive", u""},
    {u"Junk", u"Junk", u"junk", u"junk"},
    {u"Trash", u"Trash", u"trash", u"trash"},
};

template<std::size_t N>
void ensureDefaults(qint64 mailboxId, const Default (&defaults)[N])
{
    int position = 0;
    for (const Default &d : defaults) {
        const QString store = QString::fromUtf16(d.store);
        // The test on store keeps a standard folder from being added again when its row carries
        // another id or name. position++ runs for skipped rows too, so the trash row gets 4
        // whether or not the others were there.
        db::exec(u"INSERT OR IGNORE INTO provider_folders (mailbox_id, folder_id, name, store, role, position)"
                 " SELECT ?, ?, ?, ?, ?, ? WHERE NOT EXISTS"
                 " (SELECT 1 FROM provider_folders WHERE mailbox_id = ? AND store = ?)"_s,
                 {mailboxId, QString::fromUtf16(d.id), QString::fromUtf16(d.name), store,
                  QString::fromUtf16(d.role), position++, mailboxId, store});
    }
}

Folder folderOf(const QSqlQuery &row)
{
    // The indexes follow the column order of kFolderSelect.
    return Folder{row.value(0).toLongLong(), row.value(1).toLongLong(), row.value(2).toString(),
                  row.value(3).toString(), row.value(4).toString(), row.value(5).toString()};
}

const QString kFolderSelect = u"SELECT id, mailbox_id, folder_id, name, store, role FROM provider_folders "_s;

quint64 folderMix(qint64 folderRow)
{
    return (quint64(folderRow) * kFolderMultiplier) & kRefMask;
}

quint64 refNumber(qint64 messageId, qint64 folderRow)
{
    // The product wraps and the mask keeps its low 62 bits; the XOR then gives the same message
    // another number in another folder.
    return ((quint64(messageId) * kRefMultiplier) & kRefMask) ^ folderMix(folderRow);
}

qint64 messageOfNumber(quint64 number, qint64 folderRow)
{
    if (number > kRefMask)
        return -1;
    // Undoes refNumber in reverse order. The 64-bit inverse also works under the mask, since low
    // product bits depend on low factor bits alone. About one number in 512 (2^53 of 2^62) passes
    // the range test, so a result is a possible id, not proof that the message exists.
    const quint64 id = ((number ^ folderMix(folderRow)) * kRefInverse) & kRefMask;
    return id > 0 && id < (quint64(1) << 53) ? qint64(id) : -1;
}

} // namespace

void ensureFolders(qint64 mailboxId)
{
    // Mostly nothing is missing: one read instead of six writes, compiled once
    // since every browse and search asks.
    QSqlQuery &complete = db::prepared(
            u"SELECT 1 WHERE (SELECT COUNT(DISTINCT store) FROM provider_folders WHERE mailbox_id = ?"
            " AND store IN ('inbox', 'sent', 'archive', 'junk', 'trash')) = 5"
            " AND NOT EXISTS (SELECT 1 FROM folders f WHERE f.mailbox_id = ? AND NOT EXISTS"
            " (SELECT 1 FROM provider_folders p WHERE p.mailbox_id = f.mailbox_id AND p.store = 'f' || f.id))"_s);
    db::run(complete, {mailboxId, mailboxId});
    const bool nothingMissing = complete.next();
    // The statement is shared between calls, so its read is ended before the writes below; the
    // answer was taken from next() first.
    complete.finish();
    if (nothingMissing)
        return;
    // A provider value other than these two gets the names in kOther.
    const QString provider = db::scalar(u"SELECT provider FROM mailboxes WHERE id = ?"_s, {mailboxId}).toString();
    if (provider == u"google"_s)
        ensureDefaults(mailboxId, kGoogle);
    else if (provider == u"microsoft"_s)
        ensureDefaults(mailboxId, kMicrosoft);
    else
        ensureDefaults(mailboxId, kOther);
    // Folders offered for moving are provider folders too, named as the user named them.
    db::exec(u"INSERT OR IGNORE INTO provider_folders (mailbox_id, folder_id, name, store, role, position)"
             " SELECT f.mailbox_id, f.name, f.name, 'f' || f.id, '', 50 + f.position FROM folders f"
             " WHERE f.mailbox_id = ? AND NOT EXISTS"
             " (SELECT 1 FROM provider_folders p WHERE p.mailbox_id = f.mailbox_id AND p.store = 'f' || f.id)"_s,
             {mailboxId});
}

Folder addFolder(qint64 mailboxId, const QString &id, const QString &name, const QString &role)
{
    ensureFolders(mailboxId);
    // MAX over no rows is NULL, so the first added folder gets 99 + 1 = 100 and the next 101.
    const qint64 position =
            db::scalar(u"SELECT COALESCE(MAX(position), ?) + 1 FROM provider_folders WHERE mailbox_id = ?"
                       " AND position >= ?"_s,
                       {kCustomPosition - 1, mailboxId, kCustomPosition})
                    .toLongLong();
    // The store key is built from the row id, which is known only after the insert, so the row
    // starts with an empty store: row 12 then becomes "p12". The "p" keeps it apart from the "f"
    // keys of folders for moving.
    const qint64 row = db::exec(u"INSERT INTO provider_folders (mailbox_id, folder_id, name, store, role, position)"
                                " VALUES (?, ?, ?, '', ?, ?)"_s,
                                {mailboxId, id, name, role, position})
                               .lastInsertId()
                               .toLongLong();
    const QString store = u"p"_s + QString::number(row);
    db::exec(u"UPDATE provider_folders SET store = ? WHERE id = ?"_s, {store, row});
    return Folder{row, mailboxId, id, name, store, role};
}

std::optional<Folder> findFolder(qint64 mailboxId, const QString &idOrSentinel)
{
    constexpr qsizetype kFolderIdChars = 1000;
    if (idOrSentinel.isEmpty() || idOrSentinel.size() > kFolderIdChars)
        return std::nullopt;
    ensureFolders(mailboxId);
    QSqlQuery row;
    // The sentinels go by role because the folder ids differ between providers. If several folders
    // share a role, the lowest position wins, so a standard folder comes before one from
    // addFolder.
    if (idOrSentinel == u"__JUNK__"_s || idOrSentinel == u"__TRASH__"_s) {
        const QString role = idOrSentinel == u"__JUNK__"_s ? u"junk"_s : u"trash"_s;
        row = db::exec(kFolderSelect + u"WHERE mailbox_id = ? AND role = ? ORDER BY position, id LIMIT 1"_s,
                       {mailboxId, role});
    } else {
        row = db::exec(kFolderSelect + u"WHERE mailbox_id = ? AND folder_id = ?"_s, {mailboxId, idOrSentinel});
    }
    if (!row.next())
        return std::nullopt;
    return folderOf(row);
}

QString ref(qint64 messageId, qint64 folderRow)
{
    return QString::number(refNumber(messageId, folderRow));
}

qint64 messageOfRef(const QString &ref, qint64 folderRow)
{
    if (ref.isEmpty() || ref.size() > kRefChars)
        return -1;
    for (const QChar c : ref) {
        // toULongLong would also accept surrounding spaces or a sign. Nineteen plain digits stay
        // below 2^64, so the conversion cannot overflow.
        if (c < u'0' || c > u'9')
            return -1;
    }
    return messageOfNumber(ref.toULongLong(), folderRow);
}

QString cursor(const QString &receivedAt, qint64 messageId, qint64 folderRow)
{
    return paging::cursor(receivedAt, qint64(refNumber(messageId, folderRow)));
}

std::optional<CursorPosition> readCursor(const QString &cursor, qint64 folderRow)
{
    const qint64 number = paging::position(cursor);
    if (number < 0)
        return std::nullopt;
    const qint64 id = messageOfNumber(quint64(number), folderRow);
    if (id < 0)
        return std::nullopt;
    // The time is the text before the last '|'. It goes through db::isoUtc, which also writes
    // received_at in mail::insertMessage, so both have the same form when compared.
    const QDateTime time = QDateTime::fromString(cursor.first(cursor.lastIndexOf(u'|')), Qt::ISODateWithMs);
    return CursorPosition{db::isoUtc(time), id};
}

QString folderColumns()
{
    return u", pf.id, pf.folder_id, pf.name"_s;
}

QJsonObject liveRecord(const QSqlQuery &row)
{
    // mail::messageColumns() fills 0 to 16, so pf.id lands on 17; a column added there must shift
    // this number.
    constexpr int kFolderRow = 17;
    QJsonObject record = mail::messageRecord(row, false);
    // take() reads the id and removes it from the record in one step.
    const qint64 id = record.take(u"id"_s).toInteger();
    record.remove(u"body"_s);
    record.insert(u"ref"_s, ref(id, row.value(kFolderRow).toLongLong()));
    record.insert(u"folder"_s, row.value(kFolderRow + 1).toString());
    record.insert(u"folder_name"_s, row.value(kFolderRow + 2).toString());
    return record;
}

qint64 renumber(qint64 messageId)
{
    // The id is left out so that the database assigns one. A column missing from this list would
    // lose its value in the copy. The thread is copied as text, so "m12" stays valid after message
    // 12 gets a new id.
    static const QString columns =
            u"mailbox_id, folder, sender, recipients, cc, subject, preview, body, html, has_attachments,"
            " is_read, flagged, received_at, snoozed_until, thread"_s;
    const qint64 fresh = db::exec(u"INSERT INTO messages ("_s + columns + u") SELECT "_s + columns
                                          + u" FROM messages WHERE id = ?"_s,
                                  {messageId})
                                 .lastInsertId()
                                 .toLongLong();
    // Dependent rows are pointed at the copy before the old message goes; rows in message_moves
    // are dropped instead.
    db::exec(u"UPDATE attachments SET message_id = ? WHERE message_id = ?"_s, {fresh, messageId});
    db::exec(u"UPDATE snoozes SET message_id = ? WHERE message_id = ?"_s, {fresh, messageId});
    db::exec(u"UPDATE message_keys SET message_id = ? WHERE message_id = ?"_s, {fresh, messageId});
    db::exec(u"DELETE FROM message_moves WHERE message_id = ?"_s, {messageId});
    db::exec(u"DELETE FROM messages WHERE id = ?"_s, {messageId});
    return fresh;
}

void expunge(qint64 messageId)
{
    db::exec(u"DELETE FROM attachments WHERE message_id = ?"_s, {messageId});
    db::exec(u"DELETE FROM snoozes WHERE message_id = ?"_s, {messageId});
    db::exec(u"DELETE FROM message_keys WHERE message_id = ?"_s, {messageId});
    db::exec(u"DELETE FROM message_moves WHERE message_id = ?"_s, {messageId});
    db::exec(u"DELETE FROM messages WHERE id = ?"_s, {messageId});
}

} // namespace live

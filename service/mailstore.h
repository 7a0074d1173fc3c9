#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

namespace mail {

struct Attachment
{
    QString name;
    QString type;
    QByteArray data;
};

struct NewMessage
{
    qint64 mailboxId = 0;
    QString folder = QStringLiteral("inbox");
    QString sender;
    QString recipients;
    QString cc;
    QString subject;
    QString body;
    QString html;
    bool isRead = false;
    bool flagged = false;
    QDateTime receivedAt;
    QString thread;
    QList<Attachment> attachments;
};

// Folders that make up the recent message list.
inline constexpr auto kRecentFoldersSql = "('inbox','sent')";

QString preview(const QString &body);
qint64 insertMessage(const NewMessage &message);

// Column list matching messageRecord(); expects messages as m joined with mailboxes as b.
QString messageColumns();
QJsonObject messageRecord(const QSqlQuery &row, bool withHtml);
// Characters of text a list record of this row carries (html excluded).
qsizetype recordTextSize(const QSqlQuery &row);

// Lower-cased addresses of a "Name <a@b>, c@d" list; quoted names may hold commas.
QStringList parseAddresses(const QString &list);

qint64 accountIdForEmail(const QString &email);
qint64 createAccount(const QString &email, const QString &password, int iterations);
qint64 addMailbox(qint64 accountId, const QString &address, const QString &provider,
                  const QString &label, const QString &signature = {});
// A folder offered for moving; its id as the service gives it is "f" + the returned id.
qint64 addFolder(qint64 mailboxId, const QString &name);
bool mailboxBelongsTo(qint64 mailboxId, qint64 accountId);
qint64 accountOfMailbox(qint64 mailboxId);

// A draft's delivery worked out but not stored yet: the sender's copy and one inbox copy
// per hosted recipient mailbox, which the recipients' rules judge before they are stored.
struct Outgoing
{
    qint64 accountId = 0;
    QString draftId;
    // The draft as read, to tell whether it changed before the delivery is stored.
    qint64 version = 0;
    QByteArray record;
    QVariant sendAtMs;
    QString key;
    NewMessage sent;
    QList<NewMessage> copies;
    QList<qint64> copyAccounts;
};

struct Delivery
{
    qint64 sentId = 0;
    QSet<qint64> accounts; // accounts whose recent list grew
};

// Reads a stored draft and works out its delivery; nothing is written. Empty when there is no such draft.
std::optional<Outgoing> prepareDelivery(qint64 accountId, const QString &draftId);
// The draft is still as prepareDelivery read it.
bool isCurrent(const Outgoing &outgoing);
// Stores the sent message and the copies as they stand, then deletes the draft. Caller holds a transaction.
Delivery storeDelivery(const Outgoing &outgoing);

} // namespace mail

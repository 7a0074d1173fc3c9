#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>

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

// A message just stored in an inbox, for the rules of its account.
struct Arrival
{
    qint64 messageId = 0;
    NewMessage message;
};

struct Delivery
{
    qint64 sentId = 0;
    QSet<qint64> accounts; // accounts whose recent list grew
    QList<Arrival> arrivals; // inbox copies, still to meet their accounts' rules
};

// Turns a stored draft into a sent message plus inbox copies for every hosted
// recipient, then deletes the draft. Caller holds a transaction.
Delivery deliverDraft(qint64 accountId, const QString &draftId);

} // namespace mail

// Which new mail is announced, and the notify cursor that makes it happen once.
#include "newmail.h"

#include "isotime.h"
#include "mailstore.h"
#include "notify.h"
#include "person.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QString senderName(const Record &message)
{
    return parsePerson(message.text(u"sender")).displayName();
}

// A missing or unreadable time counts as not snoozed, and a snooze that ends exactly now is over.
bool isSnoozed(const Record &message, const QDateTime &now)
{
    const auto until = parseTimeMs(message.text(u"snoozed_until"));
    return until && *until > now.toMSecsSinceEpoch();
}

bool isInboxNow(const Record &message, const QDateTime &now)
{
    const QJsonValue folder = message.value(u"folder");
    // A record without a folder counts as inbox mail.
    const bool inbox = folder.isUndefined() || folder.isNull() || folder.toString() == u"inbox";
    return inbox && !isSnoozed(message, now);
}

} // namespace

QList<NewMailAlert> newMailAlerts(const RecordList &messages, const QDateTime &now)
{
    RecordList unread;
    for (const Record &message : messages)
        if (message.isFalse(u"is_read") && isInboxNow(message, now))
            unread.append(message);

    QList<NewMailAlert> alerts;
    if (unread.isEmpty())
        return alerts;
    if (unread.size() <= 3) {
        for (const Record &message : std::as_const(unread)) {
            NewMailAlert alert;
            alert.title = senderName(message);
            if (alert.title.isEmpty())
                alert.title = QCoreApplication::translate("Notifications", "New mail");
            const QString subject = message.text(u"subject");
            alert.body = subject.trimmed().isEmpty() ? message.text(u"preview") : subject;
            alert.messageId = message.id().value_or(0);
            // Keeps the low 31 bits: message id 2147483653 gives alert id 5. messageId keeps the
            // full number for the click.
            alert.id = alert.messageId & 0x7FFFFFFF;
            alerts.append(alert);
        }
        return alerts;
    }
    // The summary names up to four different senders in list order. Six messages from A, B, A, C,
    // D and E give the names A, B, C, D under a count of 6.
    QStringList names;
    for (const Record &message : std::as_const(unread)) {
        const QString name = senderName(message);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
        if (names.size() == 4)
            break;
    }
    alerts.append({QCoreApplication::translate("Notifications", "%n new messages", nullptr, int(unread.size())),
                   names.join(QStringLiteral(", ")), 1});
    return alerts;
}

QCoro::Task<void> MailStore::announceNewMail(RecordList fresh)
{
    // A window's sync starts from older saved mail: what it finds new the
    // main window may have announced already, and the cursor is the main window's.
    if (!announcesNewMail)
        co_return;
    QPointer<MailStore> self(this);
    // No cursor yet means a first run: nothing is announced and just the cursor is stored. With a
    // cursor of 100 and cursor() at 120, messages from id 101 on are announced and 120 is stored.
    const std::optional<qint64> previous = notifyAfter;
    const qint64 highest = std::max(previous.value_or(0), cursor());
    if (previous) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        RecordList above;
        for (const Record &message : std::as_const(fresh)) {
            const auto id = message.id();
            if (id && *id > *previous && isInboxNow(message, now))
                above.append(message);
        }
        try {
            co_await showNewMail(above);
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    // An empty previous value equals no number, so the first run goes on to store even 0.
    if (highest == previous)
        co_return;
    // Set before the write, so a failed write does not announce the same mail again while the
    // program runs.
    notifyAfter = highest;
    try {
        co_await vault().write(QStringLiteral("notify_after"), QString::number(highest));
    } catch (...) {
    }
}

/*
 * Turns new messages into desktop notifications over the session bus. The messages are first
 * reduced to alerts, and each alert goes out as one Notify call that is not waited for. The
 * service's answer arrives later in a watcher, which stores the notification id under the alert
 * id, so the next alert with that id replaces the one on screen. The table and the set-up flag are
 * shared by the whole process.
 */
#include "notify.h"

#include "newmail.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QVariantMap>

namespace {

bool initialised = false;
// Alert id → the id the notification service gave the notification posted with it.
QHash<qint64, uint> postedIds;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

void post(const NewMailAlert &alert)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the alert is dropped silently; nothing is queued for later.
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), QStringLiteral("email.arrived"));
    hints.insert(QStringLiteral("x-pellmora-thread"), QStringLiteral("new-mail"));
    // An id of 0 asks for a new notification, any other id replaces that one. The closing -1
    // leaves the display time to the service.
    call << QStringLiteral("Pellmora") << postedIds.value(alert.id, 0u) << QString() << alert.title << alert.body
         << QStringList() << hints << qint32(-1);
    // Fire and forget: a slow or absent service must never hold up a sync.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000));
    const qint64 alertId = alert.id;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [alertId](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        // A failed call leaves an earlier entry for this alert as it was.
        if (reply.isError())
            return;
        // Only recent notifications are worth replacing; keep the table small.
        if (postedIds.size() >= 256)
            postedIds.clear();
        postedIds.insert(alertId, reply.value());
    });
}

} // namespace

bool supportsNotifications()
{
    return true;
}

void initNotifications()
{
    if (initialised || !supportsNotifications())
        return;
    initialised = true;
}

void requestNotificationPermission()
{
    if (supportsNotifications())
        initNotifications();
}

QCoro::Task<void> showNewMail(RecordList messages)
{
    const QList<NewMailAlert> alerts = newMailAlerts(messages);
    if (alerts.isEmpty() || !supportsNotifications())
        co_return;
    initNotifications();
    for (const NewMailAlert &alert : alerts)
        post(alert);
}

#include "notify.h"

#include "newmail.h"

#include <QCoreApplication>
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
// The other way round, to the message announced (0 for the summary).
QHash<uint, qint64> announcedMessages;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The body is markup for a service that offers "body-markup"; mail text in
// it must show as typed.
QString escapeMarkup(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

void post(QDBusConnection bus, const NewMailAlert &alert, bool bodyMarkup)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), QStringLiteral("email.arrived"));
    hints.insert(QStringLiteral("x-pellmora-thread"), QStringLiteral("new-mail"));
    call << QStringLiteral("Pellmora") << postedIds.value(alert.id, 0u) << QString() << alert.title
         << (bodyMarkup ? escapeMarkup(alert.body) : alert.body)
         << QStringList{QStringLiteral("default"), QCoreApplication::translate("Notifications", "Open")} << hints
         << qint32(-1);
    // Fire and forget: a slow or absent service must never hold up a sync.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000));
    const qint64 alertId = alert.id;
    const qint64 messageId = alert.messageId;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [alertId, messageId](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            return;
        // Only recent notifications are worth replacing; keep the table small.
        if (postedIds.size() >= 256) {
            postedIds.clear();
            announcedMessages.clear();
        }
        postedIds.insert(alertId, reply.value());
        announcedMessages.insert(reply.value(), messageId);
    });
}

// Asks the service whether it reads the body as markup, then posts; a service
// that keeps plain bodies would show the escapes themselves.
void postAll(const QList<NewMailAlert> &alerts)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [alerts](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        // Every notification service answers this; no answer means no service.
        if (reply.isError())
            return;
        const bool bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        for (const NewMailAlert &alert : alerts)
            post(bus, alert, bodyMarkup);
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
    QDBusConnection::sessionBus().connect(kService, kPath, kService, QStringLiteral("ActionInvoked"),
                                          NotificationClicks::instance(), SLOT(invoked(uint,QString)));
}

NotificationClicks *NotificationClicks::instance()
{
    static auto *clicks = new NotificationClicks;
    return clicks;
}

void NotificationClicks::invoked(uint notificationId, const QString &actionKey)
{
    if (actionKey != u"default")
        return;
    const auto it = announcedMessages.constFind(notificationId);
    // Another program's notification.
    if (it == announcedMessages.constEnd())
        return;
    if (*it > 0)
        Q_EMIT messageClicked(*it);
    else
        Q_EMIT summaryClicked();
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
    postAll(alerts);
}

#pragma once

#include "records.h"

#include <QObject>

#include <QCoro/QCoroTask>

// Desktop notifications for new mail, posted through the freedesktop
// notification service on the session bus. Each alert carries the hint
// "x-pellmora-thread" = "new-mail" and the category "email.arrived"; an alert
// id that was posted before replaces its earlier notification, so the
// "{count} new messages" summary (id 1) is shown once, not stacked.

// True on the desktop.
bool supportsNotifications();
// One-time set-up; nothing to register on this platform.
void initNotifications();
// Nothing to ask on this platform: notifications are allowed by the desktop's own settings.
void requestNotificationPermission();
// Posts the alerts for the messages; a missing notification service is ignored.
QCoro::Task<void> showNewMail(RecordList messages);

// Clicks on the posted notifications, as the desktop reports them.
class NotificationClicks : public QObject
{
    Q_OBJECT
public:
    static NotificationClicks *instance();

public Q_SLOTS:
    // The notification service's ActionInvoked signal.
    void invoked(uint notificationId, const QString &actionKey);

Q_SIGNALS:
    // A notification of one message was clicked.
    void messageClicked(qint64 id);
    // The "{count} new messages" summary was clicked.
    void summaryClicked();
};

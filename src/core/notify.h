#pragma once

#include "records.h"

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

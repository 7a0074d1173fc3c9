#pragma once

#include <QDateTime>

#include <QCoro/QCoroTask>

#include <optional>

class MailStore;

namespace Snoozing {

// None unsnoozes. Optimistic; throws the request's failure after rolling back.
QCoro::Task<void> snooze(MailStore *store, qint64 id, std::optional<QDateTime> until);
// Marks messages whose snooze has ended as woken and unread (local only).
void wakeSnoozed(MailStore &store, const QDateTime &now = QDateTime::currentDateTime());
int snoozedCount(const MailStore &store, const QDateTime &now = QDateTime::currentDateTime());

} // namespace Snoozing

// The ready-made times of the "later" picker (snoozing, sending later).
#include "later.h"

#include <QCoreApplication>

namespace {

constexpr qint64 kDay = 24 * 60 * 60;

// The local date-time of the day of d at h o'clock sharp.
QDateTime at(const QDateTime &d, int hour)
{
    return QDateTime(d.date(), QTime(hour, 0));
}

} // namespace

QList<LaterChoice> laterChoices(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    // Days are added as 24 hours, not as calendar days.
    const auto plusDays = [&](int days) { return local.addSecs(days * kDay); };
    const QDateTime tomorrow = plusDays(1);
    const int hour = local.time().hour();
    const bool early = hour < 6;
    const int weekday = local.date().dayOfWeek();

    QList<LaterChoice> choices;
    const auto add = [&choices](const char *label, const QDateTime &when) {
        choices.append({QCoreApplication::translate("Later", label), when, QString::fromLatin1(label)});
    };
    if (hour >= 6 && hour < 17)
        add(QT_TRANSLATE_NOOP("Later", "Later today"), at(local, hour).addSecs(3 * 60 * 60));
    if (early) {
        add(QT_TRANSLATE_NOOP("Later", "This morning"), at(local, 8));
        add(QT_TRANSLATE_NOOP("Later", "This afternoon"), at(local, 13));
    } else {
        add(QT_TRANSLATE_NOOP("Later", "Tomorrow morning"), at(tomorrow, 8));
        add(QT_TRANSLATE_NOOP("Later", "Tomorrow afternoon"), at(tomorrow, 13));
    }
    if (weekday <= 4)
        add(QT_TRANSLATE_NOOP("Later", "This weekend"), at(plusDays(6 - weekday), 9));
    add(QT_TRANSLATE_NOOP("Later", "Next week"), at(plusDays(8 - weekday), 8));
    return choices;
}

#pragma once

#include "records.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Times of the message list: the moment a message is ordered by, the day
// sections and the short time on each row. `parseTime` itself lives in
// isotime.h; every result here is in local time.

// Snoozed at `now`: "snoozed_until" parses and lies strictly after it.
bool isSnoozed(const Record &message, const QDateTime &now = QDateTime::currentDateTime());
// The received time, or the end of a snooze that has already passed and lies
// after it (a message that came back is ordered by the moment it came back).
QDateTime sortTime(const Record &message);
qint64 sortTimeMs(const Record &message, qint64 nowMs);

// Section label of a date-time text: "Today", "Yesterday", "This week",
// "Last week", "Earlier this month", "Last month" or "Older".
QString dayGroup(QStringView text, const QDateTime &now = QDateTime::currentDateTime());
// Short time of a row: 09:05, Yesterday, Tue 09:05, Tue 4/3 or 4/3/2024.
QString listTime(QStringView text, const QDateTime &now = QDateTime::currentDateTime());
// Short label of a (usually future) time: Today 09:00, Tomorrow 08:00, Tue 09:00, Sat 8 Mar 09:00.
QString laterLabel(const QDateTime &time, const QDateTime &now = QDateTime::currentDateTime());

namespace TimeText {
// Local midnight at the start of the day of t.
QDateTime day(const QDateTime &t);
// Hour and minute with two digits each: 09:05.
QString clock(const QDateTime &t);
// "Mon" … "Sun".
QString weekday(const QDate &date);
// "Jan" … "Dec".
QString month(int month);
} // namespace TimeText

// The day-section boundaries for one moment, so a long list is labelled with
// a few comparisons per message. Days are counted on the calendar, so a day
// with a clock change is still one day.
class DayGroups
{
public:
    explicit DayGroups(const QDateTime &now = QDateTime::currentDateTime());
    const QString &label(qint64 msSinceEpoch) const;

private:
    // Translated once per moment; a list compares labels by address.
    QString m_labels[7];
    qint64 m_today = 0;
    qint64 m_yesterday = 0;
    qint64 m_thisWeek = 0;
    qint64 m_lastWeek = 0;
    qint64 m_thisMonth = 0;
    qint64 m_lastMonth = 0;
};

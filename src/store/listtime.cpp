/*
 * Turns message times into sort keys, section labels and short row texts. Sections rest on
 * millisecond boundaries: a DayGroups works out six local midnights from one moment, and label
 * compares a time with them from newest to oldest. The row and later-time labels count calendar
 * days instead and put their text together from the TimeText helpers. The snooze test and the sort
 * key are read from the message's facts, with the current moment passed in.
 */
#include "listtime.h"

#include "isotime.h"
#include "messagefacts.h"

#include <QCoreApplication>

namespace {

// Built from the date rather than by subtracting 24 hours, because a day with a clock change lasts
// 23 or 25 hours.
qint64 midnightMs(const QDate &date)
{
    QDateTime t(date, QTime(0, 0), Qt::LocalTime);
    if (!t.isValid()) // a clock change at midnight: the day starts an hour later
        t = QDateTime(date, QTime(1, 0), Qt::LocalTime);
    return t.toMSecsSinceEpoch();
}

// Whole calendar days from the day of `from` to the day of `to`.
qint64 daysBetween(const QDateTime &from, const QDateTime &to)
{
    // Takes the dates as each value states them, so both must be in the same time zone. From 23:59
    // to 00:01 the next day counts as 1; the result is negative when `to` falls on an earlier day.
    return from.date().daysTo(to.date());
}

} // namespace

bool isSnoozed(const Record &message, const QDateTime &now)
{
    const auto until = factsOf(message).snoozed();
    return until && *until > now.toMSecsSinceEpoch();
}

qint64 sortTimeMs(const Record &message, qint64 nowMs)
{
    return factsOf(message).sortTime(nowMs);
}

QDateTime sortTime(const Record &message)
{
    // Reads the clock itself, so a snooze that ends between two calls can change the answer. To
    // order a whole list, use sortTimeMs with one shared nowMs.
    return QDateTime::fromMSecsSinceEpoch(sortTimeMs(message, QDateTime::currentMSecsSinceEpoch()));
}

namespace TimeText {

QDateTime day(const QDateTime &t)
{
    return QDateTime::fromMSecsSinceEpoch(midnightMs(t.toLocalTime().date()));
}

QString clock(const QDateTime &t)
{
    // Does not convert to local time: listTime converts before calling, and laterLabel passes its
    // time on as it got it.
    const QTime time = t.time();
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString weekday(const QDate &date)
{
    // The macro just marks the names for the translation tools. The lookup happens at each call,
    // so this static table does not fix the language.
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("TimeText", "Mon"), QT_TRANSLATE_NOOP("TimeText", "Tue"),
        QT_TRANSLATE_NOOP("TimeText", "Wed"), QT_TRANSLATE_NOOP("TimeText", "Thu"),
        QT_TRANSLATE_NOOP("TimeText", "Fri"), QT_TRANSLATE_NOOP("TimeText", "Sat"),
        QT_TRANSLATE_NOOP("TimeText", "Sun")};
    // Qt counts Monday as 1 and Sunday as 7, and gives 0 for an invalid date, which ends as an
    // empty string.
    const int w = date.dayOfWeek();
    return w >= 1 && w <= 7 ? QCoreApplication::translate("TimeText", names[w - 1]) : QString();
}

QString month(int month)
{
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("TimeText", "Jan"), QT_TRANSLATE_NOOP("TimeText", "Feb"),
        QT_TRANSLATE_NOOP("TimeText", "Mar"), QT_TRANSLATE_NOOP("TimeText", "Apr"),
        QT_TRANSLATE_NOOP("TimeText", "May"), QT_TRANSLATE_NOOP("TimeText", "Jun"),
        QT_TRANSLATE_NOOP("TimeText", "Jul"), QT_TRANSLATE_NOOP("TimeText", "Aug"),
        QT_TRANSLATE_NOOP("TimeText", "Sep"), QT_TRANSLATE_NOOP("TimeText", "Oct"),
        QT_TRANSLATE_NOOP("TimeText", "Nov"), QT_TRANSLATE_NOOP("TimeText", "Dec")};
    return month >= 1 && month <= 12 ? QCoreApplication::translate("TimeText", names[month - 1]) : QString();
}

} // namespace TimeText

DayGroups::DayGroups(const QDateTime &now)
    : m_labels{QCoreApplication::translate("TimeText", "Today"),
               QCoreApplication::translate("TimeText", "Yesterday"),
               QCoreApplication::translate("TimeText", "This week"),
               QCoreApplication::translate("TimeText", "Last week"),
               QCoreApplication::translate("TimeText", "Earlier this month"),
               QCoreApplication::translate("TimeText", "Last month"),
               QCoreApplication::translate("TimeText", "Older")}
{
    // With now on Wednesday 12 March 2025, the week starts on 10 March, last week on 3 March, and
    // the months on 1 March and 1 February. So 5 March is "Last week", 1 March "Earlier this
    // month" and 20 February "Last month".
    const QDate today = now.toLocalTime().date();
    m_today = midnightMs(today);
    m_yesterday = midnightMs(today.addDays(-1));
    const QDate weekStart = today.addDays(-(today.dayOfWeek() - 1));
    m_thisWeek = midnightMs(weekStart);
    m_lastWeek = midnightMs(weekStart.addDays(-7));
    const QDate monthStart(today.year(), today.month(), 1);
    m_thisMonth = midnightMs(monthStart);
    m_lastMonth = midnightMs(monthStart.addMonths(-1));
}

// The reference points into this object and must not outlive it. There is no upper bound, so a
// future time is labelled "Today".
const QString &DayGroups::label(qint64 ms) const
{
    // Checked in this order: yesterday stays "Yesterday" inside this week, and
    // a day of last week inside this month stays "Last week".
    if (ms >= m_today)
        return m_labels[0];
    if (ms >= m_yesterday)
        return m_labels[1];
    // Unused on a Monday or Tuesday, when the tests above already reach back to the start of the
    // week.
    if (ms >= m_thisWeek)
        return m_labels[2];
    if (ms >= m_lastWeek)
        return m_labels[3];
    // Reached with a match only if the month began before last week did. On 5 March 2025 last week
    // starts on 24 February, so 1 March is already taken.
    if (ms >= m_thisMonth)
        return m_labels[4];
    if (ms >= m_lastMonth)
        return m_labels[5];
    return m_labels[6];
}

QString dayGroup(QStringView text, const QDateTime &now)
{
    const auto ms = parseTimeMs(text);
    if (!ms)
        return QCoreApplication::translate("TimeText", "Older");
    // Returned by value, so the label is copied before the temporary DayGroups goes away.
    return DayGroups(now).label(*ms);
}

QString listTime(QStringView text, const QDateTime &now)
{
    const auto parsed = parseTime(text);
    if (!parsed)
        return QString();
    const QDateTime t = parsed->toLocalTime();
    const QDate date = t.date();
    const qint64 n = daysBetween(t, now.toLocalTime());
    // A future time gives zero or a negative count and shows just its clock.
    if (n <= 0)
        return TimeText::clock(t);
    if (n == 1)
        return QCoreApplication::translate("TimeText", "Yesterday");
    // Stops at 6 days, since 7 days back would show today's weekday name.
    if (n < 7)
        return QCoreApplication::translate("TimeText", "%1 %2", "a row's time this week: weekday, clock")
            .arg(TimeText::weekday(date), TimeText::clock(t));
    // Tested after the day count: on 2 January, 30 December is 3 days back and still gets its
    // weekday and clock.
    if (date.year() == now.toLocalTime().date().year())
        //: A row's date this year: weekday, day, month.
        return QCoreApplication::translate("TimeText", "%1 %2/%3")
            .arg(TimeText::weekday(date))
            .arg(date.day())
            .arg(date.month());
    //: A row's date of another year: day, month, year.
    return QCoreApplication::translate("TimeText", "%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString laterLabel(const QDateTime &time, const QDateTime &now)
{
    const QDate date = time.date();
    // Neither time is converted, so both should be in the same zone. A past day falls through to
    // the full date form.
    const qint64 n = now.date().daysTo(date);
    QString dayPart;
    if (n == 0)
        dayPart = QCoreApplication::translate("TimeText", "Today");
    else if (n == 1)
        dayPart = QCoreApplication::translate("TimeText", "Tomorrow");
    else if (n >= 2 && n <= 6)
        dayPart = TimeText::weekday(date);
    else
        //: A later time's day: weekday, day, month.
        dayPart = QCoreApplication::translate("TimeText", "%1 %2 %3")
                      .arg(TimeText::weekday(date), QString::number(date.day()), TimeText::month(date.month()));
    return QCoreApplication::translate("TimeText", "%1 %2", "a later time: its day, clock")
        .arg(dayPart, TimeText::clock(time));
}

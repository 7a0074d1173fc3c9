#include "listtime.h"

#include "isotime.h"
#include "messagefacts.h"

namespace {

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
    return QDateTime::fromMSecsSinceEpoch(sortTimeMs(message, QDateTime::currentMSecsSinceEpoch()));
}

namespace TimeText {

QDateTime day(const QDateTime &t)
{
    return QDateTime::fromMSecsSinceEpoch(midnightMs(t.toLocalTime().date()));
}

QString clock(const QDateTime &t)
{
    const QTime time = t.time();
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString weekday(const QDate &date)
{
    static const char *const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const int w = date.dayOfWeek();
    return w >= 1 && w <= 7 ? QString::fromLatin1(names[w - 1]) : QString();
}

QString month(int month)
{
    static const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

} // namespace TimeText

DayGroups::DayGroups(const QDateTime &now)
{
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

const QString &DayGroups::label(qint64 ms) const
{
    static const QString today = QStringLiteral("Today");
    static const QString yesterday = QStringLiteral("Yesterday");
    static const QString thisWeek = QStringLiteral("This week");
    static const QString lastWeek = QStringLiteral("Last week");
    static const QString thisMonth = QStringLiteral("Earlier this month");
    static const QString lastMonth = QStringLiteral("Last month");
    static const QString older = QStringLiteral("Older");
    // Checked in this order: yesterday stays "Yesterday" inside this week, and
    // a day of last week inside this month stays "Last week".
    if (ms >= m_today)
        return today;
    if (ms >= m_yesterday)
        return yesterday;
    if (ms >= m_thisWeek)
        return thisWeek;
    if (ms >= m_lastWeek)
        return lastWeek;
    if (ms >= m_thisMonth)
        return thisMonth;
    if (ms >= m_lastMonth)
        return lastMonth;
    return older;
}

QString dayGroup(QStringView text, const QDateTime &now)
{
    const auto ms = parseTimeMs(text);
    if (!ms)
        return QStringLiteral("Older");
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
    if (n <= 0)
        return TimeText::clock(t);
    if (n == 1)
        return QStringLiteral("Yesterday");
    if (n < 7)
        return TimeText::weekday(date) + QLatin1Char(' ') + TimeText::clock(t);
    if (date.year() == now.toLocalTime().date().year())
        return QStringLiteral("%1 %2/%3").arg(TimeText::weekday(date)).arg(date.day()).arg(date.month());
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString laterLabel(const QDateTime &time, const QDateTime &now)
{
    const QDate date = time.date();
    const qint64 n = now.date().daysTo(date);
    QString dayPart;
    if (n == 0)
        dayPart = QStringLiteral("Today");
    else if (n == 1)
        dayPart = QStringLiteral("Tomorrow");
    else if (n >= 2 && n <= 6)
        dayPart = TimeText::weekday(date);
    else
        dayPart = QStringLiteral("%1 %2 %3").arg(TimeText::weekday(date)).arg(date.day()).arg(TimeText::month(date.month()));
    return dayPart + QLatin1Char(' ') + TimeText::clock(time);
}

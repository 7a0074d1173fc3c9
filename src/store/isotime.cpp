/*
 * Converts between ISO 8601 text and milliseconds since the epoch, and reads whole numbers from
 * JSON. Fixed-length UTC text is decoded byte by byte; other text goes to the lenient parser,
 * which walks it left to right and refuses what it cannot place. Both check month and day before
 * they count days, because the calendar helpers compute with them unchecked. Times with a zone are
 * worked out by plain arithmetic, times without one by QDateTime in local time.
 */
#include "isotime.h"

#include <QTimeZone>

#include <cmath>

namespace {

// ASCII only: QChar::isDigit also takes Arabic-Indic and other digits.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Needs exactly `count` digits and checks the length itself, so callers may ask past the end;
// `out` changes only on success.
bool digits(QStringView s, qsizetype at, int count, int &out)
{
    if (at + count > s.size())
        return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (!isAsciiDigit(s[at + i]))
            return false;
        v = v * 10 + (s[at + i].unicode() - u'0');
    }
    out = v;
    return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969 of
    // era 4: yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Rounds down for negative years too: January of year 0 counts as year -1, which gives era -1
    // and yoe 399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

int daysInMonth(int y, int m)
{
    static const int table[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return table[m - 1];
}

} // namespace

std::optional<qint64> parseTimeMs(QStringView s)
{
    s = s.trimmed();
    int year, month, day;
    if (!digits(s, 0, 4, year) || s.size() < 10 || s[4] != u'-' || !digits(s, 5, 2, month) || s[7] != u'-'
        || !digits(s, 8, 2, day))
        return std::nullopt;
    // The month is tested first, since daysInMonth() uses it as a table index.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, msec = 0;
    qsizetype at = 10;
    bool hasZone = false;
    qint64 offsetSeconds = 0;
    if (at < s.size()) {
        if (s[at] != u'T' && s[at] != u't' && s[at] != u' ')
            return std::nullopt;
        ++at;
        if (!digits(s, at, 2, hour) || at + 2 >= s.size() || s[at + 2] != u':' || !digits(s, at + 3, 2, minute))
            return std::nullopt;
        at += 5;
        if (at < s.size() && s[at] == u':') {
            if (!digits(s, at + 1, 2, second))
                return std::nullopt;
            at += 3;
            if (at < s.size() && (s[at] == u'.' || s[at] == u',')) {
                ++at;
                int n = 0;
                int frac = 0;
                while (at < s.size() && isAsciiDigit(s[at])) {
                    // Digits after the third are counted but dropped, and shorter fractions are
                    // filled up below: .5 gives 500, .123456 gives 123.
                    if (n < 3)
                        frac = frac * 10 + (s[at].unicode() - u'0');
                    ++n;
                    ++at;
                }
                if (n == 0 || n > 9)
                    return std::nullopt;
                for (int i = n; i < 3; ++i)
                    frac *= 10;
                msec = frac;
            }
        }
        // 24:00 is taken only as the exact end of a day, and second 60 only to be lowered to 59
        // further down.
        if (hour > 24 || minute > 59 || second > 60 || (hour == 24 && (minute || second || msec)))
            return std::nullopt;
        if (at < s.size()) {
            const QChar z = s[at];
            if (z == u'Z' || z == u'z') {
                hasZone = true;
                ++at;
            } else if (z == u'+' || z == u'-') {
                int oh = 0, om = 0;
                if (!digits(s, at + 1, 2, oh))
                    return std::nullopt;
                qsizetype next = at + 3;
                // Minutes may be left out or written without a colon: +05, +0530 and +05:30 all
                // pass, the last two as 19800 seconds.
                if (next < s.size()) {
                    if (s[next] == u':')
                        ++next;
                    if (!digits(s, next, 2, om))
                        return std::nullopt;
                    next += 2;
                }
                if (oh > 23 || om > 59)
                    return std::nullopt;
                offsetSeconds = (oh * 3600 + om * 60) * (z == u'-' ? -1 : 1);
                hasZone = true;
                at = next;
            }
            if (at != s.size())
                return std::nullopt;
        }
    }
    if (second == 60)
        second = 59; // leap second: close enough for ordering
    if (!hasZone) {
        QDate date(year, month, day);
        // QTime has no hour 24, so it becomes hour 0 of the next day; the arithmetic for zoned
        // times needs no such step.
        if (hour == 24) {
            date = date.addDays(1);
            hour = 0;
        }
        const QDateTime local(date, QTime(hour, minute, second, msec), Qt::LocalTime);
        if (!local.isValid())
            return std::nullopt;
        return local.toMSecsSinceEpoch();
    }
    const qint64 days = daysFromCivil(year, unsigned(month), unsigned(day));
    const qint64 secs = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return secs * 1000 + msec;
}

std::optional<qint64> parseAsciiTimeMs(QByteArrayView s)
{
    // Bytes below '0' wrap to huge unsigned values, so the single test against 9 refuses both
    // sides.
    const auto digit = [&](qsizetype i) { return unsigned(uchar(s[i]) - '0'); };
    const auto number = [&](qsizetype at, int count, int &out) {
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const unsigned d = digit(at + i);
            if (d > 9)
                return false;
            v = v * 10 + int(d);
        }
        out = v;
        return true;
    };
    int year, month, day, hour, minute, second, msec = 0;
    // The length is tested first, so the fixed positions read here and by number() exist.
    const bool shape = (s.size() == 20 || (s.size() == 24 && s[19] == '.')) && s[4] == '-' && s[7] == '-'
            && s[10] == 'T' && s[13] == ':' && s[16] == ':' && s[s.size() - 1] == 'Z';
    if (shape && number(0, 4, year) && number(5, 2, month) && number(8, 2, day) && number(11, 2, hour)
        && number(14, 2, minute) && number(17, 2, second) && (s.size() == 20 || number(20, 3, msec))
        && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) && hour < 24 && minute < 60
        && second < 60) {
        const qint64 days = daysFromCivil(year, unsigned(month), unsigned(day));
        return (days * 86400 + hour * 3600 + minute * 60 + second) * 1000 + msec;
    }
    // Anything else (other forms, out-of-range parts, bytes that are no
    // ASCII) reads as text does.
    return parseTimeMs(QString::fromUtf8(s));
}

std::optional<QDateTime> parseTime(QStringView text)
{
    const auto ms = parseTimeMs(text);
    if (!ms)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms);
}

QString utcIso(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString utcIsoNow()
{
    return utcIso(QDateTime::currentDateTimeUtc());
}

std::optional<qint64> jsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Past 2^53 a double skips integers, so larger values are refused; 3.0 passes, 3.5 does not.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.007199254740992e15)
        return std::nullopt;
    // The smallest qint64 serves as the mark for no exact integer; the range test above has
    // already ruled it out as a value.
    const qint64 i = value.toInteger(std::numeric_limits<qint64>::min());
    if (i != std::numeric_limits<qint64>::min())
        return i;
    return qint64(d);
}

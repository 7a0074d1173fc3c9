/*
 * Builds list cursors from a time and a position, and reads the position back, giving -1 for text
 * of another form.
 */
#include "paging.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace paging {

namespace {
constexpr qsizetype kMaxCursorChars = 80;
} // namespace

QString cursor(const QString &isoUtcTime, qint64 position)
{
    QString time = isoUtcTime;
    if (time.endsWith(u'Z'))
        time = time.chopped(1) + u"+00:00"_s;
    return time + u'|' + QString::number(position);
}

qint64 position(const QString &cursor)
{
    if (cursor.size() > kMaxCursorChars)
        return -1;
    const qsizetype bar = cursor.lastIndexOf(u'|');
    if (bar < 0)
        return -1;
    const QDateTime time = QDateTime::fromString(cursor.first(bar), Qt::ISODateWithMs);
    // A time without a zone parses as local time and is refused; cursor() turns a final "Z" into
    // "+00:00".
    if (!time.isValid() || time.timeSpec() == Qt::LocalTime)
        return -1;
    bool ok = false;
    const qint64 parsed = cursor.mid(bar + 1).toLongLong(&ok);
    return ok && parsed >= 0 ? parsed : -1;
}

} // namespace paging

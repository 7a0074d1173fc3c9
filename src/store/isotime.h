#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QStringView>

#include <optional>

// Lenient ISO 8601: date, optional time with "T" or space, seconds and up to
// microseconds optional, "Z" or an offset optional; no zone means local time.
// Milliseconds since the epoch, or nothing when the text does not parse.
std::optional<qint64> parseTimeMs(QStringView text);
std::optional<QDateTime> parseTime(QStringView text);

// ISO 8601 in UTC with "Z", milliseconds included.
QString utcIsoNow();
QString utcIso(const QDateTime &time);

// An integer JSON number (a double with an integral value counts).
std::optional<qint64> jsonInteger(const QJsonValue &value);

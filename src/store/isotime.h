#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonValue>
#include <QStringView>

#include <optional>

// Lenient ISO 8601: date, optional time with "T" or space, seconds and up to
// microseconds optional, "Z" or an offset optional; no zone means local time.
// Milliseconds since the epoch, or nothing when the text does not parse.
std::optional<qint64> parseTimeMs(QStringView text);
// The same for text of ASCII bytes, without a copy: the form the service
// writes ("2026-03-01T12:00:00Z", milliseconds optional) is read directly.
std::optional<qint64> parseAsciiTimeMs(QByteArrayView ascii);
std::optional<QDateTime> parseTime(QStringView text);

// ISO 8601 in UTC with "Z", milliseconds included.
QString utcIsoNow();
QString utcIso(const QDateTime &time);

// An integer JSON number (a double with an integral value counts).
std::optional<qint64> jsonInteger(const QJsonValue &value);

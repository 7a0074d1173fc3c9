#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringView>

// Compact JSON text, several times faster than QJsonDocument::toJson for
// large lists (the cache of 50,000 messages is written on every full sync).
// QJsonDocument::fromJson reads back the same values.
namespace JsonWriter {

void append(QByteArray &out, const QJsonValue &value);
// The object's members, leaving out the member named `skip` (when not empty).
void appendObject(QByteArray &out, const QJsonObject &object, QStringView skip = {});
void appendArray(QByteArray &out, const QJsonArray &array);

} // namespace JsonWriter

#pragma once

#include "mailstore.h"
#include "memoryvault.h"

#include <QDateTime>
#include <QJsonObject>

#include <memory>

// A store with no session, for tests that only fill its lists.
inline std::unique_ptr<MailStore> makeStore()
{
    return std::make_unique<MailStore>(std::make_unique<MemoryVault>());
}

inline Record message(qint64 id, QJsonObject fields = {})
{
    fields.insert(QStringLiteral("id"), id);
    return Record(fields);
}

// A local ISO 8601 text (no zone) some seconds from now.
inline QString localIso(qint64 secondsFromNow)
{
    return QDateTime::currentDateTime().addSecs(secondsFromNow).toString(Qt::ISODate);
}

inline QList<qint64> ids(const RecordList &list)
{
    QList<qint64> out;
    for (const Record &r : list)
        out.append(r.id().value_or(0));
    return out;
}

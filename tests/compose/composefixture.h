#pragma once

#include "mailstore.h"
#include "memoryvault.h"

#include <QJsonObject>

#include <memory>

// A store with no session, for tests that only fill its lists.
inline std::unique_ptr<MailStore> makeStore()
{
    return std::make_unique<MailStore>(std::make_unique<MemoryVault>());
}

inline Record mailbox(const QString &id, const QString &address, const QString &signature = {})
{
    return Record(QJsonObject{{QStringLiteral("id"), id},
                              {QStringLiteral("address"), address},
                              {QStringLiteral("signature"), signature}});
}

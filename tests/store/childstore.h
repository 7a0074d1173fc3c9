#pragma once

#include "mailstore.h"
#include "memoryvault.h"

#include <memory>

// The signed-in store of a helper program that a test starts and kills: it
// reads its session from the arguments into an in-memory vault and keeps
// its cache in the given data folder, so a restart finds what it saved.
inline std::unique_ptr<MailStore> childStore(const QString &dataDirectory, const QString &server, const QString &token,
                                             const QString &email, const QString &cacheKey)
{
    auto entries = std::make_shared<MemoryVault::Entries>();
    entries->insert(QStringLiteral("server"), server);
    entries->insert(QStringLiteral("token"), token);
    entries->insert(QStringLiteral("email"), email);
    entries->insert(QStringLiteral("cache_key"), cacheKey);
    StoreOptions options;
    options.dataDirectory = dataDirectory;
    options.origins.development = server;
    auto store = std::make_unique<MailStore>(std::make_unique<MemoryVault>(entries), options);
    store->server = server;
    store->token = token;
    store->email = email;
    return store;
}

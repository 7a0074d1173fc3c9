#pragma once

#include "vault.h"

#include <QHash>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>

// The secure store for tests: a shared map, so a test can look inside and a
// "restarted" store can see what the previous one wrote.
class MemoryVault : public Vault
{
public:
    using Entries = QHash<QString, QString>;
    explicit MemoryVault(std::shared_ptr<Entries> entries = std::make_shared<Entries>())
        : m_entries(std::move(entries))
    {
    }
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // The entry is looked up when the read ends, as a slow keychain answers.
        const std::shared_ptr<Entries> entries = m_entries;
        if (m_readDelay.count() > 0 && key.endsWith(m_slowEntry))
            co_await QCoro::sleepFor(m_readDelay);
        const auto it = entries->constFind(key);
        if (it == entries->constEnd())
            co_return std::nullopt;
        co_return *it;
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        m_entries->insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_entries->remove(key);
        co_return;
    }
    const std::shared_ptr<Entries> &entries() const { return m_entries; }
    // Reads of entries ending in slowEntry (every entry when empty) take this long.
    void setReadDelay(std::chrono::milliseconds delay, QString slowEntry = {})
    {
        m_readDelay = delay;
        m_slowEntry = std::move(slowEntry);
    }

private:
    std::shared_ptr<Entries> m_entries;
    std::chrono::milliseconds m_readDelay{0};
    QString m_slowEntry;
};

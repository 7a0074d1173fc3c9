#pragma once

#include "vault.h"

#include <QHash>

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
        const auto it = m_entries->constFind(key);
        if (it == m_entries->constEnd())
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

private:
    std::shared_ptr<Entries> m_entries;
};

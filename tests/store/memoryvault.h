#pragma once

#include "vault.h"

#include <QHash>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>

// Holds every call of the vaults that share it until release(), like a slow
// keychain; the counts tell a test which calls are pending. It outlives the
// vaults, so a test can destroy a store while one of its calls waits here.
class VaultHold
{
public:
    VaultHold()
    {
        m_gate.setSingleShot(true);
        m_gate.start(std::chrono::hours(1));
    }
    void release() { m_gate.start(0); }
    QCoro::Task<void> pass()
    {
        ++started;
        if (m_gate.isActive())
            co_await m_gate;
        ++finished;
    }
    bool isPending() const { return started > finished; }

    int started = 0;
    int finished = 0;

private:
    QTimer m_gate;
};

// The secure store for tests: a shared map, so a test can look inside and a
// "restarted" store can see what the previous one wrote. No call touches the
// vault object after it waited: the vault may be gone by then.
class MemoryVault : public Vault
{
public:
    using Entries = QHash<QString, QString>;
    explicit MemoryVault(std::shared_ptr<Entries> entries = std::make_shared<Entries>(),
                         std::shared_ptr<VaultHold> hold = nullptr)
        : m_entries(std::move(entries))
        , m_hold(std::move(hold))
    {
    }
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // The entry is looked up when the read ends, as a slow keychain answers.
        const auto entries = m_entries;
        const bool slow = m_readDelay.count() > 0 && key.endsWith(m_slowEntry);
        const auto delay = m_readDelay;
        if (const auto hold = m_hold)
            co_await hold->pass();
        if (slow)
            co_await QCoro::sleepFor(delay);
        const auto it = entries->constFind(key);
        if (it == entries->constEnd())
            co_return std::nullopt;
        co_return *it;
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        const auto entries = m_entries;
        if (const auto hold = m_hold)
            co_await hold->pass();
        entries->insert(key, value);
    }
    QCoro::Task<void> remove(QString key) override
    {
        const auto entries = m_entries;
        if (const auto hold = m_hold)
            co_await hold->pass();
        entries->remove(key);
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
    std::shared_ptr<VaultHold> m_hold;
    std::chrono::milliseconds m_readDelay{0};
    QString m_slowEntry;
};

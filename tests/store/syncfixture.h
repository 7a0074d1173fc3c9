#pragma once

#include "mailstore.h"
#include "memoryvault.h"
#include "serviceprocess.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <sys/resource.h>

#include <csignal>
#include <memory>

namespace detail {
// QCoro::waitFor never returns when the task throws; failures are carried out by hand.
template<typename T>
QCoro::Task<std::optional<T>> catching(QCoro::Task<T> task, std::shared_ptr<std::exception_ptr> failure)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
    co_return std::nullopt;
}
inline QCoro::Task<bool> catching(QCoro::Task<void> task, std::shared_ptr<std::exception_ptr> failure)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
    co_return true;
}
} // namespace detail

// Runs a store operation to its end (a nested event loop, tests only).
template<typename T>
T finish(QCoro::Task<T> task)
{
    auto failure = std::make_shared<std::exception_ptr>();
    std::optional<T> result = QCoro::waitFor(detail::catching(std::move(task), failure));
    if (*failure)
        std::rethrow_exception(*failure);
    return std::move(*result);
}
inline void finish(QCoro::Task<void> task)
{
    auto failure = std::make_shared<std::exception_ptr>();
    QCoro::waitFor(detail::catching(std::move(task), failure));
    if (*failure)
        std::rethrow_exception(*failure);
}

// A full disk while it lives: this process cannot write a file past a few
// bytes (the size limit makes writes fail instead of ending the process).
class DiskFull
{
public:
    DiskFull()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        const rlimit full{16, m_saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~DiskFull() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    DiskFull(const DiskFull &) = delete;
    DiskFull &operator=(const DiskFull &) = delete;

private:
    rlimit m_saved{};
};

// One device: a secure store and a data folder that outlive its store, so
// reopen() is a restart of the app.
struct Device
{
    std::shared_ptr<MemoryVault::Entries> vault = std::make_shared<MemoryVault::Entries>();
    QTemporaryDir dir;
    QString origin;
    std::unique_ptr<MailStore> store;

    explicit Device(QString serviceOrigin = {})
        : origin(std::move(serviceOrigin))
    {
        reopen();
    }
    MailStore &operator*() { return *store; }
    MailStore *operator->() { return store.get(); }

    void reopen()
    {
        store.reset();
        StoreOptions options;
        if (!origin.isEmpty())
            options.origins.development = origin;
        options.dataDirectory = dir.path();
        store = std::make_unique<MailStore>(std::make_unique<MemoryVault>(vault), options);
        if (!origin.isEmpty())
            store->server = origin;
    }
    QByteArray cacheKey() const
    {
        return QByteArray::fromBase64(vault->value(QStringLiteral("cache_key")).toLatin1());
    }
};

// The stand-in service with a fresh account per test.
class ServiceFixture
{
public:
    explicit ServiceFixture(const QStringList &serviceArgs = {})
        : service(serviceArgs)
    {
    }

    ServiceProcess service;
    const QString password = QStringLiteral("correct horse");

    // The address of an account's extra mailbox number n (n >= 1).
    static QString mailboxAddress(const QString &email, int n)
    {
        return n == 0 ? email : QStringLiteral("box%1.").arg(n) + email;
    }

    bool start() { return service.start(); }

    QString newAccount(int mailboxes = 1)
    {
        const int n = ++m_accounts;
        const QString email = QStringLiteral("user%1@pellmora.test").arg(n);
        QJsonArray boxes;
        for (int i = 0; i < mailboxes; ++i) {
            QJsonObject box;
            box.insert(QStringLiteral("address"), mailboxAddress(email, i));
            boxes.append(box);
        }
        service.createAccount(email, password, boxes);
        return email;
    }

    // Signs the device in as the app would leave it after a sign-in.
    void signIn(Device &device, const QString &email)
    {
        const QString token = service.login(email, password);
        device->server = service.origin();
        device->token = token;
        device->email = email;
        device.vault->insert(QStringLiteral("server"), service.origin());
        device.vault->insert(QStringLiteral("token"), token);
        device.vault->insert(QStringLiteral("email"), email);
    }

    qint64 deliver(const QString &to, const QString &subject, const QJsonObject &extra = {})
    {
        QJsonObject body = extra;
        body.insert(QStringLiteral("to"), to);
        body.insert(QStringLiteral("subject"), subject);
        if (!body.contains(QStringLiteral("body")))
            body.insert(QStringLiteral("body"), QStringLiteral("Hello"));
        return service.control(QStringLiteral("/control/deliver/"), body).value(QStringLiteral("id")).toInteger();
    }

private:
    int m_accounts = 0;
};

inline QList<qint64> idsOf(const RecordList &list)
{
    QList<qint64> ids;
    for (const Record &r : list)
        ids.append(r.id().value_or(-1));
    return ids;
}

inline QStringList textIdsOf(const RecordList &list)
{
    QStringList ids;
    for (const Record &r : list)
        ids.append(r.idText());
    return ids;
}

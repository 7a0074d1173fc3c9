#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The secure credential store: text entries by key. Failures throw VaultError.
class Vault
{
public:
    virtual ~Vault() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

class VaultError : public std::exception
{
public:
    explicit VaultError(QString message)
        : m_message(std::move(message))
    {
    }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return "VaultError"; }

private:
    QString m_message;
};

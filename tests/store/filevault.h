#pragma once

#include "sharedvault.h"
#include "vault.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <memory>

// A test's secure store that outlives its process, as the platform keychain
// does: the entries live in one JSON file, and a write or removal that
// returned is on disk (the whole file replaced at once), so a process killed
// at any moment leaves the entries of its last finished call.
class FileVault : public Vault, public SharedVault
{
public:
    explicit FileVault(QString path)
        : m_path(std::move(path))
    {
    }

    static QJsonObject entries(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const QJsonValue value = entries(m_path).value(key);
        if (!value.isString())
            co_return std::nullopt;
        co_return value.toString();
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        QJsonObject all = entries(m_path);
        all.insert(key, value);
        store(all);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        QJsonObject all = entries(m_path);
        all.remove(key);
        store(all);
        co_return;
    }
    std::unique_ptr<Vault> sibling() const override { return std::make_unique<FileVault>(m_path); }

private:
    void store(const QJsonObject &all)
    {
        QSaveFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(all).toJson()) < 0 || !file.commit())
            throw VaultError(QStringLiteral("The test vault could not be written."));
    }

    QString m_path;
};

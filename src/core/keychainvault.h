#pragma once

#include "vault.h"

// The platform keychain (Secret Service on Linux, Keychain on macOS).
class KeychainVault : public Vault
{
public:
    explicit KeychainVault(QString service = QStringLiteral("Pellmora"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};

/*
 * Keeps text entries under one service name fixed at construction; a sibling is a separate object
 * with the same name, so both reach the same entries.
 */
#pragma once

#include "sharedvault.h"
#include "vault.h"

// The platform keychain (Secret Service on Linux, Keychain on macOS).
class KeychainVault : public Vault, public SharedVault
{
public:
    explicit KeychainVault(QString service = QStringLiteral("Pellmora"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    std::unique_ptr<Vault> sibling() const override { return std::make_unique<KeychainVault>(m_service); }

private:
    QString m_service;
};

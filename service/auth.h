#pragma once

#include <QByteArray>
#include <QString>

namespace auth {

struct PasswordHash
{
    QByteArray hash;
    QByteArray salt;
    int iterations = 0;
};

PasswordHash hashPassword(const QString &password, int iterations);
bool verifyPassword(const QString &password, const PasswordHash &stored);

// A fresh bearer token (base64url of 32 random bytes); only tokenHash() is ever stored.
QString newToken();
QByteArray tokenHash(const QString &token);

QByteArray randomBytes(int count);

} // namespace auth

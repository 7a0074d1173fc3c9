/*
 * Derives salted password hashes with PBKDF2-HMAC-SHA256 and makes random tokens with their
 * SHA-256 digests. Salt and iteration count travel inside PasswordHash, so verifyPassword() can
 * repeat the derivation hashPassword() made. A failing OpenSSL call throws std::runtime_error,
 * whereas a wrong password just returns false.
 */
#include "auth.h"

#include <QCryptographicHash>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace auth {

namespace {
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;
constexpr int kTokenBytes = 32;

QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray out(kHashBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                                     reinterpret_cast<unsigned char *>(out.data()));
    if (ok != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}
} // namespace

QByteArray randomBytes(int count)
{
    QByteArray out(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        throw std::runtime_error("RAND_bytes failed");
    return out;
}

PasswordHash hashPassword(const QString &password, int iterations)
{
    PasswordHash result;
    result.salt = randomBytes(kSaltBytes);
    result.iterations = iterations;
    result.hash = pbkdf2(password.toUtf8(), result.salt, iterations);
    return result;
}

bool verifyPassword(const QString &password, const PasswordHash &stored)
{
    // A default PasswordHash has zero iterations and ends here; the size check keeps the
    // comparison below inside the stored hash.
    if (stored.iterations <= 0 || stored.hash.size() != kHashBytes)
        return false;
    const QByteArray candidate = pbkdf2(password.toUtf8(), stored.salt, stored.iterations);
    // CRYPTO_memcmp takes equally long wherever the bytes differ, so timing does not reveal a
    // matching prefix.
    return CRYPTO_memcmp(candidate.constData(), stored.hash.constData(), kHashBytes) == 0;
}

QString newToken()
{
    // 32 bytes encode to 44 characters, 43 without the padding.
    return QString::fromLatin1(randomBytes(kTokenBytes).toBase64(
            QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray tokenHash(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace auth

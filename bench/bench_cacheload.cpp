// Opening the sealed cache at start-up: the store's whole load (read, open on
// the worker, parse, rows) against a reference that only reads the same file,
// decrypts it with OpenSSL and parses it with QJsonDocument. Each load runs in
// a fresh copy of this program, as at a real start, so neither side finds its
// memory already paged in. Target: at most 1.5 times the reference.
#include "benchdata.h"
#include "cachecipher.h"
#include "mailstore.h"

#include "../tests/store/memoryvault.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <openssl/evp.h>

#include <cstdio>

namespace {

constexpr int kRounds = 9;

std::unique_ptr<MailStore> storeFor(const QString &dir, const QString &key)
{
    auto vault = std::make_shared<MemoryVault::Entries>();
    if (!key.isEmpty())
        vault->insert(QStringLiteral("cache_key"), key);
    StoreOptions options;
    options.dataDirectory = dir;
    return std::make_unique<MailStore>(std::make_unique<MemoryVault>(vault), options);
}

// The bare minimum: read, decrypt, parse.
qsizetype referenceLoad(const QString &path, const QByteArray &key)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    QByteArray plain(bytes.size() - 28, Qt::Uninitialized);
    QByteArray tag = bytes.mid(12, 16);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int length = 0;
    const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const uchar *>(key.constData()), in);
    EVP_DecryptUpdate(ctx, reinterpret_cast<uchar *>(plain.data()), &length, in + 28, int(plain.size()));
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
    const bool ok = EVP_DecryptFinal_ex(ctx, reinterpret_cast<uchar *>(plain.data()) + length, &length) == 1;
    EVP_CIPHER_CTX_free(ctx);
    const QJsonDocument document = QJsonDocument::fromJson(plain);
    return ok ? document.object().value(u"messages").toArray().size() : -1;
}

// One load in this process; prints its milliseconds, or -1.
QCoro::Task<int> loadOnce(QString mode, QString dir, QString key)
{
    QElapsedTimer timer;
    qsizetype rows = 0;
    if (mode == u"reference") {
        timer.start();
        rows = referenceLoad(dir + QStringLiteral("/mail-cache.v1"), QByteArray::fromBase64(key.toLatin1()));
    } else {
        auto store = storeFor(dir, key);
        timer.start();
        co_await store->loadCache();
        rows = store->status.isEmpty() ? store->messages.size() : -1;
    }
    std::printf("%f %lld\n", timer.nsecsElapsed() / 1e6, qlonglong(rows));
    co_return 0;
}

double runChild(const QString &mode, const QString &dir, const QString &key, int count)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, dir, key});
    child.waitForFinished(120000);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    return out.value(1).toInt() == count ? out.value(0).toDouble() : -1;
}

QCoro::Task<int> measure(int count)
{
    QTemporaryDir dir;
    auto writer = storeFor(dir.path(), QString());
    writer->messages = benchMessages(count);
    co_await writer->saveCache();
    const QString key = QString::fromLatin1((co_await writer->cacheKey()).toBase64());
    writer.reset();

    Timings store;
    Timings reference;
    for (int round = 0; round < kRounds; ++round) {
        reference.ms.push_back(runChild(QStringLiteral("reference"), dir.path(), key, count));
        store.ms.push_back(runChild(QStringLiteral("store"), dir.path(), key, count));
    }
    if (reference.fastest() < 0 || store.fastest() < 0) {
        std::printf("cache load of %d messages: FAILED\n", count);
        co_return 1;
    }
    std::printf("cache load of %d messages (%.1f MB file): store %.1f ms, reference %.1f ms, ratio %.2f "
                "(medians %.1f / %.1f ms, ratio %.2f; target <= 1.5)\n",
                count, double(QFile(dir.path() + QStringLiteral("/mail-cache.v1")).size()) / 1e6, store.fastest(),
                reference.fastest(), store.fastest() / reference.fastest(), store.median(), reference.median(),
                store.median() / reference.median());
    co_return 0;
}

QCoro::Task<void> run(QStringList args)
{
    int code = 0;
    if (args.size() == 4) {
        code = co_await loadOnce(args[1], args[2], args[3]);
    } else {
        code = co_await measure(10000);
        code |= co_await measure(50000);
    }
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTimer::singleShot(0, &app, [args]() { auto task = run(args); Q_UNUSED(task); });
    return app.exec();
}

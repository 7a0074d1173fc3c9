// Opening the sealed cache at start-up: the store's whole load (read, open on
// the worker, index, lists and counts ready) against a reference that only
// reads the same file and decrypts it with OpenSSL, in place (the least a
// start can do). Each load runs in a fresh copy of this program, as at a real
// start, so neither side finds its memory already paged in; each round runs
// both, and the median of the rounds' ratios is the figure. Resident memory
// is printed beside the time. Target: at most 1.5 times the reference, for
// 50,000 and 100,000 messages, and time per message at 200,000 at most 1.1
// times that at 50,000.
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

constexpr int kRounds = 7;

// A child gets the key of the sealed file placed in its vault under "cache_key", as if an earlier
// run had stored it. With an empty key the vault starts empty, which is how measure() creates the
// file's writer.
std::unique_ptr<MailStore> storeFor(const QString &dir, const QString &key)
{
    auto vault = std::make_shared<MemoryVault::Entries>();
    if (!key.isEmpty())
        vault->insert(QStringLiteral("cache_key"), key);
    StoreOptions options;
    options.dataDirectory = dir;
    return std::make_unique<MailStore>(std::make_unique<MemoryVault>(vault), options);
}

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// The bare minimum: read and decrypt where the bytes lie.
qsizetype referenceLoad(const QString &path, const QByteArray &key, int count)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    uchar *plain = reinterpret_cast<uchar *>(bytes.data()) + 28;
    QByteArray tag = bytes.mid(12, 16);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int length = 0;
    const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const uchar *>(key.constData()), in);
    EVP_DecryptUpdate(ctx, plain, &length, in + 28, int(bytes.size() - 28));
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
    const bool ok = EVP_DecryptFinal_ex(ctx, plain + length, &length) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok ? count : -1;
}

// One load in this process; prints its milliseconds, or -1.
QCoro::Task<int> loadOnce(QString mode, QString dir, QString key, int count)
{
    QElapsedTimer timer;
    qsizetype rows = 0;
    const qint64 before = residentBytes();
    if (mode == u"reference") {
        timer.start();
        rows = referenceLoad(dir + QStringLiteral("/mail-cache.v1"), QByteArray::fromBase64(key.toLatin1()), count);
    } else {
        auto store = storeFor(dir, key);
        timer.start();
        co_await store->loadCache();
        // Lists and counts ready: what the first screen asks for.
        qsizetype unread = 0;
        for (const Record &m : store->visible())
            unread += MailStore::isUnread(m);
        rows = store->status.isEmpty() && unread >= 0 ? store->messages.size() : -1;
        const double ms = timer.nsecsElapsed() / 1e6;
        std::printf("%f %lld %lld\n", ms, qlonglong(rows), qlonglong(residentBytes() - before));
        co_return 0;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("%f %lld %lld\n", ms, qlonglong(rows), qlonglong(residentBytes() - before));
    co_return 0;
}

struct ChildRun
{
    double ms = -1;
    double residentMb = 0;
};

ChildRun runChild(const QString &mode, const QString &dir, const QString &key, int count)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, dir, key, QString::number(count)});
    child.waitForFinished(300000);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    if (out.value(1).toInt() != count)
        return {};
    return {out.value(0).toDouble(), out.value(2).toDouble() / 1e6};
}

struct Figure
{
    double ms = 0;
    double ratio = 0;
};

QCoro::Task<Figure> measure(int count)
{
    QTemporaryDir dir;
    auto writer = storeFor(dir.path(), QString());
    writer->messages = benchMessages(count);
    co_await writer->saveCache();
    const QString key = QString::fromLatin1((co_await writer->cacheKey()).toBase64());
    writer.reset();

    Timings store;
    Timings reference;
    Timings paired;
    Timings storeMb;
    Timings referenceMb;
    for (int round = 0; round < kRounds; ++round) {
        const ChildRun r = runChild(QStringLiteral("reference"), dir.path(), key, count);
        const ChildRun s = runChild(QStringLiteral("store"), dir.path(), key, count);
        if (r.ms < 0 || s.ms < 0) {
            std::printf("cache load of %d messages: FAILED\n", count);
            co_return Figure{};
        }
        reference.ms.push_back(r.ms);
        store.ms.push_back(s.ms);
        paired.ms.push_back(s.ms / r.ms);
        storeMb.ms.push_back(s.residentMb);
        referenceMb.ms.push_back(r.residentMb);
    }
    std::printf("cache load of %d messages (%.1f MB file): store %.1f ms (%.0f MB resident), reference %.1f ms "
                "(%.0f MB), median of paired rounds %.2f (target <= 1.5) %s\n",
                count, double(QFile(dir.path() + QStringLiteral("/mail-cache.v1")).size()) / 1e6, store.median(),
                storeMb.median(), reference.median(), referenceMb.median(), paired.median(),
                paired.median() <= 1.5 ? "ok" : "OVER");
    co_return Figure{store.median(), paired.median()};
}

QCoro::Task<void> run(QStringList args)
{
    int code = 0;
    if (args.size() == 5) {
        code = co_await loadOnce(args[1], args[2], args[3], args[4].toInt());
    } else {
        const Figure at50 = co_await measure(50000);
        const Figure at100 = co_await measure(100000);
        const Figure at200 = co_await measure(200000);
        if (at50.ms <= 0 || at100.ms <= 0 || at200.ms <= 0) {
            code = 1;
        } else {
            const double growth = (at200.ms / 200000) / (at50.ms / 50000);
            std::printf("load time per message at 200,000 against 50,000: %.2f (target <= 1.1) %s\n", growth,
                        growth <= 1.1 ? "ok" : "OVER");
        }
    }
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Started from the event loop, because QCoreApplication::exit() has no effect before exec()
    // runs. The coroutine takes its arguments by value, so they outlive this lambda.
    QTimer::singleShot(0, &app, [args]() { auto task = run(args); Q_UNUSED(task); });
    return app.exec();
}

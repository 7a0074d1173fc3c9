// Resident memory that 50,000 loaded messages cost, as a ratio to the size of
// the snapshot's plaintext. Target: at most 3 times. The file is written by
// this program, then loaded by a fresh copy of it so that the heap holds only the load.
#include "benchdata.h"
#include "cachecipher.h"
#include "mailstore.h"

#include "../tests/store/memoryvault.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cstdio>

namespace {

constexpr int kMessages = 50000;

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::unique_ptr<MailStore> storeFor(const QString &dir, const QString &key)
{
    auto vault = std::make_shared<MemoryVault::Entries>();
    if (!key.isEmpty())
        vault->insert(QStringLiteral("cache_key"), key);
    StoreOptions options;
    options.dataDirectory = dir;
    return std::make_unique<MailStore>(std::make_unique<MemoryVault>(vault), options);
}

QCoro::Task<int> load(QString dir, QString key, QString shape)
{
    auto store = storeFor(dir, key);
    const qint64 before = residentBytes();
    co_await store->loadCache();
    const qint64 after = residentBytes();
    const auto plain = openCacheBytes(readFile(dir + QStringLiteral("/mail-cache.v1")), QByteArray::fromBase64(key.toLatin1()));
    if (store->messages.size() != kMessages || !plain) {
        std::printf("memory after load: FAILED\n");
        co_return 1;
    }
    const double ratio = double(after - before) / double(plain->size());
    std::printf("memory after loading %d messages (%s): %.1f MB resident for %.1f MB of snapshot text, ratio %.2f "
                "(target <= 3)\n",
                kMessages, qPrintable(shape), double(after - before) / 1e6, double(plain->size()) / 1e6, ratio);
    co_return 0;
}

QCoro::Task<int> prepareAndMeasure(int bodyLength, QString shape)
{
    QTemporaryDir dir;
    auto vault = std::make_shared<MemoryVault::Entries>();
    {
        StoreOptions options;
        options.dataDirectory = dir.path();
        MailStore writer(std::make_unique<MemoryVault>(vault), options);
        writer.messages = benchMessages(kMessages, bodyLength);
        co_await writer.saveCache();
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments;
    arguments << dir.path() << vault->value(QStringLiteral("cache_key")) << shape;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(120000);
    co_return child.exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTimer::singleShot(0, &app, [args]() {
        auto task = [](QStringList a) -> QCoro::Task<void> {
            int code = 0;
            if (a.size() == 4) {
                code = co_await load(a[1], a[2], a[3]);
            } else {
                code = co_await prepareAndMeasure(0, QStringLiteral("short bodies, as the service's load-test mail"));
                code |= co_await prepareAndMeasure(2000, QStringLiteral("2,000-character bodies"));
            }
            QCoreApplication::exit(code);
        }(args);
        Q_UNUSED(task);
    });
    return app.exec();
}

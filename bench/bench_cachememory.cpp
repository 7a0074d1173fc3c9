// Resident memory that 50,000 loaded messages cost, as a ratio to the size of
// the snapshot's plaintext, with the lists and counts ready. Targets: at most
// 1.5 times for short bodies, 1.2 times for 2,000-character ones; memory per
// message at 200,000 at most 1.1 times that at 50,000. The file is written by
// this program, then loaded by a fresh copy of it so that the heap holds only
// the load.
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


// Takes the VmRSS line that Linux gives in kB: "VmRSS:   2048 kB" loses its six-character label,
// its first word is 2048, and times 1024 that is 2,097,152 bytes. Without such a line the result
// is 0.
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

// Seeds the vault with the key that sealed the file, so that a second process can open the cache.
// An empty key adds no entry.
std::unique_ptr<MailStore> storeFor(const QString &dir, const QString &key)
{
    auto vault = std::make_shared<MemoryVault::Entries>();
    if (!key.isEmpty())
        vault->insert(QStringLiteral("cache_key"), key);
    StoreOptions options;
    options.dataDirectory = dir;
    return std::make_unique<MailStore>(std::make_unique<MemoryVault>(vault), options);
}

QCoro::Task<int> load(QString dir, QString key, QString shape, int kMessages, double target)
{
    auto store = storeFor(dir, key);
    // The baseline is read after the store is built, so Qt and the empty store are not charged to
    // the messages.
    const qint64 before = residentBytes();
    co_await store->loadCache();
    // Walking the visible list and testing each message makes the lists and counts part of the
    // second reading.
    qsizetype unread = 0;
    for (const Record &m : store->visible())
        unread += MailStore::isUnread(m);
    const qint64 after = residentBytes();
    // Decrypted only after the second reading, or the plaintext buffer would count as the store's
    // memory.
    const auto plain = openCacheBytes(readFile(dir + QStringLiteral("/mail-cache.v1")), QByteArray::fromBase64(key.toLatin1()));
    if (store->messages.size() != kMessages || !plain) {
        std::printf("memory after load: FAILED\n");
        co_return 1;
    }
    const double ratio = double(after - before) / double(plain->size());
    std::printf("memory after loading %d messages (%s): %.1f MB resident for %.1f MB of snapshot text, ratio %.2f "
                "(target <= %.1f) %s; %.0f bytes per message\n",
                kMessages, qPrintable(shape), double(after - before) / 1e6, double(plain->size()) / 1e6, ratio, target,
                ratio <= target ? "ok" : "OVER", double(after - before) / kMessages);
    // The parent parses stderr as one number, while stdout goes straight to the terminal. Other
    // text on stderr would make that parse yield 0.
    std::fprintf(stderr, "%f\n", double(after - before) / kMessages);
    co_return unread >= 0 ? 0 : 1;
}

// Holds the latest child's bytes per message; each prepareAndMeasure overwrites it.
double g_perMessage = 0;

QCoro::Task<int> prepareAndMeasure(int bodyLength, QString shape, int kMessages, double target)
{
    QTemporaryDir dir;
    auto vault = std::make_shared<MemoryVault::Entries>();
    {
        // This scope frees the writer and its messages before the child starts. The vault outlives
        // it because the key is read from there below.
        StoreOptions options;
        options.dataDirectory = dir.path();
        MailStore writer(std::make_unique<MemoryVault>(vault), options);
        writer.messages = benchMessages(kMessages, bodyLength);
        co_await writer.saveCache();
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QStringList arguments;
    // The order must match the load call in main: five arguments plus the program name make the
    // six that main tests for.
    arguments << dir.path() << vault->value(QStringLiteral("cache_key")) << shape << QString::number(kMessages)
              << QString::number(target);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(300000);
    g_perMessage = child.readAllStandardError().trimmed().toDouble();
    co_return child.exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTimer::singleShot(0, &app, [args]() {
        // The arguments come in as a parameter, which the coroutine frame copies. A capture would
        // die with this temporary lambda at the first suspension.
        auto task = [](QStringList a) -> QCoro::Task<void> {
            int code = 0;
            if (a.size() == 6) {
                code = co_await load(a[1], a[2], a[3], a[4].toInt(), a[5].toDouble());
            } else {
                const QString shortBodies = QStringLiteral("short bodies, as the service's load-test mail");
                code = co_await prepareAndMeasure(0, shortBodies, 50000, 1.5);
                // Copied now, before the next two runs replace it. Growth then compares the two
                // short-body runs: 2,200 bytes against 2,000 gives 1.10.
                const double at50 = g_perMessage;
                code |= co_await prepareAndMeasure(2000, QStringLiteral("2,000-character bodies"), 50000, 1.2);
                code |= co_await prepareAndMeasure(0, shortBodies, 200000, 1.5);
                const double growth = g_perMessage / at50;
                std::printf("memory per message at 200,000 against 50,000: %.2f (target <= 1.1) %s\n", growth,
                            growth <= 1.1 ? "ok" : "OVER");
            }
            QCoreApplication::exit(code);
        }(args);
        Q_UNUSED(task);
    });
    return app.exec();
}

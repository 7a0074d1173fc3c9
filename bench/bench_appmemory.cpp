// Resident memory of the whole app (the main window's root screen, as a user
// runs it) holding 50,000 messages, over the same app holding a 300-message
// account, per byte of its cache file; once signed in and synced with a local
// service, once started offline from the cache that sync wrote. Each figure
// is taken in a fresh process after the window has been idle for two
// seconds. Target: at most 1.5 bytes per byte of cache file.
//   QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -a -s "-screen 0 1600x1000x24" bench/bench_appmemory
#include "app/rootscreen.h"
#include "benchdata.h"
#include "mailstore.h"
#include "serviceprocess.h"

#include "../tests/store/memoryvault.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// One app: signed in to `server` (or offline: a closed port) with the data
// folder given; prints its resident bytes once synced or started and idle.
QCoro::Task<int> app(QString server, QString token, QString email, QString dir, QString cacheKey)
{
    auto entries = std::make_shared<MemoryVault::Entries>();
    entries->insert(QStringLiteral("server"), server);
    entries->insert(QStringLiteral("token"), token);
    entries->insert(QStringLiteral("email"), email);
    if (!cacheKey.isEmpty())
        entries->insert(QStringLiteral("cache_key"), cacheKey);
    StoreOptions options;
    options.origins.development = server;
    options.dataDirectory = dir;
    auto *root = new RootScreen(std::make_unique<MailStore>(std::make_unique<MemoryVault>(entries), options));
    root->resize(1400, 900);
    root->show();
    QElapsedTimer waited;
    waited.start();
    MailStore *store = root->store();
    while ((!root->isStarted() || store->syncing || store->syncCount > 0) && waited.elapsed() < 240000)
        co_await QCoro::sleepFor(50ms);
    co_await QCoro::sleepFor(2s);
    std::printf("%lld %lld %s\n", qlonglong(residentBytes()), qlonglong(store->messages.size()),
                qPrintable(entries->value(QStringLiteral("cache_key"))));
    std::fflush(stdout);
    delete root;
    co_return 0;
}

struct Run
{
    qint64 resident = -1;
    qint64 messages = 0;
    QString cacheKey;
};

Run runApp(const QString &server, const QString &token, const QString &email, const QString &dir,
           const QString &cacheKey = {})
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {server, token, email, dir, cacheKey});
    child.waitForFinished(300000);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    if (out.size() < 3)
        return {};
    return {out[0].toLongLong(), out[1].toLongLong(), QString::fromLatin1(out[2])};
}

QCoro::Task<int> measure()
{
    ServiceProcess service;
    if (!service.start()) {
        std::printf("app memory: the service did not start: %s\n", qPrintable(service.errorString()));
        co_return 1;
    }
    struct Account
    {
        QString email;
        int count;
        QString token;
        QTemporaryDir dir;
        Run synced, offline;
        qint64 cacheBytes = 0;
    };
    Account small{QStringLiteral("small@pellmora.test"), 300, {}, {}, {}, {}, 0};
    Account large{QStringLiteral("large@pellmora.test"), 50000, {}, {}, {}, {}, 0};
    for (Account *a : {&small, &large}) {
        service.createAccount(a->email, QStringLiteral("bench password"));
        QJsonObject bulk;
        bulk.insert(QStringLiteral("to"), a->email);
        bulk.insert(QStringLiteral("count"), a->count);
        service.control(QStringLiteral("/control/bulk/"), bulk);
        a->token = service.login(a->email, QStringLiteral("bench password"));
        a->synced = runApp(service.origin(), a->token, a->email, a->dir.path());
        a->cacheBytes = QFileInfo(a->dir.path() + QStringLiteral("/mail-cache.v1")).size();
        // The same account with no service to reach: the cache is all there is.
        a->offline = runApp(QStringLiteral("http://127.0.0.1:1"), a->token, a->email, a->dir.path(), a->synced.cacheKey);
        if (a->synced.resident < 0 || a->offline.resident < 0 || a->synced.messages < a->count
            || a->offline.messages < a->count) {
            std::printf("app memory: FAILED for %d messages (synced %lld, offline %lld)\n", a->count,
                        qlonglong(a->synced.messages), qlonglong(a->offline.messages));
            co_return 1;
        }
    }
    const double fileGrowth = double(large.cacheBytes - small.cacheBytes);
    const auto report = [&](const char *how, qint64 smallBytes, qint64 largeBytes) {
        const double ratio = double(largeBytes - smallBytes) / fileGrowth;
        std::printf("app holding %d messages, %s: %.0f MB resident (300 messages: %.0f MB); growth %.2f bytes per byte "
                    "of cache file (%.1f MB) (target <= 1.5) %s\n",
                    large.count, how, largeBytes / 1e6, smallBytes / 1e6, ratio, fileGrowth / 1e6,
                    ratio <= 1.5 ? "ok" : "OVER");
    };
    report("signed in and synced", small.synced.resident, large.synced.resident);
    report("started offline from the cache", small.offline.resident, large.offline.resident);
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTimer::singleShot(0, &app, [args]() {
        auto task = [](QStringList a) -> QCoro::Task<void> {
            if (a.size() == 6)
                QCoreApplication::exit(co_await ::app(a[1], a[2], a[3], a[4], a[5]));
            else
                QCoreApplication::exit(co_await measure());
        }(args);
        Q_UNUSED(task);
    });
    return app.exec();
}

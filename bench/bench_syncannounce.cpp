// The announcement that ends a full sync of 50,000 messages in which the
// service changed one record, against a plain announcement (nothing changed)
// of the same store, with the message list's model listening. Target: at
// most 1.5 times.
#include "benchdata.h"
#include "mailstore.h"
#include "serviceprocess.h"
#include "views/messagelistmodel.h"

#include "../tests/store/memoryvault.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cstdio>

namespace {

// Runs one coroutine inside the Qt event loop: it fills an account on a local service, syncs it
// into a store, then does seven rounds of measuring. Each round takes the median of nine plain
// announcements, changes one record through the service, syncs again and keeps that sync's longest
// announcement. Exit code 1 means that the set-up, a change or a sync failed; a ratio over the
// target only prints OVER and still returns 0.
constexpr int kMessages = 50000;

// Times each announcement from its first observer to its last.
class AnnounceClock : public QObject
{
public:
    QElapsedTimer timer;
    double longest = 0;
    void begin() { timer.start(); }
    // Keeps the maximum, because one sync may announce more than once; whoever measures sets
    // longest back to 0 first.
    void end() { longest = std::max(longest, timer.nsecsElapsed() / 1e6); }
};

QCoro::Task<int> run()
{
    ServiceProcess service;
    if (!service.start()) {
        std::printf("sync announcement: the service did not start: %s\n", qPrintable(service.errorString()));
        co_return 1;
    }
    const QString email = QStringLiteral("bench@pellmora.test");
    service.createAccount(email, QStringLiteral("bench password"));
    QJsonObject bulk;
    bulk.insert(QStringLiteral("to"), email);
    bulk.insert(QStringLiteral("count"), kMessages);
    const QJsonObject made = service.control(QStringLiteral("/control/bulk/"), bulk);
    const QString token = service.login(email, QStringLiteral("bench password"));

    QTemporaryDir dir;
    StoreOptions options;
    options.origins.development = service.origin();
    options.dataDirectory = dir.path();
    MailStore store(std::make_unique<MemoryVault>(), options);
    store.server = service.origin();
    store.token = token;
    AnnounceClock clock;
    // Qt calls directly connected slots in the order of connection. This one must be connected
    // before the model is built and the one that stops the clock after it, so that the slots the
    // model connects in its constructor run between the two.
    QObject::connect(&store, &MailStore::changed, &clock, [&clock] { clock.begin(); });
    MessageListModel model(&store);
    QObject::connect(&store, &MailStore::changed, &clock, [&clock] { clock.end(); });
    co_await store.sync();
    if (store.messages.size() != kMessages || !store.status.isEmpty()) {
        std::printf("sync announcement: FAILED first sync (%lld messages)\n", qlonglong(store.messages.size()));
        co_return 1;
    }

    Timings plain, afterSync, paired;
    const qint64 first = qint64(made.value(u"first_id").toDouble());
    for (int round = 0; round < 7; ++round) {
        Timings one;
        for (int i = 0; i < 9; ++i) {
            clock.longest = 0;
            store.announce();
            one.ms.push_back(clock.longest);
        }
        plain.ms.push_back(one.median());
        const QJsonObject changed = service.call("POST", QStringLiteral("/api/native/messages/%1/state/").arg(first + round),
                                                 token, QJsonObject{{QStringLiteral("is_read"), round % 2 == 0}});
        if (changed.value(u"status").toInt() != 200) {
            std::printf("sync announcement: FAILED to change a record\n");
            co_return 1;
        }
        // The longest announcement of the sync is the one after its lists changed.
        clock.longest = 0;
        co_await store.sync();
        afterSync.ms.push_back(clock.longest);
        // Dividing within a round keeps slow drift of the machine out of the ratio: 3.0 ms after
        // 2.0 ms gives 1.5, which still passes.
        paired.ms.push_back(afterSync.ms.back() / plain.ms.back());
        if (store.messages.size() != kMessages || !store.status.isEmpty()) {
            std::printf("sync announcement: FAILED sync\n");
            co_return 1;
        }
    }
    std::printf("announcement after a full sync that changed one of %d records: %.2f ms, plain announcement %.2f ms, "
                "median of paired rounds %.2f (target <= 1.5) %s\n",
                kMessages, afterSync.median(), plain.median(), paired.median(), paired.median() <= 1.5 ? "ok" : "OVER");
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QCoreApplication::exit has no effect before the event loop runs, so the work is queued to
    // start inside exec(), which then returns the code from run().
    QTimer::singleShot(0, &app, []() {
        auto task = []() -> QCoro::Task<void> { QCoreApplication::exit(co_await run()); }();
        Q_UNUSED(task);
    });
    return app.exec();
}

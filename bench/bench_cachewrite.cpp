// Writing the cache after a refresh that added one message to 50,000 cached
// ones: the store's whole write (snapshot on the interface thread, JSON text,
// seal and file on the worker) against sealing the same plaintext bytes with
// OpenSSL, in the same process, paired round by round. While the store
// writes, a 0 ms timer on the interface thread records its longest gap: the
// write must not stall the interface for more than a frame. Targets: median
// of the paired ratios at most 1.5, longest gap at most one frame (16.7 ms).
// A second reference also writes the sealed bytes durably (flushed, synced
// and renamed into place, as every cache write must): on a real disk that
// step alone can cost more than the cipher.
#include "benchdata.h"
#include "cachecipher.h"
#include "cachefile.h"
#include "mailstore.h"
#include "syncmerge.h"

#include "../tests/store/memoryvault.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cstdio>

namespace {

constexpr int kMessages = 50000;
constexpr int kRounds = 9;
constexpr double kFrameMs = 1000.0 / 60;

QCoro::Task<int> run()
{
    QTemporaryDir dir;
    auto vault = std::make_shared<MemoryVault::Entries>();
    StoreOptions options;
    options.dataDirectory = dir.path();
    {
        MailStore writer(std::make_unique<MemoryVault>(vault), options);
        writer.messages = benchMessages(kMessages);
        co_await writer.saveCache();
    }
    // As at a start from the cache, then one refresh's new message.
    MailStore store(std::make_unique<MemoryVault>(vault), options);
    co_await store.loadCache();
    if (store.messages.size() != kMessages || !store.status.isEmpty()) {
        std::printf("cache write: FAILED to load\n");
        co_return 1;
    }
    const QByteArray key = co_await store.cacheKey();

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    double gap = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gap = std::max(gap, (now - lastTick) / 1e6);
        lastTick = now;
    });

    Timings write, seal, durable, paired, pairedDurable, gaps;
    qint64 nextId = kMessages + 1;
    double textMb = 0;
    for (int round = 0; round < kRounds; ++round) {
        Record fresh = benchMessages(1).first().copy();
        fresh.set(QStringLiteral("id"), nextId++);
        SyncMerge::mergeNewMessages(store.messages, {fresh});

        const QByteArray plain = CacheSnapshot::of(store.mailboxes, store.messages, store.drafts).toJson();
        textMb = plain.size() / 1e6;
        QElapsedTimer timer;
        timer.start();
        const QByteArray sealed = sealCacheBytes(key, plain);
        seal.ms.push_back(timer.nsecsElapsed() / 1e6);
        if (sealed.isEmpty())
            co_return 1;
        timer.restart();
        const bool stored = replaceFileDurably(dir.path() + QStringLiteral("/reference.v1"), sealed);
        durable.ms.push_back(seal.ms.back() + timer.nsecsElapsed() / 1e6);
        if (!stored)
            co_return 1;

        gap = 0;
        lastTick = clock.nsecsElapsed();
        ticker.start();
        timer.restart();
        co_await store.saveCache();
        write.ms.push_back(timer.nsecsElapsed() / 1e6);
        ticker.stop();
        gaps.ms.push_back(gap);
        paired.ms.push_back(write.ms.back() / seal.ms.back());
        pairedDurable.ms.push_back(write.ms.back() / durable.ms.back());
    }
    std::printf("cache write after a refresh adding one message to %d (%.1f MB of text): store %.1f ms, sealing the "
                "same bytes %.1f ms, median of paired rounds %.2f (target <= 1.5) %s\n",
                kMessages, textMb, write.median(), seal.median(), paired.median(), paired.median() <= 1.5 ? "ok" : "OVER");
    std::printf("  against sealing and writing the same bytes durably (%.1f ms): median of paired rounds %.2f\n",
                durable.median(), pairedDurable.median());
    std::printf("longest interface-thread gap during the write: median %.1f ms, max %.1f ms = %.2fx a frame "
                "(target <= 1x) %s\n",
                gaps.median(), *std::max_element(gaps.ms.begin(), gaps.ms.end()),
                *std::max_element(gaps.ms.begin(), gaps.ms.end()) / kFrameMs,
                *std::max_element(gaps.ms.begin(), gaps.ms.end()) <= kFrameMs ? "ok" : "OVER");
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, &app, []() {
        auto task = []() -> QCoro::Task<void> { QCoreApplication::exit(co_await run()); }();
        Q_UNUSED(task);
    });
    return app.exec();
}

// A message in its own window against the same message in the reader pane,
// both from a click to the body loaded (the body is fetched from the
// stand-in service in both), with 2,000 saved messages in the cache. Beside
// it, the longest stall of the main window's event loop while a window opens
// (one frame is 16.7 ms), and resident memory per extra window with ten open
// against the main window's own.
//   QTWEBENGINE_DISABLE_SANDBOX=1 dbus-run-session -- xvfb-run -a bench/bench_messagewindow
#include "home/home.h"
#include "mailstore.h"
#include "mainchannel.h"
#include "messagewindowapp.h"
#include "messagewindows.h"
#include "processsetup.h"
#include "reading/bodyengine.h"
#include "reading/messagebody.h"
#include "reading/reader.h"
#include "serviceprocess.h"
#include "theme.h"

#include "benchdata.h"

#include "../tests/store/sharedmemoryvault.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// Each round uses up two messages, one for the pane and one for a window, so the rounds take
// targets 0 to 29.
constexpr int kRounds = 15;
constexpr int kSaved = 2000;
constexpr int kTimeoutMs = 30000;
const QString kPassword = QStringLiteral("bench password");

template<typename T>
T run(QCoro::Task<T> task)
{
    // QCoro's waitFor turns an event loop until the task has finished, so main can run coroutines
    // step by step without being one itself.
    return QCoro::waitFor(std::move(task));
}

// The longest time the event loop went without turning while it runs: on
// the wall clock, and in the interface thread's own CPU time (the wall clock
// also counts the time other programs on this shared machine took the CPU).
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        // A timer with interval 0 fires whenever the event loop comes round, so the gap between
        // two ticks is the time the loop was kept busy. If ticks come at 3.0 ms and 12.5 ms, the
        // gap is 9.5 ms.
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double now = m_clock.nsecsElapsed() / 1e6;
            const double cpu = threadCpuMs();
            m_longest = std::max(m_longest, now - m_last);
            m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
            m_last = now;
            m_lastCpu = cpu;
        });
    }
    void start()
    {
        m_longest = m_longestCpu = 0;
        // The wall clock restarts here, so its last tick is 0. The thread's CPU count runs on from
        // before, so its current reading becomes the starting point. Work done between start() and
        // the first tick therefore counts as a stall too.
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuMs();
        m_timer.start();
    }
    std::pair<double, double> stop()
    {
        m_timer.stop();
        return {m_longest, m_longestCpu};
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_lastCpu = 0;
    double m_longest = 0;
    double m_longestCpu = 0;
};

// Finds a message window that is not in `before`, a snapshot the caller takes just before opening
// one. Returns null while the new window does not exist yet, so callers ask again after turning
// the event loop.
MessageWindowApp *newestWindow(const QSet<QWidget *> &before)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *app = qobject_cast<MessageWindowApp *>(w); app && !before.contains(w))
            return app;
    return nullptr;
}

// Waits until the body view under `root` shows the body with `marker`, on
// screen: its window exposed, which means drawn once.
bool waitForBody(QWidget *root, const QString &marker, QElapsedTimer &timer, double *ms)
{
    while (timer.elapsed() < kTimeoutMs) {
        // The handle is null until the widget has a native window, so it is fetched again on each
        // pass, as are the body views, which may appear later than the window.
        const QWindow *window = root->windowHandle();
        for (MessageBody *body : root->findChildren<MessageBody *>())
            if (window && window->isExposed() && body->isVisible() && body->loadedDocument().contains(marker)) {
                *ms = timer.nsecsElapsed() / 1e6;
                return true;
            }
        // The load advances through events on this thread; without this call the conditions above
        // could not change. The limit of 1 ms keeps the checks frequent, and so the measured time
        // close to the real one.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    // On a timeout `*ms` keeps the caller's value, so the result must be checked before the time
    // is used.
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program does: what it costs to open a window depends on it.
    prepareProcess();
    // Qt WebEngine expects custom URL schemes to be registered before the application object
    // exists, so this must stay above QApplication.
    registerBodyScheme();
    QApplication app(argc, argv);
    pellmoraTheme(false);

    ServiceProcess service;
    if (!service.start()) {
        std::printf("message window: FAILED (%s)\n", qPrintable(service.errorString()));
        return 1;
    }
    const QString email = QStringLiteral("bench@pellmora.test");
    service.createAccount(email, kPassword, {QJsonObject{{QStringLiteral("address"), email}}});
    service.control(QStringLiteral("/control/bulk/"), {{QStringLiteral("to"), email}, {QStringLiteral("count"), kSaved}});
    QList<qint64> targets;
    // That makes 42 messages: 0 to 29 for the rounds, 30 for the warm-up and 31 to 40 for the ten
    // windows. No message is opened twice, so no timed open repeats an earlier one.
    for (int i = 0; i < 2 * kRounds + 12; ++i)
        targets.append(service.control(QStringLiteral("/control/deliver/"),
                                       {{QStringLiteral("to"), email},
                                        {QStringLiteral("subject"), QStringLiteral("Issue %1").arg(i)},
                                        {QStringLiteral("body"), QStringLiteral("Issue %1").arg(i)},
                                        {QStringLiteral("html"), QStringLiteral("<p>marker-%1</p>").arg(i) + newsletter(i)}})
                           .value(QStringLiteral("id"))
                           .toInteger());

    // Declared before the store, so the directory is removed only after the store has been
    // destroyed.
    QTemporaryDir data;
    auto entries = std::make_shared<MemoryVault::Entries>();
    entries->insert(QStringLiteral("server"), service.origin());
    entries->insert(QStringLiteral("token"), service.login(email, kPassword));
    entries->insert(QStringLiteral("email"), email);
    StoreOptions options;
    options.origins.development = service.origin();
    options.dataDirectory = data.path();

    // Read before the store and the main window are made, so that the later difference includes
    // both.
    const double baseMb = residentMb();
    MailStore store(std::make_unique<SharedMemoryVault>(entries), options);
    run(store.init());
    run(store.saveCache());
    MailHome home(&store);
    home.resize(1400, 860);
    home.show();
    listenToMessageWindows(&store);
    if (!QTest::qWaitForWindowExposed(&home))
        return 1;
    // With fewer messages than were asked for, the figures would describe a smaller cache than the
    // one printed.
    if (store.messages.size() < kSaved) {
        std::printf("message window: FAILED (sync gave %lld messages)\n", qlonglong(store.messages.size()));
        return 1;
    }
    // Settle the first web view (profile, renderer) before anything is timed.
    {
        QElapsedTimer timer;
        timer.start();
        double ms = 0;
        // Uses target 30, which no round touches. The time measured here is thrown away.
        store.openMessage(targets[2 * kRounds]);
        waitForBody(&home, QStringLiteral("marker-%1<").arg(2 * kRounds), timer, &ms);
    }

    Timings pane, window, paired, stalls, cpuStalls;
    StallMeter meter;
    for (int round = 0; round < kRounds; ++round) {
        const qint64 paneId = targets[2 * round];
        const qint64 windowId = targets[2 * round + 1];
        double paneMs = 0, windowMs = 0;
        {
            QElapsedTimer timer;
            timer.start();
            store.openMessage(paneId);
            // The closing "<" is part of the marker: without it, "marker-1" would also be found in
            // the body of message 10.
            if (!waitForBody(&home, QStringLiteral("marker-%1<").arg(2 * round), timer, &paneMs)) {
                std::printf("message window: FAILED (pane round %d)\n", round);
                return 1;
            }
        }
        {
            QSet<QWidget *> before;
            for (QWidget *w : QApplication::topLevelWidgets())
                before.insert(w);
            QElapsedTimer timer;
            timer.start();
            // Started before the call below, so work that openInWindow does before it returns
            // falls into the first gap.
            meter.start();
            // The task is kept but not waited for: the loop below turns events itself and picks up
            // the window as soon as it exists.
            auto opening = MessageWindows::openInWindow(&store, windowId);
            MessageWindowApp *opened = nullptr;
            while (!(opened = newestWindow(before)) && timer.elapsed() < kTimeoutMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (!opened || !waitForBody(opened, QStringLiteral("marker-%1<").arg(2 * round + 1), timer, &windowMs)) {
                std::printf("message window: FAILED (window round %d)\n", round);
                return 1;
            }
            // Stopped before the window is deleted, so closing it does not count as a stall of
            // opening.
            const auto [wall, cpu] = meter.stop();
            stalls.ms.push_back(wall);
            cpuStalls.ms.push_back(cpu);
            delete opened;
        }
        // Lets the events left by the closed window run outside the timed spans, before the next
        // round starts.
        QTest::qWait(50);
        pane.ms.push_back(paneMs);
        window.ms.push_back(windowMs);
        // Both times come from the same round, so slow spells of the machine affect them alike.
        // With 30 ms for the window and 20 ms for the pane the ratio is 1.5.
        paired.ms.push_back(windowMs / paneMs);
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("round %d: pane %.1f ms, window %.1f ms, stall %.1f ms (%.1f ms CPU)\n", round, paneMs,
                        windowMs, stalls.ms.back(), cpuStalls.ms.back());
    }
    // Taken after the rounds, so it covers whatever the process has gained since `baseMb`, not the
    // main window's widgets alone.
    const double mainMb = residentMb() - baseMb;

    // Ten windows at once.
    QTest::qWait(500);
    const double beforeTen = residentMb();
    QList<MessageWindowApp *> ten;
    for (int i = 0; i < 10; ++i) {
        QSet<QWidget *> before;
        for (QWidget *w : QApplication::topLevelWidgets())
            before.insert(w);
        // Runs from 31 to 40, past the rounds' messages and the warm-up message.
        const int index = 2 * kRounds + 1 + i;
        QElapsedTimer timer;
        timer.start();
        auto opening = MessageWindows::openInWindow(&store, targets[index]);
        MessageWindowApp *opened = nullptr;
        while (!(opened = newestWindow(before)) && timer.elapsed() < kTimeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        double ms = 0;
        if (!opened || !waitForBody(opened, QStringLiteral("marker-%1<").arg(index), timer, &ms)) {
            std::printf("message window: FAILED (window %d of ten)\n", i);
            return 1;
        }
        // The window stays open, unlike in the rounds, so the next snapshot must contain it or
        // newestWindow could return it again.
        ten.append(opened);
    }
    QTest::qWait(1000);
    const double perWindowMb = (residentMb() - beforeTen) / 10;

    std::printf("message window (%d saved messages, ~50 KB newsletter bodies, %d rounds, medians): reader pane "
                "%.1f ms, own window %.1f ms\n",
                kSaved, kRounds, pane.median(), window.median());
    std::printf("ratio %.2f window to pane (median of paired rounds; target <= 2.0) %s\n", paired.median(),
                paired.median() <= 2.0 ? "ok" : "OVER");
    std::printf("main window's longest stall while a window opens: median %.1f ms of its own CPU time (one frame "
                "16.7 ms) %s, worst %.1f ms; on the wall clock median %.1f ms, worst %.1f ms\n",
                cpuStalls.median(), cpuStalls.median() <= 16.7 ? "ok" : "OVER",
                *std::max_element(cpuStalls.ms.begin(), cpuStalls.ms.end()), stalls.median(),
                *std::max_element(stalls.ms.begin(), stalls.ms.end()));
    std::printf("resident memory in this process: main window %.1f MB, each extra window of ten %.1f MB (%.2fx)\n",
                mainMb, perWindowMb, perWindowMb / mainMb);
    // The windows were opened on the store, so they are deleted while it and the main window still
    // exist; those two go when main returns.
    qDeleteAll(ten);
    return 0;
}

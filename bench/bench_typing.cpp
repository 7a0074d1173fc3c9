// Typing in the compose screen with 50,000 messages in the store and the
// automatic save running. Each save writes the whole sealed cache (mailboxes,
// messages, drafts); only the snapshot of the lists is taken on the interface
// thread, the sealing and writing run on a worker.
//
// Figure: the interface thread's longest stall while saves run, as a ratio to
// one frame (16.7 ms); target <= 1x. A stall is the interface thread's CPU
// time between two beats of a 1 ms heartbeat timer: time in which the window
// could not have drawn a frame. CPU time of that thread is used rather than
// the wall clock, so other work on a shared machine does not count. The
// longest stall while typing without saving is printed beside it.
// Run with QT_QPA_PLATFORM=offscreen.
#include "benchdata.h"

#include "compose/compose.h"
#include "compose/composeeditor.h"
#include "mailstore.h"
#include "processsetup.h"
#include "theme.h"
#include "vault.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>

#include <time.h>

#include <cstdio>

namespace {

constexpr int kMessages = 50'000;
constexpr double kFrameMs = 1000.0 / 60.0;

class BenchVault : public Vault
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = m_entries.constFind(key);
        co_return it == m_entries.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        m_entries.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_entries.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> m_entries;
};

// The longest stretch of interface-thread CPU time between two heartbeats.
struct Heartbeat
{
    QTimer timer;
    double last = 0;
    double longest = 0;
    double longestWall = 0;
    QElapsedTimer wall;
    double lastWall = 0;

    Heartbeat()
    {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        longest = longestWall = 0;
        last = threadCpuMs();
        wall.start();
        lastWall = 0;
        timer.start();
    }
    void beat()
    {
        const double now = threadCpuMs();
        const double nowWall = wall.nsecsElapsed() / 1e6;
        longest = std::max(longest, now - last);
        longestWall = std::max(longestWall, nowWall - lastWall);
        last = now;
        lastWall = nowWall;
    }
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Types `bursts` bursts of a few characters, each followed by a pause long
// enough for the automatic save (or none when saving is off).
void type(Compose *compose, int bursts, int pauseMs)
{
    static const QString text = QStringLiteral("Thanks for the notes, I will send the slides tomorrow. ");
    int typed = 0;
    for (int burst = 0; burst < bursts; ++burst) {
        for (int i = 0; i < 6; ++i) {
            QTextCursor cursor = compose->editor()->textCursor();
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(text.at(typed++ % text.size()));
            runFor(40);
        }
        runFor(pauseMs);
    }
}

// Names the single event that took the longest, to tell where a stall came from.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        // Named before the dispatch: the receiver may delete itself in it.
        const char *className = receiver->metaObject()->className();
        const double start = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        const double spent = threadCpuMs() - start;
        --m_depth;
        if (recording && spent > longest) {
            longest = spent;
            what = QString::fromLatin1(className) + QStringLiteral(" event ")
                   + QString::number(int(event->type()));
        }
        return handled;
    }
    bool recording = false;
    double longest = 0;
    QString what;

private:
    int m_depth = 0;
};

} // namespace

int main(int argc, char **argv)
{
    prepareProcess(); // as the program does
    TimedApplication app(argc, argv);
    pellmoraTheme(false);
    QTemporaryDir folder;
    StoreOptions options;
    options.dataDirectory = folder.path();
    MailStore store(std::make_unique<BenchVault>(), options);
    store.offline = true; // saves stay on the device: only the interface thread's share is measured
    store.mailboxes = {Record(QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("address"), QStringLiteral("me@pellmora.test")}})};
    store.messages = benchMessages(kMessages, 600);

    QWidget window;
    window.resize(1200, 800);
    window.show();
    Compose *compose = Compose::open(&window, &store, std::nullopt,
                                     QJsonObject{{QStringLiteral("recipient"), QStringLiteral("ann@pellmora.test")},
                                                 {QStringLiteral("subject"), QStringLiteral("Slides")}});
    runFor(300);

    Heartbeat heart;
    // Without saves: the timer never gets to fire between the keystrokes.
    store.cacheEnabled = false;
    heart.start();
    type(compose, 3, 300);
    const double typingOnly = heart.longest;
    const double typingOnlyWall = heart.longestWall;
    heart.timer.stop();
    runFor(1200);

    store.cacheEnabled = true;
    app.recording = true;
    int saves = 0;
    QObject::connect(&store, &MailStore::cacheFlushed, [&saves] { ++saves; });
    heart.start();
    type(compose, 8, 1400);
    runFor(1500);
    heart.timer.stop();

    std::printf("bench_typing: %d messages, %d cache writes while typing\n", kMessages, saves);
    std::printf("  longest stall typing only: %.2f ms CPU (%.2f ms wall)\n", typingOnly, typingOnlyWall);
    std::printf("  longest stall with saves:  %.2f ms CPU (%.2f ms wall)\n", heart.longest, heart.longestWall);
    reportRatio("interface stall during automatic saves vs one frame", heart.longest, kFrameMs, 1.0);
    std::printf("  longest single event: %.2f ms CPU (%s)\n", app.longest, qPrintable(app.what));
    std::printf("  resident memory: %ld MB\n", [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss / 1024;
    }());
    compose->closeScreen();
    runFor(500);

    // A reply quoting a very long message: every keystroke is compared with
    // the opening content, which must not cost a pass over the quote.
    QString quote;
    while (quote.size() < 2'000'000)
        quote += QStringLiteral("> The quarterly figures are attached; the numbers for the north region are final.\n");
    store.cacheEnabled = false;
    Compose *reply = Compose::open(&window, &store, std::nullopt,
                                   QJsonObject{{QStringLiteral("recipient"), QStringLiteral("ann@pellmora.test")},
                                               {QStringLiteral("subject"), QStringLiteral("Re: Figures")},
                                               {QStringLiteral("body"), QStringLiteral("\n\n") + quote}});
    runFor(1000);
    reply->editor()->moveCursor(QTextCursor::Start);
    app.recording = true;
    app.longest = 0;
    heart.start();
    for (int i = 0; i < 20; ++i) {
        reply->editor()->textCursor().insertText(QStringLiteral("x"));
        runFor(40);
    }
    heart.timer.stop();
    std::printf("  keystroke above a %lld-character quote: longest stall %.2f ms CPU (%.2fx a frame); longest "
                "event %.2f ms (%s)\n",
                qlonglong(quote.size()), heart.longest, heart.longest / kFrameMs, app.longest, qPrintable(app.what));
    reply->closeScreen();
    runFor(500);
    return saves > 0 ? 0 : 1;
}

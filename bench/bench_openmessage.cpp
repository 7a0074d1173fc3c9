// Opening a message: new inputs for a live body view (as the reader gives
// when the selection changes) until its page has loaded, against a freshly
// made bare QWebEngineView loading the same document with setHtml. Both get a
// newsletter of about 50 KB. Rounds alternate which goes first; the figure is
// the median of the paired round ratios. Target: at most 1.3 times.
//   QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -a bench/bench_openmessage
#include "reading/bodydocument.h"
#include "reading/bodyengine.h"
#include "reading/messagebody.h"

#include "benchdata.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRounds = 31;
constexpr int kTimeoutMs = 30000;

// Milliseconds from `start` to the next `finished` signal, or -1.
template<typename Sender, typename Signal, typename Start>
double timeLoad(Sender *sender, Signal finished, Start start)
{
    QSignalSpy spy(sender, finished);
    QElapsedTimer timer;
    timer.start();
    start();
    if (!spy.wait(kTimeoutMs) || !spy.first().first().toBool())
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

// Runs the event loop until process `pid` has ended (or 10 s passed).
void waitUntilGone(qint64 pid)
{
    QElapsedTimer timer;
    timer.start();
    while (pid > 0 && timer.elapsed() < 10000) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return;
        const QByteArray text = stat.readAll();
        if (text.mid(text.lastIndexOf(')') + 2, 1) == "Z")
            return;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

} // namespace

int main(int argc, char **argv)
{
    registerBodyScheme();
    QApplication app(argc, argv);

    MessageBody body(std::nullopt, QStringLiteral("Loading"), {});
    body.resize(900, 700);
    body.show();
    QSignalSpy first(&body, &MessageBody::loadFinished);
    if (!first.wait(kTimeoutMs)) {
        std::printf("open message: FAILED (the body view never loaded)\n");
        return 1;
    }

    // Beside the fresh view, a bare view kept alive like ours: the stricter
    // comparison, printed for information.
    QWebEngineView live;
    live.resize(900, 700);
    live.show();

    Timings ours, reference, kept, paired, pairedKept;
    double oursCold = 0, referenceCold = 0;
    for (int round = 0; round <= kRounds; ++round) {
        // A new issue every round, so the live views have something new to load.
        const QString html = newsletter(round);
        const QString document = emailDocument(html, false);

        double mine = 0, theirs = 0, theirsKept = 0;
        auto runOurs = [&] {
            mine = timeLoad(&body, &MessageBody::loadFinished, [&] { body.setInputs(html, QString(), {}); });
            theirsKept = timeLoad(&live, &QWebEngineView::loadFinished, [&] { live.setHtml(document); });
        };
        // The fresh view is made just before it is timed and gone, with its
        // renderer process, before anything else is: starting and ending a
        // process would otherwise slow whatever is timed beside it.
        auto runFresh = [&] {
            auto bare = std::make_unique<QWebEngineView>();
            bare->resize(900, 700);
            bare->show();
            theirs = timeLoad(bare.get(), &QWebEngineView::loadFinished, [&] { bare->setHtml(document); });
            const qint64 pid = bare->page()->renderProcessPid();
            bare.reset();
            waitUntilGone(pid);
        };
        if (round % 2) {
            runOurs();
            runFresh();
        } else {
            runFresh();
            runOurs();
        }
        if (mine < 0 || theirs < 0 || theirsKept < 0 || body.loadedDocument() != document) {
            std::printf("open message: FAILED in round %d\n", round);
            return 1;
        }
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("round %d: body view %.1f ms, fresh %.1f ms, kept alive %.1f ms\n", round, mine, theirs,
                        theirsKept);
        if (round == 0) {
            // The first fresh view also starts the default profile; kept apart.
            oursCold = mine;
            referenceCold = theirs;
            continue;
        }
        ours.ms.push_back(mine);
        reference.ms.push_back(theirs);
        kept.ms.push_back(theirsKept);
        paired.ms.push_back(mine / theirs);
        pairedKept.ms.push_back(mine / theirsKept);
    }
    std::printf("open message (%.0f KB newsletter, %d rounds, medians): body view %.1f ms, fresh bare view %.1f ms, "
                "bare view kept alive %.1f ms; first round %.1f / %.1f ms\n",
                emailDocument(newsletter(0), false).toUtf8().size() / 1024.0, kRounds, ours.median(),
                reference.median(), kept.median(), oursCold, referenceCold);
    std::printf("ratio %.2f to a fresh bare view (median of paired rounds; target <= 1.3) %s; "
                "%.2f to a bare view kept alive\n",
                paired.median(), paired.median() <= 1.3 ? "ok" : "OVER", pairedKept.median());
    return 0;
}

// Holding the Down key in the main window: 200 steps through messages whose
// HTML bodies (10-60 KB newsletters and threads) are already cached, in a
// 1400x900 window. Per step, the longest single event dispatch on the
// interface thread and the longest gap between ticks of a 0 ms timer; printed
// as median, 95th percentile and max, each as a ratio to one frame
// (16.7 ms). The figure: the longest dispatch per step against a one-pixel
// repaint of the same window, in five rounds of 40 steps, each round with a
// reference of its own, as the median of the rounds' ratios; in CPU time of
// the whole process while the event ran, with the wall clock and the
// interface thread's own CPU time beside it. Why CPU time: on a machine
// shared with other work the wall clock of one event also counts the time its
// threads waited for a core, which says nothing of our work. Why the whole
// process: a repaint here is painted on the interface thread and composed by
// the GL rasteriser's threads, which the interface thread waits for; the
// one-pixel reference is almost all composition, so the interface thread's
// time alone would compare our paint with next to nothing.
// Target: <= 1.5. The longest dispatches are listed with their receiver, and
// the paint of each widget per step, to tell our code from the web engine's.
//   QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -a -s "-screen 0 1600x1000x24" bench/bench_arrowkeys
#include "benchdata.h"
#include "home/home.h"
#include "home/topbar.h"
#include "mailstore.h"
#include "reading/bodyengine.h"
#include "reading/messagebody.h"
#include "reading/reader.h"
#include "theme.h"
#include "vault.h"
#include "views/messagelistpane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QMap>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kMessages = 200;
constexpr int kRounds = 5;
constexpr int kStepsPerRound = 40;
constexpr int kSteps = kRounds * kStepsPerRound;
// Upper limit for one step. A page that finishes loading ends its step sooner, so the key is
// pressed again without waiting out the 100 ms.
constexpr int kStepMs = 100;
constexpr double kFrameMs = 1000.0 / 60;

// Every read finds nothing, and writes and removals are dropped, so the store gets a vault without
// touching the system's keyring.
class NoVault : public Vault
{
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }
};

double processCpuNowMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Times every outermost event dispatch (wall clock and the thread's CPU
// time); nested ones count inside it. Paints are also summed per widget class.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    double stepLongest = 0;    // wall clock, ms
    double stepLongestCpu = 0; // the interface thread's CPU time, ms
    double stepLongestAll = 0; // the CPU time of all the process's threads meanwhile, ms
    QString stepWhere;
    bool countPaints = false;
    QMap<QString, double> paintCpu; // per widget class, while countPaints

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool paint = countPaints && event->type() == QEvent::Paint;
        if (m_depth++ > 0 && !paint) {
            const bool done = QApplication::notify(receiver, event);
            --m_depth;
            return done;
        }
        const int type = event->type();
        const bool outermost = m_depth == 1;
        // Named before the dispatch: the receiver may delete itself in it.
        const char *className = receiver->metaObject()->className();
        const QString painted = paint ? nameOf(receiver) : QString();
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        const double all = processCpuNowMs();
        const bool done = QApplication::notify(receiver, event);
        const double cpuMs = threadCpuMs() - cpu;
        const double allMs = processCpuNowMs() - all;
        const double ms = timer.nsecsElapsed() / 1e6;
        --m_depth;
        if (paint)
            paintCpu[painted] += cpuMs;
        if (!outermost)
            return done;
        stepLongestCpu = std::max(stepLongestCpu, cpuMs);
        stepLongestAll = std::max(stepLongestAll, allMs);
        if (ms > stepLongest) {
            stepLongest = ms;
            stepWhere = QStringLiteral("%1 event %2").arg(QString::fromLatin1(className)).arg(type);
        }
        return done;
    }

private:
    // The class, the object's name and its parent's class.
    static QString nameOf(QObject *object)
    {
        QString name = QString::fromLatin1(object->metaObject()->className());
        if (!object->objectName().isEmpty())
            name += u' ' + object->objectName();
        if (object->parent())
            return name + QStringLiteral(" in ") + QString::fromLatin1(object->parent()->metaObject()->className());
        return name;
    }
    int m_depth = 0;
};

// A reply quoting the earlier messages of its thread, nested blockquotes deep.
QString threadReply(int n, int size)
{
    QString html = QStringLiteral("<div dir=\"ltr\"><p>Thanks all, notes from round %1 below.</p>").arg(n);
    int depth = 0;
    // Each pass opens one more blockquote and leaves it open, so the next message lands inside it.
    // A level adds roughly 300 characters, which makes a 10,000-character reply a little over 30
    // levels deep.
    while (html.size() < size) {
        html += QStringLiteral("<div>On Tue, Person %1 &lt;p%1@northwind.example&gt; wrote:</div>"
                               "<blockquote style=\"margin:0 0 0 .8ex;border-left:1px solid #ccc;padding-left:1ex\">"
                               "<p>Point %1: the pricing slide needs the EU figures; <b>timeline</b> moves a week. "
                               "See <a href=\"https://northwind.example/deck/%1\">the deck</a>.</p>")
                    .arg(depth);
        ++depth;
    }
    // Closes exactly as many blockquotes as were opened. These tags come on top of `size`, 13
    // characters per level.
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("</blockquote>");
    return html + QStringLiteral("</div>");
}

RecordList makeMessages()
{
    // Index 0 is the newest message: ids fall from 10,000 to 9,801 while the dates go back ten
    // minutes at a time, so order by id and order by date agree.
    RecordList list;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kMessages; ++i) {
        // Two of every three messages are newsletters; indexes 2, 5, 8 and so on are thread
        // replies. Neighbouring steps therefore switch between wide tables and deep nesting.
        const bool letter = i % 3 != 2;
        // Spreads the sizes over 10,000 to 59,999 without a random generator, so each run gets the
        // same bodies. Index 1 gives 17,919; index 7 gives 55,433 % 50,000 = 5,433, so 15,433.
        const int size = 10'000 + (i * 7919) % 50'000;
        QJsonObject o;
        o.insert(QStringLiteral("id"), 10'000 - i);
        o.insert(QStringLiteral("mailbox_id"), 1);
        o.insert(QStringLiteral("address"), QStringLiteral("maya@pellmora.com"));
        o.insert(QStringLiteral("folder"), QStringLiteral("inbox"));
        // Replies are grouped by twelve indexes: 2, 5, 8 and 11 share thread-0. Newsletters carry
        // an empty thread. The subject below uses the same division, so a thread's replies also
        // share their subject.
        o.insert(QStringLiteral("thread"), letter ? QString() : QStringLiteral("thread-%1").arg(i / 12));
        o.insert(QStringLiteral("sender"), letter ? QStringLiteral("Northwind Picks <news%1@northwind.example>").arg(i % 7)
                                                  : QStringLiteral("Person %1 <p%1@northwind.example>").arg(i % 13));
        o.insert(QStringLiteral("recipients"), QStringLiteral("Maya Lindqvist <maya@pellmora.com>"));
        o.insert(QStringLiteral("subject"), letter ? QStringLiteral("Weekly picks, issue %1").arg(i)
                                                   : QStringLiteral("Re: Q3 roadmap review %1").arg(i / 12));
        o.insert(QStringLiteral("preview"), QStringLiteral("Hand-picked for issue %1. Sturdy, light and made to last.").arg(i));
        o.insert(QStringLiteral("body"), QStringLiteral("Hand-picked for issue %1.").arg(i));
        o.insert(QStringLiteral("has_html"), true);
        o.insert(QStringLiteral("html"), letter ? newsletter(i, size) : threadReply(i, size));
        o.insert(QStringLiteral("received_at"), start.addSecs(-600 * i).toString(Qt::ISODate));
        // Read already, so stepping sends no read-state request.
        o.insert(QStringLiteral("is_read"), true);
        list.append(Record(o));
    }
    return list;
}

// Nearest-rank percentile without interpolation. The values are taken by copy because sorting
// would destroy the caller's step order. There must be at least one value, since size() - 1 is
// unsigned and wraps on an empty vector.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // Adding 0.5 before the cut rounds to the nearest index. For 200 values the 95th percentile is
    // 0.95 * 199 + 0.5 = 189.55, so index 189; the max gives 199.5, so index 199.
    return values[std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5))];
}

void report(const char *what, const std::vector<double> &values)
{
    // The verdict printed below rests on the max alone: one step over a frame prints OVER even if
    // the median is far below.
    const double med = percentile(values, 0.5), p95 = percentile(values, 0.95), max = percentile(values, 1.0);
    std::printf("%-44s median %6.1f ms %5.2fx  p95 %6.1f ms %5.2fx  max %6.1f ms %5.2fx  (target <= 1x) %s\n", what, med,
                med / kFrameMs, p95, p95 / kFrameMs, max, max / kFrameMs, max <= kFrameMs ? "ok" : "OVER");
}

} // namespace

int main(int argc, char **argv)
{
    registerBodyScheme();
    TimedApplication app(argc, argv);
    pellmoraTheme(false);

    MailStore store(std::make_unique<NoVault>());
    store.email = QStringLiteral("maya@pellmora.com");
    // Nothing should reach the service; if something does, it meets a closed port.
    store.server = QStringLiteral("http://127.0.0.1:1");
    store.cacheEnabled = false;
    QJsonObject box{{QStringLiteral("id"), 1},
                    {QStringLiteral("address"), QStringLiteral("maya@pellmora.com")},
                    {QStringLiteral("label"), QStringLiteral("Pellmora")},
                    {QStringLiteral("provider"), QStringLiteral("pellmora")},
                    {QStringLiteral("can_modify"), true}};
    store.mailboxes = {Record(box)};
    store.messages = makeMessages();

    MailHome home(&store);
    home.resize(1400, 900);
    home.show();
    if (!QTest::qWaitForWindowExposed(&home)) {
        std::printf("arrow keys: FAILED (the window was never shown)\n");
        return 1;
    }
    QWidget *list = home.messageList()->findChild<QWidget *>(QStringLiteral("messageListView"));
    list->setFocus();
    store.openMessage(*store.visible().first().id());
    MessageBody *body = home.reader()->body();
    {
        QEventLoop settle;
        QObject::connect(body, &MessageBody::loadFinished, &settle, &QEventLoop::quit);
        QTimer::singleShot(15000, &settle, &QEventLoop::quit);
        settle.exec();
    }

    // References in the same window: the longest dispatch after updating a
    // single pixel (the fixed cost of putting any frame on screen: the window
    // is composed with the web view's texture) and after updating it all;
    // median of 15, on the wall clock and in CPU time.
    struct Cost
    {
        double ms = 0;
        double cpu = 0;
        double all = 0;
    };
    auto frameCost = [&](const std::function<void()> &update) {
        std::vector<double> wall, cpu, all;
        for (int i = 0; i < 15; ++i) {
            app.stepLongest = 0;
            app.stepLongestCpu = 0;
            app.stepLongestAll = 0;
            update();
            QEventLoop loop;
            QTimer::singleShot(40, &loop, &QEventLoop::quit);
            loop.exec();
            wall.push_back(app.stepLongest);
            cpu.push_back(app.stepLongestCpu);
            all.push_back(app.stepLongestAll);
        }
        return Cost{percentile(wall, 0.5), percentile(cpu, 0.5), percentile(all, 0.5)};
    };
    const auto pixelUpdate = [&] { home.topBar()->update(QRect(0, 0, 1, 1)); };
    const Cost wholeFrame = frameCost([&] { home.update(); });

    // Ticks of a 0 ms timer: the longest gap is how long nothing else could run.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    double stepGap = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        stepGap = std::max(stepGap, (now - lastTick) / 1e6);
        lastTick = now;
    });

    std::vector<double> dispatch, dispatchCpu, dispatchAll, gaps, keys, pixels, pixelsCpu, pixelsAll;
    std::vector<double> roundRatio, roundRatioWall, roundRatioThread;
    QMap<QString, int> slowest; // receiver of each step's longest dispatch
    int loaded = 0;
    const qint64 firstId = *store.selected()->id();
    for (int round = 0; round < kRounds; ++round) {
        const Cost pixel = frameCost(pixelUpdate);
        pixels.push_back(pixel.ms);
        pixelsCpu.push_back(pixel.cpu);
        pixelsAll.push_back(pixel.all);
        std::vector<double> roundCpu, roundWall, roundAll;
        ticker.start();
        app.countPaints = true;
        for (int step = 0; step < kStepsPerRound; ++step) {
            app.stepLongest = 0;
            app.stepLongestCpu = 0;
            app.stepLongestAll = 0;
            app.stepWhere.clear();
            stepGap = 0;
            lastTick = clock.nsecsElapsed();

            QEventLoop loop;
            QObject::connect(body, &MessageBody::loadFinished, &loop, [&] {
                ++loaded;
                loop.quit();
            });
            QTimer::singleShot(kStepMs, &loop, &QEventLoop::quit);
            QElapsedTimer key;
            key.start();
            QTest::keyClick(list, Qt::Key_Down);
            keys.push_back(key.nsecsElapsed() / 1e6);
            loop.exec();

            dispatch.push_back(app.stepLongest);
            dispatchCpu.push_back(app.stepLongestCpu);
            dispatchAll.push_back(app.stepLongestAll);
            roundWall.push_back(app.stepLongest);
            roundCpu.push_back(app.stepLongestCpu);
            roundAll.push_back(app.stepLongestAll);
            gaps.push_back(stepGap);
            ++slowest[app.stepWhere];
        }
        app.countPaints = false;
        ticker.stop();
        roundRatio.push_back(percentile(roundAll, 0.5) / pixel.all);
        roundRatioThread.push_back(percentile(roundCpu, 0.5) / pixel.cpu);
        roundRatioWall.push_back(percentile(roundWall, 0.5) / pixel.ms);
    }

    const bool moved = store.selected() && *store.selected()->id() != firstId;
    std::printf("arrow keys: %d steps over %d cached HTML bodies, %d pages loaded, selection moved: %s\n", kSteps,
                kMessages, loaded, moved ? "yes" : "NO");
    std::printf("one frame: %.1f ms\n", kFrameMs);
    std::printf("reference: one pixel updated %.1f ms (%.2fx; CPU %.1f ms, of the interface thread %.1f ms), "
                "whole window updated %.1f ms (%.2fx; CPU %.1f ms, %.1f ms)\n",
                percentile(pixels, 0.5), percentile(pixels, 0.5) / kFrameMs, percentile(pixelsAll, 0.5),
                percentile(pixelsCpu, 0.5), wholeFrame.ms, wholeFrame.ms / kFrameMs, wholeFrame.all, wholeFrame.cpu);
    report("Down key dispatch (our synchronous work)", keys);
    report("longest event dispatch per step", dispatch);
    report("longest event dispatch per step, CPU time", dispatchAll);
    report("  of it, the interface thread's", dispatchCpu);
    report("longest 0 ms timer gap per step", gaps);
    const double againstPixel = percentile(roundRatio, 0.5);
    std::printf("longest event dispatch per step against a one-pixel update, median of %d paired rounds: "
                "%.2fx in CPU time (rounds %.2f to %.2f); %.2fx on the wall clock, %.2fx in the interface thread's "
                "CPU time (target <= 1.5) %s\n",
                kRounds, againstPixel, percentile(roundRatio, 0), percentile(roundRatio, 1), percentile(roundRatioWall, 0.5),
                percentile(roundRatioThread, 0.5), againstPixel <= 1.5 ? "ok" : "OVER");
    std::printf("paint per step, CPU time, by widget class:\n");
    QList<std::pair<double, QString>> paints;
    for (auto it = app.paintCpu.cbegin(); it != app.paintCpu.cend(); ++it)
        paints.append({it.value() / kSteps, it.key()});
    std::sort(paints.begin(), paints.end(), std::greater<>());
    for (qsizetype i = 0; i < std::min<qsizetype>(8, paints.size()); ++i)
        std::printf("  %6.2f ms  %s\n", paints[i].first, qPrintable(paints[i].second));
    std::printf("where each step's longest dispatch was:\n");
    for (auto it = slowest.cbegin(); it != slowest.cend(); ++it)
        std::printf("  %4d  %s\n", it.value(), qPrintable(it.key()));
    return moved ? 0 : 1;
}

// The first search keystroke after a start from the cache of 50,000
// messages, against a warm keystroke in the same process. Each round is a
// fresh copy of this program: it opens the cache with the message list's
// model listening, leaves the interface idle for two seconds (as a person
// reads the list before typing), then types; the figure is the median over
// the rounds of first / median warm keystroke. Target: at most 2.
#include "benchdata.h"
#include "mailstore.h"
#include "views/messagelistmodel.h"

#include "../tests/store/memoryvault.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

constexpr int kMessages = 50000;
constexpr int kRounds = 5;

double keystroke(MailStore &store, const QString &text)
{
    QElapsedTimer timer;
    timer.start();
    store.search(text); // announces: the model lists the view again
    return timer.nsecsElapsed() / 1e6;
}

QCoro::Task<int> child(QString dir, QString key)
{
    auto vault = std::make_shared<MemoryVault::Entries>();
    vault->insert(QStringLiteral("cache_key"), key);
    StoreOptions options;
    options.dataDirectory = dir;
    MailStore store(std::make_unique<MemoryVault>(vault), options);
    MessageListModel model(&store);
    co_await store.loadCache();
    store.announce();
    co_await QCoro::sleepFor(2s);
    const double first = keystroke(store, QStringLiteral("sta"));
    Timings warm;
    const QStringList typed = {QStringLiteral("stat"), QStringLiteral("statu"), QStringLiteral("status"),
                               QStringLiteral("statu"), QStringLiteral("stat"), QStringLiteral("sta"),
                               QStringLiteral("st"), QStringLiteral("sta"), QStringLiteral("stat")};
    for (const QString &text : typed)
        warm.ms.push_back(keystroke(store, text));
    std::printf("%f %f %lld\n", first, warm.median(), qlonglong(model.rowCount()));
    co_return store.messages.size() == kMessages ? 0 : 1;
}

QCoro::Task<int> parent()
{
    QTemporaryDir dir;
    auto vault = std::make_shared<MemoryVault::Entries>();
    {
        StoreOptions options;
        options.dataDirectory = dir.path();
        MailStore writer(std::make_unique<MemoryVault>(vault), options);
        writer.messages = benchMessages(kMessages);
        co_await writer.saveCache();
    }
    Timings first, warm, paired;
    for (int round = 0; round < kRounds; ++round) {
        QProcess run;
        run.start(QCoreApplication::applicationFilePath(), {dir.path(), vault->value(QStringLiteral("cache_key"))});
        run.waitForFinished(120000);
        const QList<QByteArray> out = run.readAllStandardOutput().trimmed().split(' ');
        if (run.exitCode() != 0 || out.size() < 3) {
            std::printf("first search keystroke: FAILED\n");
            co_return 1;
        }
        first.ms.push_back(out[0].toDouble());
        warm.ms.push_back(out[1].toDouble());
        paired.ms.push_back(first.ms.back() / warm.ms.back());
    }
    std::printf("first search keystroke after a start from %d cached messages: %.1f ms, warm keystroke %.1f ms, "
                "median of rounds %.2f (target <= 2) %s\n",
                kMessages, first.median(), warm.median(), paired.median(), paired.median() <= 2 ? "ok" : "OVER");
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTimer::singleShot(0, &app, [args]() {
        auto task = [](QStringList a) -> QCoro::Task<void> {
            int code = 0;
            if (a.size() == 3)
                code = co_await child(a[1], a[2]);
            else
                code = co_await parent();
            QCoreApplication::exit(code);
        }(args);
        Q_UNUSED(task);
    });
    return app.exec();
}

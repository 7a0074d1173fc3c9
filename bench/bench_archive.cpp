// Archiving one message with 50,000 in the store: the part the user waits for
// (the optimistic removal, the announcement and the list model's update),
// as a ratio to one announcement of a read-state change measured in the same
// run. The request goes to a local pellmora-service and is answered there,
// after the timed part. Target: at most 1.5 times.
#include "benchdata.h"
#include "errors.h"
#include "mailstore.h"
#include "serviceprocess.h"
#include "messageactions.h"
#include "views/messagelistmodel.h"

#include "../tests/store/syncfixture.h"

#include <QApplication>
#include <QJsonArray>

#include <QCoro/QCoroTask>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr int kMessages = 50'000;
constexpr int kRounds = 15;

// One timed run of `work` after an untimed `prepare`.
double timed(const std::function<void()> &prepare, const std::function<void()> &work)
{
    prepare();
    const double start = threadCpuMs();
    work();
    return threadCpuMs() - start;
}

void report(const char *what, const Timings &t, const Timings &reference, double target)
{
    const double ratio = t.median() / reference.median();
    std::printf("%-52s %8.2f ms (fastest %6.2f)  %5.2fx  (target <= %.1fx) %s\n", what, t.median(), t.fastest(),
                ratio, target, ratio <= target ? "ok" : "OVER");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    ServiceProcess service;
    if (!service.start()) {
        std::fprintf(stderr, "service: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    const QString email = QStringLiteral("bench@pellmora.test");
    const QString password = QStringLiteral("correct horse");
    service.createAccount(email, password);

    // 50,000 list records; the newest ones stand for messages the service holds.
    RecordList messages = benchMessages(kMessages);
    for (qsizetype i = 0; i < messages.size(); ++i)
        messages[i].set(QStringLiteral("id"), 10'000'000 - i);
    const int archived = 2 * kRounds;
    for (int i = 0; i < archived; ++i) {
        const QJsonObject answer = service.control(
            QStringLiteral("/control/deliver/"),
            {{QStringLiteral("to"), email}, {QStringLiteral("subject"), QStringLiteral("Bench %1").arg(i)},
             {QStringLiteral("body"), QStringLiteral("Hello")}});
        messages[i].set(QStringLiteral("id"), answer.value(QStringLiteral("id")).toInteger());
    }

    MailStore store(std::make_unique<MemoryVault>());
    store.server = service.origin();
    store.token = service.login(email, password);
    store.email = email;
    store.cacheEnabled = false; // the cache write runs after the timed part and is measured elsewhere
    store.messages = messages;
    MessageListModel model(&store);
    store.announce();

    // Rounds alternate: a reference announcement after a read-state change (as
    // the list views benchmark takes it), then an archive of the newest message,
    // selected or not. Its request is answered after the timed part.
    int flip = 0;
    qint64 target = 0;
    std::optional<QCoro::Task<std::optional<Record>>> running;
    const auto settle = [&] {
        try {
            finish(std::move(*running));
        } catch (...) {
            std::fprintf(stderr, "an archive failed: %s\n", qPrintable(failureText(std::current_exception())));
        }
        running.reset();
    };
    const auto archive = [&] { running.emplace(MailboxApi::messageAction(&store, target, QStringLiteral("archive"))); };
    Timings announce, selected, unselected;
    for (int round = 0; round < 2 * kRounds; ++round) {
        announce.ms.push_back(timed(
            [&] { store.messages[archived + flip++ % 100].set(QStringLiteral("is_read"), flip % 2 == 0); },
            [&] { store.announce(); }));
        const bool select = round % 2 == 0;
        (select ? selected : unselected).ms.push_back(timed(
            [&] {
                target = store.visible().first().id().value();
                if (select)
                    store.choose(target);
                else
                    store.selectedId.reset();
            },
            archive));
        settle();
    }
    std::printf("%d messages, thread CPU time per operation\n", kMessages);
    std::printf("%-52s %8.2f ms (fastest %6.2f)\n", "reference: announcement (visible, rows, model update)",
                announce.median(), announce.fastest());
    report("archive of the selected message", selected, announce, 1.5);
    report("archive of a message that is not selected", unselected, announce, 1.5);
    std::printf("%-52s %8.2f ms (reference's first: %.2f ms)\n", "first archive of the run (cold)", selected.ms[0],
                announce.ms[0]);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("resident memory at most %.0f MB; %lld messages left\n", usage.ru_maxrss / 1024.0,
                static_cast<long long>(store.messages.size()));
    return 0;
}

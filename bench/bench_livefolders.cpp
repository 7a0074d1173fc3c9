// Live views of a signed-in store against a local pellmora-service:
// - the search across all folders: Enter to the first results in the store,
//   against a bare fetch of the same answer (GET and JSON parse); target 1.5x;
// - "Load more" through a provider folder of 10,000 messages: the last pages'
//   time against the first pages'; target 1.3x;
// - the combined Junk of 8 accounts that each take 200 ms to answer, against
//   the ideal of two rounds of 6 requests (400 ms); target 1.2x.
#include "benchdata.h"
#include "mailstore.h"
#include "livefolders.h"

#include "../tests/store/syncfixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstdio>

namespace {

constexpr int kRounds = 9;
constexpr int kFolderMessages = 10'000;
constexpr int kSearchMessages = 3'000; // per mailbox: a first page of 150 results
constexpr int kJunkAccounts = 8;
// In milliseconds: main divides it by 1000 to send the service a delay of 0.2, and combinedJunk
// doubles it for the ideal time.
constexpr double kJunkDelayMs = 200;
const QString kPassword = QStringLiteral("correct horse");

double elapsedMs(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Builds a store that is already signed in by setting its fields directly, without the store's own
// sign-in. The token must be set before the bootstrap call, which dereferences it, and the
// mailboxes come from that answer.
std::unique_ptr<MailStore> signedIn(ServiceProcess &service, const QString &email)
{
    auto store = std::make_unique<MailStore>(std::make_unique<MemoryVault>());
    store->server = service.origin();
    store->token = service.login(email, kPassword);
    store->email = email;
    store->cacheEnabled = false;
    const QJsonObject boot = service.call("GET", QStringLiteral("/api/native/bootstrap/"), *store->token)
                                     .value(QStringLiteral("body"))
                                     .toObject();
    store->mailboxes = rows(boot.value(QStringLiteral("mailboxes")));
    return store;
}

// Runs the event loop until the store announces with `done` true.
void waitUntil(MailStore &store, const std::function<bool()> &done)
{
    // Tested before waiting: if the condition already holds, no further change may be announced
    // and the loop would never quit.
    if (done())
        return;
    QEventLoop loop;
    const auto connection = QObject::connect(&store, &MailStore::changed, &loop, [&] {
        if (done())
            loop.quit();
    });
    loop.exec();
    // The lambda holds `loop` and `done` by reference, so it is disconnected before they go out of
    // scope.
    QObject::disconnect(connection);
}

// Has the service put `count` messages into one folder of the mailbox. An answer without last_id
// counts as failure and ends the program, because figures from a half-filled folder would mean
// nothing.
void bulk(ServiceProcess &service, const QString &to, int count, const QString &folder)
{
    const QJsonObject done = service.control(QStringLiteral("/control/bulk/"), {{QStringLiteral("to"), to},
                                                                                {QStringLiteral("count"), count},
                                                                                {QStringLiteral("folder"), folder}});
    if (!done.contains(QStringLiteral("last_id"))) {
        std::printf("live folders: FAILED to fill %s\n", qPrintable(to));
        std::exit(1);
    }
}

void searchEverywhere(ServiceProcess &service, MailStore &store)
{
    const QString q = QStringLiteral("weekly");
    QNetworkAccessManager bare;
    // The reference round: one GET, the JSON parse and a count of the results, with the same token
    // and query as the store's round.
    const auto bareRound = [&] {
        QElapsedTimer timer;
        timer.start();
        QNetworkRequest request(service.url(QStringLiteral("/api/native/search/?q=") + q));
        request.setRawHeader("Authorization", "Bearer " + store.token->toUtf8());
        QNetworkReply *reply = bare.get(request);
        ServiceProcess::waitFor(reply, 70000);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        const qsizetype found = answer.value(QStringLiteral("results")).toArray().size();
        delete reply;
        return std::pair(elapsedMs(timer), found);
    };
    const auto storeRound = [&] {
        QElapsedTimer timer;
        timer.start();
        store.search(q);
        auto task = LiveFolders::searchEverywhere(&store);
        // Ends at the first results, not at the end of the whole search. The second condition
        // covers a search that stops loading with nothing found, which would otherwise wait
        // forever.
        waitUntil(store, [&] { return !store.liveMessages.isEmpty() || !store.liveLoading; });
        // Time and count are taken before the view is left, since leaving it changes what the
        // store lists.
        const double ms = elapsedMs(timer);
        const qsizetype found = store.liveMessages.size();
        // Leaving the view ends the search at its next answer, outside the timed part.
        store.chooseFolder(QStringLiteral("All inboxes"));
        store.search(QString());
        // The task is brought to its end here so that its remaining requests do not compete with
        // the next bare round.
        finish(std::move(task));
        return std::pair(ms, found);
    };
    // One unrecorded round of each kind keeps first-use costs, such as opening the connection, out
    // of the figures.
    bareRound();
    storeRound();
    std::vector<double> storeMs, bareMs, ratios;
    qsizetype storeFound = 0, bareFound = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto [b, bn] = bareRound();
        const auto [s, sn] = storeRound();
        bareMs.push_back(b);
        storeMs.push_back(s);
        ratios.push_back(s / b);
        bareFound = bn;
        storeFound = sn;
    }
    // Each list is sorted by itself, which loses the pairing; the ratios were therefore formed
    // first. With nine rounds, index 4 is the median, and the printed ratio need not equal the
    // quotient of the two printed medians.
    std::sort(storeMs.begin(), storeMs.end());
    std::sort(bareMs.begin(), bareMs.end());
    std::sort(ratios.begin(), ratios.end());
    std::printf("search across all folders, Enter to first results (%lld) %.2f ms; bare GET and parse (%lld) "
                "%.2f ms; ratio %.2f (median of paired rounds; target <= 1.5) %s\n",
                static_cast<long long>(storeFound), storeMs[kRounds / 2], static_cast<long long>(bareFound),
                bareMs[kRounds / 2], ratios[kRounds / 2], ratios[kRounds / 2] <= 1.5 ? "ok" : "OVER");
}

// Each pass opens the folder afresh and pages to its end, then compares the mean time of the last
// pages with that of the first. A ratio near 1 means a page costs the same however long the list
// has grown.
void loadMore(MailStore &store, const Record &mailbox)
{
    // The folder must fill at least this many pages, as the averages index that far from both
    // ends. Below ten pages the two ends would share some.
    constexpr int kEdge = 5; // pages averaged at each end
    std::vector<double> ratios;
    double firstMs = 0, lastMs = 0;
    qsizetype listed = 0;
    int pages = 0;
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<double> times;
        QElapsedTimer timer;
        timer.start();
        finish(LiveFolders::openLiveFolder(&store, mailbox,
                                           Record(QJsonObject{{QStringLiteral("id"), QStringLiteral("Archiv/2025")},
                                                              {QStringLiteral("name"), QStringLiteral("Archiv/2025")}})));
        // Opening the folder delivers the first page, so it counts as page 0 of the averages.
        times.push_back(elapsedMs(timer));
        while (!store.liveNext.isEmpty()) {
            timer.restart();
            finish(LiveFolders::loadMoreLive(&store, false));
            times.push_back(elapsedMs(timer));
            // Stops the benchmark at a failed page; if the failure left liveNext unchanged, the
            // loop would ask for the same page again and again.
            if (!store.liveError.isEmpty()) {
                std::printf("live folders: page failed: %s\n", qPrintable(store.liveError));
                return;
            }
        }
        listed = store.liveMessages.size();
        pages = int(times.size());
        double first = 0, last = 0;
        // Sums fifths to get the mean: 10, 12, 11, 9 and 8 ms give 10 ms. The last pages are
        // counted back from the end, so of 67 pages the indexes 66 down to 62 are used.
        for (int i = 0; i < kEdge; ++i) {
            first += times[i] / kEdge;
            last += times[times.size() - 1 - i] / kEdge;
        }
        ratios.push_back(last / first);
        firstMs = first;
        lastMs = last;
        // Leaves the folder, so that the next pass opens it again from another view.
        store.chooseFolder(QStringLiteral("All inboxes"));
    }
    std::sort(ratios.begin(), ratios.end());
    // Index 1 is the median of the three sorted ratios. The two page times come from the last pass
    // only, so their quotient can differ from the ratio shown.
    std::printf("load more, %lld messages in %d pages: first %d pages %.2f ms each, last %d %.2f ms each; ratio %.2f "
                "(median of 3 passes; target <= 1.3) %s\n",
                static_cast<long long>(listed), pages, kEdge, firstMs, kEdge, lastMs, ratios[1],
                ratios[1] <= 1.3 ? "ok" : "OVER");
}

void combinedJunk(MailStore &store)
{
    std::vector<double> times;
    qsizetype listed = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        finish(LiveFolders::openJunk(&store));
        times.push_back(elapsedMs(timer));
        listed = store.liveMessages.size();
        if (!store.liveError.isEmpty())
            std::printf("live folders: junk: %s\n", qPrintable(store.liveError));
        store.chooseFolder(QStringLiteral("All inboxes"));
    }
    std::sort(times.begin(), times.end());
    // Eight accounts, six at a time, need a round of 6 and a round of 2: 2 × 200 = 400 ms. The
    // target of 1.2 thus allows 480 ms for the median of the five rounds.
    const double ideal = 2 * kJunkDelayMs;
    reportRatio("combined Junk, 8 accounts answering in 200 ms (vs 400 ms)", times[times.size() / 2], ideal, 1.2);
    std::printf("  (%lld messages listed; fastest %.1f ms)\n", static_cast<long long>(listed), times.front());
}

} // namespace

// Runs without app.exec(): waitUntil turns its own event loop, and the other steps are likewise
// waited for one by one. The application object must still exist before any network or event loop
// use.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ServiceProcess service;
    if (!service.start()) {
        std::printf("live folders: the service did not start: %s\n", qPrintable(service.errorString()));
        return 1;
    }

    const QString reader = QStringLiteral("bench-live@pellmora.test");
    QJsonArray boxes{QJsonObject{{QStringLiteral("address"), QStringLiteral("live0@bench.example")},
                                 {QStringLiteral("provider"), QStringLiteral("pellmora")},
                                 {QStringLiteral("provider_folders"),
                                  QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("Archiv/2025")}}}}},
                     QJsonObject{{QStringLiteral("address"), QStringLiteral("live1@bench.example")},
                                 {QStringLiteral("provider"), QStringLiteral("google")}},
                     QJsonObject{{QStringLiteral("address"), QStringLiteral("live2@bench.example")},
                                 {QStringLiteral("provider"), QStringLiteral("imap")}}};
    service.createAccount(reader, kPassword, boxes);
    bulk(service, QStringLiteral("live0@bench.example"), kFolderMessages, QStringLiteral("Archiv/2025"));
    bulk(service, QStringLiteral("live1@bench.example"), kSearchMessages, QStringLiteral("[Gmail]/All Mail"));
    bulk(service, QStringLiteral("live2@bench.example"), kSearchMessages, QStringLiteral("Archive"));

    const QString junk = QStringLiteral("bench-junk@pellmora.test");
    QJsonArray junkBoxes;
    for (int i = 0; i < kJunkAccounts; ++i)
        junkBoxes.append(QJsonObject{{QStringLiteral("address"), QStringLiteral("junk%1@bench.example").arg(i)}});
    service.createAccount(junk, kPassword, junkBoxes);
    // Each of the eight mailboxes gets 40 junk messages, 320 in all, and only then its delay, so
    // that the delay is in force for the measurement.
    for (int i = 0; i < kJunkAccounts; ++i) {
        const QString address = QStringLiteral("junk%1@bench.example").arg(i);
        bulk(service, address, 40, QStringLiteral("__JUNK__"));
        service.control(QStringLiteral("/control/mailbox/"),
                        {{QStringLiteral("address"), address}, {QStringLiteral("delay"), kJunkDelayMs / 1000}});
    }

    std::unique_ptr<MailStore> store = signedIn(service, reader);
    searchEverywhere(service, *store);
    // Relies on the bootstrap listing live0 first, since that is the mailbox whose Archiv/2025
    // folder was filled for this test.
    loadMore(*store, store->mailboxes.first());
    std::unique_ptr<MailStore> junkStore = signedIn(service, junk);
    combinedJunk(*junkStore);

    // Linux gives ru_maxrss in kB, so dividing by 1024 yields MB. It is the peak of this process
    // over the whole run, both stores included, but not the service's memory.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("resident memory at most %.0f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}

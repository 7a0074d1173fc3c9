// Search across all folders with 100,000 messages in the account: the service's
// answer time for the first page of GET /api/native/search/ over HTTP, against a
// bare FTS5 query on the same database file that fetches as many hits.
#include "serviceprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times the first page of a search over HTTP against a direct FTS5 query on the service's database
// file. One account gets three mailboxes that share 100,000 bulk messages. After one untimed call
// of each side, every case alternates the two for fifteen rounds and prints the median times and
// the median of the per-round ratios. The fill must be complete before the timing starts, since
// both sides search the same rows.
constexpr int kMessages = 100000;
constexpr int kRounds = 15;
// Multiplied by the three mailboxes this gives the reference query its limit of 150 hits.
constexpr int kPagePerMailbox = 50;

// Sorts its own copy, so the caller's rounds keep their order. Fifteen values give index 7, the
// true middle; an empty vector is not allowed.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The two search texts must be changed together. "from:lina weekly" pairs with a sender column
// filter AND a second term, and the star after each quoted term makes FTS5 match it as a prefix.
struct Case
{
    const char *label;
    QString query;     // as the user types it
    QString match;     // the same search as an FTS5 expression
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ServiceProcess service;
    if (!service.start()) {
        std::printf("search service: the service did not start: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    const QString email = QStringLiteral("bench-search@pellmora.test");
    const QString password = QStringLiteral("bench password");
    QJsonArray boxes;
    const QStringList providers{QStringLiteral("pellmora"), QStringLiteral("google"), QStringLiteral("imap")};
    const QStringList folders{QStringLiteral("Archiv/2025"), QStringLiteral("[Gmail]/All Mail"), QStringLiteral("INBOX")};
    for (int i = 0; i < 3; ++i) {
        QJsonObject box{{QStringLiteral("address"), QStringLiteral("box%1@bench.example").arg(i)},
                        {QStringLiteral("provider"), providers[i]}};
        // Only the first mailbox lists a provider folder. Its id is the same string the bulk fill
        // later passes as that mailbox's folder, so both must keep coming from folders[0].
        if (i == 0)
            box.insert(QStringLiteral("provider_folders"),
                       QJsonArray{QJsonObject{{QStringLiteral("id"), folders[0]}}});
        boxes.append(box);
    }
    service.createAccount(email, password, boxes);
    QElapsedTimer fill;
    fill.start();
    for (int i = 0; i < 3; ++i) {
        // The first mailbox takes the remainder of the division: 33,334 + 33,333 + 33,333 makes
        // exactly 100,000.
        const int count = kMessages / 3 + (i == 0 ? kMessages % 3 : 0);
        const QJsonObject done = service.control(QStringLiteral("/control/bulk/"),
                                                 {{QStringLiteral("to"), QStringLiteral("box%1@bench.example").arg(i)},
                                                  {QStringLiteral("count"), count},
                                                  {QStringLiteral("folder"), folders[i]}});
        if (!done.contains(QStringLiteral("last_id"))) {
            std::printf("search service: FAILED to fill the mailboxes\n");
            return 1;
        }
    }
    const double fillMs = fill.nsecsElapsed() / 1e6;
    const QString token = service.login(email, password);

    QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    bare.setDatabaseName(service.databasePath());
    // Has to precede open() to take effect; the reference side then cannot write to the live
    // database.
    bare.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!bare.open()) {
        std::printf("search service: FAILED to open the database\n");
        return 1;
    }

    const std::vector<Case> cases{
            {"rare word", QStringLiteral("12345"), QStringLiteral("\"12345\"*")},
            {"common word", QStringLiteral("invoice"), QStringLiteral("\"invoice\"*")},
            {"word and sender", QStringLiteral("from:lina weekly"),
             QStringLiteral("sender : \"lina\"* AND \"weekly\"*")},
    };
    std::printf("search across all folders, %d messages in 3 mailboxes (filled in %.0f ms), %d paired rounds\n",
                kMessages, fillMs, kRounds);
    for (const Case &c : cases) {
        // Returns the elapsed milliseconds and passes the number of results out through the
        // pointer. Building the request and parsing the JSON answer are inside the measured time.
        auto serviceRound = [&](int *results) {
            QElapsedTimer timer;
            timer.start();
            // Percent encoding keeps the search one query value: "from:lina weekly" is sent as
            // "from%3Alina%20weekly".
            QNetworkRequest request(
                    service.url(QStringLiteral("/api/native/search/?q=") + QString::fromLatin1(QUrl::toPercentEncoding(c.query))));
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
            QNetworkReply *reply = service.network()->get(request);
            // The reply must have finished before readAll(), which returns only the bytes that
            // have arrived so far.
            ServiceProcess::waitFor(reply, 70000);
            const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
            // The caller owns a reply returned by get(), so each round frees its own.
            delete reply;
            *results = int(answer.value(QStringLiteral("results")).toArray().size());
            return timer.nsecsElapsed() / 1e6;
        };
        auto bareRound = [&](int *results) {
            QElapsedTimer timer;
            timer.start();
            QSqlQuery query(bare);
            // The limit is written into the SQL text, while the expression is bound as a value, so
            // its quotes need no escaping.
            query.prepare(QStringLiteral("SELECT rowid, sender, subject FROM messages_fts WHERE messages_fts MATCH ?"
                                         " LIMIT %1").arg(3 * kPagePerMailbox));
            query.addBindValue(c.match);
            query.exec();
            int n = 0;
            while (query.next()) {
                // The texts are read and dropped, so that the reference also pays for fetching the
                // two columns and not just for finding the rows.
                query.value(1).toString();
                query.value(2).toString();
                ++n;
            }
            *results = n;
            return timer.nsecsElapsed() / 1e6;
        };
        // Every round overwrites these counts, so the printed ones come from the last round.
        int serviceResults = 0, bareResults = 0;
        serviceRound(&serviceResults); // warm both
        bareRound(&bareResults);
        std::vector<double> serviceMs, bareMs, paired;
        for (int round = 0; round < kRounds; ++round) {
            bareMs.push_back(bareRound(&bareResults));
            serviceMs.push_back(serviceRound(&serviceResults));
            // The ratio uses the two runs made back to back, so load that changes between rounds
            // affects it less.
            paired.push_back(serviceMs.back() / bareMs.back());
        }
        std::printf("%-16s service first page %.2f ms (%d results), bare FTS5 %.2f ms (%d hits), ratio %.2f "
                    "(median of paired rounds)\n",
                    c.label, median(serviceMs), serviceResults, median(bareMs), bareResults, median(paired));
    }
    return 0;
}

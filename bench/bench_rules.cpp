// Rules on the stand-in service. (1) Delivery through /control/deliver/ into an account
// with 50 rules (one of them acting on every message) against an account with none.
// (2) Delivery of a 1 MB message into an account with the largest rule set allowed
// against an account with none, and the slowest of another account's requests, sent
// one after another while such a delivery runs, against the same request on an idle service.
// (3) POST /api/native/rules/{id}/run/ over 50,000 inbox messages against a bare SQL
// pass that reads the same columns of the same rows from the same database file, and
// another account's request during such a run.
#include "serviceprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Used both for the paired deliveries and for the paired runs over the inbox. The count is odd, so
// the median is a measured value.
constexpr int kRounds = 9;
constexpr int kDeliveriesPerRound = 20;
constexpr int kRunMessages = 50000;
// The largest rule set an account may hold: 500 rules of 1,000 characters, 1,000 terms.
constexpr int kLargestRules = 500;
// Two terms of at most 490 characters and the comma between them make 981 characters, which stays
// under the limit of 1,000 for a rule.
constexpr int kLargestTermsPerRule = 2;
constexpr int kLargeRounds = 7;

// Takes the values by copy, so sorting leaves the caller's rounds in order. The list must not be
// empty. Nine values give the one at index 4; an even count would give the upper of the middle
// two.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Builds a body of at least 2,000 characters by repeating one sentence. The number in the first
// line tells the letters of a round apart.
QString letter(int i)
{
    QString body = QStringLiteral("Hello team,\n\nthe weekly report number %1 is attached. ").arg(i);
    while (body.size() < 2000)
        body += QStringLiteral("Sales went up in the north and down in the south; the budget holds for now. ");
    return body;
}

} // namespace

// Runs the three measurements one after another against a single service process, so accounts and
// messages from earlier parts are still there in later ones. Each part has its own accounts. A
// failed setup step or check ends the program with 1, while a missed target is only printed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ServiceProcess service;
    if (!service.start()) {
        std::printf("rules: the service did not start: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    const QString password = QStringLiteral("bench password");
    const QString plain = QStringLiteral("plain@bench.example");
    const QString ruled = QStringLiteral("ruled@bench.example");
    const QString bulk = QStringLiteral("bulk@bench.example");
    const QString heavy = QStringLiteral("heavy@bench.example"); // the largest rule set
    const QString light = QStringLiteral("light@bench.example");
    const QString bystander = QStringLiteral("bystander@bench.example");
    for (const QString &email : {plain, ruled, bulk, heavy, light, bystander})
        service.createAccount(email, password);
    // The plain and light accounts need no token: they only receive messages through the control
    // path, and hold no rules.
    const QString ruledToken = service.login(ruled, password);
    const QString bulkToken = service.login(bulk, password);
    const QString heavyToken = service.login(heavy, password);
    const QString bystanderToken = service.login(bystander, password);

    const QStringList fields{QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("subject"),
                             QStringLiteral("any")};
    // These 49 rules and the acting one below make 50. Rule 5, for example, looks in "to" for
    // "no-such-text-5" or "other-5" and would archive. None of these texts occurs in the letters,
    // their subjects or the addresses, so the rules cost a search but leave the messages in place.
    for (int i = 0; i < 49; ++i) {
        service.call("POST", QStringLiteral("/api/native/rules/"), ruledToken,
                     {{QStringLiteral("mailbox_id"), QJsonValue::Null},
                      {QStringLiteral("field"), fields[i % fields.size()]},
                      {QStringLiteral("contains"), QStringLiteral("no-such-text-%1, other-%1").arg(i)},
                      {QStringLiteral("action"), i % 2 ? QStringLiteral("archive") : QStringLiteral("delete")}});
    }
    // Each subject sent by deliverRound starts with "Weekly report" while this term is in
    // capitals, so the rule acts only if the service ignores case.
    const QJsonObject acting = service.call("POST", QStringLiteral("/api/native/rules/"), ruledToken,
                                            {{QStringLiteral("mailbox_id"), QJsonValue::Null},
                                             {QStringLiteral("field"), QStringLiteral("subject")},
                                             {QStringLiteral("contains"), QStringLiteral("WEEKLY")},
                                             {QStringLiteral("action"), QStringLiteral("flag")}});
    if (acting.value(QStringLiteral("status")).toInt() != 200) {
        std::printf("rules: FAILED to create the rules\n");
        return 1;
    }

    // Returns the mean time per message over 20 deliveries. Subjects are numbered by round:
    // message 7 of round 3 is "Weekly report 307". Building the letter falls inside the timed
    // span, but it is the same work for both accounts.
    auto deliverRound = [&](const QString &to, int round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kDeliveriesPerRound; ++i)
            service.deliver(to, QStringLiteral("Reports <reports@example.com>"),
                            QStringLiteral("Weekly report %1").arg(round * 100 + i), letter(i));
        return timer.nsecsElapsed() / 1e6 / kDeliveriesPerRound;
    };
    deliverRound(plain, 0); // warm both
    deliverRound(ruled, 0);
    std::vector<double> plainMs, ruledMs, paired;
    for (int round = 1; round <= kRounds; ++round) {
        plainMs.push_back(deliverRound(plain, round));
        ruledMs.push_back(deliverRound(ruled, round));
        // The two deliveries of a round follow each other directly, so a change in the machine's
        // load weighs on both and largely cancels out in the ratio.
        paired.push_back(ruledMs.back() / plainMs.back());
    }
    std::printf("delivery with 50 rules (one acting) %.2f ms per message, without rules %.2f ms, ratio %.2f "
                "(target <= 1.2; median of %d paired rounds of %d messages)\n",
                median(ruledMs), median(plainMs), median(paired), kRounds, kDeliveriesPerRound);

    {
        // (2) The largest rule set and a 1 MB message.
        for (int r = 0; r < kLargestRules; ++r) {
            QStringList terms;
            for (int t = 0; t < kLargestTermsPerRule; ++t) {
                // Just one of the 1,000 terms can match: the second of the last rule. That is rule
                // 499, whose field is fields[499 % 4], "any", so it finds "quarterly review" in
                // the body of the big message. The rest begin with their rule and term number,
                // which the message does not contain.
                QString term = r == kLargestRules - 1 && t == 1 ? QStringLiteral("quarterly review")
                                                                 : QStringLiteral("rule %1 term %2 ").arg(r).arg(t);
                // Long terms that start like the message's words, so the automaton is large
                // and the scan keeps walking into it.
                while (term.size() < 490 && !term.startsWith(QStringLiteral("quarterly")))
                    term += QStringLiteral("sales went up %1 ").arg(r * 7 + t);
                // The padding loop may overshoot, so the term is cut to 490 characters. The
                // matching term skips the padding and stays as it is.
                terms.append(term.left(490));
            }
            const QJsonObject made = service.call("POST", QStringLiteral("/api/native/rules/"), heavyToken,
                                                  {{QStringLiteral("mailbox_id"), QJsonValue::Null},
                                                   {QStringLiteral("field"), fields[r % fields.size()]},
                                                   {QStringLiteral("contains"), terms.join(QLatin1Char(','))},
                                                   {QStringLiteral("action"), QStringLiteral("archive")}});
            // Checked for each rule, because a single refusal would leave a smaller set than the
            // one the result claims to measure.
            if (made.value(QStringLiteral("status")).toInt() != 200) {
                std::printf("rules: FAILED to create rule %d of the largest set: %s\n", r,
                            qPrintable(made.value(QStringLiteral("body")).toObject().value(QStringLiteral("error")).toString()));
                return 1;
            }
        }
        // The phrase in the first line is what the last rule matches. The loop stops at 999,900
        // characters or a little above; as the repeated sentence has 76, the body ends below
        // 1,000,000. It is plain ASCII, so characters and bytes are the same number.
        QString big = QStringLiteral("Hello team,\n\nthe quarterly review is attached. ");
        while (big.size() < 1000 * 1000 - 100)
            big += QStringLiteral("Sales went up in the north and down in the south; the budget holds for now. ");
        auto deliverBig = [&](const QString &to) {
            QElapsedTimer timer;
            timer.start();
            service.deliver(to, QStringLiteral("Reports <reports@example.com>"), QStringLiteral("Quarterly"), big);
            return timer.nsecsElapsed() / 1e6;
        };
        // Times one complete request of an account that has nothing to do with the delivery, so a
        // delay here shows how far the service lets one account's work hold up another's.
        auto bystanderCall = [&]() {
            QElapsedTimer timer;
            timer.start();
            service.call("GET", QStringLiteral("/api/native/bootstrap/"), bystanderToken);
            return timer.nsecsElapsed() / 1e6;
        };
        deliverBig(light); // warm both; the first delivery compiles the rules
        deliverBig(heavy);
        std::vector<double> heavyMs, lightMs, ratios, idleMs, duringMs;
        int bystanderRequests = 0;
        for (int round = 0; round < kLargeRounds; ++round) {
            lightMs.push_back(deliverBig(light));
            heavyMs.push_back(deliverBig(heavy));
            ratios.push_back(heavyMs.back() / lightMs.back());
            // Measured between deliveries, while this program has no other request open, as the
            // baseline for the requests made below.
            idleMs.push_back(bystanderCall());
            // The bystander asks as soon as the whole delivery is with the service.
            std::unique_ptr<QNetworkReply> delivery(
                    service.send("POST", QStringLiteral("/control/deliver/"), {},
                                 {{QStringLiteral("to"), heavy}, {QStringLiteral("subject"), QStringLiteral("Quarterly")},
                                  {QStringLiteral("body"), big}}));
            // Set once the last byte of the upload is reported, and it stays set. The total must
            // be above zero, or a report of 0 of 0 bytes would count as a finished upload.
            bool sent = false;
            QObject::connect(delivery.get(), &QNetworkReply::uploadProgress, delivery.get(),
                             [&sent](qint64 done, qint64 total) { sent = sent || (total > 0 && done == total); });
            // One clock serves both loops: waiting for the upload ends after 20 s, and the
            // bystander's repeated requests stop once 60 s have passed since the same start.
            QElapsedTimer wait;
            wait.start();
            while (!sent && !delivery->isFinished() && wait.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // It asks again as soon as it is answered, until the delivery is: a single
            // request could slip in before the service has even read the message.
            double slowest = 0;
            do {
                // Keeps the worst answer of the round: requests of 12, 85 and 14 ms give 85. As
                // the condition is tested last, there is at least one request even if the delivery
                // has already been answered.
                slowest = std::max(slowest, bystanderCall());
                ++bystanderRequests;
            } while (!delivery->isFinished() && wait.elapsed() < 60000);
            duringMs.push_back(slowest);
            // Ends this delivery before the next round, so that it does not overlap the paired
            // timings, and before the count below, which includes it.
            ServiceProcess::waitFor(delivery.get(), 60000);
        }
        qint64 acted = 0;
        {
            // The connection and its query live in an inner block because Qt requires both to be
            // gone before removeDatabase is called for that name.
            QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            check.setDatabaseName(service.databasePath());
            // Must be set before open() to take effect. The service is still using this file, and
            // the check has no need to write to it.
            check.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (check.open()) {
                QSqlQuery count(check);
                count.exec(QStringLiteral("SELECT COUNT(*) FROM messages m JOIN mailboxes b ON b.id = m.mailbox_id"
                                          " WHERE b.address = '%1' AND m.folder = 'archive'").arg(heavy));
                // `acted` stays 0 if the database does not open or the query gives no row, and the
                // comparison below then fails.
                acted = count.next() ? count.value(0).toLongLong() : 0;
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        // The heavy account received one warm-up message, then two per round, one timed and one
        // with the bystander asking: 2 * 7 + 1 = 15. Any other count means the matching rule did
        // not act once on each message, and the timings would not describe the intended work.
        if (acted != 2 * kLargeRounds + 1) {
            std::printf("rules: FAILED: the largest rule set archived %lld of %d messages\n", acted,
                        2 * kLargeRounds + 1);
            return 1;
        }
        std::printf("1 MB message, largest rule set (%d rules, %d terms) %.1f ms per delivery, without rules %.1f ms, "
                    "ratio %.2f (target <= 3; median of %d paired rounds)\n",
                    kLargestRules, kLargestRules * kLargestTermsPerRule, median(heavyMs), median(lightMs),
                    median(ratios), kLargeRounds);
        // The ratio here divides two medians, unlike the delivery ratio above, which is the median
        // of the ratios of single rounds.
        std::printf("another account's slowest request during such a delivery %.1f ms (median of rounds; worst %.1f ms "
                    "of %d requests; target <= 100), on an idle service %.1f ms, ratio %.2f\n",
                    median(duringMs), *std::max_element(duringMs.begin(), duringMs.end()), bystanderRequests,
                    median(idleMs), median(duringMs) / median(idleMs));
    }

    QElapsedTimer fill;
    fill.start();
    // The inbox is filled by one request, and the presence of "last_id" in the answer is taken as
    // the sign that it worked.
    if (!service.control(QStringLiteral("/control/bulk/"), {{QStringLiteral("to"), bulk}, {QStringLiteral("count"), kRunMessages}})
                 .contains(QStringLiteral("last_id"))) {
        std::printf("rules: FAILED to fill the inbox\n");
        return 1;
    }
    const double fillMs = fill.nsecsElapsed() / 1e6;
    // This connection stays open through both cases, so the warm-up pass also warms the connection
    // that the timed passes use.
    QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    bare.setDatabaseName(service.databasePath());
    bare.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!bare.open()) {
        std::printf("rules: FAILED to open the database\n");
        return 1;
    }
    std::printf("run over %d inbox messages (filled in %.0f ms), %d paired rounds\n", kRunMessages, fillMs, kRounds);

    // `field` goes into the rule and `columns` into the SQL of the bare pass. The two must name
    // the same data, or the ratio would compare different amounts of reading.
    struct Case
    {
        const char *label;
        QString field;
        QString columns;
    };
    const std::vector<Case> cases{
            {"sender only", QStringLiteral("from"), QStringLiteral("m.sender")},
            {"anywhere", QStringLiteral("any"), QStringLiteral("m.sender, m.recipients, m.cc, m.subject, m.body")},
    };
    for (const Case &c : cases) {
        // Matches nothing, so every round reads every row and changes none.
        const QJsonObject created = service.call("POST", QStringLiteral("/api/native/rules/"), bulkToken,
                                                 {{QStringLiteral("mailbox_id"), QJsonValue::Null},
                                                  {QStringLiteral("field"), c.field},
                                                  {QStringLiteral("contains"), QStringLiteral("nothing like this")},
                                                  {QStringLiteral("action"), QStringLiteral("archive")}});
        // The id sits under "rule" in the answer's body and becomes part of the path that starts
        // the run.
        const qint64 id = created.value(QStringLiteral("body")).toObject().value(QStringLiteral("rule")).toObject()
                                  .value(QStringLiteral("id")).toInteger();
        const QString runPath = QStringLiteral("/api/native/rules/%1/run/").arg(id);
        // Starts the rule over HTTP and waits up to 120 s for the answer, so the time includes the
        // request itself as well as the run.
        auto serviceRound = [&]() {
            QElapsedTimer timer;
            timer.start();
            service.call("POST", runPath, bulkToken, {}, 120000);
            return timer.nsecsElapsed() / 1e6;
        };
        // The reference: fetches the rows of the account's inbox and turns the columns into
        // strings, without matching anything.
        auto bareRound = [&]() {
            QElapsedTimer timer;
            timer.start();
            QSqlQuery query(bare);
            // Forward-only spares Qt from keeping rows already passed, which would add its own
            // cost to the reference over 50,000 rows.
            query.setForwardOnly(true);
            query.exec(QStringLiteral("SELECT m.id, %1 FROM messages m WHERE m.mailbox_id IN"
                                      " (SELECT id FROM mailboxes WHERE account_id = (SELECT id FROM accounts WHERE email = '%2'))"
                                      " AND m.folder = 'inbox'").arg(c.columns, bulk));
            // Counts the commas in the list: "m.sender" has none and gives 1, the list for "any"
            // has four and gives 5. Column 0 is the id, so the loop below starts at 1.
            const int columns = int(c.columns.count(QLatin1Char(',')) + 1);
            // Adding up the lengths makes the pass convert each text to a string, so the reference
            // covers reading the contents and not just stepping over rows.
            qsizetype chars = 0;
            while (query.next()) {
                for (int i = 1; i <= columns; ++i)
                    chars += query.value(i).toString().size();
            }
            return timer.nsecsElapsed() / 1e6;
        };
        serviceRound(); // warm both
        bareRound();
        std::vector<double> serviceMs, bareMs, ratios;
        for (int round = 0; round < kRounds; ++round) {
            bareMs.push_back(bareRound());
            serviceMs.push_back(serviceRound());
            ratios.push_back(serviceMs.back() / bareMs.back());
        }
        std::printf("%-12s run %.1f ms (over HTTP), bare SQL pass %.1f ms, ratio %.2f\n", c.label, median(serviceMs),
                    median(bareMs), median(ratios));
        // Another account's request while a run reads the inbox.
        std::unique_ptr<QNetworkReply> running(service.send("POST", runPath, bulkToken, {}));
        // The event loop has to turn for Qt to send the request, so these 30 ms get the run under
        // way before the bystander asks.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 30)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QElapsedTimer asked;
        asked.start();
        service.call("GET", QStringLiteral("/api/native/bootstrap/"), bystanderToken);
        const double duringRunMs = asked.nsecsElapsed() / 1e6;
        // Read before the wait below, which would make it false. If the run had already ended, the
        // bystander's time may say little about a busy service, so the output tells which it was.
        const bool stillRunning = !running->isFinished();
        // Lets the run end before the reply is destroyed and before the next case is timed.
        ServiceProcess::waitFor(running.get(), 120000);
        std::printf("%-12s another account's request during a run %.1f ms (target <= 100; the run %s)\n", c.label,
                    duringRunMs, stillRunning ? "still going then" : "already done then");
    }

    // One run that acts: marks the unread fifth of the inbox as read.
    const QJsonObject reading = service.call("POST", QStringLiteral("/api/native/rules/"), bulkToken,
                                             {{QStringLiteral("mailbox_id"), QJsonValue::Null},
                                              {QStringLiteral("field"), QStringLiteral("any")},
                                              {QStringLiteral("contains"), QStringLiteral("load testing")},
                                              {QStringLiteral("action"), QStringLiteral("read")}});
    const qint64 readId = reading.value(QStringLiteral("body")).toObject().value(QStringLiteral("rule")).toObject()
                                  .value(QStringLiteral("id")).toInteger();
    QElapsedTimer acted;
    acted.start();
    // Comes after the timed cases because it changes rows, while their rule text was chosen to
    // match nothing and leave the inbox as it was filled. It is timed once.
    const QJsonObject answer =
            service.call("POST", QStringLiteral("/api/native/rules/%1/run/").arg(readId), bulkToken, {}, 120000);
    // The number of messages is the service's own count from its answer; a missing value would be
    // printed as 0.
    std::printf("a run that acts: %lld messages marked read in %.1f ms\n",
                answer.value(QStringLiteral("body")).toObject().value(QStringLiteral("acted")).toInteger(),
                acted.nsecsElapsed() / 1e6);
    return 0;
}

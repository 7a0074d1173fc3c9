// Rules on the stand-in service. (1) Delivery through /control/deliver/ into an account
// with 50 rules (one of them acting on every message) against an account with none.
// (2) POST /api/native/rules/{id}/run/ over 50,000 inbox messages against a bare SQL
// pass that reads the same columns of the same rows from the same database file.
#include "serviceprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Measures two costs of the service, each as a ratio of paired timings. Two accounts receive the
// same letters in alternating rounds, one with 50 rules and one with none. A third account is then
// filled in bulk, and rule runs over HTTP alternate with a read-only SQL pass over the service's
// own database file. The rules must exist before the first delivery, and the fill must finish
// before the runs. The run that matches comes last, because it changes rows that the paired rounds
// read.
constexpr int kRounds = 9;
constexpr int kDeliveriesPerRound = 20;
constexpr int kRunMessages = 50000;

// Takes its values by copy, so sorting leaves the caller's vectors in round order. With nine
// rounds it picks index 4, the true middle; an even count would give the upper of the two middle
// values. The vector must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Builds a body of at least 2000 characters. The number in the first sentence makes the letters of
// one round differ, and the loop overshoots by less than one filler sentence.
QString letter(int i)
{
    QString body = QStringLiteral("Hello team,\n\nthe weekly report number %1 is attached. ").arg(i);
    while (body.size() < 2000)
        body += QStringLiteral("Sales went up in the north and down in the south; the budget holds for now. ");
    return body;
}

} // namespace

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
    for (const QString &email : {plain, ruled, bulk})
        service.createAccount(email, password);
    // Only the accounts that own rules need a token. The plain account is just an address to
    // deliver to.
    const QString ruledToken = service.login(ruled, password);
    const QString bulkToken = service.login(bulk, password);

    const QStringList fields{QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("subject"),
                             QStringLiteral("any")};
    // These 49 rules match no delivered letter, so they cost only the checking. The field cycles
    // with i % 4 and the action alternates: i = 0 is "from" with delete, i = 1 is "to" with
    // archive, i = 48 is "from" with delete again.
    for (int i = 0; i < 49; ++i) {
        service.call("POST", QStringLiteral("/api/native/rules/"), ruledToken,
                     {{QStringLiteral("mailbox_id"), QJsonValue::Null},
                      {QStringLiteral("field"), fields[i % fields.size()]},
                      {QStringLiteral("contains"), QStringLiteral("no-such-text-%1, other-%1").arg(i)},
                      {QStringLiteral("action"), i % 2 ? QStringLiteral("archive") : QStringLiteral("delete")}});
    }
    // The fiftieth rule and the only one that can act. Its text is in capitals while the subjects
    // begin with "Weekly", so it depends on matching that ignores case.
    const QJsonObject acting = service.call("POST", QStringLiteral("/api/native/rules/"), ruledToken,
                                            {{QStringLiteral("mailbox_id"), QJsonValue::Null},
                                             {QStringLiteral("field"), QStringLiteral("subject")},
                                             {QStringLiteral("contains"), QStringLiteral("WEEKLY")},
                                             {QStringLiteral("action"), QStringLiteral("flag")}});
    // An answer carries its status under "status" and the service's JSON under "body"; the rule
    // ids further down are read from the latter.
    if (acting.value(QStringLiteral("status")).toInt() != 200) {
        std::printf("rules: FAILED to create the rules\n");
        return 1;
    }

    // Returns the mean milliseconds per message for one round. Subjects are numbered round * 100 +
    // i, so round 2 sends 200 to 219 and no number repeats for a recipient as long as a round
    // stays below 100 messages. Both accounts get identical letters in the same round, which
    // leaves the rules as the difference.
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
    // Starts at 1 because the warm-up deliveries used the numbers of round 0.
    for (int round = 1; round <= kRounds; ++round) {
        plainMs.push_back(deliverRound(plain, round));
        ruledMs.push_back(deliverRound(ruled, round));
        // Dividing within the round cancels a slowdown that hits both sides alike. 12 ms against
        // 10 ms gives 1.2; the median of these ratios can differ from the ratio of the two printed
        // medians.
        paired.push_back(ruledMs.back() / plainMs.back());
    }
    std::printf("delivery with 50 rules (one acting) %.2f ms per message, without rules %.2f ms, ratio %.2f "
                "(target <= 1.2; median of %d paired rounds of %d messages)\n",
                median(ruledMs), median(plainMs), median(paired), kRounds, kDeliveriesPerRound);

    QElapsedTimer fill;
    fill.start();
    // The presence of "last_id" in the answer is taken as the sign that the fill succeeded.
    if (!service.control(QStringLiteral("/control/bulk/"), {{QStringLiteral("to"), bulk}, {QStringLiteral("count"), kRunMessages}})
                 .contains(QStringLiteral("last_id"))) {
        std::printf("rules: FAILED to fill the inbox\n");
        return 1;
    }
    const double fillMs = fill.nsecsElapsed() / 1e6;
    QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    bare.setDatabaseName(service.databasePath());
    // Connection options take effect when the connection opens, so this must come before open().
    // Read-only mode keeps the reference pass from changing the file the service is using.
    bare.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!bare.open()) {
        std::printf("rules: FAILED to open the database\n");
        return 1;
    }
    std::printf("run over %d inbox messages (filled in %.0f ms), %d paired rounds\n", kRunMessages, fillMs, kRounds);

    // One comparison: field goes into the rule, and columns is pasted into the SQL text. Both must
    // cover the same message data, or the two sides would read different amounts.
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
        // Walks body, rule, id in the answer. A missing step yields an empty object and in the end
        // 0.
        const qint64 id = created.value(QStringLiteral("body")).toObject().value(QStringLiteral("rule")).toObject()
                                  .value(QStringLiteral("id")).toInteger();
        const QString runPath = QStringLiteral("/api/native/rules/%1/run/").arg(id);
        auto serviceRound = [&]() {
            QElapsedTimer timer;
            timer.start();
            service.call("POST", runPath, bulkToken, {}, 120000);
            return timer.nsecsElapsed() / 1e6;
        };
        auto bareRound = [&]() {
            QElapsedTimer timer;
            timer.start();
            QSqlQuery query(bare);
            // Must be set before exec(). It lets the driver hand out rows one by one without
            // keeping those already read, so the pass does not pay for a row cache.
            query.setForwardOnly(true);
            query.exec(QStringLiteral("SELECT m.id, %1 FROM messages m WHERE m.mailbox_id IN"
                                      " (SELECT id FROM mailboxes WHERE account_id = (SELECT id FROM accounts WHERE email = '%2'))"
                                      " AND m.folder = 'inbox'").arg(c.columns, bulk));
            // The column count is the number of commas plus one: "m.sender" gives 1, the
            // "anywhere" list has four commas and gives 5. The message id sits at index 0, so the
            // reading loop starts at 1.
            const int columns = int(c.columns.count(QLatin1Char(',')) + 1);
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
    const QJsonObject answer =
            service.call("POST", QStringLiteral("/api/native/rules/%1/run/").arg(readId), bulkToken, {}, 120000);
    std::printf("a run that acts: %lld messages marked read in %.1f ms\n",
                answer.value(QStringLiteral("body")).toObject().value(QStringLiteral("acted")).toInteger(),
                acted.nsecsElapsed() / 1e6);
    // The exit code reports only whether the setup worked; a ratio over its target is printed and
    // does not fail the run.
    return 0;
}

// A device killed with SIGKILL over and over at seeded moments (during draft
// saves, sends, cache writes and profile switches) and started again on the
// same data, through the fault proxy; now and then the stand-in service is
// killed instead, during a send or a save, and started again on its data.
// After every round: both profiles' caches open, every text the device said
// it saved is in its cache or on the service, nothing was delivered twice,
// and everything the service acknowledged is still there. At the end the
// device settles, scheduled mail comes due, and each send it acknowledged
// has arrived exactly once.
//
// PELLMORA_KILL_ROUNDS sets the number of rounds (50), PELLMORA_FAULT_SEED
// replays a run; a failure prints the seed.
#include "evidence.h"
#include "faultproxy.h"
#include "filevault.h"
#include "serviceprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <random>

using namespace Qt::StringLiterals;

namespace {

const QString kUser = u"user@pellmora.test"_s;
const QString kFriend = u"friend@pellmora.test"_s;
const QString kPassword = u"kill rounds"_s;
const QStringList kMoments{u"save"_s, u"send"_s, u"cache"_s, u"switch"_s};

quint64 seedFromEnvironment()
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("PELLMORA_FAULT_SEED").toULongLong(&ok);
    return ok ? seed : QRandomGenerator::global()->generate64() % 1000000000;
}

} // namespace

class TestKills : public QObject
{
    Q_OBJECT

    ServiceProcess service{{u"--wait-seconds"_s, u"2"_s}};
    quint64 seed = 0;
    QTemporaryDir device;
    std::unique_ptr<FaultProxy> legacy;
    std::unique_ptr<FaultProxy> production;

    // What the device acknowledged, over all rounds.
    struct Saved
    {
        QString profile;
        QString body;
    };
    QList<Saved> saved;
    QStringList uploaded;       // bodies the service took
    QSet<QString> sent;         // markers whose send was acknowledged
    QSet<QString> scheduled;
    QHash<QString, int> kills;  // moment → client kills
    QHash<QString, QStringList> cachedMessages; // profile → message ids its cache held last
    int serviceKills = 0;
    int killsInSendRequest = 0; // the client killed while its send request was out
    int rounds = 0;

    QString vaultPath() const { return device.filePath(u"vault.json"_s); }
    QString dataPath() const { return device.filePath(u"data"_s); }

    QString context() const
    {
        return u"seed %1 (replay with PELLMORA_FAULT_SEED=%1), round %2"_s.arg(seed).arg(rounds);
    }

    void take(const QString &line)
    {
        const QStringList parts = line.split(u' ');
        if (parts.value(0) == u"saved" && parts.size() >= 4)
            saved.append({parts[1], parts.mid(3).join(u' ')});
        else if (parts.value(0) == u"uploaded" && parts.size() >= 3)
            uploaded.append(parts.mid(2).join(u' '));
        else if (parts.value(0) == u"sent")
            sent.insert(parts.value(1));
        else if (parts.value(0) == u"scheduled")
            scheduled.insert(parts.value(1));
    }

    void restartService()
    {
        ++serviceKills;
        QVERIFY2(service.restart(), qPrintable(service.errorString()));
        const quint16 port = QUrl(service.origin()).port();
        for (FaultProxy *proxy : {legacy.get(), production.get()}) {
            proxy->setUpstream(port);
            proxy->dropConnections();
        }
    }

    QProcess *startClient(const QString &mode = {})
    {
        auto *client = new QProcess(this);
        client->setProcessChannelMode(QProcess::SeparateChannels);
        client->setReadChannel(QProcess::StandardOutput);
        QStringList args{dataPath(), vaultPath(), legacy->origin(), production->origin(), kUser, kPassword, kFriend,
                         QString::number(seed), QString::number(rounds)};
        if (!mode.isEmpty())
            args.append(mode);
        client->start(QStringLiteral(KILLCLIENT_BINARY), args);
        return client;
    }

    // One round: the client runs its script; it is killed when the chosen
    // step has begun the chosen number of times, some milliseconds in (or
    // the service is, and the client later). Nothing killed when it ends first.
    // The proxies relay meanwhile, so a kill can land anywhere in the step:
    // before, during or after its request reached the service.
    void round(std::mt19937_64 &random)
    {
        const QString moment = kMoments[random() % kMoments.size()];
        // Saves and sends come several times a round; cache writes and switches seldom.
        const int nth = moment == u"save" || moment == u"send" ? int(1 + random() % 3) : 1;
        // A save takes a few dozen milliseconds, a send (its save, the
        // request, the sync) a few hundred at most.
        const int delayMs = int(random() % (moment == u"send" ? 200 : 40));
        const bool killService = random() % 6 == 0 && (moment == u"save" || moment == u"send");
        // New mail arriving while the client syncs, for its refreshes to merge.
        bool news = random() % 2 == 0;
        std::unique_ptr<QProcess> client(startClient());
        QVERIFY2(client->waitForStarted(10000), qPrintable(context()));
        int begun = 0;
        bool killed = false;
        bool serviceDown = false;
        QByteArray pending;
        qint64 killAt = -1; // on the round's clock, once the step has begun
        QString lastLine;   // what the client said last before the kill
        QElapsedTimer clock;
        clock.start();
        auto killNow = [&] {
            // A client that has ended has no process id (0): kill(0) would
            // end this test's own process group, the test runner with it.
            const qint64 pid = client->processId();
            if (killed || pid <= 0)
                return;
            killed = true;
            ::kill(pid_t(pid), SIGKILL);
            ++kills[moment];
        };
        while (client->state() != QProcess::NotRunning && clock.elapsed() < 60000) {
            // The proxies run on this thread: wait in short steps.
            client->waitForReadyRead(2);
            QCoreApplication::processEvents();
            pending += client->readAllStandardOutput();
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QString line = QString::fromUtf8(pending.left(end));
                pending.remove(0, end + 1);
                // Whatever is in the pipe was said before the kill.
                take(line);
                if (!killed)
                    lastLine = line;
                if (news && line == u"begin sync"_s) {
                    news = false;
                    QVERIFY(service.deliver(kUser, u"Ann <ann@pellmora.test>"_s, u"News %1"_s.arg(rounds), u"Body"_s) > 0);
                }
                if (killed || killAt >= 0 || line != u"begin "_s + moment || ++begun < nth)
                    continue;
                killAt = clock.elapsed() + delayMs;
            }
            if (killed || killAt < 0 || clock.elapsed() < killAt)
                continue;
            if (killService && !serviceDown) {
                serviceDown = true;
                restartService();
                begun = 0; // the client is killed at the next such step, or runs to its end
                killAt = -1;
            } else {
                killNow();
                if (killed && lastLine.startsWith(u"sending "))
                    ++killsInSendRequest;
            }
        }
        if (client->state() != QProcess::NotRunning) {
            killNow();
            client->waitForFinished(5000);
        }
        client->waitForFinished(5000);
        if (!killed) {
            const QByteArray errors = client->readAllStandardError();
            QVERIFY2(client->exitStatus() == QProcess::NormalExit && client->exitCode() == 0,
                     qPrintable(context() + u": the client failed on its own (exit %1): "_s.arg(client->exitCode())
                               + QString::fromLocal8Bit(errors.right(3000))));
        }
        ++rounds;
    }

    // The account's recent messages as the service lists them, past the proxies.
    QStringList serviceMessageIds()
    {
        const QString token = service.login(kUser, kPassword);
        RecordList messages;
        QString before;
        for (int page = 0; page < 100; ++page) {
            const QString path = u"/api/native/messages/"_s
                    + (before.isEmpty() ? QString() : u"?before="_s + QString::fromLatin1(QUrl::toPercentEncoding(before)));
            const QJsonObject body = service.call("GET", path, token).value(u"body"_s).toObject();
            messages += rows(body.value(u"messages"_s));
            before = body.value(u"next_before"_s).toString();
            if (before.isEmpty())
                break;
        }
        return sortedIds(messages);
    }

    // After any round: the caches open and hold what they must.
    void checkRound(bool final)
    {
        QString error;
        const ServiceHolds holds = readService(service.databasePath(), kUser, kFriend, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonObject vault = FileVault::entries(vaultPath());
        QHash<QString, QStringList> cached;
        for (const QString profile : {u"legacy"_s, u"production"_s}) {
            const QString prefix = profile == u"production" ? u"production_"_s : QString();
            const QString file = QDir(dataPath()).filePath(profile == u"production" ? u"mail-cache.production.v1"_s
                                                                                    : u"mail-cache.v1"_s);
            QString why;
            const std::optional<CachedLists> lists = cachedLists(file, vault.value(prefix + u"cache_key"_s).toString(), &why);
            QVERIFY2(lists, qPrintable(context() + u": "_s + profile + u" cache: "_s + why));
            for (const Record &draft : lists->drafts)
                cached[profile].append(draft.text(u"body"));
            QStringList repeated;
            sortedIds(lists->messages, &repeated);
            sortedIds(lists->drafts, &repeated);
            QVERIFY2(repeated.isEmpty(), qPrintable(context() + u": "_s + profile + u" cache lists twice: "_s
                                                    + repeated.join(u' ')));
            cachedMessages[profile] = sortedIds(lists->messages);
        }
        const QStringList everywhere = holds.draftBodies + holds.deliveredBodies;
        for (auto it = holds.deliveries.cbegin(); it != holds.deliveries.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(context() + u": delivered "_s + QString::number(it.value())
                                                 + u" times: "_s + it.key()));
        for (const QString &marker : std::as_const(sent))
            QVERIFY2(holds.deliveries.value(marker) == 1, qPrintable(context() + u": acknowledged send lost: "_s + marker));
        for (const Saved &s : std::as_const(saved)) {
            const bool found = heldSomewhere(s.body, everywhere) || (!final && heldSomewhere(s.body, cached[s.profile]));
            QVERIFY2(found, qPrintable(context() + u": saved text lost ("_s + s.profile + u"): "_s + s.body));
        }
        for (const QString &body : std::as_const(uploaded))
            QVERIFY2(heldSomewhere(body, everywhere), qPrintable(context() + u": uploaded text lost: "_s + body));
        if (final)
            for (const QString &marker : std::as_const(scheduled))
                QVERIFY2(holds.deliveries.value(marker) == 1,
                         qPrintable(context() + u": scheduled send not delivered once: "_s + marker));
    }

private Q_SLOTS:
    void initTestCase()
    {
        seed = seedFromEnvironment();
        qInfo("fault seed %llu (replay with PELLMORA_FAULT_SEED=%llu)", seed, seed);
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        QVERIFY(service.createAccount(kUser, kPassword) > 0);
        QVERIFY(service.createAccount(kFriend, kPassword) > 0);
        for (int i = 0; i < 5; ++i)
            service.deliver(kUser, u"Ann <ann@pellmora.test>"_s, u"Hello %1"_s.arg(i), u"Body"_s);
        legacy = std::make_unique<FaultProxy>(seed);
        production = std::make_unique<FaultProxy>(seed + 1);
        for (FaultProxy *proxy : {legacy.get(), production.get()}) {
            proxy->setFaultRate(0.05);
            proxy->setUpstream(QUrl(service.origin()).port());
            QVERIFY(proxy->listen());
        }
        QVERIFY(QDir().mkpath(dataPath()));
    }

    void killRounds()
    {
        const int wanted = qEnvironmentVariableIntValue("PELLMORA_KILL_ROUNDS") > 0
                                   ? qEnvironmentVariableIntValue("PELLMORA_KILL_ROUNDS")
                                   : 50;
        std::mt19937_64 random(seed);
        while (rounds < wanted) {
            round(random);
            if (QTest::currentTestFailed())
                return;
            checkRound(false);
            if (QTest::currentTestFailed())
                return;
        }

        // The device settles without faults, then scheduled mail comes due.
        for (FaultProxy *proxy : {legacy.get(), production.get()})
            proxy->setFaultRate(0);
        std::unique_ptr<QProcess> client(startClient(u"settle"_s));
        QByteArray output;
        QVERIFY(QTest::qWaitFor([&] {
            output += client->readAllStandardOutput();
            return client->state() == QProcess::NotRunning;
        }, 120000));
        output += client->readAllStandardOutput();
        for (const QByteArray &line : output.split('\n'))
            take(QString::fromUtf8(line));
        QVERIFY2(output.contains("settled legacy 0") && output.contains("settled production 0"),
                 qPrintable(context() + u": the device did not settle: "_s + QString::fromUtf8(output.right(2000))));
        checkRound(false);
        // Settled, the caches of both profiles list the service's messages, each once.
        QCOMPARE(cachedMessages.value(u"legacy"_s), serviceMessageIds());
        QCOMPARE(cachedMessages.value(u"production"_s), serviceMessageIds());
        QVERIFY(!service.control(u"/control/clock/"_s, {{u"advance"_s, 3 * 24 * 3600}}).isEmpty());
        checkRound(true);

        QStringList killed;
        for (const QString &moment : kMoments)
            killed.append(moment + u' ' + QString::number(kills.value(moment)));
        qInfo("rounds %d; client kills: %s (%d while a send request was out); service kills %d; saves %d, sends %d,"
              " scheduled %d",
              rounds, qPrintable(killed.join(u", "_s)), killsInSendRequest, serviceKills, int(saved.size()),
              int(sent.size()), int(scheduled.size()));
        qInfo("legacy proxy %s", qPrintable(legacy->countsText()));
        qInfo("production proxy %s", qPrintable(production->countsText()));
    }
};

int main(int argc, char **argv)
{
    // A long run outlasts QtTest's five minutes per test function.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(qint64(qMax(qEnvironmentVariableIntValue("PELLMORA_KILL_ROUNDS"), 50) * 4 + 600) * 1000));
    QCoreApplication app(argc, argv);
    TestKills test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kills.moc"

// New-mail alerts: which mail is announced, how, and only once.
#include "newmail.h"
#include "notify.h"
#include "syncfixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

#include <sys/prctl.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

Record object(const QByteArray &json)
{
    return Record(QJsonDocument::fromJson(json).object());
}

// Text that does not parse, or is not an array, becomes an empty array here, so a typo in a test's
// JSON shows up as no mail.
RecordList records(const QByteArray &jsonArray)
{
    return rows(QJsonDocument::fromJson(jsonArray).array());
}

} // namespace

// Stands in for the desktop's notification service on a private session bus.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Posted
    {
        QString app;
        uint replaces;
        QString title;
        QString body;
        QVariantMap hints;
    };
    QList<Posted> posted;
    // The id given out last. Zero in replaces means a new notification, so ids start well above
    // it, and the number grows before use: the first one is 101.
    uint lastId = 100;
    QStringList capabilities{u"body"_s, u"body-markup"_s};

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    // The types and their order make up the D-Bus signature, so unused parameters have to stay. A
    // call with replaces 103 gets 103 back and leaves lastId alone; one with replaces 0 gets the
    // next new id.
    uint Notify(const QString &app, uint replaces, const QString &, const QString &title, const QString &body,
                const QStringList &, const QVariantMap &hints, int)
    {
        posted.append({app, replaces, title, body, hints});
        return replaces ? replaces : ++lastId;
    }
};

// Qt Test runs the slots in the order they are declared, on one shared bus, fake and service. A
// test that counts posts calls offerService(true) first, so its count begins at zero.
class TestNotify : public QObject
{
    Q_OBJECT

    QProcess m_bus;
    FakeNotifications m_fake;
    std::optional<QDBusConnection> m_serviceSide;
    // Holds the reason when the daemon does not start or cannot be reached. Failing in
    // initTestCase() instead would also skip the tests that need no bus.
    QString m_busError;
    ServiceFixture fixture;

    // The app learns a notification's id from the service's reply. A call sent
    // after that reply was sent comes back after it, so its answer means the
    // app has seen every earlier reply.
    void waitForRepliesSoFar()
    {
        QDBusMessage ping = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
                                                           u"org.freedesktop.DBus.Peer"_s, u"Ping"_s);
        // Order is kept per connection, so the ping has to leave through the shared session
        // connection. Sent through m_serviceSide it would prove nothing about the app's replies.
        QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(ping));
        QSignalSpy answered(&watcher, &QDBusPendingCallWatcher::finished);
        QVERIFY(answered.wait(10000));
    }
    bool busReady() const { return m_serviceSide && m_serviceSide->isConnected(); }
    // Both unregister calls come first, whatever the state was, so a repeated call starts from
    // nothing. m_serviceSide must hold a connection, so tests ask busReady() before they call
    // this.
    void offerService(bool offered)
    {
        m_serviceSide->unregisterService(u"org.freedesktop.Notifications"_s);
        m_serviceSide->unregisterObject(u"/org/freedesktop/Notifications"_s);
        if (offered) {
            // The object goes up before the name, so a client that sees the name can already reach
            // the object behind it.
            QVERIFY(m_serviceSide->registerObject(u"/org/freedesktop/Notifications"_s, &m_fake, QDBusConnection::ExportAllSlots));
            QVERIFY(m_serviceSide->registerService(u"org.freedesktop.Notifications"_s));
        }
        m_fake.posted.clear();
    }
    QStringList titles() const
    {
        QStringList out;
        for (const auto &p : m_fake.posted)
            out.append(p.title);
        return out;
    }

private Q_SLOTS:
    // The address must be in the environment before anything first calls
    // QDBusConnection::sessionBus(), because Qt opens that connection once and keeps it.
    void initTestCase()
    {
        // A bus of our own, so no test ever talks to the desktop of whoever runs it.
        // The bus ends with this test even if the test dies.
        m_bus.setChildProcessModifier([]() { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        // --nofork keeps the daemon a direct child, so the death signal and terminate() reach it.
        // --print-address=1 makes it write its address to standard output, which is read below.
        m_bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        if (m_bus.waitForStarted(5000)) {
            QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 5000);
            const QByteArray address = m_bus.readLine().trimmed();
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
            m_serviceSide = QDBusConnection::connectToBus(QString::fromUtf8(address), u"fake-notifications"_s);
            if (!m_serviceSide->isConnected())
                m_busError = u"could not connect to the test's own bus: "_s + m_serviceSide->lastError().message();
        } else {
            m_busError = u"dbus-daemon did not start (tools/deps.sh installs it): "_s + m_bus.errorString();
            // Points at a socket that does not exist, so sessionBus() fails instead of finding the
            // desktop's bus.
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        }
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
    }

    void cleanupTestCase()
    {
        if (m_serviceSide)
            QDBusConnection::disconnectFromBus(u"fake-notifications"_s);
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.terminate();
            m_bus.waitForFinished(5000);
        }
    }

    void alerts_data()
    {
        QTest::addColumn<QByteArray>("messages");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("bodies");
        QTest::addColumn<QList<qint64>>("ids");

        QTest::newRow("two unread, each titled with its sender")
                << QByteArray(R"([{"id":5,"is_read":false,"sender":"Ann Lee <ann@x.test>","subject":"Hi"},
                                  {"id":6,"is_read":false,"sender":"bob@x.test","subject":"Yo","folder":"inbox"}])")
                << QStringList({u"Ann Lee"_s, u"bob@x.test"_s}) << QStringList({u"Hi"_s, u"Yo"_s}) << QList<qint64>{5, 6};
        // The comma is inside the quoted name, so it must not split the sender.
        QTest::newRow("quoted name, untrimmed subject kept")
                << QByteArray("[{\"id\":7,\"is_read\":false,\"sender\":\"\\\"Lee, Ann\\\" <ann@x.test>\",\"subject\":\"  Hi  \"}]")
                << QStringList({u"Lee, Ann"_s}) << QStringList({u"  Hi  "_s}) << QList<qint64>{7};
        // A subject of blanks counts as none, so the preview takes its place. The second record
        // holds nothing but its read state and still gets an alert, with the stock title and id 0.
        QTest::newRow("no subject: the preview; nothing: empty")
                << QByteArray(R"([{"id":8,"is_read":false,"sender":"","subject":"  ","preview":"First line"},
                                  {"is_read":false}])")
                << QStringList({u"New mail"_s, u"New mail"_s}) << QStringList({u"First line"_s, QString()}) << QList<qint64>{8, 0};
        // 2147483653 is 2^31 + 5, so keeping the low 31 bits leaves 5, which fits a signed 32-bit
        // number and is not negative.
        QTest::newRow("id keeps its low 31 bits")
                << QByteArray(R"([{"id":2147483653,"is_read":false,"sender":"a@x.test"}])")
                << QStringList({u"a@x.test"_s}) << QStringList({QString()}) << QList<qint64>{5};
        // Id 3 has no is_read, and that does not count as unread. The snooze of id 4 lasts until
        // 2999, while that of id 9 ran out in 2001, so 9 alone is announced.
        QTest::newRow("sent, read, unknown read state and snoozed are left out")
                << QByteArray(R"([{"id":1,"is_read":false,"folder":"sent"},{"id":2,"is_read":true},{"id":3},
                                  {"id":4,"is_read":false,"snoozed_until":"2999-01-01T00:00:00Z"},
                                  {"id":9,"is_read":false,"snoozed_until":"2001-01-01T00:00:00Z","sender":"Woke <w@x.test>"}])")
                << QStringList({u"Woke"_s}) << QStringList({QString()}) << QList<qint64>{9};
        // Ann wrote twice but is named once, at her first place. The record without a sender adds
        // no name yet counts towards the five. The alert takes the id of the first record.
        QTest::newRow("five from three senders: one summary")
                << QByteArray(R"([{"id":1,"is_read":false,"sender":"Ann <a@x.test>"},{"id":2,"is_read":false,"sender":"b@x.test"},
                                  {"id":3,"is_read":false,"sender":"Ann <a@x.test>"},{"id":4,"is_read":false,"sender":"Cy <c@x.test>"},
                                  {"id":5,"is_read":false,"sender":""}])")
                << QStringList({u"5 new messages"_s}) << QStringList({u"Ann, b@x.test, Cy"_s}) << QList<qint64>{1};
        QTest::newRow("at most four names")
                << QByteArray(R"([{"id":1,"is_read":false,"sender":"A <a@x>"},{"id":2,"is_read":false,"sender":"B <b@x>"},
                                  {"id":3,"is_read":false,"sender":"C <c@x>"},{"id":4,"is_read":false,"sender":"D <d@x>"},
                                  {"id":5,"is_read":false,"sender":"E <e@x>"}])")
                << QStringList({u"5 new messages"_s}) << QStringList({u"A, B, C, D"_s}) << QList<qint64>{1};
        QTest::newRow("none") << QByteArray("[]") << QStringList() << QStringList() << QList<qint64>{};
    }

    void alerts()
    {
        QFETCH(QByteArray, messages);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, bodies);
        QFETCH(QList<qint64>, ids);
        const QList<NewMailAlert> alerts = newMailAlerts(records(messages));
        QCOMPARE(alerts.size(), titles.size());
        for (qsizetype i = 0; i < alerts.size(); ++i) {
            QCOMPARE(alerts[i].title, titles[i]);
            QCOMPARE(alerts[i].body, bodies[i]);
            QCOMPARE(alerts[i].id, ids[i]);
        }
    }

    void missingServiceIsIgnored()
    {
        QVERIFY2(busReady(), qPrintable(m_busError));
        offerService(false);
        finish(showNewMail(records(R"([{"id":1,"is_read":false,"sender":"a@x.test"}])")));
        requestNotificationPermission();
    }

    void postsThroughNotificationService()
    {
        QVERIFY2(busReady(), qPrintable(m_busError));
        offerService(true);
        finish(showNewMail(records(R"([{"id":21,"is_read":false,"sender":"Ann <a@x.test>","subject":"One"},
                                       {"id":22,"is_read":false,"sender":"b@x.test","subject":"Two"}])")));
        // The fake lives in this thread, so its Notify() runs while the event loop does.
        // QTRY_COMPARE keeps the loop going until both calls are in.
        QTRY_COMPARE(m_fake.posted.size(), 2);
        QCOMPARE(titles(), QStringList({u"Ann"_s, u"b@x.test"_s}));
        QCOMPARE(m_fake.posted[1].body, u"Two"_s);
        QCOMPARE(m_fake.posted[0].app, u"Pellmora"_s);
        QCOMPARE(m_fake.posted[0].hints.value(u"x-pellmora-thread"_s).toString(), u"new-mail"_s);
        QCOMPARE(m_fake.posted[0].hints.value(u"category"_s).toString(), u"email.arrived"_s);

        // A second summary replaces the first instead of stacking up.
        const QByteArray many = R"([{"id":11,"is_read":false},{"id":12,"is_read":false},{"id":13,"is_read":false},{"id":14,"is_read":false}])";
        finish(showNewMail(records(many)));
        QTRY_COMPARE(m_fake.posted.size(), 3);
        // The app must know the first summary's id before it sends the second. Without this wait
        // the second could go out with replaces 0.
        waitForRepliesSoFar();
        finish(showNewMail(records(many)));
        QTRY_COMPARE(m_fake.posted.size(), 4);
        // No summary came before this one, so there is nothing to replace. An earlier one could
        // change that, so this test has to run ahead of bodyMarkupEscaped(), whose last row posts
        // a summary.
        QCOMPARE(m_fake.posted[2].replaces, 0u);
        // In a full run the two single alerts take ids 101 and 102 and the first summary 103. The
        // second asks to replace 103, and lastId is still 103 because a replacing call takes no
        // new id.
        QCOMPARE(m_fake.posted[3].replaces, m_fake.lastId);
        offerService(false);
    }

    void bodyMarkupEscaped_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QStringList>("senders");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        // The quoted name already holds entities, which would turn into a believable address if
        // they were decoded. The title must keep them untouched.
        const QStringList spoof{u"\"Support &lt;help@bank.example&gt;\" <x@evil.example>"_s};
        const QString subject = u"<h1 style='color:red'>Account locked</h1> & a < b"_s;
        QTest::newRow("markup service: body escaped, title as is")
                << QStringList({u"body"_s, u"body-markup"_s}) << spoof << subject << u"Support &lt;help@bank.example&gt;"_s
                << u"&lt;h1 style='color:red'&gt;Account locked&lt;/h1&gt; &amp; a &lt; b"_s;
        QTest::newRow("plain service: body as typed")
                << QStringList({u"body"_s}) << spoof << subject << u"Support &lt;help@bank.example&gt;"_s << subject;
        // Four senders make a summary, whose body is built from names, so these need escaping just
        // as a subject does. The first sender has no address part and counts whole as a name.
        QTest::newRow("summary names escaped")
                << QStringList({u"body-markup"_s})
                << QStringList({u"<b>A</b>"_s, u"B&B <b@x>"_s, u"c@x"_s, u"d@x"_s}) << subject
                << u"4 new messages"_s << u"&lt;b&gt;A&lt;/b&gt;, B&amp;B, c@x, d@x"_s;
    }

    void bodyMarkupEscaped()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QStringList, senders);
        QFETCH(QString, subject);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QVERIFY2(busReady(), qPrintable(m_busError));
        offerService(true);
        // The rows switch markup on, off and on again within one process, so an answer remembered
        // from the row before would fail the next one.
        m_fake.capabilities = capabilities;
        QJsonArray messages;
        for (qsizetype i = 0; i < senders.size(); ++i)
            messages.append(QJsonObject{{u"id"_s, 300 + i}, {u"is_read"_s, false}, {u"sender"_s, senders[i]}, {u"subject"_s, subject}});
        finish(showNewMail(rows(messages)));
        QTRY_COMPARE(m_fake.posted.size(), 1);
        QCOMPARE(m_fake.posted[0].title, title);
        QCOMPARE(m_fake.posted[0].body, body);
        m_fake.capabilities = QStringList{u"body"_s, u"body-markup"_s};
        offerService(false);
    }

    // Follows the cursor notify_after, the highest message id already looked at. It is held as
    // text in the vault and as a number in notifyAfter.
    void announcedOnceAcrossRestarts()
    {
        QVERIFY2(busReady(), qPrintable(m_busError));
        offerService(true);
        const QString email = fixture.newAccount();
        const qint64 old = fixture.deliver(email, u"Already here"_s);
        Device device(fixture.service.origin());
        fixture.signIn(device, email);
        finish(device->init());
        // The first sync of a device only sets the cursor.
        QCOMPARE(device.vault->value(u"notify_after"_s), QString::number(old));
        QCOMPARE(device->notifyAfter, old);

        fixture.deliver(email, u"Fresh one"_s, {{u"from"_s, u"Ann Lee <ann@x.test>"_s}});
        fixture.deliver(email, u"Fresh two"_s, {{u"from"_s, u"bob@x.test"_s}});
        fixture.deliver(email, u"Read already"_s, {{u"is_read"_s, true}});
        // This message has the highest id. Neither it nor the read one is announced, but the
        // cursor still has to move past them.
        const qint64 last = fixture.deliver(email, u"Sent by me"_s, {{u"folder"_s, u"sent"_s}});
        finish(device->refreshIfReady());
        QTRY_COMPARE(m_fake.posted.size(), 2);
        QCOMPARE(titles(), QStringList({u"Ann Lee"_s, u"bob@x.test"_s}));
        QCOMPARE(device.vault->value(u"notify_after"_s), QString::number(last));

        // A restart does not announce it again; mail that came while closed is.
        device.store.reset();
        // Delivered while no store exists. The vault is kept, so the reopened store finds the
        // cursor there and announces just this message.
        const qint64 whileClosed = fixture.deliver(email, u"While closed"_s);
        device.reopen();
        finish(device->init());
        QTRY_COMPARE(m_fake.posted.size(), 3);
        QCOMPARE(m_fake.posted[2].body, u"While closed"_s);
        QCOMPARE(device->notifyAfter, whileClosed);

        // The cursor never moves down.
        device->notifyAfter = whileClosed + 1000;
        // With the cursor set far above the newest id, an empty batch must not pull it back to
        // what the account really holds.
        finish(device->announceNewMail({}));
        QCOMPARE(device->notifyAfter, whileClosed + 1000);
        QCOMPARE(m_fake.posted.size(), 3);
        offerService(false);
    }
};

QTEST_GUILESS_MAIN(TestNotify)
#include "tst_notify.moc"

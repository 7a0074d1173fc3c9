// One running copy per data directory, and the hand-over of a later start's arguments.
#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Both sides of a hand-over live in this one process: a first and a later start are two
// SingleInstance objects that claim the same directory. Their sockets share m_runtime, but each
// test takes a fresh data directory, so no test meets a copy left by another.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Has to be set before the first claim(), or the sockets would land in the session's real
        // runtime folder. The XDG rules want such a folder open to its owner alone, hence the
        // permissions above.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    // The socket is the user's own, in the runtime folder, never under a guessable shared name.
    void socketInRuntimeFolder()
    {
        QTemporaryDir base;
        SingleInstance running(base.path());
        QCOMPARE(running.claim({}), SingleInstance::Role::Running);
        QVERIFY(running.isListening());
        const QString path = SingleInstance::socketPath(base.path());
        QCOMPARE(QFileInfo(path).absolutePath(), m_runtime.path());
        QVERIFY(QFileInfo::exists(path));
        // QLocalServer puts a bare name under the temp folder on Unix. Finding nothing there shows
        // that the full path was used to listen.
        QVERIFY(!QFileInfo::exists(QDir(QDir::tempPath()).filePath(SingleInstance::serverName(base.path()))));
    }

    // What stands at the socket's path is not this user's running copy: no hand-over.
    void refusesForeignSocket_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain file") << QStringLiteral("file");
        QTest::newRow("link to another socket") << QStringLiteral("link");
        QTest::newRow("socket of another user") << QStringLiteral("foreign");
    }

    // A real copy claims first, then its socket file is swapped for something else before the
    // later start claims. The later start has to notice this from what stands at the path, and
    // must neither connect to it nor report HandedOver.
    void refusesForeignSocket()
    {
        QFETCH(QString, kind);
        QTemporaryDir base, elsewhere;
        SingleInstance running(base.path());
        QCOMPARE(running.claim({}), SingleInstance::Role::Running);
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        const QString path = SingleInstance::socketPath(base.path());
        // Unlinking drops only the name; `running` stays alive and could still emit
        // argumentsReceived, which is why `received` is checked at the end.
        QVERIFY(QFile::remove(path));

        QLocalServer taker;
        if (kind == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(taker.listen(elsewhere.filePath(QStringLiteral("s"))));
            QVERIFY(QFile::link(taker.fullServerName(), path));
        } else {
            QVERIFY(taker.listen(path));
        }

        SingleInstance later(base.path());
        // The socket and the copy behind it are this user's; the later start
        // is told it runs as another one, which needs no root.
        if (kind == QLatin1String("foreign"))
            later.setOwner(::getuid() + 1);
        QCOMPARE(later.claim({QStringLiteral("mailto:secret@example.com")}), SingleInstance::Role::Failed);
        QVERIFY(!taker.hasPendingConnections());
        // hasPendingConnections() knows only connections already accepted, so this gives a late
        // one 200 ms to turn up. In the plain file row the taker does not listen and the call
        // returns false at once.
        QVERIFY(!taker.waitForNewConnection(200));
        QCOMPARE(received.count(), 0);
    }

    // A path that cannot take the socket leaves the copy running, and says it is not listening.
    void listenFailureIsSeen()
    {
        QTemporaryDir base;
        // A directory with a child in it cannot be bound as a socket, nor cleared away by a plain
        // unlink or rmdir, so listening has to fail.
        QVERIFY(QDir().mkpath(SingleInstance::socketPath(base.path()) + QStringLiteral("/inside")));
        SingleInstance running(base.path());
        // Has to be registered before claim() warns; QtTest also fails the test if the message
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Later starts cannot reach this copy")));
        QCOMPARE(running.claim({}), SingleInstance::Role::Running);
        QVERIFY(!running.isListening());
        QVERIFY(QDir(SingleInstance::socketPath(base.path())).removeRecursively());
    }

    void secondStart_data()
    {
        QTest::addColumn<QString>("second"); // the second start's directory, relative to the base
        QTest::addColumn<bool>("handsOver");
        QTest::newRow("same directory") << QStringLiteral("mail") << true;
        // Cleans up to "mail": the step into `other` is undone by ".." and the final "./" adds
        // nothing.
        QTest::newRow("same directory, other spelling") << QStringLiteral("other/../mail/./") << true;
        QTest::newRow("same directory through a link") << QStringLiteral("link") << true;
        QTest::newRow("other directory") << QStringLiteral("other") << false;
        // Rules out matching by path prefix: a directory below a claimed one gets a copy of its
        // own.
        QTest::newRow("directory inside") << QStringLiteral("mail/inner") << false;
    }

    void secondStart()
    {
        QFETCH(QString, second);
        QFETCH(bool, handsOver);
        QTemporaryDir base;
        QVERIFY(QDir(base.path()).mkpath(QStringLiteral("mail/inner")));
        QVERIFY(QDir(base.path()).mkpath(QStringLiteral("other")));
        QVERIFY(QFile::link(base.filePath(QStringLiteral("mail")), base.filePath(QStringLiteral("link"))));

        auto first = std::make_unique<SingleInstance>(base.filePath(QStringLiteral("mail")));
        QCOMPARE(first->claim({}), SingleInstance::Role::Running);
        QSignalSpy received(first.get(), &SingleInstance::argumentsReceived);

        // An empty entry, spaces, quotes and non-ASCII text would be damaged by a transfer that
        // joins the list with a separator or narrows it to Latin-1.
        const QStringList arguments{QStringLiteral("/usr/bin/Pellmora"), QStringLiteral("--development"),
                                    QString(), QStringLiteral("Zürich \"quoted\" ٣")};
        SingleInstance later(base.filePath(second));
        if (!handsOver) {
            QCOMPARE(later.claim(arguments), SingleInstance::Role::Running);
            QCOMPARE(received.count(), 0);
            return;
        }
        QCOMPARE(later.claim(arguments), SingleInstance::Role::HandedOver);
        // wait() returns true only for a signal emitted while it runs, so the arguments have to
        // arrive through the event loop after claim() has returned.
        QVERIFY(received.wait(10000));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), arguments);

        // Once the running copy has ended, the next start runs.
        first.reset();
        SingleInstance restarted(base.filePath(second));
        QCOMPARE(restarted.claim(arguments), SingleInstance::Role::Running);
    }

    // A running copy answers every later start, one after another.
    void everyLaterStartIsHeard()
    {
        QTemporaryDir base;
        SingleInstance running(base.path());
        QCOMPARE(running.claim({}), SingleInstance::Role::Running);
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        for (int i = 0; i < 3; ++i) {
            SingleInstance later(base.path());
            QCOMPARE(later.claim({QString::number(i)}), SingleInstance::Role::HandedOver);
        }
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 3, 10000);
        QStringList order;
        for (const QList<QVariant> &signal : received)
            order += signal.at(0).toStringList();
        // The order of arrival is not part of the check, only that each of the three came once.
        order.sort();
        QCOMPARE(order, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"

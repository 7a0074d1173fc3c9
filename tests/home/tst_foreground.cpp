// The home screen's refresh on coming back to the foreground.
#include "demomail.h"

#include "home/home.h"
#include "theme.h"

#include <QApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

class TestForeground : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { pellmoraTheme(false); }

    // The application starts in a real state (Qt reports inactive until a
    // window is active, so this also stands for the unknown state); later
    // lifecycle changes are announced as the platform would.
    void refreshOnReturnToTheForeground_data()
    {
        QTest::addColumn<bool>("startActive");
        QTest::addColumn<QList<int>>("changes");
        QTest::addColumn<int>("refreshes");
        const int active = Qt::ApplicationActive;
        const int inactive = Qt::ApplicationInactive;
        const int hidden = Qt::ApplicationHidden;
        const int suspended = Qt::ApplicationSuspended;
        // Qt reports inactive only until a window was first active: these rows come first.
        QTest::newRow("inactive at start -> active") << false << QList<int>{active} << 1;
        QTest::newRow("inactive at start -> active -> active") << false << QList<int>{active, active} << 1;
        QTest::newRow("inactive at start -> hidden") << false << QList<int>{hidden} << 0;
        QTest::newRow("active at start -> active") << true << QList<int>{active} << 0;
        QTest::newRow("active -> inactive -> active") << true << QList<int>{inactive, active} << 1;
        QTest::newRow("active -> hidden -> active") << true << QList<int>{hidden, active} << 1;
        QTest::newRow("active -> suspended -> hidden -> active") << true << QList<int>{suspended, hidden, active} << 1;
        QTest::newRow("active -> hidden -> active, twice") << true << QList<int>{hidden, active, hidden, active} << 2;
    }

    void refreshOnReturnToTheForeground()
    {
        QFETCH(bool, startActive);
        QFETCH(QList<int>, changes);
        QFETCH(int, refreshes);

        std::unique_ptr<QWidget> other;
        if (startActive) {
            other = std::make_unique<QWidget>();
            other->show();
            other->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(other.get()));
        }
        QTRY_COMPARE(QGuiApplication::applicationState(),
                     startActive ? Qt::ApplicationActive : Qt::ApplicationInactive);

        QTemporaryDir directory;
        auto store = Demo::emptyStore(directory.path());
        MailHome home(store.get());
        QCOMPARE(home.inForeground(), startActive);
        // A refresh goes to a closed port and fails at once.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        store->server = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        store->token = QStringLiteral("token");

        int seen = 0;
        for (const int state : changes) {
            Q_EMIT qApp->applicationStateChanged(Qt::ApplicationState(state));
            if (store->syncCount > 0)
                ++seen;
            QTRY_COMPARE(store->syncCount, 0);
        }
        QCOMPARE(seen, refreshes);
    }
};

QTEST_MAIN(TestForeground)
#include "tst_foreground.moc"

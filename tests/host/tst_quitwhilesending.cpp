// Quitting while a sent message waits out its undo delay, against the real
// stand-in service: Quit (Ctrl+Q, the tray's Quit) and SIGTERM send a
// message held with its files before the program ends, and one without
// files stays scheduled on the service; each reaches its recipient once, and
// the next start finds no copy of it left to send again.
#include "hostshell.h"

#include "activewindow.h"
#include "attachedfile.h"
#include "compose/compose.h"
#include "compose/composeeditor.h"
#include "home/home.h"
#include "memoryvault.h"
#include "outbox.h"
#include "preferences.h"
#include "rootscreen.h"
#include "syncfixture.h"
#include "theme.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryFile>
#include <QTextCursor>
#include <QToolButton>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

class TestQuitWhileSending : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        pellmoraTheme(false);
        Outbox::setSecondForTests(std::chrono::milliseconds(100));
    }

    void quitDuringTheDelay_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<int>("signal");
        QTest::newRow("Quit, scheduled") << false << 0;
        QTest::newRow("Quit, held with a file") << true << 0;
        QTest::newRow("SIGTERM, scheduled") << false << SIGTERM;
        QTest::newRow("SIGTERM, held with a file") << true << SIGTERM;
    }
    void quitDuringTheDelay()
    {
        QFETCH(bool, withFile);
        QFETCH(int, signal);
        ServiceFixture fixture;
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
        const QString email = fixture.newAccount();
        const QString to = fixture.newAccount();
        const QString token = fixture.service.login(email, fixture.password);
        const QString toToken = fixture.service.login(to, fixture.password);
        // Thirty seconds (three here): far beyond the test's own steps.
        fixture.service.call("PATCH", u"/api/native/preferences/"_s, token, {{u"undo_send_seconds"_s, 30}});
        const auto delivered = [&] {
            const QJsonArray list = fixture.service.call("GET", u"/api/native/messages/"_s, toToken)
                                            .value(u"body"_s).toObject().value(u"messages"_s).toArray();
            return int(list.size());
        };

        QTemporaryDir data;
        auto entries = std::make_shared<MemoryVault::Entries>();
        entries->insert(u"server"_s, fixture.service.origin());
        entries->insert(u"token"_s, token);
        entries->insert(u"email"_s, email);
        StoreOptions options;
        options.dataDirectory = data.path();
        options.origins.development = fixture.service.origin();
        auto shell = std::make_unique<HostShell>();
        QPointer<QMainWindow> window = shell->openMainWindow(
                std::make_unique<MailStore>(std::make_unique<MemoryVault>(entries), options));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        RootScreen *root = shell->root();
        QTRY_VERIFY(root->isStarted());
        MailStore *store = root->store();
        QTRY_VERIFY_WITH_TIMEOUT(store->preferencesRead && !store->mailboxes.isEmpty() && !store->syncing, 10000);
        QCOMPARE(Outbox::delaySeconds(*store), 30);
        auto *home = qobject_cast<MailHome *>(root->screen());
        QVERIFY(home);

        home->compose();
        Compose *screen = nullptr;
        QTRY_VERIFY((screen = window->findChild<Compose *>(u"compose"_s)) && screen->isVisible());
        screen->findChild<QLineEdit *>(u"toField"_s)->setText(to);
        screen->findChild<QLineEdit *>(u"subjectField"_s)->setText(u"Sent as the program ends"_s);
        screen->editor()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(screen->editor(), u"See you on Saturday."_s);
        AttachedFile file;
        if (withFile)
            QVERIFY(file.attachTo(screen, "The plan for Saturday.\n"));
        QVERIFY(makeActive(screen));
        QTest::keyClick(screen->editor(), Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!window->findChild<Compose *>(u"compose"_s));
        QCOMPARE(delivered(), 0);

        if (signal) {
            QCOMPARE(::raise(signal), 0);
        } else {
            QAction *quit = nullptr;
            for (QAction *action : window->actions())
                if (action->text() == u"Quit"_s)
                    quit = action;
            QVERIFY(quit);
            quit->trigger();
        }
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 15000);
        // Held with its file: sent before the end. Scheduled: the service sends it at its time.
        QCOMPARE(delivered(), withFile ? 1 : 0);
        fixture.service.control(u"/control/clock/"_s, {{u"advance"_s, 120}});
        QTRY_COMPARE_WITH_TIMEOUT(delivered(), 1, 5000);
        shell.reset();

        // The next start: nothing of it waits on the device to go again.
        MailStore next(std::make_unique<MemoryVault>(entries), options);
        finish(next.loadCache());
        for (const Record &draft : std::as_const(next.drafts))
            QVERIFY2(!draft.isTrue(u"local") && !draft.has(u"held"), qPrintable(draft.text(u"subject")));
        QTest::qWait(1200);
        QCOMPARE(delivered(), 1);
    }
};

QTEST_MAIN(TestQuitWhileSending)
#include "tst_quitwhilesending.moc"

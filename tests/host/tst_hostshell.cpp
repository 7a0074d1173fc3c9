// The host shell on the desktop: a second start of the real program hands
// its arguments (a mailto: link) to the running one, the process outlives its
// windows, a notification click opens its message, and the focus rule around
// message bodies with clicks on a real web view.
#include "hostshell.h"

#include "../home/demomail.h"
#include "awaittask.h"
#include "compose/compose.h"
#include "compose/composeeditor.h"
#include "home/home.h"
#include "mailstore.h"
#include "notify.h"
#include "reading/messagebody.h"
#include "reading/bodyengine.h"
#include "reading/reader.h"
#include "rootscreen.h"
#include "singleinstance.h"
#include "theme.h"
#include "views/messagelistpane.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QWebEngineView>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

// Runs the shell inside the test process and drives it from outside: arguments, closing windows,
// signals, menu actions and clicks, with a real second process for the handover. Before each test
// and each data row, init() builds a new shell, and openSignedIn() gives it a store that the shell
// then owns and the tests reach through store(). The temporary directory is shared by the whole
// run, while the vault entries are made anew each time. Tests that quit judge the result by the
// window being destroyed and by what a second store reads back from the same directory.
class TestHostShell : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // Declared after the directory, so it is destroyed before the directory its store works in is
    // removed.
    std::unique_ptr<HostShell> m_shell;
    std::unique_ptr<SingleInstance> m_instance;
    // Kept beyond the shell, so a test can build a second vault on the same entries and act as the
    // next start.
    std::shared_ptr<MemoryVault::Entries> m_entries;

    // A signed-in main window whose service is unreachable, with the demo mail.
    void openSignedIn()
    {
        auto entries = m_entries = std::make_shared<MemoryVault::Entries>();
        entries->insert(u"server"_s, u"http://127.0.0.1:1"_s);
        entries->insert(u"token"_s, u"token"_s);
        StoreOptions options;
        options.dataDirectory = m_data.path();
        auto store = std::make_unique<MailStore>(std::make_unique<MemoryVault>(entries), options);
        // Set before the store is moved into the shell. quitSavesWhatWasTyped() turns it back on,
        // because its check needs the file.
        store->cacheEnabled = false;
        QMainWindow *window = m_shell->openMainWindow(std::move(store));
        window->show();
        // A failed check returns from this helper alone. Nothing follows the call in init(), and
        // Qt Test skips a test function whose init() failed.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        RootScreen *root = m_shell->root();
        QVERIFY(root);
        QTRY_VERIFY(root->isStarted());
        QVERIFY(qobject_cast<MailHome *>(root->screen()));
        // The mail goes in after the start has finished; announce() then reports the whole fill in
        // one step.
        Demo::fill(*root->store());
        root->store()->announce();
    }

    // There is no null check, so call this while the main window is up. After a quit, read the
    // results through a new store instead.
    MailStore *store() { return m_shell->root()->store(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Must come before a standard path is looked up, so that the single-instance location
        // falls inside the temporary directory.
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        // The application data path is built from these names: with no organization it is the
        // temporary directory plus "/Pellmora". The second process has to arrive at the same path
        // to find this one.
        QCoreApplication::setApplicationName(u"Pellmora"_s);
        QCoreApplication::setOrganizationName(QString());
        pellmoraTheme(false);
    }

    void init()
    {
        m_shell = std::make_unique<HostShell>();
        openSignedIn();
    }

    void cleanup()
    {
        // The instance goes before the shell its signal is connected to. In tests that made none,
        // this does nothing.
        m_instance.reset();
        m_shell.reset();
    }

    void keepsRunningWithoutWindows()
    {
        QVERIFY(!QApplication::quitOnLastWindowClosed());
        // The guarded pointer turns null if the window is deleted, so the check after the wait
        // tells a hidden window from a destroyed one.
        QPointer<QMainWindow> window = m_shell->mainWindow();
        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        window->close();
        // Time for a queued quit or a deferred delete to run; without it the checks below would
        // pass too early.
        QTest::qWait(200);
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        QCOMPARE(quitting.count(), 0);
        // The store lives on: the watch for new mail and notifications go on.
        QVERIFY(store()->token);
        m_shell->reopen();
        QTRY_VERIFY(window->isVisible());
    }

    // Quit right after typing, before the screen's own save: the text is
    // in the saved mail the next start reads.
    // A save that fails stops the first Quit with the screen up; the next Quit goes on.
    void quitSavesWhatWasTyped_data()
    {
        QTest::addColumn<bool>("firstSaveFails");
        QTest::addColumn<bool>("byKeys");
        // 0 means no signal: the row then quits by Ctrl+Q if byKeys is set, otherwise by
        // triggering the action.
        QTest::addColumn<int>("signal");
        QTest::newRow("saves") << false << false << 0;
        QTest::newRow("first save fails") << true << false << 0;
        QTest::newRow("Ctrl+Q on the screen") << false << true << 0;
        QTest::newRow("terminated") << false << false << SIGTERM;
        QTest::newRow("interrupted") << false << false << SIGINT;
    }
    void quitSavesWhatWasTyped()
    {
        QFETCH(bool, firstSaveFails);
        QFETCH(bool, byKeys);
        QFETCH(int, signal);
        store()->cacheEnabled = true;
        m_shell->handleArguments({QString(), u"mailto:someone@example.org"_s});
        QPointer<Compose> screen = m_shell->mainWindow()->findChild<Compose *>(u"compose"_s);
        QVERIFY(screen);
        // A directory where the file goes: the write fails.
        const QString cacheFile = store()->cacheFile();
        if (firstSaveFails) {
            // The file has to go first, as a directory cannot be made where a file stands. The
            // result is ignored because there may be no file yet.
            QFile::remove(cacheFile);
            QVERIFY(QDir().mkpath(cacheFile));
        }
        // The final check looks at how the body starts, so the text goes ahead of anything already
        // in the editor.
        screen->editor()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(screen->editor(), u"Typed just before quitting"_s);
        // Proves the text is still unsaved here, so finding it later is the work of the quit.
        QVERIFY(screen->hasUnsavedChanges());
        QAction *quit = nullptr;
        for (QAction *action : m_shell->mainWindow()->actions())
            if (action->text() == u"Quit"_s)
                quit = action;
        QVERIFY(quit);
        if (firstSaveFails) {
            quit->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(screen->errorText(), u"Could not save this draft on this device. Try again."_s,
                                      10000);
            // The error alone does not prove that the quit stopped; a quit that carried on would
            // take the screen down during this wait.
            QTest::qWait(300);
            QVERIFY(screen && screen->isVisible());
            QVERIFY(m_shell->mainWindow());
            // Clears the way for the file, so the second quit can save.
            QVERIFY(QDir(cacheFile).removeRecursively());
        }
        QPointer<QMainWindow> window = m_shell->mainWindow();
        if (byKeys) {
            // A menu shown meanwhile keeps its own items.
            QMenu menu;
            menu.addAction(u"Only item"_s);
            menu.popup(screen->mapToGlobal(QPoint(20, 20)));
            QTRY_VERIFY(menu.isVisible());
            QCOMPARE(menu.actions().size(), 1);
            menu.close();
            // An open popup takes the keyboard, so Ctrl+Q has to wait until it is gone.
            QTRY_VERIFY(!QApplication::activePopupWidget());
            // The screen blocks the main window, whose Quit it is.
            screen->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(screen));
            QTest::keyClick(screen->editor(), Qt::Key_Q, Qt::ControlModifier);
        } else if (signal) {
            // The signal goes to this test program itself, which lives on to the wait below
            // because the shell turns the signal into a quit.
            QCOMPARE(::raise(signal), 0);
        } else {
            quit->trigger();
        }
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);

        StoreOptions options;
        options.dataDirectory = m_data.path();
        MailStore next(std::make_unique<MemoryVault>(m_entries), options);
        awaitTask(next.loadCache());
        // Demo drafts are skipped by their text. Comparing with a list of one catches a lost
        // draft, a draft saved twice and one left by an earlier row in the shared directory.
        QStringList typed;
        for (const Record &draft : std::as_const(next.drafts))
            if (draft.text(u"body").startsWith(u"Typed just before quitting"_s))
                typed.append(draft.text(u"recipient"));
        QCOMPARE(typed, QStringList({u"someone@example.org"_s}));
    }

    void secondStartHandsOverAMailtoLink()
    {
        m_instance = std::make_unique<SingleInstance>(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        // Claimed before the second process starts, so that this process is the running one and
        // the other has to hand over.
        QCOMPARE(m_instance->claim({}), SingleInstance::Role::Running);
        connect(m_instance.get(), &SingleInstance::argumentsReceived, m_shell.get(), &HostShell::handleArguments);
        // Closed first, so the visibility check at the end shows that the handover brought the
        // window back.
        m_shell->mainWindow()->close();
        QSignalSpy composed(m_shell.get(), &HostShell::composeOpened);

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_s, m_data.path());
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(PELLMORA_BINARY), {u"mailto:someone@example.org?subject=Hi&body=Secret"_s});
        QVERIFY(second.waitForStarted());
        // The long limit covers the start of a whole program, not just the handover.
        QTRY_COMPARE_WITH_TIMEOUT(composed.count(), 1, 20000);
        QCOMPARE(composed.first().first().toString(), u"someone@example.org"_s);
        // Addressed to the address only: the link's subject and body stay out.
        auto *screen = m_shell->mainWindow()->findChild<Compose *>(u"compose"_s);
        QVERIFY(screen);
        QCOMPARE(screen->title(), u"New message"_s);
        const QString content = screen->snapshot();
        // Shows that the snapshot does hold what the screen contains; otherwise the missing body
        // text below would prove nothing.
        QVERIFY(content.contains(u"someone@example.org"_s));
        QVERIFY(!content.contains(u"Secret"_s));
        // The event loop above may already have seen it finish; waitForFinished() is false then.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The running copy came back instead of a second one.
        QVERIFY(m_shell->mainWindow()->isVisible());
        if (qEnvironmentVariableIsSet("PELLMORA_SHOTS")) {
            QTest::qWait(300);
            QWidget *window = m_shell->mainWindow();
            QPixmap shot = window->grab();
            QPainter painter(&shot);
            // The compose screen is a window of its own and is not in the main window's grab. It
            // is painted at the difference of the two origins: (140, 90) against (100, 50) gives
            // (40, 40).
            painter.drawPixmap(screen->mapToGlobal(QPoint()) - window->mapToGlobal(QPoint()), screen->grab());
            painter.end();
            QVERIFY(shot.save(qEnvironmentVariable("PELLMORA_SHOTS") + u"/mailto-compose.png"_s));
        }
    }

    void mailtoAddress_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("address");
        QTest::newRow("with subject") << u"mailto:someone@example.org?subject=Hi"_s << u"someone@example.org"_s;
        QTest::newRow("upper case") << u"MAILTO:a@b.example"_s << u"a@b.example"_s;
        QTest::newRow("encoded") << u"mailto:%3Ch1%3Ex%3C/h1%3E@b.example"_s << u"<h1>x</h1>@b.example"_s;
        // The escapes are decoded before the address is cut: %0D%0A becomes a line break, and what
        // follows it is dropped.
        QTest::newRow("header after a line break") << u"mailto:a@b.example%0D%0ABcc:evil@c.example"_s
                                                   << u"a@b.example"_s;
        QTest::newRow("bare line feed") << u"mailto:a@b.example%0Acc:evil@c.example?subject=x"_s << u"a@b.example"_s;
        // Unlike a line break, the override character is taken out and the text after it is kept,
        // which leaves "ab".
        QTest::newRow("direction override") << u"mailto:a%E2%80%AEb@c.example"_s << u"ab@c.example"_s;
        // Cutting at the break leaves nothing in front of it, so there is no address, although one
        // follows.
        QTest::newRow("only a line break") << u"mailto:%0D%0Aevil@c.example"_s << QString();
        QTest::newRow("no address") << u"mailto:?subject=Hi"_s << QString();
        QTest::newRow("web") << u"https://example.org"_s << QString();
        QTest::newRow("option") << u"--development"_s << QString();
        // 7 + 5000 + 10 = 5017 characters, otherwise well formed, so length is the reason for the
        // refusal.
        QTest::newRow("too long") << u"mailto:"_s + QString(5000, u'a') + u"@b.example"_s << QString();
    }
    void mailtoAddress()
    {
        QFETCH(QString, argument);
        QFETCH(QString, address);
        // A missing result and an empty address count as the same here.
        QCOMPARE(HostShell::mailtoAddress(argument).value_or(QString()), address);
    }

    void notificationClickOpensItsMessage()
    {
        const qint64 id = store()->messages[3].id().value();
        m_shell->mainWindow()->close();
        m_shell->openMessage(id);
        QTRY_VERIFY(m_shell->mainWindow()->isVisible());
        QCOMPARE(store()->selectedId, id);
        // Unknown notifications (another program's) change nothing.
        NotificationClicks::instance()->invoked(4242, u"default"_s);
        QCOMPARE(store()->selectedId, id);
    }

    void clicksMoveFocusAroundTheBody()
    {
        QMainWindow *window = m_shell->mainWindow();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *home = qobject_cast<MailHome *>(m_shell->root()->screen());
        Record message = store()->messages.first();
        message.set(u"has_html"_s, true);
        message.set(u"html"_s, u"<p>Body text to select</p>"_s);
        store()->choose(message.id().value());
        QWebEngineView *view = nullptr;
        // The body is tested first because it may not exist yet on early tries; the view is
        // assigned inside the condition, so each try looks again.
        QTRY_VERIFY(home->reader()->body() && (view = home->reader()->body()->findChild<QWebEngineView *>()));
        // The engine's render widget appears once the page is loaded; presses land on it.
        QTRY_VERIFY_WITH_TIMEOUT(view->focusProxy() != nullptr, 10000);
        QWidget *surface = view->focusProxy();
        // Asks the window for its own focus widget, which may be null. The view, a child of it and
        // the render widget all count as the body.
        const auto inBody = [&] {
            QWidget *focus = window->focusWidget();
            return focus && (focus == view || view->isAncestorOf(focus) || focus == surface);
        };
        // Opening the message must not have moved focus into the body, or the click below would
        // prove nothing.
        QVERIFY(!inBody());

        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(inBody());
        QWidget *focusedInside = window->focusWidget();
        // A second click inside keeps focus where it is (a selection would survive).
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(30, 20));
        QCOMPARE(window->focusWidget(), focusedInside);

        // A click on the list takes focus back; the arrow key then reaches the list.
        QWidget *list = home->messageList();
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(list->width() / 2, list->height() - 5));
        QTRY_VERIFY(window->focusWidget() && !inBody());
        // Read after the click, so a selection made by the click itself is not credited to the
        // arrow key.
        const std::optional<qint64> before = store()->selectedId;
        // Sent to whichever widget has focus, not to the list directly, so it also tests where the
        // click put the focus.
        QTest::keyClick(window->focusWidget(), Qt::Key_Down);
        QTRY_VERIFY(store()->selectedId != before);
    }
};

// Written out instead of using QTEST_MAIN, because Qt WebEngine needs custom URL schemes
// registered before the application object exists.
int main(int argc, char **argv)
{
    registerBodyScheme();
    QApplication app(argc, argv);
    // Declared after the application, so the shell and its widgets are gone before the application
    // is destroyed.
    TestHostShell test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostshell.moc"

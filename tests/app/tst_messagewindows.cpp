// A message window and the main window's store driven together against the
// stand-in service: what the window changes reaches the main lists and the
// saved mail, what it removes only once the service took it, and a window or
// main window that goes away mid-request breaks nothing.
#include "activewindow.h"
#include "attachedfile.h"
#include "compose/compose.h"
#include "compose/composeeditor.h"
#include "compose/contacts.h"
#include "home/home.h"
#include "mainchannel.h"
#include "messagewindowapp.h"
#include "messagewindows.h"
#include "notice.h"
#include "outbox.h"
#include "preferences.h"
#include "reading/attachmentbar.h"
#include "reading/bodyengine.h"
#include "reading/messagebody.h"
#include "reading/reader.h"
#include "views/messagelistpane.h"
#include "sharedmemoryvault.h"
#include "syncfixture.h"
#include "syncmerge.h"
#include "theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Drives windows and main store in one process. The service fixture is shared by the tests, but
// each test asks it for a new account through mainWith(), so mail from one does not show up in the
// next. Windows and service faults outlive a test that stops at a failed check; cleanup() takes
// care of both.
class TestMessageWindows : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;

    // What stands for the main window in a test: the account, the device that owns its store, and
    // the id of the delivered message. It is a local of the test, so the store is gone before
    // cleanup() deletes the windows still open.
    struct Main
    {
        QString email;
        std::unique_ptr<Device> device;
        qint64 id = 0;
    };

    // A synced main window's store listening to windows, with one new message.
    Main mainWith(const QJsonObject &extra = {})
    {
        // The caller's fields go to the service as they are; the body is filled in only where the
        // caller gave none, as the checks for "Hello from the window" rely on it.
        Main m;
        m.email = fixture.newAccount();
        QJsonObject message = extra;
        if (!message.contains(u"html"_s))
            message.insert(u"html"_s, u"<p>Hello from the window</p>"_s);
        m.id = fixture.deliver(m.email, u"Window test"_s, message);
        m.device = std::make_unique<Device>(fixture.service.origin());
        // The options are copied out before the assignment destroys the store they come from. The
        // swap also has to come before signIn(), so that the session lands in the store the test
        // goes on with.
        const StoreOptions options = m.device->store->options();
        m.device->store = std::make_unique<MailStore>(std::make_unique<SharedMemoryVault>(m.device->vault), options);
        fixture.signIn(*m.device, m.email);
        // Send goes at once from these windows, as with "Undo send" off, unless a test turns the delay on.
        fixture.service.call("PATCH", u"/api/native/preferences/"_s, *(*m.device)->token, {{u"undo_send_seconds"_s, 0}});
        // The order matters: sync() fetches the delivered message, saveCache() writes it where
        // saved() and the windows' stores look, and listening starts last, with the store that
        // stays.
        finish((*m.device)->sync());
        finish((*m.device)->saveCache());
        listenToMessageWindows(m.device->store.get());
        return m;
    }

    static QList<MessageWindowApp *> windows()
    {
        // Hidden windows are left out: one that has finished and waits to be freed no longer
        // counts as open.
        QList<MessageWindowApp *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *app = qobject_cast<MessageWindowApp *>(w); app && app->isVisible())
                found.append(app);
        return found;
    }

    // Opens the message as a double-click does and waits for the window's store.
    static MessageWindowApp *open(Main &m, MailHome *home = nullptr)
    {
        // With a home the list's own signal is emitted, so the main window's handling of it is
        // tested too; without one the call is made directly on the store. Either way the caller
        // gets null when no loaded window appears in time, and has to check for it.
        if (home) {
            // The list's double-click.
            Q_EMIT home->messageList()->openInWindowRequested(*(*m.device)->message(m.id));
        } else if (!finish(MessageWindows::openInWindow(m.device->store.get(), m.id))) {
            return nullptr;
        }
        // Waits for exactly one visible window. A second one left open would let this run out
        // after 10 seconds and return null, so a test opens its window with no other on screen.
        if (!QTest::qWaitFor([] { return windows().size() == 1; }, 10000))
            return nullptr;
        MessageWindowApp *window = windows().first();
        // The window may have loaded during the wait above. isLoaded() is therefore asked before
        // waiting, since a signal already sent would not come again and the wait would run its
        // full 10 seconds.
        QSignalSpy loaded(window, &MessageWindowApp::loaded);
        if (!window->isLoaded() && !loaded.wait(10000))
            return nullptr;
        return window;
    }

    // The main window's saved mail, read back as the next start would.
    static std::optional<Record> saved(Main &m)
    {
        // A second store over the same vault entries and options reads the file the main store
        // wrote. Nothing is taken from the live store, so a change shows up here only after it has
        // been saved.
        StoreOptions options = m.device->store->options();
        MailStore reader(std::make_unique<MemoryVault>(m.device->vault), options);
        finish(reader.loadCache());
        const qsizetype at = indexOfId(reader.messages, m.id);
        // Empty when the saved mail does not hold the message. The record is copied because the
        // store it was read into ends with this function.
        return at < 0 ? std::nullopt : std::optional<Record>(reader.messages[at].copy());
    }

    // For use while the main store still holds the message: the result is dereferenced without a
    // check. Tests that expect a removal ask message() directly.
    static Record mainRecord(Main &m) { return *(*m.device)->message(m.id); }

private Q_SLOTS:
    // Runs once for the class. The theme is set before the first widget is made, and a service
    // that does not start fails the run here with its own error text.
    void initTestCase()
    {
        pellmoraTheme(false);
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
    }

    // Qt Test calls this after failed tests as well. The windows are deleted, not closed, because
    // a closing window may first wait for a message it still has to send. Clearing the faults
    // matters for those set with a high count, which would otherwise hit the next test's requests.
    void cleanup()
    {
        for (MessageWindowApp *w : windows())
            delete w;
        fixture.service.clearFaults();
    }

    // Follows one change at a time along its path: the button in the window, the main store's
    // record, then the saved mail. Each step is waited for, as the report and the write come after
    // the click.
    void opensWithTheBodyAndReportsReadAndFlag()
    {
        Main m = mainWith();
        // The main window itself, to see its list follow.
        MailHome home(m.device->store.get());
        home.resize(1200, 760);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        MessageWindowApp *window = open(m, &home);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), u"Window test"_s);
        // The main window loaded the body before the window opened.
        QVERIFY(mainRecord(m).text(u"html").contains(u"Hello from the window"_s));
        const Record shown = *MessageWindows::current(*window->store(), m.id);
        QVERIFY(shown.text(u"html").contains(u"Hello from the window"_s));
        QVERIFY(window->errorText().isEmpty());
        // The body view of the window shows it.
        QTRY_VERIFY_WITH_TIMEOUT(window->reader()->body()
                                     && window->reader()->body()->loadedDocument().contains(u"Hello from the window"_s),
                                 15000);
        QVERIFY(!shown.has(u"summarizing"));
        // The window has a store of its own, so token, connection and mailboxes show that it read
        // the session itself and did not borrow the main window's.
        QVERIFY(window->store()->token.has_value());
        QVERIFY(!window->store()->offline);
        QVERIFY(!window->store()->mailboxes.isEmpty());
        // Opening in a window does not mark it read; the reader's own buttons do.
        QVERIFY(MailStore::isUnread(mainRecord(m)));
        // The button's object name follows the message's state. Once the message is read,
        // "tool:Mark as read" gives way to "tool:Mark as unread", which is how the test sees that
        // the window's own reader followed.
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QToolButton *>(u"tool:Mark as read"_s), 5000);
        QTest::mouseClick(window->findChild<QToolButton *>(u"tool:Mark as read"_s), Qt::LeftButton);
        QTRY_VERIFY(mainRecord(m).isTrue(u"is_read"));
        QTRY_VERIFY(saved(m) && saved(m)->isTrue(u"is_read"));
        QTRY_VERIFY(window->findChild<QToolButton *>(u"tool:Mark as unread"_s));
        // The pictures are extras: the results of mkpath() and save() are not checked, so a
        // machine without this directory loses the pictures and the test goes on.
        QDir().mkpath(u"/work/shots/windows"_s);
        QTest::qWait(400);
        window->grab().save(u"/work/shots/windows/window-body.png"_s);
        QTest::mouseClick(window->findChild<QToolButton *>(u"tool:Mark as unread"_s), Qt::LeftButton);
        QTRY_VERIFY(mainRecord(m).isFalse(u"is_read"));
        QTRY_VERIFY(saved(m) && saved(m)->isFalse(u"is_read"));
        // The record and the file are already right at this point; the pause gives the list time
        // to repaint for the picture.
        QTest::qWait(300);
        home.grab().save(u"/work/shots/windows/list-follows-unread.png"_s);
        // The read state is passed as nullopt, so this change concerns the flag alone.
        window->store()->setMessageState(m.id, std::nullopt, true);
        QTRY_VERIFY(mainRecord(m).isTrue(u"flagged"));
        QTRY_VERIFY(saved(m) && saved(m)->isTrue(u"flagged"));
        // The window's store wrote nothing itself: the file is the main window's.
        QCOMPARE(window->store()->cacheEnabled, false);
    }

    void archiveReportsRemovalOnceTheServiceTookIt()
    {
        Main m = mainWith();
        MessageWindowApp *window = open(m);
        QVERIFY(window);
        // The window frees itself after a successful archive, so a QPointer is needed to see it
        // go; the plain pointer must not be used after that.
        QPointer<MessageWindowApp> guard(window);
        // The service holds its answer for 0.8 s, so the look after 300 ms falls inside the open
        // request. That is the moment when window and main store have to differ; the closing
        // notice and the removal in the main window follow the answer.
        fixture.service.fault({{u"path"_s, u"/api/native/messages/%1/action/"_s.arg(m.id)}, {u"stall"_s, 0.8}});
        window->respond(u"archive"_s);
        QTest::qWait(300);
        // The window's list already dropped it; the main window has not heard yet.
        QVERIFY(!MessageWindows::current(*window->store(), m.id));
        QVERIFY((*m.device)->message(m.id));
        QTRY_COMPARE(window->closingNotice(), u"Archived"_s);
        window->grab().save(u"/work/shots/windows/archived.png"_s);
        QTRY_VERIFY(!(*m.device)->message(m.id));
        QTRY_VERIFY(!saved(m));
        // Hidden after 700 ms and freed.
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 3000);
    }

    void refusedMoveStaysEverywhere()
    {
        Main m = mainWith();
        MessageWindowApp *window = open(m);
        QVERIFY(window);
        // The refusal is set for three requests, so a repeated attempt would be refused as well.
        // The error text in the body is what the notice has to show, word for word.
        fixture.service.fault({{u"path"_s, u"/api/native/messages/%1/action/"_s.arg(m.id)}, {u"count"_s, 3},
                               {u"status"_s, 500}, {u"body"_s, u"{\"error\":\"Storage is full.\"}"_s}});
        window->respond(u"delete"_s);
        QTRY_VERIFY(currentNotice(window));
        QCOMPARE(currentNotice(window)->findChild<QLabel *>(u"noticeText"_s)->text(), u"Storage is full."_s);
        // The window drops a message as soon as the action starts, so finding it here means it was
        // put back after the refusal.
        QVERIFY(MessageWindows::current(*window->store(), m.id));
        QVERIFY(window->closingNotice().isEmpty());
        // A removal that should not have been reported would need a moment to arrive; without the
        // pause the next check could pass too early.
        QTest::qWait(200);
        QVERIFY((*m.device)->message(m.id));
    }

    void actionsLeftToTheMainWindow_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("notice");
        // The expected text is taken from MessageWindows itself, so rewording it does not break
        // these rows. An empty notice in the rows for sent mail means that the action has to pass
        // without a word.
        QTest::newRow("snooze") << u"inbox"_s << u"snooze"_s << MessageWindows::mainWindowOnlyText();
        QTest::newRow("move") << u"inbox"_s << u"move"_s << MessageWindows::mainWindowOnlyText();
        QTest::newRow("sent archive") << u"sent"_s << u"archive"_s << QString();
        QTest::newRow("sent delete") << u"sent"_s << u"delete"_s << QString();
    }
    void actionsLeftToTheMainWindow()
    {
        QFETCH(QString, folder);
        QFETCH(QString, action);
        QFETCH(QString, notice);
        Main m = mainWith({{u"folder"_s, folder}});
        MessageWindowApp *window = open(m);
        QVERIFY(window);
        window->respond(action);
        if (notice.isEmpty()) {
            // That nothing appears cannot be waited for with QTRY_VERIFY, which would succeed at
            // once. A fixed pause gives a notice time to show up before the check.
            QTest::qWait(300);
            QVERIFY(!currentNotice(window));
        } else {
            QTRY_VERIFY(currentNotice(window));
            QCOMPARE(currentNotice(window)->findChild<QLabel *>(u"noticeText"_s)->text(), notice);
        }
        // Holds for all four rows: the window stays open and the message stays in both stores,
        // whether or not a notice was shown.
        QVERIFY(window->closingNotice().isEmpty());
        QVERIFY(MessageWindows::current(*window->store(), m.id));
        QVERIFY((*m.device)->message(m.id));
    }

    void closingMidRequestReportsNothing_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("archive") << u"action/"_s;
        QTest::newRow("state") << u"state/"_s;
    }
    void closingMidRequestReportsNothing()
    {
        QFETCH(QString, request);
        Main m = mainWith();
        MessageWindowApp *window = open(m);
        QVERIFY(window);
        // The row's request is the last part of the path, so for message 7 and "state/" the answer
        // to /api/native/messages/7/state/ is held for 0.6 s. The window is closed after 0.1 s,
        // well within that time.
        fixture.service.fault({{u"path"_s, u"/api/native/messages/%1/"_s.arg(m.id) + request}, {u"stall"_s, 0.6}});
        if (request == u"state/")
            window->store()->setMessageState(m.id, true, std::nullopt);
        else
            window->respond(u"archive"_s);
        // A state change is told at once, as the main window's own is shown at once.
        QTest::qWait(100);
        // Counting starts after the pause, so the immediate report of the state change is not
        // counted. What is left to catch is a second report, sent when the answer comes in after
        // the window was closed.
        int changes = 0;
        connect(m.device->store.get(), &MailStore::changed, this, [&changes] { ++changes; });
        window->close();
        // Twice the length of the stall, so an answer that arrived late would have had time to
        // reach the main store.
        QTest::qWait(1200);
        QCOMPARE(changes, 0);
        QVERIFY((*m.device)->message(m.id));
    }

    void goneMainWindowIsIgnored()
    {
        Main m = mainWith();
        MessageWindowApp *window = open(m);
        QVERIFY(window);
        // Destroying the store has to take its listener off the channel. A call after that returns
        // false instead of reaching a store that no longer exists.
        m.device->store.reset();
        QVERIFY(!MainChannel::hasListener());
        QVERIFY(!MainChannel::call(u"state"_s, {{u"id"_s, m.id}, {u"is_read"_s, false}, {u"flagged"_s, false}}));
        // The archive itself goes to the service, so the window finishes it and says so even with
        // nobody to report to.
        window->respond(u"archive"_s);
        QTRY_COMPARE(window->closingNotice(), u"Archived"_s);
    }

    void channelCarriesOnlyItsTwoCalls_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<bool>("applied");
        // "applied" tells whether the main store's message is unread afterwards. Only the first
        // row is well formed; the others have an unknown method or a value of the wrong type and
        // must leave the message both read and in place.
        QTest::newRow("state") << u"state"_s << QJsonObject{{u"is_read"_s, false}} << true;
        QTest::newRow("other method") << u"delete"_s << QJsonObject{} << false;
        QTest::newRow("id as text") << u"removed"_s << QJsonObject{{u"id"_s, u"1"_s}} << false;
        QTest::newRow("fractional id") << u"removed"_s << QJsonObject{{u"id"_s, 1.5}} << false;
        QTest::newRow("state as text") << u"state"_s << QJsonObject{{u"is_read"_s, u"no"_s}} << false;
    }
    void channelCarriesOnlyItsTwoCalls()
    {
        QFETCH(QString, method);
        QFETCH(QJsonObject, arguments);
        QFETCH(bool, applied);
        Main m = mainWith();
        // The fresh message is unread, so it is set to read first; otherwise the rows that expect
        // no change could not be told from the one that does. This relies on the Record returned
        // by mainRecord() sharing its data with the one in the store.
        mainRecord(m).set(u"is_read"_s, true);
        // Rows without an id get the real one, which is known only now. "other method" therefore
        // names an existing message, and it is the method alone that has to stop it.
        if (!arguments.contains(u"id"_s))
            arguments.insert(u"id"_s, m.id);
        MainChannel::call(method, arguments);
        QTest::qWait(100);
        QCOMPARE(mainRecord(m).isFalse(u"is_read"), applied);
        QVERIFY((*m.device)->message(m.id));
    }

    // A reply chosen while the window still reads the session waits for it,
    // so the compose screen gets its From mailbox and signature.
    // A new message to a person or a mailto: link waits the same way; when
    // the session cannot be read the waiting one is dropped.
    void replyWaitsForTheSession_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("signedIn");
        // For the signed-out rows the vault is empty, so the wait ends with an error and not with
        // a session.
        QTest::newRow("reply all") << u"reply_all"_s << true;
        QTest::newRow("new mail to") << u"write"_s << true;
        QTest::newRow("reply, signed out") << u"reply"_s << false;
        QTest::newRow("new mail to, signed out") << u"write"_s << false;
    }
    void replyWaitsForTheSession()
    {
        QFETCH(QString, action);
        QFETCH(bool, signedIn);
        Main m = mainWith();
        // The argument is the JSON text a message window is started with. The window is built here
        // by hand instead of through open(), because the test has to give it a store of its own.
        const QString argument = *finish(MessageWindows::windowArgument(m.device->store.get(), m.id));
        // Keeps the vault from answering until release(). isPending() turning true shows that the
        // window's store is waiting for it, which is the state this test needs.
        auto hold = std::make_shared<VaultHold>();
        auto entries = signedIn ? m.device->vault : std::make_shared<MemoryVault::Entries>();
        auto slow = std::make_unique<MailStore>(std::make_unique<MemoryVault>(entries, hold),
                                                m.device->store->options());
        auto window = std::make_unique<MessageWindowApp>(*messageWindowArguments(argument), std::move(slow));
        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(hold->isPending(), 5000);
        // A new message goes through the reader, which takes the address; respond() takes just the
        // name of an action.
        if (action == u"write") {
            QVERIFY(window->reader());
            window->reader()->onRespondTo(u"someone@example.org"_s);
        } else {
            window->respond(action);
        }
        // Checked while the vault is still held, so a compose screen at this point would have
        // opened without a session.
        QVERIFY(!window->findChild<Compose *>());
        hold->release();
        QTRY_VERIFY_WITH_TIMEOUT(window->isLoaded(), 5000);
        if (!signedIn) {
            // The error is shown, and the pause then gives a reply that was kept by mistake the
            // time to open.
            QCOMPARE(window->errorText(), u"Sign in to Pellmora first."_s);
            QTest::qWait(300);
            QVERIFY(!window->findChild<Compose *>());
            return;
        }
        Compose *compose = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((compose = window->findChild<Compose *>()) != nullptr, 5000);
        // The From mailbox is known only from the session, so a compose screen opened too early
        // would not have it. The account's first mailbox is the expected one.
        QCOMPARE(compose->fromMailbox().value_or(QString()), (*m.device)->mailboxes.first().idText());
    }

    // The window shows its message before it has read the session; the
    // attachments are asked for once it has, never failed for want of it.
    void attachmentsWaitForTheSession()
    {
        const QJsonArray files{QJsonObject{{u"name"_s, u"report.pdf"_s}, {u"type"_s, u"application/pdf"_s},
                                           {u"data"_s, u"aGVsbG8="_s}}};
        Main m = mainWith({{u"attachments"_s, files}});
        const QString argument = *finish(MessageWindows::windowArgument(m.device->store.get(), m.id));
        // The same hold as in replyWaitsForTheSession(): the window is on screen with its message
        // while its store still waits for the vault.
        auto hold = std::make_shared<VaultHold>();
        auto slow = std::make_unique<MailStore>(std::make_unique<MemoryVault>(m.device->vault, hold),
                                                m.device->store->options());
        auto window = std::make_unique<MessageWindowApp>(*messageWindowArguments(argument), std::move(slow));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(hold->isPending(), 5000);
        // The bar has to be there already, before release(): the message tells of its file without
        // any session.
        QVERIFY(window->reader() && window->reader()->attachmentBar());
        QVERIFY(window->reader()->attachmentBar()->isVisible());
        hold->release();
        QTRY_VERIFY_WITH_TIMEOUT(window->isLoaded(), 5000);
        // The final text is compared once the session is there. A request made too early and
        // recorded as failed would leave another text standing in the bar.
        QTRY_COMPARE_WITH_TIMEOUT(window->reader()->attachmentBar()->stateText(), u"1 attachment"_s, 10000);
    }

    // The window keeps the whole saved recent list: suggestions reach people
    // outside the conversation, the user's favourite languages are read, and
    // a sync from the window (after a send) announces nothing the main
    // window may have announced already.
    void windowStoreSeesTheSavedMail_data()
    {
        QTest::addColumn<QJsonObject>("folder");
        // An empty folder object means the usual way through open(). The other two rows describe a
        // live view and lead to a window built from a changed argument.
        QTest::newRow("inbox") << QJsonObject();
        QTest::newRow("live folder") << QJsonObject{{u"id"_s, u"INBOX.Old"_s}, {u"name"_s, u"Old"_s}, {u"mailbox_id"_s, 1}};
        QTest::newRow("all folders") << QJsonObject{{u"id"_s, u"__SEARCH__"_s}, {u"name"_s, u"All folders"_s},
                                                    {u"all"_s, true}};
    }
    void windowStoreSeesTheSavedMail()
    {
        QFETCH(QJsonObject, folder);
        Main m = mainWith();
        const qint64 other = fixture.deliver(m.email, u"Unrelated"_s,
                                             {{u"from"_s, u"Zelda Quartz <zelda.quartz@pellmora.test>"_s}});
        // The second message was delivered after mainWith() had synced and saved, so both steps
        // are repeated; otherwise it would be missing from the saved mail the window's store
        // reads.
        finish((*m.device)->sync());
        finish((*m.device)->saveCache());
        MailStore *main = m.device->store.get();
        // The language is saved through the main store before the window exists, so the window's
        // store has to come by it through its own reading of the preferences, which is waited for
        // further down.
        finish(Organizing::readPreferences(main));
        finish(Organizing::savePreferences(main, {{u"translate_languages"_s, QJsonArray{u"Greek"_s}}}));

        // Owns the window only when it is built by hand. One that came from open() belongs to the
        // application and is deleted in cleanup(); "window" points to either.
        std::unique_ptr<MessageWindowApp> owned;
        MessageWindowApp *window = nullptr;
        if (folder.isEmpty()) {
            window = open(m);
        } else {
            // As a window opened from a live view: the shown record is a live copy.
            const QString argument = *finish(MessageWindows::windowArgument(m.device->store.get(), m.id));
            // Turns the ordinary argument into one from a live view: the message becomes a copy
            // with id -1 marked live, and the folder is added. The window must then find its
            // message under -1, not under the saved id.
            QJsonObject json = QJsonDocument::fromJson(argument.toUtf8()).object();
            QJsonObject message = json.value(u"message"_s).toObject();
            message.insert(u"id"_s, -1);
            message.insert(u"live"_s, true);
            json.insert(u"message"_s, message);
            json.insert(u"folder"_s, folder);
            const QString text = QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
            auto side = std::make_unique<MailStore>(std::make_unique<MemoryVault>(m.device->vault),
                                                    m.device->store->options());
            owned = std::make_unique<MessageWindowApp>(*messageWindowArguments(text), std::move(side));
            owned->show();
            QTRY_VERIFY_WITH_TIMEOUT(owned->isLoaded(), 5000);
            QVERIFY(owned->errorText().isEmpty());
            QVERIFY(MessageWindows::current(*owned->store(), -1));
            window = owned.get();
        }
        QVERIFY(window);
        MailStore *store = window->store();
        // The unrelated message is not part of the conversation shown, so its presence means that
        // the whole saved list was kept. The suggestion for "zel" depends on that: the sender
        // appears in no other message here.
        QVERIFY(store->message(other));
        const QList<Contact> found = Contacts::suggestContacts(*store, u"zel");
        QVERIFY(!found.isEmpty());
        QCOMPARE(found.first().address, u"zelda.quartz@pellmora.test"_s);
        QTRY_VERIFY_WITH_TIMEOUT(store->preferencesRead, 5000);
        QCOMPARE(Organizing::favouriteLanguages(*store), QStringList{u"Greek"_s});

        // The vault is shared with the main window, so this entry is the main window's own mark.
        // With notifyAfter set back to 0 the new message looks unannounced to the window's store,
        // yet the sync must neither set a status nor move the mark.
        const QString cursor = m.device->vault->value(u"notify_after"_s);
        fixture.deliver(m.email, u"Arrived after the window opened"_s);
        store->notifyAfter = 0;
        finish(store->sync());
        QVERIFY(store->status.isEmpty());
        QCOMPARE(m.device->vault->value(u"notify_after"_s), cursor);
    }

    // A reply written in a window whose upload fails ends in the main
    // window's drafts and saved mail; with no main window to take it, or one
    // that cannot write it, the screen never says it was saved. Once the main
    // window holds it, only the main window uploads it.
    void windowDraftReachesTheMainWindow_data()
    {
        // "fail" and "back" go through both rounds of typing below; "none" and "unwritable" end in
        // the first, as there the draft can be saved nowhere.
        QTest::addColumn<QString>("mode");
        QTest::newRow("uploads fail") << u"fail"_s;
        QTest::newRow("no main window") << u"none"_s;
        QTest::newRow("main window cannot write") << u"unwritable"_s;
        QTest::newRow("service back after the first save") << u"back"_s;
    }
    void windowDraftReachesTheMainWindow()
    {
        QFETCH(QString, mode);
        Main m = mainWith();
        MessageWindowApp *window = open(m);
        QVERIFY(window);
        // Cuts off the next hundred requests for drafts, more than the test makes, so the uploads
        // go on failing until clearFaults().
        QVERIFY(fixture.service.fault({{u"path"_s, u"/api/native/drafts/"_s}, {u"drop"_s, true}, {u"count"_s, 100}}));
        // Replaces the main store's listener with none, which leaves the window without anyone to
        // hand its draft to.
        if (mode == u"none")
            MainChannel::listen(nullptr, {});
        if (mode == u"unwritable") {
            // A directory where the file goes: the main window's write fails.
            QVERIFY(QFile::remove((*m.device)->cacheFile()));
            QVERIFY(QDir().mkpath((*m.device)->cacheFile()));
        }
        window->respond(u"reply"_s);
        QPointer<Compose> compose = window->findChild<Compose *>();
        QVERIFY(compose);
        // Subject and body of each draft in the main window, used to look for stray copies and to
        // print them when the check fails.
        const auto mainDrafts = [&m]() {
            QStringList bodies;
            for (const Record &draft : std::as_const((*m.device)->drafts))
                bodies.append(draft.text(u"subject") + u": "_s + draft.text(u"body"));
            return bodies;
        };
        // The main window's newest draft, unsynced or already uploaded by it.
        const auto mainDraft = [&m]() -> QString {
            return (*m.device)->drafts.isEmpty() ? QString() : (*m.device)->drafts[0].text(u"body");
        };
        // The reply's body already holds the quoted message. Typing at the start puts the new text
        // in front of it, which is why the checks below compare with startsWith().
        compose->editor()->moveCursor(QTextCursor::Start);
        QString written;
        // Two rounds, because the second save meets a draft the main window already has and must
        // update it. "written" grows along, to "First thoughts, and second ones" in the end.
        for (const QString &typed : {u"First thoughts"_s, u", and second ones"_s}) {
            QTest::keyClicks(compose->editor(), typed);
            written += typed;
            if (mode == u"none" || mode == u"unwritable") {
                QTRY_COMPARE_WITH_TIMEOUT(compose->errorText(),
                                          u"Could not save this draft on this device. Try again."_s, 10000);
                QVERIFY(!compose->statusText().startsWith(u"Draft saved"_s));
                // Closing must not lose the text: as the draft is saved nowhere, the compose
                // screen has to stay. The test then deletes it directly, since asking it to close
                // would not work.
                compose->closeScreen();
                QTest::qWait(200);
                QVERIFY(compose && compose->isVisible());
                delete compose.data();
                return;
            }
            QTRY_VERIFY_WITH_TIMEOUT(compose->statusText().startsWith(u"Draft saved at "_s), 10000);
            // The status line alone would not do: the main store must hold the same text that the
            // window says is saved.
            QTRY_VERIFY(mainDraft().startsWith(written));
            if (mode == u"back" && written == u"First thoughts"_s) {
                // The main window uploads it; the window's old version must not be posted after it.
                fixture.service.clearFaults();
                finish((*m.device)->uploadDrafts());
                QCOMPARE((*m.device)->unsyncedDraftCount(), 0);
            }
        }
        compose->closeScreen();
        QTRY_VERIFY_WITH_TIMEOUT(compose.isNull(), 10000);
        // The draft was uploaded between the two saves. The second save has to end in that same
        // draft: one entry, nothing left to upload, and no text marked as a device copy.
        if (mode == u"back") {
            QTRY_COMPARE_WITH_TIMEOUT((*m.device)->unsyncedDraftCount(), 0, 10000);
            QCOMPARE((*m.device)->drafts.size(), 1);
            QVERIFY2(!mainDrafts().join(u'|').contains(u"(device copy)"_s), qPrintable(mainDrafts().join(u'|')));
            QVERIFY((*m.device)->drafts[0].text(u"body").startsWith(written));
            // A further sync brings in the service's version, so the count and text also hold for
            // what was stored there.
            finish((*m.device)->sync());
            QCOMPARE((*m.device)->drafts.size(), 1);
            QVERIFY((*m.device)->drafts[0].text(u"body").startsWith(written));
            return;
        }
        // Still one draft after two saves and the closing, kept by the main window because the
        // service is out of reach.
        QCOMPARE((*m.device)->unsyncedDraftCount(), 1);
        // The main window's saved mail holds it, and its next upload takes it to the service.
        const auto savedBody = [&m] {
            // Read from the file by a fresh store, as in saved(). An empty text when there is no
            // draft makes the wait below go on.
            MailStore reader(std::make_unique<MemoryVault>(m.device->vault), m.device->store->options());
            finish(reader.loadCache());
            return reader.drafts.isEmpty() ? QString() : reader.drafts[0].text(u"body");
        };
        QTRY_VERIFY(savedBody().startsWith(written));

        // A newer edit in the main window survives the window's next save of another draft.
        Record edited = (*m.device)->drafts[0].copy();
        const QString firstId = edited.idText();
        edited.set(u"body"_s, u"Changed in the main window"_s);
        (*m.device)->drafts[0] = edited;
        // The second reply makes the window report another draft. If it passed on its older
        // version of the first one too, the edit just made would be lost.
        window->respond(u"reply"_s);
        QPointer<Compose> second = window->findChild<Compose *>();
        QVERIFY(second);
        QTest::keyClicks(second->editor(), u"Another reply"_s);
        QTRY_VERIFY_WITH_TIMEOUT(second->statusText().startsWith(u"Draft saved at "_s), 10000);
        QTRY_COMPARE((*m.device)->drafts.size(), 2);
        // The place in the list is looked up by id, as the new draft may stand before or after the
        // first.
        const qsizetype first = SyncMerge::indexOfIdText((*m.device)->drafts, firstId);
        QVERIFY(first >= 0);
        QCOMPARE((*m.device)->drafts[first].text(u"body"), u"Changed in the main window"_s);
        second->closeScreen();
        QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), 10000);

        fixture.service.clearFaults();
        finish((*m.device)->uploadDrafts());
        QCOMPARE((*m.device)->unsyncedDraftCount(), 0);
    }

    // A reply sent from a message window waits out its undo delay there:
    // Undo brings its compose screen back in the window; closing the window
    // sends a reply held with its file first, and leaves a scheduled one to
    // the service. The main window lists it under Drafts as scheduled.
    void replyFromTheWindowWithUndo_data()
    {
        // The file decides where the reply waits: without one it is scheduled on the service, with
        // one it is held on the device until the window sends it.
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("undo");
        QTest::newRow("scheduled, Undo") << false << true;
        QTest::newRow("held, Undo") << true << true;
        QTest::newRow("scheduled, window closed") << false << false;
        QTest::newRow("held, window closed") << true << false;
    }
    void replyFromTheWindowWithUndo()
    {
        QFETCH(bool, withFile);
        QFETCH(bool, undo);
        // Shortens the outbox's second to 100 ms, so the 30 seconds of delay set below pass in
        // about 3.
        Outbox::setSecondForTests(std::chrono::milliseconds(100));
        Main m = mainWith();
        const QString token = *(*m.device)->token;
        // mainWith() turned the delay off. It is turned on again before the window opens, and the
        // window's store must have read it before Send, or the reply would go out at once.
        fixture.service.call("PATCH", u"/api/native/preferences/"_s, token, {{u"undo_send_seconds"_s, 30}});
        MessageWindowApp *window = open(m);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->store()->preferencesRead, 5000);
        QCOMPARE(Outbox::delaySeconds(*window->store()), 30);
        const QString subject = u"Re: Window test"_s;
        // Asks the service, not a store, how many messages with this subject lie in the sent
        // folder. That makes it the measure for sent too early, not at all, or twice.
        const auto sentCopies = [&] {
            const QJsonArray list = fixture.service.call("GET", u"/api/native/messages/"_s, token)
                                            .value(u"body"_s).toObject().value(u"messages"_s).toArray();
            int count = 0;
            for (const QJsonValue &message : list)
                count += message.toObject().value(u"subject"_s).toString() == subject
                         && message.toObject().value(u"folder"_s).toString() == u"sent"_s;
            return count;
        };
        const auto scheduledInMain = [&] {
            for (const Record &draft : std::as_const((*m.device)->drafts))
                if (draft.text(u"subject") == subject && draft.has(u"send_at"))
                    return true;
            return false;
        };

        window->respond(u"reply"_s);
        Compose *compose = nullptr;
        QTRY_VERIFY((compose = window->findChild<Compose *>()) && compose->isVisible());
        compose->editor()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(compose->editor(), u"Thanks, that works for me."_s);
        // Declared outside the if, so that the attached file lives on through sending and undo.
        AttachedFile file;
        if (withFile)
            QVERIFY(file.attachTo(compose, "Notes.\n"));
        // The window must be active for Ctrl+Return to reach the editor as it would for a user.
        QVERIFY(makeActive(compose));
        QTest::keyClick(compose->editor(), Qt::Key_Return, Qt::ControlModifier);
        // The compose screen goes away once it has sent, so the failure message reads its error
        // through a QPointer.
        const QPointer<Compose> sent(compose);
        QTRY_VERIFY2(!window->findChild<Compose *>(), qPrintable(sent ? sent->errorText() : QString()));
        // With a file it shows once the message is sealed on the device.
        QWidget *notice = nullptr;
        // The single = is intended: the macro repeats the assignment until a notice is there.
        QTRY_VERIFY(notice = currentNotice(window));
        QCOMPARE(notice->findChild<QLabel *>(u"noticeText"_s)->text(), u"Sending…"_s);
        // Holds in all four rows: the main window lists the reply as scheduled whether the service
        // or the window is keeping it.
        QTRY_VERIFY_WITH_TIMEOUT(scheduledInMain(), 5000);

        if (undo) {
            QTest::mouseClick(notice->findChild<QPushButton *>(u"noticeAction"_s), Qt::LeftButton);
            Compose *back = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((back = window->findChild<Compose *>()) && back->isVisible(), 10000);
            QCOMPARE(back->title(), u"Reply"_s);
            QVERIFY(back->plainBody().startsWith(u"Thanks, that works for me."_s));
            QCOMPARE(back->attachments().size(), withFile ? 1 : 0);
            // Off the schedule everywhere: on the service and in the main window's list.
            QTRY_VERIFY_WITH_TIMEOUT(!scheduledInMain(), 5000);
            const QJsonArray drafts = fixture.service.call("GET", u"/api/native/drafts/"_s, token)
                                              .value(u"body"_s).toObject().value(u"drafts"_s).toArray();
            for (const QJsonValue &draft : drafts)
                QVERIFY(!draft.toObject().contains(u"send_at"_s));
            // Nothing is left to send it: the window's outbox holds nothing.
            QVERIFY(Outbox::existing(window->store())->isSettled());
            // A request already on its way would need a moment to arrive, so the sent folder is
            // counted after a short pause.
            QTest::qWait(300);
            QCOMPARE(sentCopies(), 0);
            delete back;
            return;
        }
        // The window frees itself when it is done, which can take as long as sending the held
        // reply; hence the guard and the long timeout.
        QPointer<MessageWindowApp> guard(window);
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 15000);
        // Tells the two ways apart at the moment the window is gone. A held reply has been sent by
        // then, so the count is 1; a scheduled one is still waiting on the service, so it is 0 and
        // becomes 1 in the next check.
        QCOMPARE(sentCopies(), withFile ? 1 : 0);
        QTRY_COMPARE_WITH_TIMEOUT(sentCopies(), 1, 10000);
        // Time for a second copy to turn up, should both window and service have sent the reply.
        QTest::qWait(1200);
        QCOMPARE(sentCopies(), 1);
    }

    // A reply the main window holds for a window meets, in the main window's
    // upload, a version another device changed or sent. The window's later
    // saves go on in the user's own copy: no copy per save, the other
    // device's version untouched, and Send from the window goes out.
    void windowDraftAfterAConflictInTheMainWindow_data()
    {
        // Three histories for one draft: untouched elsewhere, changed by another device, or sent
        // by it. The first shows what the saves do without a conflict.
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("no other device") << QString();
        QTest::newRow("changed on another device") << u"changed"_s;
        QTest::newRow("sent on another device") << u"sent"_s;
    }
    void windowDraftAfterAConflictInTheMainWindow()
    {
        QFETCH(QString, elsewhere);
        const bool sentElsewhere = elsewhere == u"sent";
        Main m = mainWith();
        MessageWindowApp *window = open(m);
        QVERIFY(window);
        // With uploads cut off, the first save ends up in the main window, which makes the main
        // window the one that uploads it later.
        QVERIFY(fixture.service.fault({{u"path"_s, u"/api/native/drafts/"_s}, {u"drop"_s, true}, {u"count"_s, 100}}));
        window->respond(u"reply"_s);
        QPointer<Compose> compose = window->findChild<Compose *>();
        QVERIFY(compose);
        compose->editor()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(compose->editor(), u"Mine"_s);
        QTRY_VERIFY_WITH_TIMEOUT(compose->statusText().startsWith(u"Draft saved at "_s), 10000);
        QCOMPARE((*m.device)->unsyncedDraftCount(), 1);
        // The draft keeps this id through the upload: the other device is asked for it under the
        // same one, and at the end it tells that device's version from the user's copy.
        const QString id = (*m.device)->drafts[0].idText();

        // The main window uploads it; another device then changes or sends it.
        fixture.service.clearFaults();
        finish((*m.device)->uploadDrafts());
        QCOMPARE((*m.device)->unsyncedDraftCount(), 0);
        // A second device with the same account and a store of its own. It has to sync after the
        // upload above, or it would not know the draft.
        Device other(fixture.service.origin());
        fixture.signIn(other, m.email);
        finish(other->sync());
        const qsizetype theirs = SyncMerge::indexOfIdText(other->drafts, id);
        QVERIFY(theirs >= 0);
        const Record draft = other->drafts[theirs];
        const QString mailbox = QString::number(draft.value(u"mailbox_id").toInteger());
        if (sentElsewhere) {
            // An empty result counts as sent; a value would be a failure.
            QVERIFY(!finish(other->send(mailbox, m.email, draft.text(u"subject"), u"Theirs"_s, {}, QString(),
                                        QString(), QString(), draft, std::nullopt, std::nullopt)));
        } else if (!elsewhere.isEmpty()) {
            finish(other->saveLocalDraft(mailbox, draft.text(u"recipient"), QString(), QString(), u"From the laptop"_s,
                                         u"Theirs"_s, QString(), draft, std::nullopt, true));
            // The change has to be on the service, not just on the other device, or the window's
            // next save would meet no conflict.
            QCOMPARE(other->unsyncedDraftCount(), 0);
        }

        // Three saves after the conflict, since a copy made per save would show only when there
        // are several. The edit count is checked first: without a counted edit the wait would pass
        // at once on the state from before the typing.
        for (const QString &typed : {u" and more"_s, u" and again"_s, u" and once more"_s}) {
            const int edits = compose->editCount();
            QTest::keyClicks(compose->editor(), typed);
            QVERIFY(compose->editCount() > edits);
            QTRY_VERIFY_WITH_TIMEOUT(!compose->hasUnsavedChanges() && !compose->isSaveTimerActive(), 10000);
        }
        // Asks the service for the outcome once the main window has nothing left to upload. The
        // counts below depend on that.
        QTRY_COMPARE_WITH_TIMEOUT((*m.device)->unsyncedDraftCount(), 0, 10000);
        QStringList onService;
        QString ownBody;
        for (const QJsonValue &value : fixture.service.call("GET", u"/api/native/drafts/"_s, *(*m.device)->token)
                                               .value(u"body"_s).toObject().value(u"drafts"_s).toArray()) {
            const QJsonObject d = value.toObject();
            onService.append(d.value(u"subject"_s).toString());
            // After a conflict the original id belongs to the other device's version, which must
            // still read "Theirs". The draft under another id is the user's copy; without a
            // conflict the original itself is the user's.
            if (d.value(u"id"_s).toString() == id && !elsewhere.isEmpty())
                QCOMPARE(d.value(u"body"_s).toString(), u"Theirs"_s);
            else
                ownBody = d.value(u"body"_s).toString();
        }
        // Changed elsewhere leaves two drafts, theirs and the user's copy. Sent elsewhere leaves
        // the copy alone, as the original is no longer a draft, and with no other device there is
        // just the original.
        QCOMPARE(onService.size(), elsewhere == u"changed" ? 2 : 1);
        QVERIFY2(ownBody.startsWith(u"Mine and more and again and once more"_s), qPrintable(ownBody));

        // Send from the window: the copy goes, the other device's version stays.
        finish(compose->send());
        // Sending may already have deleted the compose screen, so the pointer is checked before
        // its error text is read.
        QVERIFY2(compose.isNull() || compose->errorText().isEmpty(),
                 qPrintable(compose ? compose->errorText() : QString()));
        QTRY_VERIFY_WITH_TIMEOUT(compose.isNull() || !compose->isVisible(), 10000);
        finish((*m.device)->sync());
        // The sent copy leaves the drafts. What remains after a sync is the version changed on the
        // other device, one draft with its text untouched, or none in the other two rows.
        QCOMPARE((*m.device)->drafts.size(), elsewhere == u"changed" ? 1 : 0);
        if (elsewhere == u"changed")
            QCOMPARE((*m.device)->drafts[0].text(u"body"), u"Theirs"_s);
    }

    void withoutSessionTheWindowSaysSo()
    {
        Main m = mainWith();
        const QString argument = *finish(MessageWindows::windowArgument(m.device->store.get(), m.id));
        // A vault without entries holds no session. The message itself comes with the argument, so
        // the window opens and still has to say what is missing.
        auto other = std::make_unique<MailStore>(std::make_unique<MemoryVault>(), m.device->store->options());
        auto window = std::make_unique<MessageWindowApp>(*messageWindowArguments(argument), std::move(other));
        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(window->isLoaded(), 5000);
        QCOMPARE(window->errorText(), u"Sign in to Pellmora first."_s);
        // The error must be readable on screen too: a visible label has to show the same text that
        // errorText() returns.
        auto *text = window->findChild<QLabel *>(u"windowText"_s);
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->text(), u"Sign in to Pellmora first."_s);
    }
};

// Written out in place of QTEST_MAIN so that the scheme is registered before the QApplication is
// made: Qt WebEngine accepts custom URL schemes only before the application object exists.
int main(int argc, char **argv)
{
    registerBodyScheme();
    QApplication app(argc, argv);
    TestMessageWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messagewindows.moc"

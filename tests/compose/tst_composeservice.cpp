// The compose screen against the real stand-in service: a message goes out
// once however often Send is pressed, and no fault at any step of saving,
// uploading, sending or closing loses what the user wrote.
#include "compose/compose.h"
#include "compose/composeeditor.h"
#include "calllimits.h"
#include "faultproxy.h"
#include "isotime.h"
#include "preferences.h"
#include "syncfixture.h"
#include "theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Drives a compose window with simulated keys and clicks against a running service, then judges
// the outcome by what is stored rather than by what the screen claims. Desk signs a device in to a
// new account, so sent and draft counts start from zero although the tests share one service.
// Faults are set on that service, or on a relay in front of it, before the step they should hit.
// Afterwards sentCount syncs and counts sent messages, while draftsWithText reopens the device and
// looks for this text at the start of a draft.
const QString kTyped = u"Notes from the review: ship on Friday."_s;

// A signed-in device with the compose screen over a window.
struct Desk
{
    // Members are destroyed in reverse order, so the device outlives the window. The compose
    // screen works on a raw pointer to the device's store and must be gone before it.
    Device device;
    QWidget window;
    // Becomes null by itself when the screen is deleted, which is what closed waits for.
    QPointer<Compose> compose;
    QString email;
    QString mailbox;

    // Through `origin` (a relay in front of the service) when given.
    Desk(ServiceFixture &fixture, const QString &origin = {})
        : device(origin.isEmpty() ? fixture.service.origin() : origin)
    {
        email = fixture.newAccount();
        fixture.signIn(device, email);
        // Set again after signing in, so that the calls from here on use the relay whatever
        // address signing in left behind.
        if (!origin.isEmpty())
            device->server = origin;
        // Send goes at once here, as with "Undo send" off; the delay has tests of its own.
        fixture.service.call("PATCH", u"/api/native/preferences/"_s, *device->token, {{u"undo_send_seconds"_s, 0}});
        // The setting was changed on the service, so it has to be synced to the device and then
        // loaded from its store before a screen opens.
        finish(device->sync());
        finish(Organizing::loadPreferences(device.store.get()));
        // The default of -1 makes a missing value fail here instead of passing as 0.
        QCOMPARE(device->preferences.value(u"undo_send_seconds"_s).toInt(-1), 0);
        mailbox = device->mailboxes.value(0).idText();
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // A test can end with its screen still open. Deleting it here, before the members go, keeps it
    // from outliving the store; a null pointer does no harm.
    ~Desk() { delete compose.data(); }

    Compose *open()
    {
        compose = Compose::open(&window, device.store.get(), std::nullopt, QJsonObject{{u"mailbox_id"_s, mailbox}});
        compose->activateWindow();
        // An inactive window is just a warning, since simulated keys are sent straight to a
        // widget. The test that depends on activation waits for it itself.
        if (!QTest::qWaitForWindowActive(compose))
            qWarning("compose screen not active");
        return compose;
    }
    // Without a recipient the message goes to the account's own address.
    void write(const QString &to = QString())
    {
        QTest::keyClicks(compose->findChild<QLineEdit *>(u"toField"_s), to.isEmpty() ? email : to);
        // Typing begins at the very start of the editor, ahead of anything already in it, because
        // draftsWithText expects the body to start with this text.
        compose->editor()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(compose->editor(), kTyped);
    }
    // Waits until the screen is deleted, not merely hidden, and keeps handling events meanwhile.
    bool closed(int ms = 15000)
    {
        return QTest::qWaitFor([this] { return compose.isNull(); }, ms);
    }
    int sentCount()
    {
        // Syncs first, so the count is what the service holds and not what the device assumed.
        finish(device->sync());
        int sent = 0;
        for (const Record &message : std::as_const(device->messages))
            sent += message.text(u"folder") == u"sent" ? 1 : 0;
        return sent;
    }
    // After a restart of the app, the drafts on the device that hold the text.
    int draftsWithText()
    {
        // An open screen is closed the way a user would close it. If it does not go away, -1 is
        // returned, which no test expects as a count.
        if (compose) {
            compose->closeScreen();
            if (!closed())
                return -1;
        }
        // No sync happens between reopening and counting, so the drafts come from what was stored
        // on the device.
        device.reopen();
        finish(device->loadCache());
        int found = 0;
        for (const Record &draft : std::as_const(device->drafts))
            found += draft.text(u"body").startsWith(kTyped) ? 1 : 0;
        return found;
    }
};

} // namespace

class TestComposeService : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;

private Q_SLOTS:
    void initTestCase()
    {
        pellmoraTheme(false);
        // Time limits shrink to a tenth, so the stalls used below run into them quickly instead of
        // holding up the run. It applies to the whole process and is set before any call is made.
        setTimeLimitScaleForTests(0.1);
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
    }

    // Runs after every row, failed ones included, so a fault with calls left over does not reach
    // the next one.
    void cleanup() { fixture.service.clearFaults(); }

    void sendsOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+Enter twice") << u"keys"_s;
        QTest::newRow("Send twice") << u"button"_s;
        QTest::newRow("Send while a save is queued") << u"queued"_s;
        QTest::newRow("close while sending") << u"close"_s;
    }

    // Each way of sending ends in the same checks: one message in Sent and no draft left.
    void sendsOnce()
    {
        QFETCH(QString, how);
        Desk desk(fixture);
        Compose *c = desk.open();
        desk.write();
        auto *send = c->findChild<QPushButton *>(u"sendButton"_s);
        if (how == u"keys") {
            c->activateWindow();
            // Qt matches shortcuts in the active window, so the key press has to wait for
            // activation.
            QTRY_COMPARE(QApplication::activeWindow(), c);
            QTest::keyClick(c->editor(), Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(c->isSending());
            // The first press used the main Return key, this one the keypad's Enter. It arrives
            // while sending and must change nothing.
            QTest::keyClick(c->editor(), Qt::Key_Enter, Qt::ControlModifier);
        } else if (how == u"button") {
            QTest::mouseClick(send, Qt::LeftButton);
            QVERIFY(c->isSending());
            QVERIFY(!send->isEnabled());
            // A click would do nothing on the disabled button, so the direct call checks that send
            // itself refuses a second start.
            c->send();
        } else if (how == u"queued") {
            // The stall keeps the first save's upload busy. The second save, with the added word,
            // then has to wait, and Send arrives behind both.
            fixture.service.fault({{u"path"_s, u"/api/native/drafts/"_s}, {u"stall"_s, 0.8}});
            c->persistDraft(true);
            // Gives the first save time to reach its upload before more text is typed.
            QTest::qWait(100);
            QTest::keyClicks(c->editor(), u" Also"_s);
            c->persistDraft(true);
            QTest::mouseClick(send, Qt::LeftButton);
            c->send();
        } else {
            QTest::mouseClick(send, Qt::LeftButton);
            // Neither closing nor Escape may take the screen away before the outcome is known, or
            // a failed send would have no place to return the text to.
            c->closeScreen();
            QTest::keyClick(c, Qt::Key_Escape);
            QVERIFY(c->isVisible());
        }
        // Checked before waiting again, while the send is still under way: the text must be locked
        // so that what is shown is what goes out.
        QCOMPARE(c->statusText(), u"Sending…"_s);
        QVERIFY(c->editor()->isReadOnly());
        QVERIFY(desk.closed());
        QCOMPARE(desk.sentCount(), 1);
        // sentCount has just synced, so this also shows that the draft was not brought back by the
        // service.
        QVERIFY(desk.device->drafts.isEmpty());
    }

    // A send whose answer was lost went out all the same: pressing Send
    // again says so instead of sending the message a second time; asked
    // once more, it sends the kept text as a message of its own.
    void retryAfterALostAnswerSendsOnce()
    {
        // A relay that loses the service's answer to the first send, after the service sent it.
        const QString send = u"/api/native/send/"_s;
        quint64 seed = 0;
        // Which fault the first send meets depends on the seed. With a rate of 1.0 some fault is
        // certain, so seeds are tried from 1 upwards until that fault is a lost answer.
        for (bool found = false; !found;) {
            FaultProxy probe(++seed);
            probe.setFaultRate(1.0);
            found = probe.faultFor(send, 0) == FaultProxy::LostAnswer;
        }
        // The same seed and rate as the successful probe give the same fault for call 0.
        FaultProxy proxy(seed);
        proxy.setFaultRate(1.0);
        // Limits faults to sending, so signing in, syncing and saving the draft pass through the
        // relay untouched.
        proxy.setFaultedKinds({send});
        proxy.setUpstream(QUrl(fixture.service.origin()).port());
        QVERIFY(proxy.listen());
        Desk desk(fixture, proxy.origin());
        Compose *c = desk.open();
        desk.write();
        auto *button = c->findChild<QPushButton *>(u"sendButton"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!c->isSending(), 15000);
        QCOMPARE(c->errorText(), u"Connection lost. Check Sent before retrying."_s);
        QCOMPARE(proxy.counts()[FaultProxy::LostAnswer], 1);
        // Later sends pass untouched, so what follows depends on how the repeat is handled and not
        // on another fault.
        proxy.setFaultRate(0);
        // The message is in Sent although the screen reported a lost connection.
        QCOMPARE(desk.sentCount(), 1);

        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!c->isSending(), 15000);
        QCOMPARE(c->errorText(), u"This message was already sent. Send again to send your text as a new message."_s);
        QVERIFY(!desk.compose.isNull());
        // The second press produced a notice and no message. The third one below is taken as a
        // wish for a new message, which brings the count to two.
        QCOMPARE(desk.sentCount(), 1);

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(desk.closed());
        QCOMPARE(desk.sentCount(), 2);
    }

    // A scheduled message stays a draft until its time: nothing is in Sent, and the one draft has
    // a readable send time.
    void scheduledSendKeepsTheDraft()
    {
        Desk desk(fixture);
        Compose *c = desk.open();
        desk.write();
        const QDateTime at = QDateTime::currentDateTime().addDays(1);
        QSignalSpy state(c, &Compose::stateChanged);
        c->send(at);
        QCOMPARE(c->statusText(), u"Scheduling…"_s);
        QVERIFY(desk.closed());
        QCOMPARE(desk.sentCount(), 0);
        QCOMPARE(desk.device->drafts.size(), 1);
        // The draft no longer counts as local, so the schedule rests with the service and not with
        // this device.
        QVERIFY(!desk.device->drafts[0].isTrue(u"local"));
        QVERIFY(parseTime(desk.device->drafts[0].text(u"send_at")).has_value());
    }

    void noDraftIsLost_data()
    {
        // The step picks the branch in noDraftIsLost, and the fault is set on the service before
        // typing. The strip is the error expected on a screen that is still open, the status is
        // the one expected on the device.
        QTest::addColumn<QString>("step");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QString>("status");
        const QString drafts = u"/api/native/drafts/"_s;
        const QString send = u"/api/native/send/"_s;
        // Adds the path to the given fault settings, so that a row names just what goes wrong.
        const auto fault = [](const QString &path, const QJsonObject &extra) {
            QJsonObject f = extra;
            f.insert(u"path"_s, path);
            return f;
        };
        const QString lost = u"Connection lost. Check Sent before retrying."_s;
        const QString offline = u"Offline · drafts remain saved on this device"_s;
        QTest::newRow("upload 500") << u"save"_s << fault(drafts, {{u"status"_s, 500}}) << QString()
                                    << u"A draft is saved on this device but could not sync (500)."_s;
        QTest::newRow("upload 401") << u"save"_s << fault(drafts, {{u"status"_s, 401}}) << QString()
                                    << u"Session expired. Sign in again to sync your saved drafts."_s;
        // The answer carries the other device's version. Two drafts may remain afterwards, but
        // just one of them holds the typed text.
        QTest::newRow("upload 409, changed elsewhere")
                << u"save"_s
                << fault(drafts, {{u"status"_s, 409},
                                  {u"body"_s, uR"({"current":{"id":"elsewhere","version":4,"subject":"Theirs","body":"Their text","recipient":""}})"_s}})
                << QString() << u"A draft changed on another device. Both versions were kept."_s;
        QTest::newRow("upload stalls") << u"save"_s << fault(drafts, {{u"stall"_s, 3.0}}) << QString() << offline;
        // The count repeats the drop, so another attempt right after the first one fails as well.
        QTest::newRow("upload dropped") << u"save"_s << fault(drafts, {{u"drop"_s, true}, {u"count"_s, 3}}) << QString() << offline;
        QTest::newRow("close, upload 500") << u"close"_s << fault(drafts, {{u"status"_s, 500}}) << QString()
                                           << u"A draft is saved on this device but could not sync (500)."_s;
        QTest::newRow("close, upload dropped") << u"close"_s << fault(drafts, {{u"drop"_s, true}, {u"count"_s, 3}}) << QString() << offline;
        QTest::newRow("send refused") << u"send"_s << fault(send, {{u"status"_s, 500}}) << u"Injected failure."_s
                                      << QString();
        // The empty body gives no reason to show, so the screen uses its own words, unlike the row
        // above.
        QTest::newRow("send 401") << u"send"_s << fault(send, {{u"status"_s, 401}, {u"body"_s, u"{}"_s}})
                                  << u"Could not send"_s << QString();
        QTest::newRow("send stalls") << u"send"_s << fault(send, {{u"stall"_s, 5.0}}) << lost << QString();
        QTest::newRow("send dropped") << u"send"_s << fault(send, {{u"drop"_s, true}, {u"count"_s, 3}}) << lost << QString();
        // The fault sits on the draft path, not on sending. The draft is uploaded first, and its
        // failure stops the send and shows in both the strip and the status.
        QTest::newRow("draft refused before send")
                << u"send"_s << fault(drafts, {{u"status"_s, 500}, {u"count"_s, 2}})
                << u"Injected failure."_s << u"A draft is saved on this device but could not sync (500)."_s;
        // No service fault is needed here: the test makes the disk fail itself while closing.
        QTest::newRow("disk full") << u"disk"_s << QJsonObject() << u"Could not save this draft on this device. Try again."_s
                                   << QString();
    }

    void noDraftIsLost()
    {
        QFETCH(QString, step);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, strip);
        QFETCH(QString, status);
        Desk desk(fixture);
        Compose *c = desk.open();
        // Set after the desk has signed in and synced, but before typing, since typing alone
        // starts the saving.
        if (!fault.isEmpty())
            QVERIFY(fixture.service.fault(fault));
        desk.write();
        if (step == u"save") {
            // Nothing calls for a save here. The automatic one must report success for the copy on
            // the device even though the upload fails.
            QTRY_VERIFY_WITH_TIMEOUT(c->statusText().startsWith(u"Draft saved at "_s), 10000);
        } else if (step == u"close") {
            c->closeScreen();
            // A failed upload must not hold the screen open, because the text is already stored on
            // the device.
            QVERIFY(desk.closed());
        } else if (step == u"send") {
            c->send();
            QTRY_VERIFY_WITH_TIMEOUT(!c->isSending(), 10000);
            QVERIFY(c->isVisible());
            // After a failed send the text is editable again and the sending status is gone.
            QVERIFY(!c->editor()->isReadOnly());
            QCOMPARE(c->statusText(), QString());
        } else {
            // The disk stays full until the end of this block. That way draftsWithText can close
            // the same screen again further down, this time with a working disk.
            DiskFull full;
            c->closeScreen();
            QTRY_VERIFY_WITH_TIMEOUT(!c->errorText().isEmpty(), 10000);
            QVERIFY(c->isVisible());
        }
        // After the close step there is no screen left to ask for its error, and the guarded
        // pointer tells.
        if (c && desk.compose)
            QCOMPARE(c->errorText(), strip);
        QCOMPARE(desk.device->status, status);
        // At least one, since a conflict keeps both versions.
        QVERIFY(desk.device->drafts.size() >= 1);
        QCOMPARE(desk.draftsWithText(), 1);
    }

    // The app is killed while the user types, between a local save and its
    // upload: the next start finds the last state saved on the device and
    // brings it to the service.
    void killedWhileTyping()
    {
        Device device(fixture.service.origin());
        const QString email = fixture.newAccount();
        fixture.signIn(device, email);
        finish(device->sync());
        const QString mailbox = device->mailboxes.value(0).idText();
        // The key is read before the store is released, because the typer needs it to open the
        // same cache.
        const QString key = device.vault->value(u"cache_key"_s);
        QVERIFY(!key.isEmpty());
        // Releases the store, so that the typer is the one process using the folder.
        device.store.reset();
        // Every upload hangs: the typer is always between a save and its upload.
        QVERIFY(fixture.service.fault({{u"path"_s, u"/api/native/drafts/"_s}, {u"stall"_s, 30.0}, {u"count"_s, 100}}));

        // If a check below fails early, the destructor of QProcess ends the typer.
        QProcess typer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets the typer run without a display.
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        typer.setProcessEnvironment(env);
        typer.start(QString::fromUtf8(COMPOSETYPER_BINARY),
                    {device.dir.path(), fixture.service.origin(), device.vault->value(u"token"_s), email, mailbox, key});
        QVERIFY(typer.waitForStarted());
        QString last;
        int saves = 0;
        // Each line printed is the text of one save. Three of them make sure that the kill lands
        // among repeated saves and not before the first.
        while (saves < 3) {
            QVERIFY2(typer.waitForReadyRead(20000), typer.readAllStandardError().constData());
            while (typer.canReadLine()) {
                // The last character is the line break, which is not part of the text.
                last = QString::fromUtf8(typer.readLine()).chopped(1);
                ++saves;
            }
        }
        // Process id 0 (the typer ended on its own) would kill this test's process group.
        QVERIFY2(typer.processId() > 0, typer.readAllStandardError().constData());
        ::kill(pid_t(typer.processId()), SIGKILL);
        QVERIFY(typer.waitForFinished());
        // A line that arrived after the last one read.
        const QList<QByteArray> rest = typer.readAllStandardOutput().split('\n');
        // Later lines replace earlier ones, so the last save that was reported becomes the
        // expected text.
        for (const QByteArray &line : rest)
            if (!line.isEmpty())
                last = QString::fromUtf8(line);
        QVERIFY(!last.isEmpty());
        // The faults must go before the upload below, which would otherwise hang like the typer's
        // did.
        fixture.service.clearFaults();

        device.reopen();
        finish(device->readCredentials());
        finish(device->loadCache());
        // Several saves still make one draft: each updates it instead of adding another.
        QCOMPARE(device->drafts.size(), 1);
        const Record draft = device->drafts[0];
        // Still marked local, so the upload had not completed when the typer died.
        QVERIFY(draft.isTrue(u"local"));
        QCOMPARE(draft.text(u"body"), last);
        finish(device->uploadDrafts());
        QCOMPARE(device->status, QString());
        QCOMPARE(device->unsyncedDraftCount(), 0);
        const QJsonArray onService = fixture.service.call("GET", u"/api/native/drafts/"_s, *device->token)
                                             .value(u"body"_s).toObject().value(u"drafts"_s).toArray();
        // Asks the service directly, past the device's own records: one draft, with the last saved
        // text.
        QCOMPARE(onService.size(), 1);
        QCOMPARE(onService[0].toObject().value(u"body"_s).toString(), last);
    }
};

// The widgets need the application object made by this main. The moc file is included below
// because the Q_OBJECT class lives in a source file.
QTEST_MAIN(TestComposeService)
#include "tst_composeservice.moc"

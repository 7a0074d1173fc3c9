// Undo send against the real stand-in service: Send closes the compose
// screen at once and says "Sending…" with "Undo" for the delay; Undo (the
// button, Ctrl+Z, or opening the draft) brings the screen back as it was and
// nothing goes out; without Undo the message goes out once. A message without
// files is scheduled on the service, one with files is held on the device.
// Failures bring the screen back with their text; signing out sends what is
// held. Every case counts the deliveries the recipient got.
// Screenshots go to PELLMORA_SHOTS (default: pellmora-shots in the temp folder).
#include "activewindow.h"
#include "attachedfile.h"
#include "syncfixture.h"

#include "compose/compose.h"
#include "compose/composeeditor.h"
#include "home/home.h"
#include "home/preferencesdialog.h"
#include "home/topbar.h"
#include "heldmail.h"
#include "notice.h"
#include "outbox.h"
#include "preferences.h"
#include "theme.h"
#include "views/messagelistmodel.h"
#include "views/messagelistpane.h"
#include "views/messagelistview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString kBody = u"The market opens at nine on Saturday."_s;
const QString kPrefs = u"/api/native/preferences/"_s;

QString shotsFolder()
{
    const QString dir = qEnvironmentVariable("PELLMORA_SHOTS", QDir::tempPath() + u"/pellmora-shots"_s);
    QDir().mkpath(dir);
    return dir;
}

// A signed-in home screen on a service of its own (tests move its clock),
// and a second account to write to.
struct Desk
{
    ServiceFixture fixture;
    std::unique_ptr<Device> device;
    std::unique_ptr<MailHome> home;
    QString email;
    QString to;
    QString toToken;
    AttachedFile file;

    explicit Desk(int seconds, bool dark = false)
    {
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
        pellmoraTheme(dark);
        email = fixture.newAccount();
        to = fixture.newAccount();
        toToken = fixture.service.login(to, fixture.password);
        device = std::make_unique<Device>(fixture.service.origin());
        fixture.signIn(*device, email);
        QCOMPARE(fixture.service.call("PATCH", kPrefs, *store().token, {{u"undo_send_seconds"_s, seconds}})
                         .value(u"status"_s)
                         .toInt(),
                 200);
        finish(store().sync());
        finish(Organizing::loadPreferences(&store()));
        QCOMPARE(Outbox::delaySeconds(store()), seconds);
        home = std::make_unique<MailHome>(&store());
        home->resize(1400, 860);
        home->show();
        QVERIFY(QTest::qWaitForWindowExposed(home.get()));
    }
    ~Desk()
    {
        delete compose();
        home.reset();
        device.reset();
    }

    MailStore &store() { return **device; }
    Compose *compose() const { return home->window()->findChild<Compose *>(u"compose"_s); }
    Compose *waitForCompose()
    {
        Compose *screen = nullptr;
        if (!QTest::qWaitFor([&] { return (screen = compose()) != nullptr && screen->isVisible(); }, 15000))
            return nullptr;
        return screen;
    }
    bool composeGone(int ms = 2000)
    {
        return QTest::qWaitFor([&] { return compose() == nullptr; }, ms);
    }

    // A new message to the second account, a word in bold, and a file when asked.
    Compose *write(const QString &subject, bool withFile)
    {
        home->compose();
        Compose *screen = waitForCompose();
        if (!screen)
            return nullptr;
        screen->findChild<QLineEdit *>(u"toField"_s)->setText(to);
        screen->findChild<QLineEdit *>(u"subjectField"_s)->setText(subject);
        screen->editor()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(screen->editor(), kBody);
        QTextCursor nine = screen->editor()->document()->find(u"nine"_s);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        nine.mergeCharFormat(bold);
        if (withFile && !file.attachTo(screen, "Past the bridge, then left at the bakery.\n"))
            return nullptr;
        return screen;
    }
    // Ctrl+Enter, with the screen the active window as a user has it.
    bool send(Compose *screen)
    {
        const bool active = makeActive(screen);
        if (!active) {
            qWarning("the compose screen is not the active window");
            return false;
        }
        QTest::keyClick(screen->editor(), Qt::Key_Return, Qt::ControlModifier);
        if (composeGone())
            return true;
        qWarning("still open: error \"%s\", status \"%s\"", qPrintable(compose()->errorText()),
                 qPrintable(compose()->statusText()));
        return false;
    }

    QString noticeText() const
    {
        QWidget *notice = currentNotice(home.get());
        auto *label = notice ? notice->findChild<QLabel *>(u"noticeText"_s) : nullptr;
        return label ? label->text() : QString();
    }
    QPushButton *undoButton() const
    {
        QWidget *notice = currentNotice(home.get());
        return notice ? notice->findChild<QPushButton *>(u"noticeAction"_s) : nullptr;
    }

    // Copies the recipient holds with this subject.
    int delivered(const QString &subject)
    {
        const QJsonArray list =
                fixture.service.call("GET", u"/api/native/messages/"_s, toToken).value(u"body"_s).toObject().value(u"messages"_s).toArray();
        int count = 0;
        for (const QJsonValue &message : list)
            count += message.toObject().value(u"subject"_s).toString() == subject ? 1 : 0;
        return count;
    }
    // The service's copy of the draft with this subject; empty when it has none.
    QJsonObject serviceDraft(const QString &subject)
    {
        const QJsonArray list =
                fixture.service.call("GET", u"/api/native/drafts/"_s, *store().token).value(u"body"_s).toObject().value(u"drafts"_s).toArray();
        for (const QJsonValue &draft : list)
            if (draft.toObject().value(u"subject"_s).toString() == subject)
                return draft.toObject();
        return {};
    }
    std::optional<Record> listedDraft(const QString &subject)
    {
        for (const Record &draft : std::as_const(store().drafts))
            if (draft.text(u"subject") == subject)
                return draft;
        return std::nullopt;
    }
    // Scheduled drafts whose time has come go at once.
    void passServiceTime(int seconds)
    {
        fixture.service.control(u"/control/clock/"_s, {{u"advance"_s, seconds}});
    }
    // The messages held on the device, sealed, through their delay.
    int heldFiles() const
    {
        return int(HeldMailFiles::list(HeldMailFiles::folder(device->dir.path(), false)).size());
    }
    bool outboxSettled(int ms = 15000)
    {
        return QTest::qWaitFor(
                [&] {
                    const Outbox *outbox = Outbox::existing(&store());
                    return !outbox || outbox->isSettled();
                },
                ms);
    }

    void shot(const QString &name, QWidget *over = nullptr)
    {
        QTest::qWait(150);
        QPixmap picture = home->window()->grab();
        if (over && over->isVisible()) {
            QPainter painter(&picture);
            painter.drawPixmap(over->mapToGlobal(QPoint(0, 0)) - home->window()->mapToGlobal(QPoint(0, 0)), over->grab());
        }
        QVERIFY(picture.save(shotsFolder() + u"/undo-send-"_s + name + u".png"_s));
    }
};

// Clicks the Drafts row with this subject, as a user opens a draft.
bool openDraftRow(Desk &desk, const QString &subject, const QString &shot = {})
{
    desk.store().chooseFolder(u"Drafts"_s);
    MessageListView *list = desk.home->messageList()->listView();
    int row = -1;
    const bool found = QTest::qWaitFor(
            [&] {
                for (int i = 0; i < list->model()->rowCount(); ++i) {
                    const QVariant record = list->model()->index(i, 0).data(MessageListModel::RecordRole);
                    if (record.canConvert<Record>() && record.value<Record>().text(u"subject") == subject)
                        row = i;
                }
                return row >= 0;
            },
            5000);
    if (!found)
        return false;
    if (!shot.isEmpty())
        desk.shot(shot);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    return true;
}

} // namespace

class TestUndoSend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A tenth of a second stands for each second of the delay.
        Outbox::setSecondForTests(std::chrono::milliseconds(100));
    }

    void delayPreference_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<int>("seconds");
        QTest::newRow("absent") << QJsonValue() << 10;
        QTest::newRow("off") << QJsonValue(0) << 0;
        QTest::newRow("30") << QJsonValue(30) << 30;
        QTest::newRow("20.0") << QJsonValue(20.0) << 20;
        QTest::newRow("not a choice") << QJsonValue(15) << 10;
        QTest::newRow("text") << QJsonValue(u"20"_s) << 10;
        QTest::newRow("negative") << QJsonValue(-5) << 10;
    }
    void delayPreference()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(int, seconds);
        Device device;
        if (!stored.isUndefined())
            device->preferences.insert(u"undo_send_seconds"_s, stored);
        QCOMPARE(Outbox::delaySeconds(*device), seconds);
    }

    // Undo brings back recipients, text, formatting and files; nothing is
    // sent, also once the service's time for it has passed.
    // Right after the start the preferences may still be on their way: Send
    // waits a little for them, so a user who turned the delay off gets none
    // and one who chose thirty seconds gets those; a service too slow to
    // answer leaves the default.
    void sendBeforeThePreferencesCame_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<double>("stall");
        QTest::addColumn<int>("applied");
        QTest::newRow("off, a slow answer") << 0 << 0.6 << 0;
        QTest::newRow("30, a slow answer") << 30 << 0.6 << 30;
        QTest::newRow("off, no answer in time") << 0 << 6.0 << 10;
    }
    void sendBeforeThePreferencesCame()
    {
        QFETCH(int, chosen);
        QFETCH(double, stall);
        QFETCH(int, applied);
        Desk desk(chosen);
        // As at a start: nothing read yet, and the service slow to say.
        desk.store().preferences = {};
        desk.store().preferencesRead = false;
        QVERIFY(desk.fixture.service.fault({{u"path"_s, kPrefs}, {u"stall"_s, stall}, {u"count"_s, 5}}));
        const QString subject = u"Sent as the app starts"_s;
        Compose *screen = desk.write(subject, false);
        QVERIFY(screen);
        QVERIFY(makeActive(screen));
        QTest::keyClick(screen->editor(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(desk.composeGone(8000));
        if (applied == 0) {
            // Sent before the screen closed, with no notice to take it back.
            QCOMPARE(desk.delivered(subject), 1);
            QVERIFY(desk.noticeText() != u"Sending…"_s);
        } else {
            QTRY_COMPARE(desk.noticeText(), u"Sending…"_s);
            QCOMPARE(desk.delivered(subject), 0);
            const std::optional<quint64> entry = Outbox::of(&desk.store())->entryOfDraft(desk.listedDraft(subject)->idText());
            QVERIFY(entry);
            const qint64 left = QDateTime::currentDateTimeUtc().msecsTo(*Outbox::of(&desk.store())->dueAt(*entry));
            QVERIFY2(left > (applied - 5) * 100 && left <= applied * 100, qPrintable(QString::number(left)));
        }
        desk.fixture.service.clearFaults();
    }

    void undoBringsItBack_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("how");
        QTest::newRow("scheduled, Undo button") << false << u"button"_s;
        QTest::newRow("scheduled, Ctrl+Z") << false << u"keys"_s;
        QTest::newRow("scheduled, opening the draft") << false << u"draft"_s;
        QTest::newRow("held, Undo button") << true << u"button"_s;
        QTest::newRow("held, Ctrl+Z") << true << u"keys"_s;
        QTest::newRow("held, opening the draft") << true << u"draft"_s;
    }
    void undoBringsItBack()
    {
        QFETCH(bool, withFile);
        QFETCH(QString, how);
        // Scheduled: long enough for the calls before Undo; held needs no call.
        Desk desk(withFile ? 10 : 30);
        const QString subject = u"Saturday at the market"_s;
        Compose *screen = desk.write(subject, withFile);
        QVERIFY(screen);
        const QString html = screen->htmlBody();
        QVERIFY(html.contains(u"nine"_s));
        QVERIFY(desk.send(screen));
        QTRY_COMPARE(desk.noticeText(), u"Sending…"_s);
        QVERIFY(desk.undoButton() && desk.undoButton()->text() == u"Undo"_s);
        // Sealed on the device before the notice showed.
        QCOMPARE(desk.heldFiles(), withFile ? 1 : 0);

        // Listed under Drafts as scheduled while it waits.
        QTRY_VERIFY_WITH_TIMEOUT(desk.listedDraft(subject) && desk.listedDraft(subject)->has(u"send_at"), 5000);
        if (!withFile)
            QTRY_VERIFY_WITH_TIMEOUT(desk.serviceDraft(subject).contains(u"send_at"_s), 5000);
        if (how == u"button" && !withFile) {
            desk.shot(u"notice-light"_s);
        }

        if (how == u"button") {
            QTest::mouseClick(desk.undoButton(), Qt::LeftButton);
        } else if (how == u"keys") {
            QVERIFY(makeActive(desk.home.get()));
            QTest::keyClick(desk.home.get(), Qt::Key_Z, Qt::ControlModifier);
        } else {
            QVERIFY(openDraftRow(desk, subject, withFile ? u"drafts-held"_s : u"drafts-scheduled"_s));
        }
        Compose *back = desk.waitForCompose();
        QVERIFY(back);
        QCOMPARE(back->errorText(), QString());
        QCOMPARE(back->findChild<QLineEdit *>(u"toField"_s)->text(), desk.to);
        QCOMPARE(back->findChild<QLineEdit *>(u"subjectField"_s)->text(), subject);
        QCOMPARE(back->plainBody(), kBody);
        QCOMPARE(back->htmlBody(), html);
        QCOMPARE(back->attachments().size(), withFile ? 1 : 0);
        QCOMPARE(back->title(), u"New message"_s);
        QVERIFY(!back->findChild<QWidget *>(u"scheduleNotice"_s)->isVisible());
        if (how == u"button")
            desk.shot(withFile ? u"reopened-with-file"_s : u"reopened"_s, back);
        QVERIFY(!desk.listedDraft(subject)->has(u"send_at"));
        QVERIFY(!desk.serviceDraft(subject).contains(u"send_at"_s));
        // Nothing of it is left on the device for a later start to send.
        QCOMPARE(desk.heldFiles(), 0);

        // Past its time nothing goes: not from the service, not from the device.
        desk.passServiceTime(120);
        QTest::qWait(withFile ? 1500 : 300);
        QCOMPARE(desk.delivered(subject), 0);
        QVERIFY(desk.outboxSettled(1000));
        QVERIFY(!desk.serviceDraft(subject).isEmpty());
        // Closing the unchanged screen keeps the draft and sends nothing.
        QPointer<Compose> guard(back);
        back->closeScreen();
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(desk.delivered(subject), 0);
    }

    // The service's clock an hour ahead of this device's: the schedule is
    // made on the service's clock (its answers' Date), so the message still
    // waits out its delay there and Undo still takes it back.
    void serviceClockAhead()
    {
        Desk desk(30);
        desk.passServiceTime(3600);
        finish(desk.store().sync());
        const QString subject = u"Sent while the clocks disagree"_s;
        Compose *screen = desk.write(subject, false);
        QVERIFY(screen);
        QVERIFY(desk.send(screen));
        QTRY_VERIFY_WITH_TIMEOUT(desk.serviceDraft(subject).contains(u"send_at"_s), 5000);
        const QDateTime at = QDateTime::fromString(desk.serviceDraft(subject).value(u"send_at"_s).toString(), Qt::ISODate);
        const qint64 ahead = QDateTime::currentDateTimeUtc().secsTo(at);
        QVERIFY2(ahead > 3590 && ahead < 3610, qPrintable(QString::number(ahead)));
        QCOMPARE(desk.delivered(subject), 0);
        QTest::mouseClick(desk.undoButton(), Qt::LeftButton);
        Compose *back = desk.waitForCompose();
        QVERIFY(back);
        QCOMPARE(back->errorText(), QString());
        desk.passServiceTime(120);
        QTest::qWait(300);
        QCOMPARE(desk.delivered(subject), 0);
        delete back;
    }

    // Without Undo it goes once: the recipient has one copy, Sent lists it
    // and Drafts no longer does.
    void sendsOnceAfterTheDelay_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("scheduled") << false;
        QTest::newRow("held") << true;
    }
    void sendsOnceAfterTheDelay()
    {
        QFETCH(bool, withFile);
        Desk desk(5);
        const QString subject = u"Coffee before the market"_s;
        Compose *screen = desk.write(subject, withFile);
        QVERIFY(screen);
        QVERIFY(desk.send(screen));
        QTRY_COMPARE(desk.noticeText(), u"Sending…"_s);
        QTRY_VERIFY_WITH_TIMEOUT(desk.delivered(subject) == 1, 10000);
        QTRY_COMPARE(desk.heldFiles(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!desk.listedDraft(subject), 10000);
        const auto inSent = [&] {
            for (const Record &message : std::as_const(desk.store().messages))
                if (MailStore::isSent(message) && message.text(u"subject") == subject)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(inSent(), 10000);
        QVERIFY(desk.outboxSettled());
        QVERIFY(!desk.compose());
        // Once: the delay's end, a sync and the service's own beat add nothing.
        desk.passServiceTime(120);
        QTest::qWait(1200);
        QCOMPARE(desk.delivered(subject), 1);
        // Ctrl+Z after the delay takes nothing back.
        QTest::keyClick(desk.home.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::qWait(200);
        QVERIFY(!desk.compose());
    }

    // A send that fails brings the screen back with the failure, files
    // included; an Undo the service does not confirm says the message may
    // still go (and it does).
    void failureBringsItBack_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("error");
        QTest::newRow("schedule refused") << false << u"send"_s << u"Injected failure."_s;
        QTest::newRow("held send refused") << true << u"send"_s << u"Injected failure."_s;
        QTest::newRow("undo unanswered") << false << u"undo"_s
                                          << u"Sending may not have been stopped. Check Sent before you send this again."_s;
    }
    void failureBringsItBack()
    {
        QFETCH(bool, withFile);
        QFETCH(QString, when);
        QFETCH(QString, error);
        setTimeLimitScaleForTests(0.1);
        Desk desk(withFile ? 5 : 30);
        const QString subject = u"Tickets for Saturday"_s;
        Compose *screen = desk.write(subject, withFile);
        QVERIFY(screen);
        if (when == u"send")
            QVERIFY(desk.fixture.service.fault({{u"path"_s, u"/api/native/send/"_s}, {u"status"_s, 500}}));
        QVERIFY(desk.send(screen));
        if (when == u"undo") {
            QTRY_VERIFY_WITH_TIMEOUT(desk.serviceDraft(subject).contains(u"send_at"_s), 5000);
            QVERIFY(desk.fixture.service.fault(
                    {{u"path"_s, u"/api/native/drafts/"_s}, {u"drop"_s, true}, {u"count"_s, 5}}));
            QTest::mouseClick(desk.undoButton(), Qt::LeftButton);
        }
        Compose *back = desk.waitForCompose();
        QVERIFY(back);
        QCOMPARE(back->errorText(), error);
        QCOMPARE(back->plainBody(), kBody);
        QCOMPARE(back->attachments().size(), withFile ? 1 : 0);
        if (withFile)
            desk.shot(u"returned-after-failure"_s, back);
        desk.fixture.service.clearFaults();
        // The notice went with the failure: Ctrl+Z opens no second screen.
        QVERIFY(desk.noticeText() != u"Sending…"_s);
        QVERIFY(makeActive(desk.home.get()));
        QTest::keyClick(desk.home.get(), Qt::Key_Z, Qt::ControlModifier);
        QTest::qWait(200);
        QCOMPARE(desk.home->window()->findChildren<Compose *>().size(), 1);

        desk.passServiceTime(120);
        QTest::qWait(300);
        QCOMPARE(desk.delivered(subject), when == u"undo" ? 1 : 0);
        // The text is safe in Drafts whatever happened (a sent draft's text
        // stays as a copy of its own once the device learns it was sent).
        const auto kept = [&] {
            for (const Record &draft : std::as_const(desk.store().drafts))
                if (draft.text(u"subject").startsWith(subject) && draft.text(u"body") == kBody)
                    return true;
            return false;
        };
        QVERIFY(kept());
        if (when == u"undo") {
            // Send again after it went out: the save finds it sent, so it
            // comes back unsent and says so; asked once more, the text goes
            // as a message of its own.
            QVERIFY(desk.send(back));
            Compose *again = desk.waitForCompose();
            QVERIFY(again);
            QCOMPARE(again->errorText(), Outbox::alreadySentText());
            desk.passServiceTime(120);
            QTest::qWait(300);
            QCOMPARE(desk.delivered(subject), 1);
            QVERIFY(desk.send(again));
            QVERIFY(desk.outboxSettled());
            desk.passServiceTime(120);
            QTRY_COMPARE_WITH_TIMEOUT(desk.delivered(subject), 2, 5000);
        }
        setTimeLimitScaleForTests(1);
    }

    // Signing out during the delay: a held message goes before the session
    // ends, a scheduled one stays scheduled; each arrives once.
    void signOutDuringTheDelay_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("scheduled") << false;
        QTest::newRow("held") << true;
    }
    void signOutDuringTheDelay()
    {
        QFETCH(bool, withFile);
        Desk desk(30);
        const QString subject = u"Before I sign out"_s;
        Compose *screen = desk.write(subject, withFile);
        QVERIFY(screen);
        QVERIFY(desk.send(screen));
        if (!withFile)
            QTRY_VERIFY_WITH_TIMEOUT(desk.serviceDraft(subject).contains(u"send_at"_s), 5000);
        desk.home->signOut();
        QTRY_VERIFY_WITH_TIMEOUT(!desk.store().token, 15000);
        QCOMPARE(desk.delivered(subject), withFile ? 1 : 0);
        desk.passServiceTime(120);
        QTRY_VERIFY_WITH_TIMEOUT(desk.delivered(subject) == 1, 5000);
        QTest::qWait(1200);
        QCOMPARE(desk.delivered(subject), 1);
    }

    // Killed (SIGKILL) while a message with a file waits out its delay: the
    // next start sends it once, file and all, whatever the service had done
    // with it meanwhile: nothing, its draft saved again just before the send,
    // or the send itself taken before the program could note it.
    void killedWhileHeld_data()
    {
        QTest::addColumn<QString>("serviceHad");
        QTest::newRow("nothing") << u"nothing"_s;
        QTest::newRow("the draft saved again") << u"saved"_s;
        QTest::newRow("the send taken") << u"sent"_s;
    }
    void killedWhileHeld()
    {
        QFETCH(QString, serviceHad);
        ServiceFixture fixture;
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
        const QString email = fixture.newAccount();
        const QString to = fixture.newAccount();
        const QString toToken = fixture.service.login(to, fixture.password);
        Device device(fixture.service.origin());
        fixture.signIn(device, email);
        const QString token = *device->token;
        // Thirty seconds (three here): the kill comes well within them.
        fixture.service.call("PATCH", kPrefs, token, {{u"undo_send_seconds"_s, 30}});
        QByteArray key(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(key.data()), key.size() / 4);
        device.vault->insert(u"cache_key"_s, QString::fromLatin1(key.toBase64()));
        const QString subject = u"Held when the program was killed"_s;
        const QByteArray text = "The plan for Saturday: the market at nine.\n";
        const auto call = [&](const QByteArray &method, const QString &path, const QString &bearer,
                              const QJsonObject &body = {}) { return fixture.service.call(method, path, bearer, body); };
        const auto delivered = [&] {
            int count = 0;
            for (const QJsonValue &m : call("GET", u"/api/native/messages/"_s, toToken)
                                               .value(u"body"_s).toObject().value(u"messages"_s).toArray())
                count += m.toObject().value(u"subject"_s).toString() == subject ? 1 : 0;
            return count;
        };

        QProcess child;
        child.start(QStringLiteral(HELDSENDER_BINARY), {device.dir.path(), fixture.service.origin(), token, email,
                                                        QString::fromLatin1(key.toBase64()), to, subject});
        QVERIFY(child.waitForStarted());
        QByteArray said;
        const bool sending = QTest::qWaitFor([&] { return (said += child.readAllStandardOutput()).contains("sending"); }, 20000);
        QVERIFY2(sending, child.readAllStandardError().constData());
        const QString folder = HeldMailFiles::folder(device.dir.path(), false);
        QCOMPARE(HeldMailFiles::list(folder).size(), 1);
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(delivered(), 0);

        if (serviceHad != u"nothing") {
            QJsonObject draft;
            for (const QJsonValue &d : call("GET", u"/api/native/drafts/"_s, token)
                                               .value(u"body"_s).toObject().value(u"drafts"_s).toArray())
                if (d.toObject().value(u"subject"_s).toString() == subject)
                    draft = d.toObject();
            QVERIFY(!draft.isEmpty());
            const QJsonObject saved = call("POST", u"/api/native/drafts/"_s, token, draft);
            QCOMPARE(saved.value(u"status"_s).toInt(), 200);
            if (serviceHad == u"sent") {
                const QJsonObject file{{u"name"_s, u"plan.txt"_s}, {u"type"_s, u"text/plain"_s},
                                       {u"data"_s, QString::fromLatin1(text.toBase64())}};
                const QJsonObject send{
                        {u"id"_s, draft.value(u"id"_s)},
                        {u"version"_s, saved.value(u"body"_s).toObject().value(u"draft"_s).toObject().value(u"version"_s)},
                        {u"attachments"_s, QJsonArray{file}}};
                QCOMPARE(call("POST", u"/api/native/send/"_s, token, send).value(u"status"_s).toInt(), 200);
                QCOMPARE(delivered(), 1);
            }
        }

        // The next start: the home screen finds it and sends it when its time has come.
        device.reopen();
        finish(device->init());
        MailHome home(&*device);
        home.resize(1200, 800);
        home.show();
        QTRY_VERIFY_WITH_TIMEOUT(delivered() == 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(HeldMailFiles::list(folder).isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(Outbox::of(&*device)->isSettled(), 10000);
        fixture.service.control(u"/control/clock/"_s, {{u"advance"_s, 120}});
        finish(device->sync());
        QTest::qWait(1200);
        QCOMPARE(delivered(), 1);
        // With its file, byte for byte.
        qint64 messageId = 0;
        for (const QJsonValue &m : call("GET", u"/api/native/messages/"_s, toToken)
                                           .value(u"body"_s).toObject().value(u"messages"_s).toArray())
            if (m.toObject().value(u"subject"_s).toString() == subject)
                messageId = m.toObject().value(u"id"_s).toInteger();
        const QJsonArray files = call("GET", u"/api/native/messages/%1/attachments/"_s.arg(messageId), toToken)
                                         .value(u"body"_s).toObject().value(u"attachments"_s).toArray();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().toObject().value(u"size"_s).toInteger(), text.size());
        // Drafts keep neither the message nor a "scheduled" mark of the run that was killed.
        for (const Record &draft : std::as_const(device->drafts)) {
            QVERIFY2(draft.text(u"subject") != subject, qPrintable(draft.text(u"subject")));
            QVERIFY(!draft.has(u"held"));
        }
        QVERIFY(!home.window()->findChild<Compose *>());
    }

    // The preference, from the account menu and with the keyboard alone:
    // stored on the service, and a failed save puts the choice back.
    void preferenceDialog_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void preferenceDialog()
    {
        QFETCH(bool, dark);
        Desk desk(10, dark);
        QMenu *menu = desk.home->topBar()->accountMenu();
        QAction *entry = menu->findChild<QAction *>(u"menu:preferences"_s);
        QVERIFY(entry);
        entry->trigger();
        delete menu;
        PreferencesDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = desk.home->findChild<PreferencesDialog *>()) && dialog->isVisible());
        auto *choice = dialog->findChild<QComboBox *>(u"preference:undo_send_seconds"_s);
        QVERIFY(choice);
        QCOMPARE(choice->currentText(), u"10 seconds"_s);
        QCOMPARE(choice->count(), 5);
        QCOMPARE(choice->itemText(0), u"Off"_s);
        QTRY_VERIFY(choice->hasFocus() || dialog->focusWidget() == choice);
        {
            QTest::qWait(100);
            QPixmap picture = dialog->grab();
            QVERIFY(picture.save(shotsFolder() + u"/undo-send-preference-"_s + (dark ? u"dark"_s : u"light"_s) + u".png"_s));
        }

        // The keyboard alone: the arrow picks the next choice, which is stored.
        choice->setFocus();
        QTest::keyClick(choice, Qt::Key_Down);
        QCOMPARE(choice->currentText(), u"20 seconds"_s);
        QTRY_COMPARE(desk.fixture.service.call("GET", kPrefs, *desk.store().token)
                             .value(u"body"_s).toObject().value(u"preferences"_s).toObject()
                             .value(u"undo_send_seconds"_s).toInt(),
                     20);
        QCOMPARE(Outbox::delaySeconds(desk.store()), 20);

        QVERIFY(desk.fixture.service.fault({{u"path"_s, kPrefs}, {u"status"_s, 500}}));
        QTest::keyClick(choice, Qt::Key_Up);
        QTRY_COMPARE(dialog->errorText(), u"Injected failure."_s);
        QCOMPARE(choice->currentText(), u"20 seconds"_s);
        QCOMPARE(Outbox::delaySeconds(desk.store()), 20);
        desk.fixture.service.clearFaults();

        // Tab reaches the next preference, then Close; Escape closes.
        QTest::keyClick(choice, Qt::Key_Tab);
        QCOMPARE(dialog->focusWidget()->objectName(), u"preference:remote_pictures"_s);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        QCOMPARE(dialog->focusWidget()->objectName(), u"closePreferences"_s);
        QPointer<PreferencesDialog> guard(dialog);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(guard.isNull());

        // In the dark theme, the notice and the screen it brings back.
        if (dark) {
            Compose *screen = desk.write(u"In the dark"_s, false);
            QVERIFY(screen);
            QVERIFY(desk.send(screen));
            desk.shot(u"notice-dark"_s);
            QTest::mouseClick(desk.undoButton(), Qt::LeftButton);
            Compose *back = desk.waitForCompose();
            QVERIFY(back);
            desk.shot(u"reopened-dark"_s, back);
            QPointer<Compose> open(back);
            back->closeScreen();
            QTRY_VERIFY(open.isNull());
        }
        // Ctrl+, opens it again, on the stored value.
        QVERIFY(makeActive(desk.home.get()));
        QTest::keyClick(desk.home.get(), Qt::Key_Comma, Qt::ControlModifier);
        QTRY_VERIFY((dialog = desk.home->findChild<PreferencesDialog *>()) && dialog->isVisible());
        // The simulated Ctrl went up in the window the dialog now blocks: let it go up here.
        QTest::keyRelease(dialog, Qt::Key_Control);
        QCOMPARE(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
        QCOMPARE(dialog->findChild<QComboBox *>(u"preference:undo_send_seconds"_s)->currentText(), u"20 seconds"_s);
        guard = dialog;
        dialog->close();
        QTRY_VERIFY(guard.isNull());

        pellmoraTheme(false);
    }
};

QTEST_MAIN(TestUndoSend)
#include "tst_undosend.moc"

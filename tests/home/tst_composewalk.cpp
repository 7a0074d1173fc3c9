// Writing mail against the demo stand-in service, as a user would: a
// formatted message with a link, an attachment and a suggested contact goes
// from the demo account to the friend account, which reads it with its
// formatting, edits its signature and replies with it above the quote; a
// message scheduled for "Tomorrow morning" waits in Drafts with its notice.
// Screenshots go to PELLMORA_SHOTS (default: pellmora-shots in the temp folder).
#include "syncfixture.h"

#include "compose/addressinput.h"
#include "compose/addressinputpopup.h"
#include "compose/compose.h"
#include "compose/composeeditor.h"
#include "compose/signaturedialog.h"
#include "home/home.h"
#include "notice.h"
#include "outbox.h"
#include "reading/bodyengine.h"
#include "reading/messagebody.h"
#include "reading/reader.h"
#include "theme.h"
#include "views/laterpicker.h"
#include "views/messagelistmodel.h"
#include "views/messagelistpane.h"
#include "views/messagelistview.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Drives two signed-in windows against one service process, so that mail sent from the first can
// be read in the second. A Desk signs in, syncs and shows a home screen; the walk then types and
// clicks in widgets found by their object names. The steps share the service's state and need
// their order: the reply needs the received message, and the signature has to be saved before the
// reply opens. Timed waits stand between the steps because sending and loading go on after the key
// press or click.
const QString kDemo = u"demo@pellmora.test"_s;
const QString kFriend = u"friend@pellmora.test"_s;
const QString kPassword = u"pellmora-demo"_s;

// One signed-in device with its home screen.
struct Desk
{
    // The home screen gets the address of the store inside this device, so the device has to
    // outlive it.
    std::unique_ptr<Device> device;
    std::unique_ptr<MailHome> home;

    // Signs in first, because the sync needs the token, and builds the home screen only after the
    // sync, so the window opens on a filled store.
    Desk(ServiceProcess &service, const QString &email)
    {
        device = std::make_unique<Device>(service.origin());
        MailStore &s = **device;
        s.token = service.login(email, kPassword);
        s.email = email;
        s.cacheEnabled = false;
        finish(s.sync());
        home = std::make_unique<MailHome>(&s);
        home->resize(1400, 860);
        home->show();
        QVERIFY(QTest::qWaitForWindowExposed(home.get()));
    }
    // The home screen goes before the store it points to. Declaring home after device gives the
    // same order; whoever swaps the members still has it here.
    ~Desk()
    {
        home.reset();
        device.reset();
    }

    MailStore &store() { return **device; }
    // Empty once nothing waits in the outbox any more (held mail sent, schedules placed).
    QString outboxSettled()
    {
        const auto settled = [&] {
            const Outbox *outbox = Outbox::existing(&store());
            return !outbox || outbox->isSettled();
        };
        if (QTest::qWaitFor(settled, 20000))
            return {};
        return u"still sending: status \"%1\""_s.arg(store().status);
    }
    Compose *compose() const { return home->window()->findChild<Compose *>(u"compose"_s); }
    Compose *openCompose()
    {
        Compose *screen = nullptr;
        if (!QTest::qWaitFor([&] { return (screen = compose()) != nullptr; }, 5000)
            || !QTest::qWaitForWindowExposed(screen))
            return nullptr;
        return screen;
    }
    // Empty once the screen has closed; else what it says.
    QString composeClosed()
    {
        if (QTest::qWaitFor([&] { return compose() == nullptr; }, 20000))
            return {};
        return u"still open: status \"%1\", error \"%2\", body \"%3\""_s.arg(
                compose()->statusText(), compose()->errorText(), compose()->plainBody().left(200));
    }
    std::optional<Record> bySubject(const QString &subject)
    {
        for (const Record &m : store().messages)
            if (m.text(u"subject") == subject)
                return m;
        return std::nullopt;
    }

    // The window with whatever stands over it (the compose screen, a popup, a
    // dialog), as the user sees it.
    void shot(const QString &name, const QList<QWidget *> &over = {})
    {
        // The web view paints a new document a few frames after it is given.
        QTest::qWait(800);
        // This picture holds the home window and its child widgets only; windows standing over it
        // are painted on below.
        QPixmap picture = home->window()->grab();
        QPainter painter(&picture);
        // Both corners are global: a popup at (300, 200) over a window at (100, 50) is painted at
        // (200, 150).
        const QPoint origin = home->window()->mapToGlobal(QPoint(0, 0));
        for (QWidget *widget : over)
            if (widget && widget->isVisible())
                painter.drawPixmap(widget->mapToGlobal(QPoint(0, 0)) - origin, widget->grab());
        // The painter has to let go of the picture before it is saved.
        painter.end();
        const QString dir = qEnvironmentVariable("PELLMORA_SHOTS", QDir::tempPath() + u"/pellmora-shots"_s);
        QDir().mkpath(dir);
        QVERIFY(picture.save(dir + u"/compose-walk-"_s + name + u".png"_s));
    }
};

// A failed QVERIFY leaves this helper only: the failure is recorded and the calling test goes on
// with its next line.
void click(QWidget *widget)
{
    QVERIFY(widget && widget->isVisible() && widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Searches from the start of the document and leaves the first match selected, ready for the link
// button. Text that is not found gives a null cursor, so pass words already typed.
void select(ComposeEditor *editor, const QString &text)
{
    editor->setTextCursor(editor->document()->find(text));
}

} // namespace

class TestComposeWalk : public QObject
{
    Q_OBJECT

    ServiceProcess service{{u"--demo"_s}};
    // A member, so route.txt stays on disk for the whole run and is removed with the test object.
    QTemporaryDir files;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(service.start(), qPrintable(service.errorString()));
        pellmoraTheme(false);
        // The default ten seconds of "Undo send" pass in one.
        Outbox::setSecondForTests(std::chrono::milliseconds(100));
    }

    void walk()
    {
        const QString subject = u"Saturday at the market"_s;
        const QString route = files.filePath(u"route.txt"_s);
        {
            QFile file(route);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Walk from the station, past the bridge, then left at the bakery.\n");
        }
        Compose::setFilePicker([route](QWidget *) { return std::optional<QStringList>(QStringList{route}); });

        // --- The demo account writes to its friend. ---
        {
            Desk demo(service, kDemo);
            demo.home->compose();
            Compose *screen = demo.openCompose();
            QVERIFY(screen);
            QCOMPARE(screen->title(), u"New message"_s);

            // The friend is suggested from earlier mail after three letters.
            auto *to = screen->findChild<AddressInput *>(u"toField"_s);
            to->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(to->hasFocus());
            QTest::keyClicks(to, u"sam"_s);
            QTRY_VERIFY(to->popup() && to->popup()->isVisible());
            QVERIFY(!to->suggestions().isEmpty());
            QCOMPARE(to->suggestions().first().address, kFriend);
            demo.shot(u"01-suggestion"_s, {screen, to->popup()});
            QTest::keyClick(to, Qt::Key_Return);
            QVERIFY(to->text().contains(kFriend));

            QTest::keyClicks(screen->findChild<QLineEdit *>(u"subjectField"_s), subject);

            // Bold from the toolbar, then a link on words already written.
            ComposeEditor *editor = screen->editor();
            editor->setFocus();
            editor->moveCursor(QTextCursor::Start);
            QTest::keyClicks(editor, u"Hi Sam, the "_s);
            click(screen->findChild<QToolButton *>(u"boldButton"_s));
            QTest::keyClicks(editor, u"market opens at nine"_s);
            click(screen->findChild<QToolButton *>(u"boldButton"_s));
            QTest::keyClicks(editor, u". Here is the way there, and the route is attached."_s);
            select(editor, u"the way there"_s);
            click(screen->findChild<QToolButton *>(u"linkButton"_s));
            QLineEdit *linkField = nullptr;
            QTRY_VERIFY((linkField = screen->findChild<QLineEdit *>(u"linkField"_s)) && linkField->isVisible());
            QTest::keyClicks(linkField, u"https://example.org/market"_s);
            QTest::keyClick(linkField, Qt::Key_Return);
            QTRY_VERIFY(!screen->findChild<QLineEdit *>(u"linkField"_s));

            click(screen->findChild<QToolButton *>(u"attachButton"_s));
            QTRY_VERIFY(!screen->isAttaching());
            QCOMPARE(screen->attachments().size(), 1);
            QCOMPARE(screen->attachments().first().name, u"route.txt"_s);

            const QString html = screen->htmlBody();
            QVERIFY(html.contains(u"<strong>market opens at nine</strong>"_s));
            QVERIFY(html.contains(u"<a href=\"https://example.org/market\" target=\"_blank\">the way there</a>"_s));
            demo.shot(u"02-formatted"_s, {screen});

            // The keys are a window shortcut: the screen must be the active window.
            screen->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(screen));
            QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
            QCOMPARE(demo.composeClosed(), QString());
            // The message with its file is held for the undo delay, then sent.
            // It shows once the message is sealed on the device.
            QWidget *notice = nullptr;
            QTRY_VERIFY((notice = currentNotice(demo.home.get()))
                        && notice->findChild<QLabel *>(u"noticeText"_s)->text() == u"Sending…"_s);
            demo.shot(u"02b-sending"_s);
            QCOMPARE(demo.outboxSettled(), QString());
            QVERIFY2(demo.store().status.isEmpty(), qPrintable(demo.store().status));
        }

        // --- The friend reads it with its formatting and its attachment. ---
        Desk pal(service, kFriend);
        std::optional<Record> received = pal.bySubject(subject);
        QVERIFY(received);
        QVERIFY(received->text(u"sender").contains(kDemo));
        pal.store().openMessage(*received->id());
        MessageBody *body = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((body = pal.home->reader()->findChild<MessageBody *>()) && body->isVisible()
                                         && body->loadedDocument().contains(u"<strong>market opens at nine</strong>"_s),
                                 15000);
        // The link is numbered in the document and goes where it was written.
        QCOMPARE(body->page()->links().size(), 1);
        QCOMPARE(body->page()->links().first().address, u"https://example.org/market"_s);
        QCOMPARE(body->page()->links().first().text, u"the way there"_s);
        const auto chipShown = [&] {
            for (QWidget *w : pal.home->reader()->findChildren<QWidget *>(u"attachmentChip"_s))
                if (w->isVisible() && w->toolTip().contains(u"route.txt"_s))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(chipShown(), 10000);
        pal.shot(u"03-friend-reads"_s);

        // --- The friend edits the signature, and replies with it above the quote. ---
        const Record mailbox = pal.store().mailboxes.first();
        auto *signature = new SignatureDialog(&pal.store(), mailbox, pal.home.get());
        signature->show();
        QVERIFY(QTest::qWaitForWindowExposed(signature));
        auto *field = signature->findChild<QPlainTextEdit *>();
        field->selectAll();
        QTest::keyClicks(field, u"Sam Rivera"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, u"See you at the market"_s);
        pal.shot(u"04-signature"_s, {signature});
        QPointer<SignatureDialog> open(signature);
        signature->save();
        QTRY_VERIFY_WITH_TIMEOUT(open.isNull(), 10000);
        QCOMPARE(pal.store().mailboxes.first().text(u"signature"), u"Sam Rivera\nSee you at the market"_s);

        pal.home->respond(u"reply"_s);
        Compose *reply = pal.openCompose();
        QVERIFY(reply);
        const QString replyText = reply->plainBody();
        const qsizetype signedAt = replyText.indexOf(u"-- \nSam Rivera\nSee you at the market"_s);
        QVERIFY(signedAt >= 0);
        QVERIFY(signedAt < replyText.indexOf(u"market opens at nine"_s));
        QTest::keyClicks(reply->editor(), u"Perfect, see you there!"_s);
        pal.shot(u"05-reply"_s, {reply});
        reply->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(reply));
        QTest::keyClick(reply->editor(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(pal.composeClosed(), QString());

        // --- Scheduled for tomorrow morning: it waits in Drafts with its notice. ---
        pal.home->compose();
        Compose *later = pal.openCompose();
        QVERIFY(later);
        auto *to = later->findChild<AddressInput *>(u"toField"_s);
        to->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(to, kDemo);
        QTest::keyClicks(later->findChild<QLineEdit *>(u"subjectField"_s), u"Coffee before the market?"_s);
        later->editor()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(later->editor(), u"Shall we meet at half past eight?"_s);
        click(later->findChild<QToolButton *>(u"sendLaterButton"_s));
        LaterStep *picker = nullptr;
        QTRY_VERIFY((picker = later->findChild<LaterStep *>(u"laterPicker"_s)) && picker->isVisible());
        // Before six the next morning is this morning's.
        const bool early = QTime::currentTime().hour() < 6;
        QWidget *morning = picker->findChild<QWidget *>(early ? u"laterChoice:This morning"_s
                                                              : u"laterChoice:Tomorrow morning"_s);
        QVERIFY(morning);
        pal.shot(u"06-send-later"_s, {later, picker});
        QTest::mouseClick(morning, Qt::LeftButton);
        QCOMPARE(pal.composeClosed(), QString());
        QVERIFY2(pal.store().status.isEmpty(), qPrintable(pal.store().status));

        pal.store().chooseFolder(u"Drafts"_s);
        pal.store().announce();
        MessageListView *list = pal.home->messageList()->listView();
        int row = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (int i = 0; i < list->model()->rowCount(); ++i) {
                        const QVariant record = list->model()->index(i, 0).data(MessageListModel::RecordRole);
                        if (record.canConvert<Record>() && record.value<Record>().text(u"subject").startsWith(u"Coffee"_s))
                            row = i;
                    }
                    return row >= 0;
                }(),
                10000);
        pal.shot(u"07-drafts"_s);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
        Compose *draft = pal.openCompose();
        QVERIFY(draft);
        QVERIFY(draft->findChild<QWidget *>(u"scheduleNotice"_s)->isVisible());
        const std::optional<QDateTime> at = draft->scheduledAt();
        QVERIFY(at);
        QCOMPARE(at->date(), QDate::currentDate().addDays(early ? 0 : 1));
        QCOMPARE(at->time(), QTime(8, 0));
        pal.shot(u"08-scheduled-draft"_s, {draft});
        QPointer<Compose> guard(draft);
        draft->closeScreen();
        QTRY_VERIFY(guard.isNull());
    }
};

QTEST_MAIN(TestComposeWalk)
#include "tst_composewalk.moc"

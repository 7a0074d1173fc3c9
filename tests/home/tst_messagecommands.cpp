// The home screen's message commands against the real stand-in service:
// archive with undo, the reconnect question, the move dialog and snoozing
// through the later picker.
#include "syncfixture.h"

#include "calllimits.h"
#include "confirmdialog.h"
#include "browser.h"
#include "home/home.h"
#include "home/movedialog.h"
#include "notice.h"
#include "progressring.h"
#include "theme.h"
#include "later.h"
#include "views/laterpicker.h"
#include "listtime.h"
#include "views/messagelistpane.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

namespace {

// Returns a null string when no notice is up, so comparing with QString() asserts silence, and the
// QTRY macros can poll this before a notice appears. The label is used unchecked: a current notice
// has to contain a child named noticeText.
QString noticeText(QWidget *window)
{
    QWidget *notice = currentNotice(window);
    return notice ? notice->findChild<QLabel *>(QStringLiteral("noticeText"))->text() : QString();
}

// Null has two causes: no notice at all, or a notice without an action. Tests that read null as
// "no undo offered" compare the notice's text first, which rules out the first cause.
QPushButton *noticeAction(QWidget *window)
{
    QWidget *notice = currentNotice(window);
    return notice ? notice->findChild<QPushButton *>(QStringLiteral("noticeAction")) : nullptr;
}

// The visible dialog of that type and name, if any.
template <typename T>
T *openDialog(QWidget *owner, const QString &name)
{
    // The search covers the whole widget tree. Visibility matters because a dialog that was closed
    // can still be a child of its owner for a while, and some tests open the same dialog twice.
    for (T *dialog : owner->findChildren<T *>(name))
        if (dialog->isVisible())
            return dialog;
    // Null rather than a failure, so callers can poll with QTRY_VERIFY until the dialog opens, or
    // until it has gone.
    return nullptr;
}

// Describes a mailbox in the form the service's account control takes. A false canModify is what
// leads the tests to the reconnect question; folders are what the move dialog should list.
QJsonObject box(const QString &address, const QString &provider, bool canModify, const QStringList &folders = {})
{
    return QJsonObject{{QStringLiteral("address"), address},
                       {QStringLiteral("provider"), provider},
                       {QStringLiteral("can_modify"), canModify},
                       {QStringLiteral("folders"), QJsonArray::fromStringList(folders)}};
}

// One account with one mailbox, signed in and synced, shown in a home screen.
struct Session
{
    // Declared before home because home works on this device's store through a raw pointer, and
    // members are destroyed in reverse order.
    Device device;
    std::unique_ptr<MailHome> home;
    QString address;

    Session(ServiceFixture &service, const QJsonObject &mailbox, int messages = 1)
        : device(service.service.origin())
        , address(mailbox.value(QStringLiteral("address")).toString())
    {
        // Shared by every Session in the run, so no two accounts have the same email (commands1,
        // commands2 and so on). Mailbox addresses are not numbered here; each test has to keep its
        // own distinct.
        static int accounts = 0;
        const QString email = QStringLiteral("commands%1@pellmora.test").arg(++accounts);
        QJsonObject account{{QStringLiteral("email"), email},
                            {QStringLiteral("password"), service.password},
                            {QStringLiteral("mailboxes"), QJsonArray{mailbox}}};
        // The account and its mailbox have to exist before anything can be delivered to the
        // address or the device can sign in.
        service.service.control(QStringLiteral("/control/account/"), account);
        // Delivered before the sync below, so that one sync brings them all to the device.
        for (int i = 0; i < messages; ++i)
            service.deliver(address, QStringLiteral("Message %1").arg(i + 1));
        service.signIn(device, email);
        finish(device->sync());
        // Built after the sync, so the screen starts with the messages already in the store. It
        // gets a plain pointer and does not own the store.
        home = std::make_unique<MailHome>(device.store.get());
        home->resize(1400, 860);
        home->show();
        QVERIFY(QTest::qWaitForWindowExposed(home.get()));
    }
    // Takes the screen down while the device still exists. If a test has already reset home, this
    // does nothing.
    ~Session() { home.reset(); }

    // The index counts in the visible list, not in all the stored messages, and must be within it.
    // With the default of 0 the session needs at least one visible message. Selecting goes through
    // the store by id, as respond() and the keyboard commands act on the selection.
    Record select(int index = 0)
    {
        const Record message = device->visible().at(index);
        device->choose(*message.id());
        return message;
    }
    // Searches below home, so it may only be called while home exists.
    ConfirmDialog *reconnectDialog() const { return openDialog<ConfirmDialog>(home.get(), QStringLiteral("reconnectDialog")); }
};

// Runs the picker to its end while `drive` works the dialogs.
struct PickerRun
{
    // Stays empty when the picker ends without a moment. It means something only once done is
    // true, since it is empty before that too.
    std::optional<QDateTime> result;
    bool done = false;
};

// The clock and the run are taken by value, so the coroutine keeps its own copies while it is
// suspended. The shared pointer lets the test read the outcome from the same PickerRun.
QCoro::Task<void> runPicker(QWidget *parent, std::function<QDateTime()> clock, std::shared_ptr<PickerRun> run)
{
    // The result is stored before done is set, so whoever sees done as true also sees the final
    // result.
    run->result = co_await pickLater(parent, QStringLiteral("Snooze until"), std::move(clock));
    run->done = true;
}

} // namespace

// Drives the home screen by keys, clicks and signals, then checks the local store, the notice on
// screen and, where it matters, the service itself. Qt Test calls init() and cleanup() around
// every data row, while the fixture is started once and shared. Rows therefore stay apart by using
// their own accounts and mailbox addresses.
class TestMessageCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        pellmoraTheme(false);
        // Time limits a tenth as long, so a stalled answer fails within seconds.
        setTimeLimitScaleForTests(0.1);
        // If the service does not start, Qt Test runs none of the test functions, so they can take
        // a working fixture for granted.
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
    }
    // Runs before each data row, so the count of opened pages refers to that row alone. The opener
    // records the address instead of starting a real browser.
    void init()
    {
        opened.clear();
        setBrowserOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    // Also runs after a failed row, so a fault that was set but not used up cannot reach the next
    // one.
    void cleanup()
    {
        setBrowserOpener({});
        fixture.service.clearFaults();
    }
    void liveMovesUseTheirOwnRequests_data();
    void liveMovesUseTheirOwnRequests();
    void moveAndUndo_data();
    void moveAndUndo();
    void refusedMoveWaitsItsTurn();
    void stateReachesService_data();
    void stateReachesService();
    void withoutRightsAsksToReconnect_data();
    void withoutRightsAsksToReconnect();
    void moveDialog_data();
    void moveDialog();
    void snoozeThroughPickerAndUnsnooze();
    void snoozeFailure_data();
    void snoozeFailure();
    void homeClosedWhilePicking();
    void pickLaterFreeChoice_data();
    void pickLaterFreeChoice();
    void screenshots_data();
    void screenshots();

private:
    ServiceFixture fixture;
    QList<QUrl> opened;
};

void TestMessageCommands::liveMovesUseTheirOwnRequests_data()
{
    QTest::addColumn<QString>("folder"); // the open live view
    QTest::addColumn<QString>("action");
    // Whether the action should send a request from that view. Where it is false, nothing at all
    // may happen.
    QTest::addColumn<bool>("moves");
    QTest::newRow("archive view, to the inbox") << "__ARCHIVE__" << "inbox" << true;
    QTest::newRow("archive view, archive") << "__ARCHIVE__" << "archive" << false;
    QTest::newRow("archive view, delete") << "__ARCHIVE__" << "delete" << false;
    QTest::newRow("junk, delete") << "__JUNK__" << "delete" << true;
    QTest::newRow("junk, to the inbox") << "__JUNK__" << "inbox" << true;
    QTest::newRow("junk, archive") << "__JUNK__" << "archive" << false;
    QTest::newRow("trash, delete") << "__TRASH__" << "delete" << false;
    QTest::newRow("trash, to the inbox") << "__TRASH__" << "inbox" << true;
}

// Only "inbox" and "delete" (not in Trash) move a live item, and only
// "inbox" an archive item; they go through the live requests, never the
// recent list's. An item the service does not know comes back with its text.
void TestMessageCommands::liveMovesUseTheirOwnRequests()
{
    QFETCH(QString, folder);
    QFETCH(QString, action);
    QFETCH(bool, moves);
    static int n = 0;
    Session s(fixture, box(QStringLiteral("live%1@pellmora.test").arg(++n), QStringLiteral("pellmora"), true));
    // The ordinary message in the recent list. It is kept to check at the end that acting on its
    // live twin left it in place.
    Record message = s.device->messages.first();
    // A real copy, so the new id and ref below do not change the record in the recent list.
    Record live = message.copy();
    live.set(QStringLiteral("id"), -1);
    // Archive items go without the live flag; the Junk and Trash rows carry it.
    if (folder != u"__ARCHIVE__")
        live.set(QStringLiteral("live"), true);
    Record descriptor;
    descriptor.set(QStringLiteral("id"), folder);
    s.device->liveFolder = descriptor;
    s.device->liveMessages = {live};
    // The service cannot find this ref, so a request that is sent comes back as a failure. Its
    // notice is the proof that the request was made.
    live.set(QStringLiteral("ref"), QStringLiteral("no-such-ref"));
    s.device->liveMessages = {live};
    s.home->act(live, action);
    if (moves) {
        // Any text will do, as the wording is the service's own. The item must be in the live list
        // afterwards, because a failed move may not lose it.
        QTRY_VERIFY_WITH_TIMEOUT(!noticeText(s.home.get()).isEmpty(), 10000);
        QCOMPARE(s.device->liveMessages.size(), 1);
    } else {
        // There is no event to wait for when nothing should happen, so a mistaken request gets 200
        // ms to show itself by a notice.
        QTest::qWait(200);
        QCOMPARE(noticeText(s.home.get()), QString());
        QCOMPARE(s.device->liveMessages.size(), 1);
    }
    // Holds for every row: neither a live move nor an ignored action may take the message out of
    // the recent list.
    QVERIFY(indexOfId(s.device->messages, *message.id()) >= 0);
}

void TestMessageCommands::moveAndUndo_data()
{
    QTest::addColumn<int>("key"); // 0: the list row's action instead of the keyboard
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("folder"); // where the service keeps it
    QTest::newRow("E archives") << int(Qt::Key_E) << "archive" << "Archived" << "archive";
    QTest::newRow("Delete") << int(Qt::Key_Delete) << "delete" << "Moved to Trash" << "trash";
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << "delete" << "Moved to Trash" << "trash";
    // With key 0 the test emits the list's signal instead of pressing a key. Both ways have to
    // give the same notice and the same folder.
    QTest::newRow("row archive") << 0 << "archive" << "Archived" << "archive";
    QTest::newRow("row delete") << 0 << "delete" << "Moved to Trash" << "trash";
}

void TestMessageCommands::moveAndUndo()
{
    QFETCH(int, key);
    QFETCH(QString, action);
    QFETCH(QString, notice);
    QFETCH(QString, folder);
    static int n = 0;
    // Three messages with the second one chosen, so the moved message has a neighbour on either
    // side.
    Session s(fixture, box(QStringLiteral("undo%1@pellmora.test").arg(++n), QStringLiteral("pellmora"), true), 3);
    const Record message = s.select(1);
    const qint64 id = *message.id();
    if (key == 0) {
        // Stands in for the action on a list row. The signal carries the message itself, whereas a
        // key press acts on the selection.
        Q_EMIT s.home->messageList()->actionRequested(message, action);
    } else {
        s.home->setFocus();
        QTest::keyClick(s.home.get(), Qt::Key(key));
    }
    // Checked without waiting: the message has to leave the local list at once, before the service
    // has answered.
    QCOMPARE(indexOfId(s.device->messages, id), -1);
    QTRY_COMPARE(noticeText(s.home.get()), notice);
    QPushButton *undo = noticeAction(s.home.get());
    QVERIFY(undo);
    QCOMPARE(undo->text(), QStringLiteral("Undo"));
    // Asks the service directly with the device's token, so the answer does not depend on the
    // local store. If any part of the reply is missing, the JSON accessors yield an empty string,
    // which matches no expected folder.
    const auto folderOnService = [&] {
        const QJsonObject answer = fixture.service.call("GET", QStringLiteral("/api/native/messages/%1/").arg(id),
                                                        *s.device->token);
        return answer.value(QStringLiteral("body")).toObject().value(QStringLiteral("message")).toObject().value(
                QStringLiteral("folder")).toString();
    };
    // Not polled either: once the notice offers Undo, the service must already have the message in
    // its new folder.
    QCOMPARE(folderOnService(), folder);

    // Undo puts the message back and takes the notice down straight away. Only the service's copy
    // is polled, since that request is still under way.
    QTest::mouseClick(undo, Qt::LeftButton);
    QVERIFY(indexOfId(s.device->messages, id) >= 0);
    QVERIFY(!currentNotice(s.home.get()));
    QTRY_COMPARE(folderOnService(), QStringLiteral("inbox"));
}

void TestMessageCommands::refusedMoveWaitsItsTurn()
{
    Session s(fixture, box(QStringLiteral("refused@pellmora.test"), QStringLiteral("pellmora"), true));
    const Record message = s.select();
    // The path contains the message's id, so the fault can be set only after the session has
    // synced. The markup in the error text is there to show that the notice keeps it literally.
    fixture.service.fault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/native/messages/%1/action/").arg(*message.id())},
                                      {QStringLiteral("status"), 400},
                                      {QStringLiteral("body"), QStringLiteral("{\"error\":\"<i>Busy</i> mailbox.\"}")}});
    // A notice already on screen stays; the failure follows it.
    showNotice(s.home.get(), QStringLiteral("Copied"), NoticeKind::Result);
    // Acts on the selected message. The move is refused, so the message has to come back to the
    // list while "Copied" is still on screen.
    s.home->respond(QStringLiteral("archive"));
    QTRY_VERIFY(indexOfId(s.device->messages, *message.id()) >= 0);
    QCOMPARE(noticeText(s.home.get()), QStringLiteral("Copied"));
    // The longer limit leaves the first notice time to run out before the failure takes its place.
    QTRY_COMPARE_WITH_TIMEOUT(noticeText(s.home.get()), QStringLiteral("<i>Busy</i> mailbox."), 4000);
    QCOMPARE(currentNotice(s.home.get())->property("noticeKind").toInt(), int(NoticeKind::Failure));
}

void TestMessageCommands::stateReachesService_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("field");
    // Each row reaches the state by another route: three end in is_read and one in flagged. The
    // field's name is used both for the local record and for the service's reply.
    QTest::newRow("opening from the list") << "open" << "is_read";
    QTest::newRow("keyboard toggle") << "toggle" << "is_read";
    QTest::newRow("list row read") << "read" << "is_read";
    QTest::newRow("list row flag") << "flag" << "flagged";
}

void TestMessageCommands::stateReachesService()
{
    QFETCH(QString, trigger);
    QFETCH(QString, field);
    static int n = 0;
    Session s(fixture, box(QStringLiteral("state%1@pellmora.test").arg(++n), QStringLiteral("pellmora"), true));
    Record message = s.device->visible().first();
    const qint64 id = *message.id();
    // Both fields must start out false, or the later checks would pass without the trigger having
    // done anything.
    QVERIFY(!message.isTrue(field));
    if (trigger == u"open") {
        Q_EMIT s.home->messageList()->openRequested(id);
        QCOMPARE(s.device->selectedId, id);
    } else if (trigger == u"toggle") {
        // The toggle needs a selection, and selecting alone must leave the message unread. Were it
        // marked read here, Ctrl+Shift+U would turn it back and the check below would fail.
        s.select();
        QTest::keyClick(s.home.get(), Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (trigger == u"read") {
        Q_EMIT s.home->messageList()->readStateRequested(message, true);
    } else {
        Q_EMIT s.home->messageList()->flagRequested(message, true);
    }
    // The record was fetched before the trigger, so the store has to change that same record, and
    // do it before the service answers.
    QVERIFY(message.isTrue(field));
    // Returns the raw JSON value. A field missing from the reply is undefined and does not compare
    // equal to true, so it cannot pass by accident.
    const auto onService = [&] {
        const QJsonObject answer = fixture.service.call("GET", QStringLiteral("/api/native/messages/%1/").arg(id),
                                                        *s.device->token);
        return answer.value(QStringLiteral("body")).toObject().value(QStringLiteral("message")).toObject().value(field);
    };
    QTRY_COMPARE(onService(), QJsonValue(true));
}

void TestMessageCommands::withoutRightsAsksToReconnect_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("notice");
    // Whether confirming opens a page outside the app. For imap nothing is opened and the notice
    // alone says what to do.
    QTest::addColumn<bool>("browser");
    QTest::newRow("google") << "google" << "Continue to Google" << "Finish in your browser, then come back here." << true;
    QTest::newRow("microsoft") << "microsoft" << "Continue to Microsoft" << "Finish in your browser, then come back here."
                               << true;
    QTest::newRow("imap") << "imap" << "Continue to Microsoft"
                          << "Remove and add this account again to refresh its access." << false;
}

void TestMessageCommands::withoutRightsAsksToReconnect()
{
    QFETCH(QString, provider);
    QFETCH(QString, button);
    QFETCH(QString, notice);
    QFETCH(bool, browser);
    const QString address = provider + QStringLiteral("-locked@pellmora.test");
    Session s(fixture, box(address, provider, false));
    const Record message = s.select();
    s.home->respond(QStringLiteral("delete"));

    QTRY_VERIFY(s.reconnectDialog());
    ConfirmDialog *dialog = s.reconnectDialog();
    // The delete could not go through, so the message must be in the list when the question
    // appears.
    QVERIFY(indexOfId(s.device->messages, *message.id()) >= 0);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Allow Pellmora to manage this mailbox"));
    // Only google has its own wording; the microsoft and imap rows both expect the Microsoft text.
    const QString provider2 = provider == u"google" ? QStringLiteral("Google") : QStringLiteral("Microsoft");
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("confirmText"))->text(),
             address + QStringLiteral(" was connected with read and send access only. To archive, delete, move and keep"
                                      " read status in step with ")
                     + provider2 + QStringLiteral(", sign in once more and allow Pellmora to manage your mail."));
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Not now"));
    QCOMPARE(dialog->confirmButton()->text(), button);

    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(noticeText(s.home.get()), notice);
    // The service's sign-in page, opened outside the app.
    QCOMPARE(opened.size(), browser ? 1 : 0);
    // first() needs a non-empty list, so this runs only for the rows where the size check above
    // has found one page.
    if (browser)
        QVERIFY(opened.first().toString().startsWith(fixture.service.origin() + QStringLiteral("/oauth/")));

    // The reader's "Allow" reaches the same question for the message's mailbox.
    QTRY_VERIFY(!s.reconnectDialog());
    s.select(); // the failed move left nothing selected
    s.home->respond(QStringLiteral("reconnect"));
    // No polling here: this command opens the question directly, while the delete above had to be
    // refused first.
    QVERIFY(s.reconnectDialog());
    QCOMPARE(s.reconnectDialog()->confirmButton()->text(), button);
}

void TestMessageCommands::moveDialog_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<bool>("canModify");
    QTest::addColumn<QString>("fault");   // a failure text the folder list answers with
    QTest::addColumn<QString>("message"); // what the dialog says instead of a list
    // The second folder's name looks like markup, so the list and the later notice have to show
    // the tags as plain characters.
    QTest::newRow("folders") << QStringList{QStringLiteral("Receipts"), QStringLiteral("<b>Travel</b>")} << true
                             << QString() << QString();
    QTest::newRow("no folders") << QStringList() << true << QString() << "This account has no folders.";
    QTest::newRow("failure") << QStringList{QStringLiteral("Receipts")} << true << "Folders are resting."
                             << "Folders are resting.";
    // No message is expected, because the dialog should give way to the reconnect question instead
    // of explaining itself.
    QTest::newRow("without rights") << QStringList{QStringLiteral("Receipts")} << false << QString() << QString();
}

void TestMessageCommands::moveDialog()
{
    QFETCH(QStringList, folders);
    QFETCH(bool, canModify);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    static int n = 0;
    const QString address = QStringLiteral("move-%1@pellmora.test").arg(++n);
    Session s(fixture, box(address, QStringLiteral("google"), canModify, folders));
    const Record chosen = s.select();
    if (!fault.isEmpty()) {
        // The mailbox id is read from the chosen message's record. The fault must be in place
        // before the dialog opens, as the dialog then asks for the folders.
        const QString path = QStringLiteral("/api/native/mailboxes/%1/folders/").arg(chosen.value(u"mailbox_id").toInteger());
        fixture.service.fault(QJsonObject{{QStringLiteral("path"), path},
                                          {QStringLiteral("status"), 503},
                                          {QStringLiteral("body"), QStringLiteral("{\"error\":\"%1\"}").arg(fault)}});
    }
    s.home->setFocus();
    QTest::keyClick(s.home.get(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    // The dialog is there as soon as the key has been handled; its folder list arrives later, so
    // the content below is polled.
    auto *dialog = openDialog<MoveDialog>(s.home.get(), QStringLiteral("moveDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Move to folder"));
    // Becomes null when the dialog is deleted, so the checks after closing never touch a dangling
    // pointer.
    QPointer<MoveDialog> guard(dialog);
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("moveFolders"));
    auto *text = dialog->findChild<QLabel *>(QStringLiteral("moveMessage"));

    // The dialog may be either hidden or already deleted at this point, and both count as closed.
    if (!canModify) {
        // Drawn with the failure, then closed for the reconnect question.
        QTRY_VERIFY(!guard || !guard->isVisible());
        QTRY_VERIFY(s.reconnectDialog());
        QCOMPARE(s.reconnectDialog()->confirmButton()->text(), QStringLiteral("Continue to Google"));
        return;
    }
    // An empty folder list and a failed request look alike: a centred plain text in place of the
    // list. Cancelling must delete the dialog and leave the message where it is.
    if (!message.isEmpty()) {
        QTRY_VERIFY(text->isVisible());
        QCOMPARE(text->text(), message);
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QVERIFY(text->alignment() & Qt::AlignHCenter);
        QVERIFY(!list->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("moveCancel")), Qt::LeftButton);
        QTRY_VERIFY(!guard);
        QVERIFY(indexOfId(s.device->messages, *chosen.id()) >= 0);
        return;
    }
    QTRY_VERIFY(list->isVisible());
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    // Compares order as well as names, so the folders must appear in the order in which the
    // mailbox lists them.
    QCOMPARE(shown, folders);
    QVERIFY(!list->item(0)->icon().isNull());

    // The rectangle is in the viewport's coordinates, so the click has to go to the viewport and
    // not to the list widget. Row 1 is the folder whose name contains tags.
    const QRect row = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    // A single click on a folder is enough: it closes the dialog and moves the message with no
    // further confirmation.
    QTRY_VERIFY(!guard);
    QCOMPARE(indexOfId(s.device->messages, *chosen.id()), -1);
    QTRY_COMPARE(noticeText(s.home.get()), QStringLiteral("Moved to <b>Travel</b>"));
    QVERIFY(noticeAction(s.home.get()));
}

void TestMessageCommands::snoozeThroughPickerAndUnsnooze()
{
    Session s(fixture, box(QStringLiteral("snooze@pellmora.test"), QStringLiteral("pellmora"), true), 2);
    const Record message = s.select();
    const qint64 id = *message.id();
    s.home->setFocus();
    QTest::keyClick(s.home.get(), Qt::Key_B);
    QTRY_VERIFY(openDialog<LaterStep>(s.home.get(), QStringLiteral("laterPicker")));
    LaterStep *picker = openDialog<LaterStep>(s.home.get(), QStringLiteral("laterPicker"));
    QCOMPARE(picker->windowTitle(), QStringLiteral("Snooze until"));
    // The first choice is worked out here again from the current time, and its label leads to the
    // matching row in the picker. Its moment also gives the text expected in the notice.
    const LaterChoice first = laterChoices(QDateTime::currentDateTime()).first();
    auto *row = picker->findChild<QAbstractButton *>(QStringLiteral("laterChoice:") + first.label);
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton);

    QTRY_COMPARE(noticeText(s.home.get()), QStringLiteral("Snoozed until ") + laterLabel(first.when));
    // A snoozed message stays in the store and is left out of the visible list only, so
    // message(id) still finds it. The selection is dropped along with the row.
    QVERIFY(isSnoozed(*s.device->message(id)));
    QCOMPARE(indexOfId(s.device->visible(), id), -1);
    QCOMPARE(s.device->selectedId, std::nullopt);

    // The notice's action is the undo, which has to bring the message back into the visible list.
    QTest::mouseClick(noticeAction(s.home.get()), Qt::LeftButton);
    QTRY_VERIFY(!isSnoozed(*s.device->message(id)));
    QVERIFY(indexOfId(s.device->visible(), id) >= 0);

    // Unsnoozing says so, without an undo.
    s.home->snoozeMessage(message, QStringLiteral("unsnooze"));
    QTRY_COMPARE(noticeText(s.home.get()), QStringLiteral("Back in your inbox"));
    QVERIFY(!noticeAction(s.home.get()));

    // Dismissing the picker snoozes nothing.
    s.select();
    QTest::keyClick(s.home.get(), Qt::Key_B);
    QTRY_VERIFY(openDialog<LaterStep>(s.home.get(), QStringLiteral("laterPicker")));
    // Rejecting the dialog is how a dismissal arrives. The command has to end there and leave the
    // message unsnoozed.
    openDialog<LaterStep>(s.home.get(), QStringLiteral("laterPicker"))->reject();
    QTRY_VERIFY(!openDialog<LaterStep>(s.home.get(), QStringLiteral("laterPicker")));
    QVERIFY(!isSnoozed(*s.device->message(id)));
}

void TestMessageCommands::snoozeFailure_data()
{
    // Holds the fault without its path, which depends on a message id that exists only once the
    // test has its session.
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("notice");
    QTest::newRow("refused") << QJsonObject{{QStringLiteral("status"), 400},
                                            {QStringLiteral("body"), QStringLiteral("{\"error\":\"Not now.\"}")}}
                             << "Not now.";
    // The answer is held back beyond the time limit shortened in initTestCase(). No text comes
    // from the service, so the app's own sentence is expected.
    QTest::newRow("no answer in time") << QJsonObject{{QStringLiteral("stall"), 4}} << "Could not snooze. Try again.";
}

void TestMessageCommands::snoozeFailure()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QString, notice);
    static int n = 0;
    Session s(fixture, box(QStringLiteral("snoozefail%1@pellmora.test").arg(++n), QStringLiteral("pellmora"), true));
    const Record message = s.select();
    fault.insert(QStringLiteral("path"), QStringLiteral("/api/native/messages/%1/snooze/").arg(*message.id()));
    fixture.service.fault(fault);
    s.home->respond(QStringLiteral("snooze"));
    QTRY_VERIFY(openDialog<LaterStep>(s.home.get(), QStringLiteral("laterPicker")));
    LaterStep *picker = openDialog<LaterStep>(s.home.get(), QStringLiteral("laterPicker"));
    // Found by its fixed label, so "Next week" has to be among the choices on whatever day the
    // test runs.
    QTest::mouseClick(picker->findChild<QAbstractButton *>(QStringLiteral("laterChoice:Next week")), Qt::LeftButton);
    // The service's text is shown when there is one. In either row no undo is offered, as nothing
    // was changed.
    QTRY_COMPARE(noticeText(s.home.get()), notice);
    QVERIFY(!noticeAction(s.home.get()));
    QVERIFY(!isSnoozed(*s.device->message(*message.id())));
}

void TestMessageCommands::homeClosedWhilePicking()
{
    Session s(fixture, box(QStringLiteral("closing@pellmora.test"), QStringLiteral("pellmora"), true));
    const Record message = s.select();
    s.home->respond(QStringLiteral("snooze"));
    QTRY_VERIFY(openDialog<LaterStep>(s.home.get(), QStringLiteral("laterPicker")));
    // The picker goes with the screen; the command never comes back to it.
    s.home.reset();
    // Gives a suspended command the chance to resume after its screen has gone. If it touched the
    // screen then, it would fail here and not in some later test.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The device belongs to the session and outlives the screen, so the store can still be asked.
    QVERIFY(!isSnoozed(*s.device->message(*message.id())));
}

void TestMessageCommands::pickLaterFreeChoice_data()
{
    QTest::addColumn<int>("dayOffset"); // from the fixed moment's day
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("cancelAt"); // "laterDate", "laterTime" or none
    QTest::addColumn<bool>("given");
    // The clock is fixed at 10:00. A moment counts only if it is later than that: 08:00 and 10:00
    // today give no result, while 10:01 does.
    QTest::newRow("today 08:00 at 10:00") << 0 << QTime(8, 0) << QString() << false;
    QTest::newRow("today this minute") << 0 << QTime(10, 0) << QString() << false;
    QTest::newRow("today 10:01") << 0 << QTime(10, 1) << QString() << true;
    QTest::newRow("tomorrow 08:00") << 1 << QTime(8, 0) << QString() << true;
    QTest::newRow("date cancelled") << 1 << QTime(8, 0) << "laterDate" << false;
    QTest::newRow("time cancelled") << 1 << QTime(8, 0) << "laterTime" << false;
}

void TestMessageCommands::pickLaterFreeChoice()
{
    QFETCH(int, dayOffset);
    QFETCH(QTime, time);
    QFETCH(QString, cancelAt);
    QFETCH(bool, given);
    // A bare window is enough: the picker is called directly here, without a home screen or a
    // session.
    QWidget window;
    window.resize(800, 600);
    window.show();
    // The date is today's but the hour is fixed, so the rows do not depend on the time of day at
    // which they run.
    const QDateTime now(QDate::currentDate(), QTime(10, 0));
    auto run = std::make_shared<PickerRun>();
    auto task = runPicker(&window, [now] { return now; }, run);

    QTRY_VERIFY(openDialog<LaterStep>(&window, QStringLiteral("laterPicker")));
    QTest::mouseClick(openDialog<LaterStep>(&window, QStringLiteral("laterPicker"))->findChild<QAbstractButton *>(
                              QStringLiteral("laterPickFree")),
                      Qt::LeftButton);

    QTRY_VERIFY(openDialog<LaterStep>(&window, QStringLiteral("laterDate")));
    LaterStep *dateStep = openDialog<LaterStep>(&window, QStringLiteral("laterDate"));
    auto *calendar = dateStep->findChild<QCalendarWidget *>(QStringLiteral("laterCalendar"));
    QCOMPARE(calendar->minimumDate(), now.date());
    QCOMPARE(calendar->selectedDate(), now.date().addDays(1));
    // 365 * 24 * 3600 is 31,536,000 seconds, a span of 365 days. Counting from 10:00, a clock
    // change of an hour gives 09:00 or 11:00 and still lands on the same date.
    QCOMPARE(calendar->maximumDate(), now.addSecs(365 * 24 * 3600).date());
    // Today can be chosen, being the calendar's minimum, so for those rows it is the time that
    // decides whether a result is given.
    calendar->setSelectedDate(now.date().addDays(dayOffset));
    QTest::mouseClick(dateStep->findChild<QPushButton *>(cancelAt == u"laterDate" ? QStringLiteral("laterCancel")
                                                                                   : QStringLiteral("laterOk")),
                      Qt::LeftButton);
    // Cancelling the date ends the whole picker, so there is no time step to wait for.
    if (cancelAt != u"laterDate") {
        QTRY_VERIFY(openDialog<LaterStep>(&window, QStringLiteral("laterTime")));
        LaterStep *timeStep = openDialog<LaterStep>(&window, QStringLiteral("laterTime"));
        auto *clock = timeStep->findChild<QTimeEdit *>(QStringLiteral("laterClock"));
        // The clock starts at 08:00 whatever day was chosen.
        QCOMPARE(clock->time(), QTime(8, 0));
        clock->setTime(time);
        QTest::mouseClick(timeStep->findChild<QPushButton *>(cancelAt == u"laterTime" ? QStringLiteral("laterCancel")
                                                                                       : QStringLiteral("laterOk")),
                          Qt::LeftButton);
    }
    // Waited for first, because until then an empty result may only mean that the picker is still
    // running.
    QTRY_VERIFY(run->done);
    QCOMPARE(run->result.has_value(), given);
    // The result may be read only when there is one. For "tomorrow 08:00" it is the fixed day plus
    // one, at 08:00.
    if (given)
        QCOMPARE(*run->result, QDateTime(now.date().addDays(dayOffset), time));
}

void TestMessageCommands::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Grabs the dialogs (their painting must not fail); with PELLMORA_SCREENSHOTS
// set to a folder the pictures are kept there to look at.
void TestMessageCommands::screenshots()
{
    QFETCH(bool, dark);
    // Empty when the variable is not set; the pictures are then drawn and checked but not saved.
    const QString folder = qEnvironmentVariable("PELLMORA_SCREENSHOTS");
    // False if the widget could not be drawn or, with a folder given, if the picture could not be
    // saved. The folder has to exist already, since saving does not create it.
    const auto keep = [&folder](QWidget *widget, const QString &name) {
        const QPixmap picture = widget->grab();
        return !picture.isNull() && (folder.isEmpty() || picture.save(folder + QLatin1Char('/') + name));
    };
    // Set before the session builds its widgets, so they are created under the theme being
    // pictured.
    pellmoraTheme(dark);
    const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
    {
        // The inner block ends the session before the theme is set back. The address uses 0 for
        // light and 1 for dark, which keeps the two rows apart.
        Session s(fixture, box(QStringLiteral("shots%1@pellmora.test").arg(int(dark)), QStringLiteral("google"), true,
                               {QStringLiteral("Receipts"), QStringLiteral("Travel"), QStringLiteral("Family")}));
        s.select();
        s.home->moveMessage(*s.device->selected());
        auto *move = openDialog<MoveDialog>(s.home.get(), QStringLiteral("moveDialog"));
        // The dialog opens before its folders have arrived, so the picture has to wait for the
        // list to show.
        QTRY_VERIFY(move->findChild<QListWidget *>(QStringLiteral("moveFolders"))->isVisible());
        QVERIFY(keep(move, QStringLiteral("move-dialog") + suffix));
        move->reject();

        // Asked for directly, since this mailbox has full rights and no command would lead to the
        // question.
        s.home->askReconnect(s.device->mailboxes.first());
        QVERIFY(keep(s.reconnectDialog(), QStringLiteral("reconnect-dialog") + suffix));
        s.reconnectDialog()->reject();

        // The move dialog was rejected, so the message is still selected and can be used again.
        s.home->snoozeMessage(*s.device->selected(), QStringLiteral("snooze"));
        QTRY_VERIFY(openDialog<LaterStep>(s.home.get(), QStringLiteral("laterPicker")));
        LaterStep *picker = openDialog<LaterStep>(s.home.get(), QStringLiteral("laterPicker"));
        QVERIFY(keep(picker, QStringLiteral("later-picker") + suffix));
        QTest::mouseClick(picker->findChild<QAbstractButton *>(QStringLiteral("laterPickFree")), Qt::LeftButton);
        QTRY_VERIFY(openDialog<LaterStep>(s.home.get(), QStringLiteral("laterDate")));
        LaterStep *date = openDialog<LaterStep>(s.home.get(), QStringLiteral("laterDate"));
        QVERIFY(keep(date, QStringLiteral("later-date") + suffix));
        // Accepts the date the calendar starts with, just to reach the time step. Rejecting that
        // step ends the picker without a snooze.
        QTest::mouseClick(date->findChild<QPushButton *>(QStringLiteral("laterOk")), Qt::LeftButton);
        QTRY_VERIFY(openDialog<LaterStep>(s.home.get(), QStringLiteral("laterTime")));
        LaterStep *time = openDialog<LaterStep>(s.home.get(), QStringLiteral("laterTime"));
        QVERIFY(keep(time, QStringLiteral("later-time") + suffix));
        time->reject();
    }
    pellmoraTheme(false);
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file, so its moc output has to be included below.
QTEST_MAIN(TestMessageCommands)
#include "tst_messagecommands.moc"

// The keyboard of the home screen, stepping through the list and the
// routing of action names.
#include "homefixture.h"

#include "livefolders.h"

#include "home/homeactions.h"
#include "home/movedialog.h"
#include "home/searchfield.h"
#include "home/sidebarparts.h"
#include "views/messagelistmodel.h"
#include "views/messagelistpane.h"
#include "views/messagelistview.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

// The home screen's dialogs of that name now on screen.
int shown(const HomeFixture &f, const QString &name)
{
    // Counts what is visible and not what exists, since a closed dialog can remain as a hidden
    // child until it is deleted.
    int count = 0;
    for (const QWidget *dialog : f.home->findChildren<QWidget *>(name))
        count += dialog->isVisible() ? 1 : 0;
    return count;
}

// The id also sets the age: message 1 is one minute old and message 10 ten minutes, so ascending
// ids run from newest to oldest. The message starts as read, and tests that need it unread set
// is_read themselves.
Record makeMessage(qint64 id, const QString &folder = QStringLiteral("inbox"))
{
    Record m = Demo::message(id, QStringLiteral("a@example.com"), 1, QStringLiteral("A <a@example.com>"),
                             QStringLiteral("Subject"), QStringLiteral("Text"), QDateTime::currentDateTime().addSecs(-id * 60),
                             true);
    m.set(QStringLiteral("folder"), folder);
    return m;
}

} // namespace

// Most tests here drive a home screen through HomeFixture, while routeAction works on a bare
// store. The store's own state is compared after each key, which shows what the key really did.
class TestHomeKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void singleKeysActOnSelection();
    void singleKeysStayOutOfTextFields();
    void commandShortcutsWorkWhileTyping();
    void commandFInNarrowReading();
    void searchEnterAndClear();
    void moveSteps_data();
    void moveSteps();
    void moveDoesNothingInDraftsOrEmptyList();
    void toggleReadFlips();
    void listKeys();
    void routeAction_data();
    void routeAction();
};

void TestHomeKeys::singleKeysActOnSelection()
{
    HomeFixture f(1400);
    const Record first = f.store->visible().first();
    const qint64 id = *first.id();
    // Selects the message and takes the focus anew before each key, because the key before may
    // have removed the message or moved the focus.
    const auto press = [&f, id](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        f.store->choose(id);
        f.home->setFocus();
        QTest::keyClick(f.home.get(), key, modifiers);
    };
    f.home->setFocus();
    QTRY_VERIFY(f.home->hasFocus());

    // Archive and delete take the message off the list at once; the closed
    // port refuses the request and it comes back. Which key is which:
    // tst_messagecommands::moveAndUndo.
    for (const Qt::Key key : {Qt::Key_E, Qt::Key_Backspace, Qt::Key_Delete}) {
        press(key);
        QVERIFY2(!f.store->message(id), qPrintable(QKeySequence(key).toString()));
        // The message has to be back before the next round, or press() would choose an id that the
        // store does not hold.
        QTRY_VERIFY(f.store->message(id));
    }
    // Snooze asks until when.
    press(Qt::Key_B);
    QTRY_COMPARE(shown(f, QStringLiteral("laterPicker")), 1);
    f.find<QWidget>(QStringLiteral("laterPicker"))->close();
    // Waits until the picker is off the screen, so that the keys that follow reach the home screen
    // and not the picker.
    QTRY_COMPARE(shown(f, QStringLiteral("laterPicker")), 0);

    // Any modifier lets the key pass.
    for (const Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::AltModifier, Qt::MetaModifier}) {
        press(Qt::Key_E, modifier);
        // No wait is needed to see that nothing happened: the plain key above takes the message
        // away at once.
        QVERIFY(f.store->message(id));
    }

    // The list's own view sees the arrows only after the home screen.
    QWidget *listView = f.home->messageList()->findChild<QWidget *>(QStringLiteral("messageListView"));
    listView->setFocus();
    // The last press() left the first message selected, so a single Down has to end on the second,
    // index 1.
    QTest::keyClick(listView, Qt::Key_Down);
    QCOMPARE(f.store->selectedId, f.store->visible().at(1).id());
}

void TestHomeKeys::singleKeysStayOutOfTextFields()
{
    HomeFixture f(1400);
    const Record first = f.store->visible().first();
    f.store->choose(*first.id());
    SearchField *search = f.home->searchField();
    search->setFocus();
    // The keys below are told apart by who has the focus, so the test goes on only when the field
    // really has it.
    QTRY_VERIFY(search->hasFocus());

    QVERIFY(typingInTextField());
    // The word contains B and E, which snooze and archive outside a text field. Backspace then has
    // to turn "beer" into "bee" instead of deleting the message, and Down has to leave the
    // selection alone.
    QTest::keyClicks(search, QStringLiteral("beer"));
    QTest::keyClick(search, Qt::Key_Backspace);
    QTest::keyClick(search, Qt::Key_Down);
    QCOMPARE(search->text(), QStringLiteral("bee"));
    QVERIFY(f.store->message(*first.id()));
    QCOMPARE(shown(f, QStringLiteral("laterPicker")), 0);
    QCOMPARE(f.store->selectedId, first.id());

    // The text reaches the store after the pause.
    QCOMPARE(f.store->searchText, QString());
    // Retried because the field hands its text over with a delay; the check before it must run
    // within that delay.
    QTRY_COMPARE(f.store->searchText, QStringLiteral("bee"));
}

void TestHomeKeys::commandShortcutsWorkWhileTyping()
{
    HomeFixture f(1400);
    Record first = f.store->visible().first();
    f.store->choose(*first.id());
    // The two presses of the read key below expect unread as the starting state.
    QVERIFY(first.isFalse(u"is_read"));

    // Another text field has the focus; Command-F still moves it to the search.
    f.store->mailboxes.append(Demo::mailbox(4, QStringLiteral("d@x.org"), QString(), QStringLiteral("imap")));
    f.store->mailboxes.append(Demo::mailbox(5, QStringLiteral("e@x.org"), QString(), QStringLiteral("imap")));
    f.store->mailboxes.append(Demo::mailbox(6, QStringLiteral("f@x.org"), QString(), QStringLiteral("imap")));
    // The accounts were appended straight to the list, so the change has to be announced before
    // the sidebar is asked for its filter field.
    f.store->announce();
    auto *filter = f.find<QLineEdit>(QStringLiteral("accountFilter"));
    QVERIFY(filter->isVisible());
    filter->setFocus();
    QTRY_VERIFY(filter->hasFocus());
    // Sent to the filter and not to the home screen, which proves that the shortcut works from
    // inside another text field. On macOS, Qt's ControlModifier is the Command key.
    QTest::keyClick(filter, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(f.home->searchField()->hasFocus());

    SearchField *search = f.home->searchField();
    QTest::keyClick(search, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    // The record was fetched before the key press and still shows the new value: a Record shares
    // its data with the one in the store.
    QVERIFY(first.isTrue(u"is_read"));
    QTest::keyClick(search, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(first.isFalse(u"is_read"));

    // The compose keys open the compose screen (tst_homecompose). The move
    // dialog is for the selected message: a folder chosen moves that one.
    const qint64 second = *f.store->visible().at(1).id();
    // The second message is chosen so that a move of the wrong one would show: the first has to
    // stay in the store.
    f.store->choose(second);
    QTest::keyClick(search, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shown(f, QStringLiteral("moveDialog")), 1);
    auto *dialog = f.find<MoveDialog>(QStringLiteral("moveDialog"));
    QVERIFY(dialog);
    Record folder;
    folder.set(QStringLiteral("id"), QStringLiteral("Receipts"));
    folder.set(QStringLiteral("name"), QStringLiteral("Receipts"));
    // Emitted by hand in place of a click on a folder, so the test needs no folder list in the
    // dialog. The record carries the id and name of the target.
    Q_EMIT dialog->folderChosen(folder);
    QVERIFY(!f.store->message(second));
    QVERIFY(f.store->message(*first.id()));
    // The move is undone once the request fails. Waiting for that here keeps the late return out
    // of the checks that follow.
    QTRY_VERIFY(f.store->message(second)); // the closed port refuses it
    // No click went through the dialog, so the test closes it itself and waits; a dialog still
    // visible would spoil the count of 0 after the Option key.
    dialog->close();
    QTRY_COMPARE(shown(f, QStringLiteral("moveDialog")), 0);
    // Option held as well: not a shortcut.
    search->setFocus();
    QTest::keyClick(search, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QCOMPARE(shown(f, QStringLiteral("moveDialog")), 0);
}

void TestHomeKeys::commandFInNarrowReading()
{
    // At this width the list and the reader take turns, so a tap on a message switches to reading
    // mode and the search field is out of reach until that ends.
    HomeFixture f(700);
    f.home->messageList()->tapMessage(f.store->visible().first(), 1000);
    QVERIFY(f.home->readingMode());
    QTest::keyClick(f.home.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!f.home->readingMode());
    // The narrow layout has a search field of its own in the list, and searchField() has to return
    // that one.
    QCOMPARE(f.home->searchField()->objectName(), QStringLiteral("listSearch"));
    QTRY_VERIFY(f.home->searchField()->hasFocus());
}

void TestHomeKeys::searchEnterAndClear()
{
    HomeFixture f(1400);
    // The search across all folders is open for exactly this text.
    const auto everywhere = [&f](const QString &text) {
        // The order of the conditions matters: liveFolder is dereferenced last, after the first
        // condition has confirmed that the search is open.
        return LiveFolders::inSearchEverywhere(*f.store) && f.store->view == u"All folders"
                && f.store->liveFolder->text(u"query") == text;
    };
    SearchField *search = f.home->searchField();
    search->setFocus();
    QTRY_VERIFY(search->hasFocus());

    // One character and Enter: searched at once, not widened.
    QTest::keyClicks(search, QStringLiteral("j"));
    QTest::keyClick(search, Qt::Key_Return);
    // Compared without a wait, since Return must not leave the text to the typing delay.
    QCOMPARE(f.store->searchText, QStringLiteral("j"));
    // One character searches the current view only; no live folder is opened for it.
    QVERIFY(!f.store->liveFolder);
    QVERIFY(search->hasFocus());

    // Appends to the "j" already in the field, which makes "jonas". The pending flag shows that
    // the delayed search is waiting when Return arrives.
    QTest::keyClicks(search, QStringLiteral("onas"));
    QVERIFY(f.home->searchController()->isPending());
    QTest::keyClick(search, Qt::Key_Return);
    // Return has to cancel the delayed search as well, or the same text would be searched a second
    // time later.
    QVERIFY(!f.home->searchController()->isPending());
    QCOMPARE(f.store->searchText, QStringLiteral("jonas"));
    QVERIFY(everywhere(QStringLiteral("jonas")));
    // The focus leaves the field when the search widens to all folders, while after the single
    // character it stayed.
    QVERIFY(!search->hasFocus());

    QAction *clear = search->findChild<QAction *>(QStringLiteral("topSearchClear"));
    QVERIFY(clear && clear->isVisible());
    // Triggers the action itself, so the test does not depend on where the field draws its button.
    clear->trigger();
    QCOMPARE(search->text(), QString());
    QCOMPARE(f.store->searchText, QString());
    QVERIFY(!f.home->searchController()->isPending());
    // Emptying the field leaves the search for the view it started from.
    QVERIFY(!f.store->liveFolder);
    QCOMPARE(f.store->view, QStringLiteral("All inboxes"));

    // The reader's "All mail with": the address goes into the field and is searched everywhere.
    f.home->setReadingMode(true);
    // Reading mode was switched on just before, so the last check proves that findMailWith()
    // leaves it to show the results.
    f.home->findMailWith(QStringLiteral("jonas.berg@northwind.io"));
    QCOMPARE(search->text(), QStringLiteral("jonas.berg@northwind.io"));
    QCOMPARE(f.store->searchText, QStringLiteral("jonas.berg@northwind.io"));
    QVERIFY(everywhere(QStringLiteral("jonas.berg@northwind.io")));
    QVERIFY(!f.home->readingMode());
}

void TestHomeKeys::moveSteps_data()
{
    QTest::addColumn<int>("start"); // -1: nothing selected
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // Start and expected are indexes into the ten messages, 0 to 9. With no selection both arrows
    // go to 0; at either end the step is held back, so Up on 0 stays 0 and Down on 9 stays 9.
    QTest::newRow("down from nothing opens the first") << -1 << int(Qt::Key_Down) << 0;
    QTest::newRow("up from nothing opens the first") << -1 << int(Qt::Key_Up) << 0;
    QTest::newRow("down") << 2 << int(Qt::Key_Down) << 3;
    QTest::newRow("up") << 2 << int(Qt::Key_Up) << 1;
    QTest::newRow("up on the first keeps it") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("down on the last keeps it") << 9 << int(Qt::Key_Down) << 9;
}

void TestHomeKeys::moveSteps()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    // The indexes of the table count from the first message appended below, so the store must
    // start without messages.
    HomeFixture f(1400, 860, false, false);
    // Index i - 1 holds id i, and each message is a minute older than the one before, so newest
    // first is also the order of the list. A start of -1 selects id 999, which none of them has.
    for (int i = 1; i <= 10; ++i)
        f.store->messages.append(makeMessage(i));
    // A selection outside the view counts as none.
    f.store->selectedId = start < 0 ? std::optional<qint64>(999) : f.store->messages[start].id();
    f.store->announce();
    f.home->setFocus();
    QTest::keyClick(f.home.get(), Qt::Key(key));
    // For "down", start 2 selects id 3 and the key has to select index 3, which is id 4.
    QCOMPARE(f.store->selectedId, f.store->messages[expected].id());
    QVERIFY(!f.home->readingMode());
}

void TestHomeKeys::moveDoesNothingInDraftsOrEmptyList()
{
    HomeFixture f(1400, 860, false, false);
    f.home->setFocus();
    QTest::keyClick(f.home.get(), Qt::Key_Down);
    QCOMPARE(f.store->selectedId, std::nullopt);

    // Messages exist this time, but Drafts is the open view, so Down must not reach past the view
    // and select one of them.
    f.store->messages = {makeMessage(1), makeMessage(2)};
    f.store->chooseFolder(QStringLiteral("Drafts"));
    QTest::keyClick(f.home.get(), Qt::Key_Down);
    QCOMPARE(f.store->selectedId, std::nullopt);
    // Asks the step function directly too, so that the result does not rest on how the key is
    // handled.
    QCOMPARE(moveTarget(*f.store, 1), std::nullopt);
}

void TestHomeKeys::toggleReadFlips()
{
    HomeFixture f(1400, 860, false, false);
    Record unreadInbox = makeMessage(1);
    unreadInbox.set(QStringLiteral("is_read"), false);
    Record unreadArchived = makeMessage(2, QStringLiteral("archive"));
    unreadArchived.set(QStringLiteral("is_read"), false);
    Record read = makeMessage(3);
    // The local records share their data with the ones put in the store, so the checks below read
    // the flags through them.
    f.store->messages = {unreadInbox, unreadArchived, read};

    f.home->toggleRead(); // nothing selected: nothing happens
    QVERIFY(unreadInbox.isFalse(u"is_read"));

    f.store->choose(1);
    f.home->toggleRead();
    QVERIFY(unreadInbox.isTrue(u"is_read"));
    f.store->choose(2);
    f.home->toggleRead();
    QVERIFY(unreadArchived.isFalse(u"is_read")); // outside the inbox it counts as read: marked unread
    f.store->choose(3);
    f.home->toggleRead();
    // A read message in the inbox flips to unread, the opposite way from message 1.
    QVERIFY(read.isFalse(u"is_read"));
}

void TestHomeKeys::routeAction_data()
{
    // The folder is the message's own, while view is what the store has open; a row can set the
    // two apart, as the drafts row does with an inbox message.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("view"); // "archive": the archive is open
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("route");
    // Takes plain literals and converts them, and turns the scoped enum into the int that its
    // column holds.
    const auto row = [](const char *name, const char *folder, bool live, const char *view, const char *action,
                        ActionRoute route) {
        QTest::newRow(name) << QString::fromLatin1(folder) << live << QString::fromLatin1(view)
                            << QString::fromLatin1(action) << int(route);
    };
    row("inbox archive", "inbox", false, "All inboxes", "archive", ActionRoute::Act);
    row("inbox snooze", "inbox", false, "All inboxes", "snooze", ActionRoute::Snooze);
    row("inbox rule", "inbox", false, "All inboxes", "rule", ActionRoute::Rule);
    row("inbox reconnect", "inbox", false, "All inboxes", "reconnect", ActionRoute::Reconnect);
    row("inbox reply", "inbox", false, "All inboxes", "reply", ActionRoute::Compose);
    row("unknown action", "inbox", false, "All inboxes", "launch", ActionRoute::Ignore);
    // For sent mail archive, delete, move and snooze are all ignored, while answering it still
    // leads to the compose screen.
    row("sent archive", "sent", false, "Sent", "archive", ActionRoute::Ignore);
    row("sent delete", "sent", false, "Sent", "delete", ActionRoute::Ignore);
    row("sent move", "sent", false, "Sent", "move", ActionRoute::Ignore);
    row("sent snooze", "sent", false, "Sent", "snooze", ActionRoute::Ignore);
    row("sent reply", "sent", false, "Sent", "reply_all", ActionRoute::Compose);
    // These messages have folder "inbox" like the first rows, so the different result comes from
    // being live: delete acts, while archive, move and unsnooze are ignored.
    row("live archive", "inbox", true, "Junk", "archive", ActionRoute::Ignore);
    row("live move", "inbox", true, "Junk", "move", ActionRoute::Ignore);
    row("live delete", "inbox", true, "Junk", "delete", ActionRoute::Act);
    row("live unsnooze", "inbox", true, "Junk", "unsnooze", ActionRoute::Ignore);
    // In the archive, delete, rule and snooze are ignored, but moving back to the inbox acts and
    // forwarding composes.
    row("archive view delete", "archive", false, "archive", "delete", ActionRoute::Ignore);
    row("archive view rule", "archive", false, "archive", "rule", ActionRoute::Ignore);
    row("archive view snooze", "archive", false, "archive", "snooze", ActionRoute::Ignore);
    row("archive view inbox", "archive", false, "archive", "inbox", ActionRoute::Act);
    row("archive view forward", "archive", false, "archive", "forward", ActionRoute::Compose);
    // In Drafts even reply is ignored, although the same action on the same kind of message
    // composes from the inbox.
    row("drafts view", "inbox", false, "Drafts", "reply", ActionRoute::Ignore);
}

void TestHomeKeys::routeAction()
{
    QFETCH(QString, folder);
    QFETCH(bool, live);
    QFETCH(QString, view);
    QFETCH(QString, action);
    QFETCH(int, route);
    // Declared before the store so that it is destroyed after it; the store's directory has to
    // outlive the store.
    QTemporaryDir directory;
    auto store = Demo::emptyStore(directory.path());
    // Live messages get a negative id and the live flag, stored ones a positive id.
    Record message = makeMessage(live ? -1 : 7, folder);
    if (live)
        message.set(QStringLiteral("live"), true);
    // The lower-case "archive" is a marker of the table, not a view name; the store gets
    // "Archive". The message goes into liveMessages here too, but with id 7 and without the live
    // flag.
    if (view == u"archive") {
        Record descriptor;
        descriptor.set(QStringLiteral("id"), QStringLiteral("__ARCHIVE__"));
        store->liveFolder = descriptor;
        store->liveMessages = {message};
        store->view = QStringLiteral("Archive");
    } else if (live) {
        Record descriptor;
        descriptor.set(QStringLiteral("id"), QStringLiteral("__JUNK__"));
        store->liveFolder = descriptor;
        store->liveMessages = {message};
        store->view = view;
    } else {
        store->messages = {message};
        store->view = view;
    }
    // Before a message is selected, every row must give Ignore, even those that act later. The
    // leading :: reaches the free function, which the test slot of the same name hides.
    QCOMPARE(int(::routeAction(*store, action).route), int(ActionRoute::Ignore)); // nothing selected
    store->selectedId = message.id();
    const RoutedAction routed = ::routeAction(*store, action);
    QCOMPARE(int(routed.route), route);
    // An ignored action promises no message, so the record is compared only when there is a route;
    // it must be the selected one.
    if (routed.route != ActionRoute::Ignore)
        QVERIFY(routed.message.isSame(message));
}

// The moc include needs the class declaration above, not the bodies of its slots, so listKeys()
// can be defined after it.
QTEST_MAIN(TestHomeKeys)
#include "tst_homekeys.moc"

// The focused list goes through all of its rows: messages open as the
// arrows reach them, drafts and the buttons' rows wait for Return.
void TestHomeKeys::listKeys()
{
    // Narrow enough for list and reader to take turns, so reading mode tells whether a key merely
    // selected a message or opened the reader.
    HomeFixture f(700);
    MessageListPane *pane = f.home->messageList();
    MessageListView *list = pane->listView();
    // Reads the kind from the current row, because rows such as drafts and buttons do not show up
    // in selectedId.
    const auto kindOf = [list] { return list->currentIndex().data(MessageListModel::KindRole).toInt(); };
    list->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list->hasFocus());
    const RecordList visible = f.store->visible();

    // Down from nothing: the first message, past the day's header; the list
    // keeps the focus (reading mode stays off).
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(f.store->selectedId, visible.first().id());
    QCOMPARE(kindOf(), int(ListRow::Message));
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(f.store->selectedId, visible.at(1).id());
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(f.store->selectedId, visible.first().id());
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(f.store->selectedId, visible.last().id());
    QTest::keyClick(list, Qt::Key_PageUp);
    // How far a page reaches depends on row heights and the size of the view, so the test only
    // asks that the selection left the last message.
    QVERIFY(f.store->selectedId != visible.last().id());
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(f.store->selectedId, visible.first().id());
    QVERIFY(!f.home->readingMode() && list->hasFocus());

    // Return opens the message in the reader, Shift+Return in a window.
    QSignalSpy inWindow(pane, &MessageListPane::openInWindowRequested);
    // The spy stands before the key, so a count of 1 means that this key press asked for a window,
    // and did so once.
    QTest::keyClick(list, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(inWindow.size(), 1);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(f.home->readingMode());
    // Brings the list back in place of the reader, since it must take the focus again for the next
    // part.
    f.home->setReadingMode(false);

    // A search of two characters ends in "Search all folders": End stands on
    // it and Return asks for it.
    f.store->search(QStringLiteral("jo"));
    QSignalSpy searchAll(pane, &MessageListPane::searchAllRequested);
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_End);
    // End lands on the button's row, which comes after the last message; the kind is checked
    // because no message is selected by it.
    QCOMPARE(kindOf(), int(ListRow::SearchAll));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(searchAll.size(), 1);
    // Removes the search text before the view changes, so the drafts are not filtered by "jo".
    f.store->search(QString());

    // Drafts are stepped over without opening; Return opens the one it stands on.
    f.home->pickView(QStringLiteral("Drafts"));
    list->setFocus(Qt::TabFocusReason);
    QSignalSpy draft(pane, &MessageListPane::draftOpenRequested);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(kindOf(), int(ListRow::Draft));
    // Zero after Down and one after Return, on the same spy: stepping onto the draft did not open
    // it, and Return did.
    QCOMPARE(draft.size(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(draft.size(), 1);
}

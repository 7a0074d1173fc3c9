// The sidebar: counts, account rows and groups, the account filter and the
// status line; and the grouping rule behind it.
#include "homefixture.h"

#include "home/accountgroups.h"
#include "home/groups.h"
#include "home/navitem.h"
#include "home/sidebarcounts.h"
#include "home/sidebarparts.h"
#include "progressring.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace {

// Decodes each literal as UTF-8, so expected texts with characters such as ✓ or … compare equal to
// what the widgets show.
QStringList L(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// An empty group leaves the key out of the record altogether, so "no group" is tested as a missing
// field. Passing {} for provider gives a null string and not the default "imap", because a default
// argument applies only when the argument is left out.
Record box(qint64 id, const QString &address, const QString &provider = QStringLiteral("imap"),
           const QString &label = {}, const QString &group = {})
{
    Record mailbox = Demo::mailbox(id, address, label, provider);
    if (!group.isEmpty())
        mailbox.set(QStringLiteral("group"), group);
    return mailbox;
}

QStringList namesOf(const QList<AccountGroup> &groups)
{
    QStringList names;
    for (const AccountGroup &group : groups) {
        QStringList addresses;
        for (const Record &mailbox : group.boxes)
            addresses << mailbox.text(u"address");
        names << group.name + QLatin1Char('=') + addresses.join(QLatin1Char(','));
    }
    return names;
}

// Dates the message id minutes before the present, so a higher id is an older message and no two
// ids share a time.
Record inboxMessage(qint64 id, const QString &address, bool read)
{
    return Demo::message(id, address, 1, QStringLiteral("S <s@x.org>"), QStringLiteral("Hi"), QStringLiteral("…"),
                         QDateTime::currentDateTime().addSecs(-id * 60), read);
}

// isVisible() is true only when the row and all its parents are shown, so the home window has to
// be on screen. The labels are sorted because findChildren() follows the object tree and not the
// layout; a test that uses this list therefore proves which rows show, not their order.
QStringList visibleAccountRows(const HomeFixture &f)
{
    QStringList rows;
    for (NavItem *item : f.home->sidebar()->findChildren<NavItem *>())
        if (item->objectName().startsWith(u"account:") && item->isVisible())
            rows << item->label();
    rows.sort();
    return rows;
}

// Adds " (shut)" to a collapsed group's name, so one list comparison covers both which headers
// show and which way they are folded. Sorted for the same reason as the account rows.
QStringList visibleHeaders(const HomeFixture &f)
{
    QStringList headers;
    for (GroupHeader *header : f.home->sidebar()->findChildren<GroupHeader *>())
        if (header->isVisible())
            headers << header->name() + (header->isCollapsed() ? QStringLiteral(" (shut)") : QString());
    headers.sort();
    return headers;
}

} // namespace

// QTest runs the private slots in the order declared and pairs each _data slot with the test of
// the same name, running that test once for each row. Tests that need a store build their own, so
// no test depends on what an earlier one left behind.
class TestSidebar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupAccounts_data();
    void groupAccounts();
    void accountGroupingPreference();
    void counts();
    void viewEntries();
    void accountRows();
    void folderRowsFollowTheLiveState();
    void filterAppearsFromSixMailboxes();
    void filterAndCollapsedGroups();
    void groupingMenuChoosesLocally();
    void groupsDialogRowsFollowOnlyTheirOwnData();
    void statusLine_data();
    void statusLine();
};

void TestSidebar::groupAccounts_data()
{
    QTest::addColumn<RecordList>("mailboxes");
    QTest::addColumn<QString>("grouping");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    // The boxes are given in another order than the one expected, so the rows can only pass if the
    // groups follow their fixed order. Box 4 has no provider and must land in "Other (IMAP)" after
    // box 2, which keeps the input order inside the group.
    const RecordList providers = {box(1, QStringLiteral("g@gmail.com"), QStringLiteral("google")),
                                  box(2, QStringLiteral("i@x.org"), QStringLiteral("imap")),
                                  box(3, QStringLiteral("p@pellmora.com"), QStringLiteral("pellmora")),
                                  box(4, QStringLiteral("m@x.org"), QString())};
    QTest::newRow("by provider, fixed order, empty groups dropped")
        << providers << QStringLiteral("provider") << QStringLiteral("")
        << L({"Pellmora=p@pellmora.com", "Google=g@gmail.com", "Other (IMAP)=i@x.org,m@x.org"});

    const RecordList custom = {box(1, QStringLiteral("a@x.org"), {}, {}, QStringLiteral("work")),
                               box(2, QStringLiteral("b@x.org"), {}, {}, QStringLiteral("Family")),
                               box(3, QStringLiteral("c@x.org")),
                               box(4, QStringLiteral("d@x.org"), {}, {}, QStringLiteral("Alpha")),
                               box(5, QStringLiteral("e@x.org"), {}, {}, QStringLiteral("work"))};
    QTest::newRow("my groups sorted without case, then Ungrouped")
        << custom << QStringLiteral("custom") << QStringLiteral("")
        << L({"Alpha=d@x.org", "Family=b@x.org", "work=a@x.org,e@x.org", "Ungrouped=c@x.org"});
    RecordList allGrouped = custom;
    allGrouped.removeAt(2);
    QTest::newRow("no Ungrouped when every mailbox has a group")
        << allGrouped << QStringLiteral("custom") << QStringLiteral("") << L({"Alpha=d@x.org", "Family=b@x.org", "work=a@x.org,e@x.org"});
    QTest::newRow("none: one unnamed group") << custom << QStringLiteral("none") << QStringLiteral("ALPHA") << L({"=d@x.org"});
    // An unknown value must not fall into the provider order: the four boxes stay in input order
    // inside one unnamed group.
    QTest::newRow("unknown grouping counts as none") << providers << QStringLiteral("weekly") << QStringLiteral("") 
        << L({"=g@gmail.com,i@x.org,p@pellmora.com,m@x.org"});
    // With "none" the result holds one group even when no box matches, while "custom" gives an
    // empty list for the same filter, as the next row shows. A caller cannot take a non-empty
    // result to mean that something matched.
    QTest::newRow("none with no match keeps the empty group") << custom << QStringLiteral("none") << QStringLiteral("zzz") << L({"="});
    QTest::newRow("custom with no match is empty") << custom << QStringLiteral("custom") << QStringLiteral("zzz") << QStringList();

    const RecordList labelled = {box(1, QStringLiteral("one@x.org"), {}, QStringLiteral("Team alpha")),
                                 box(2, QStringLiteral("two@x.org"), {}, QStringLiteral("Home"))};
    QTest::newRow("filter finds the label in any case") << labelled << QStringLiteral("none") << QStringLiteral("  ALPHA ") << L({"=one@x.org"});
}

void TestSidebar::groupAccounts()
{
    QFETCH(RecordList, mailboxes);
    QFETCH(QString, grouping);
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    // The leading :: is needed: inside this class the plain name would find the test slot, not the
    // grouping function.
    QCOMPARE(namesOf(::groupAccounts(mailboxes, grouping, filter)), expected);
}

void TestSidebar::accountGroupingPreference()
{
    // Declared before the store, so the directory is removed only after the store is gone.
    QTemporaryDir directory;
    auto store = Demo::emptyStore(directory.path());
    // A store without the preference reads as "none"; the next lines insert a value and expect it
    // back unchanged.
    QCOMPARE(Organizing::accountGrouping(*store), QStringLiteral("none"));
    store->preferences.insert(QStringLiteral("account_grouping"), QStringLiteral("provider"));
    QCOMPARE(Organizing::accountGrouping(*store), QStringLiteral("provider"));
}

void TestSidebar::counts()
{
    QTemporaryDir directory;
    auto store = Demo::emptyStore(directory.path());
    // One fixed time is used both for the snooze times below and for the counting, so a slow run
    // cannot move a message across the limit.
    const QDateTime now = QDateTime::currentDateTime();
    Record unreadA = inboxMessage(1, QStringLiteral("a@x.org"), false);
    Record unreadB = inboxMessage(2, QStringLiteral("b@x.org"), false);
    Record readFlagged = inboxMessage(3, QStringLiteral("a@x.org"), true);
    readFlagged.set(QStringLiteral("flagged"), true);
    // Snoozed until a minute after now, so it counts as snoozed and as nothing else, although it
    // is also unread and flagged.
    Record snoozedFlaggedUnread = inboxMessage(4, QStringLiteral("a@x.org"), false);
    snoozedFlaggedUnread.set(QStringLiteral("flagged"), true);
    snoozedFlaggedUnread.set(QStringLiteral("snoozed_until"), Demo::iso(now.addSecs(60)));
    // Unread and flagged too, but outside the inbox, so it must add to none of the counts.
    Record archivedFlaggedUnread = inboxMessage(5, QStringLiteral("a@x.org"), false);
    archivedFlaggedUnread.set(QStringLiteral("folder"), QStringLiteral("archive"));
    archivedFlaggedUnread.set(QStringLiteral("flagged"), true);
    Record woken = inboxMessage(6, QStringLiteral("A@x.org"), false);
    woken.set(QStringLiteral("snoozed_until"), Demo::iso(now.addSecs(-60)));
    store->messages = {unreadA, unreadB, readFlagged, snoozedFlaggedUnread, archivedFlaggedUnread, woken};

    // Only a whole number counts as junk unread. The text "7" and the fraction 1.5 add nothing,
    // and neither does the last mailbox, which gets no value here, so the total stays 4.
    Record junkInt = box(1, QStringLiteral("a@x.org"));
    junkInt.set(QStringLiteral("junk_unread"), 4);
    Record junkText = box(2, QStringLiteral("b@x.org"));
    junkText.set(QStringLiteral("junk_unread"), QStringLiteral("7"));
    Record junkFraction = box(3, QStringLiteral("c@x.org"));
    junkFraction.set(QStringLiteral("junk_unread"), 1.5);
    store->mailboxes = {junkInt, junkText, junkFraction, box(4, QStringLiteral("d@x.org"))};

    const SidebarCounts counts = SidebarCounts::of(*store, now);
    // Messages 1, 2 and 6 make up the three. Message 3 is read, 4 is still snoozed and 5 is
    // archived.
    QCOMPARE(counts.unread, 3);
    QCOMPARE(counts.unreadOf(QStringLiteral("a@x.org")), 1);
    QCOMPARE(counts.unreadOf(QStringLiteral("A@x.org")), 1); // exact address
    QCOMPARE(counts.unreadOf(QStringLiteral("b@x.org")), 1);
    // Message 3 alone: being read does not matter for flagged mail, but being snoozed (4) or
    // archived (5) takes a message out.
    QCOMPARE(counts.flagged, 1);
    QCOMPARE(counts.snoozed, 1);
    QCOMPARE(counts.junkUnread, 4);
}

void TestSidebar::viewEntries()
{
    HomeFixture f(1400);
    // Looks the entry up by object name at each call, so no pointer is held across an announce()
    // that might replace the widget.
    const auto entry = [&f](const char *label) { return f.find<NavItem>(QStringLiteral("nav:") + QLatin1String(label)); };
    const SidebarCounts counts = SidebarCounts::of(*f.store);
    // Guards the two comparisons below: with no unread mail they would also hold for entries whose
    // count was never filled in.
    QVERIFY(counts.unread > 0);
    QCOMPARE(entry("All inboxes")->count(), counts.unread);
    QCOMPARE(entry("Unread")->count(), counts.unread);
    // Counts of new mail are drawn at full strength, while those of Flagged and Drafts are quiet.
    // Junk is the mixed case: its count is not quiet and the entry is emphasised as well.
    QVERIFY(!entry("All inboxes")->quietCount());
    QVERIFY(entry("Flagged")->quietCount());
    QVERIFY(entry("Drafts")->quietCount());
    QCOMPARE(entry("Drafts")->count(), 1);
    QCOMPARE(entry("Junk")->count(), 3);
    QVERIFY(!entry("Junk")->quietCount());
    QVERIFY(entry("Junk")->isEmphasised());
    QVERIFY(!entry("Flagged")->isEmphasised());
    QCOMPARE(entry("Sent")->count(), 0);
    QCOMPARE(entry("Junk")->hint(), QStringLiteral("Mail your providers filtered as junk or spam"));
    QCOMPARE(entry("Rules")->hint(), QStringLiteral("Sort, flag or file new mail automatically"));
    QVERIFY(entry("All inboxes")->isSelected());

    // Snoozed is listed only while something is snoozed.
    QVERIFY(entry("Snoozed")->isVisible());
    // The messages are edited in place, so it takes the announce() after the loop to make the
    // sidebar read them again.
    for (Record &message : f.store->messages)
        message.remove(QStringLiteral("snoozed_until"));
    f.store->announce();
    QVERIFY(!entry("Snoozed")->isVisible());
    // Needs at least four messages in the demo store. Two days ahead keeps the snooze well clear
    // of the current time, which the sidebar reads for itself.
    f.store->messages[3].set(QStringLiteral("snoozed_until"), Demo::iso(QDateTime::currentDateTime().addDays(2)));
    f.store->announce();
    QVERIFY(entry("Snoozed")->isVisible());

    // Choosing an entry makes it the view; "Rules" is never selected.
    QTest::mouseClick(entry("Sent"), Qt::LeftButton);
    // The click has to reach the store's view, and the selection then follows that view: one entry
    // gains it and the former one loses it.
    QCOMPARE(f.store->view, QStringLiteral("Sent"));
    QVERIFY(entry("Sent")->isSelected());
    QVERIFY(!entry("All inboxes")->isSelected());
    QTest::mouseClick(entry("Rules"), Qt::LeftButton);
    QCOMPARE(f.store->view, QStringLiteral("Sent"));
    QVERIFY(!entry("Rules")->isSelected());
}

void TestSidebar::accountRows()
{
    HomeFixture f(1400);
    // Index 2 has to be the account whose row is looked up below by its address; a change in the
    // order of the demo mailboxes breaks this test.
    f.store->mailboxes[2].set(QStringLiteral("last_error"), QStringLiteral("Password refused"));
    f.store->announce();
    auto *gmail = f.find<NavItem>(QStringLiteral("account:maya.lindqvist@gmail.com"));
    QVERIFY(gmail);
    QCOMPARE(gmail->hint(), QStringLiteral("Gmail · maya.lindqvist@gmail.com"));
    // Computed from the store and not written as a number, so changes to the demo mail do not
    // touch this line.
    QCOMPARE(gmail->count(), SidebarCounts::of(*f.store).unreadOf(QStringLiteral("maya.lindqvist@gmail.com")));
    QVERIFY(!gmail->quietCount());
    QCOMPARE(gmail->error(), QString());
    auto *fastmail = f.find<NavItem>(QStringLiteral("account:maya@fastmail.com"));
    QCOMPARE(fastmail->error(), QStringLiteral("Password refused"));
    // The error text alone is not enough: the row must also have laid out an area for its mark.
    QVERIFY(!fastmail->errorRect().isEmpty());

    QTest::mouseClick(gmail, Qt::LeftButton);
    QCOMPARE(f.store->view, QStringLiteral("maya.lindqvist@gmail.com"));
    QVERIFY(gmail->isSelected());
    // A rebuild keeps the row widget itself.
    f.store->announce();
    // The same pointer after the announcement shows that the row was updated in place. The check
    // also depends on the view being an account address, since the row is still the selected one.
    QCOMPARE(f.find<NavItem>(QStringLiteral("account:maya.lindqvist@gmail.com")), gmail);
}

// The rows a fetched folder list gives, and the fold arrow of each state.
void TestSidebar::folderRowsFollowTheLiveState()
{
    HomeFixture f;
    MailStore &store = *f.store;
    // Folder lists are keyed by mailbox id. The second folder has numbers for both id and name, so
    // the row's object name, its label and the view string must all turn JSON numbers into text.
    store.folderLists.insert(1, {Record(QJsonObject{{QStringLiteral("id"), QStringLiteral("INBOX/Projekte")},
                                                    {QStringLiteral("name"), QStringLiteral("<b>Projekte</b>")}}),
                                 Record(QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("name"), 2025}})});
    // Mailbox 2 has its list fetched but is not among the shown ones, so a list in the store must
    // not be enough to make rows.
    store.folderLists.insert(2, {Record(QJsonObject{{QStringLiteral("id"), QStringLiteral("[Gmail]/All Mail")},
                                                    {QStringLiteral("name"), QStringLiteral("All Mail")}})});
    // The three accounts now cover the three states of the arrow: 1 unfolded, 2 folded and 3
    // loading.
    store.shownFolders = {1};
    store.loadingFolders = {3};
    // The view of a live folder is "live:", the mailbox id, a colon and the folder id, which here
    // equals the row's object name. The folder's row is selected and its account's row is not.
    store.view = QStringLiteral("live:1:7");
    store.announce();

    const auto toggle = [&f](const char *address) {
        return f.find<FolderToggle>(QStringLiteral("folderToggle:") + QString::fromLatin1(address));
    };
    QVERIFY(toggle("maya@pellmora.com")->isShown() && !toggle("maya@pellmora.com")->isLoading());
    QVERIFY(!toggle("maya.lindqvist@gmail.com")->isShown());
    QVERIFY(toggle("maya@fastmail.com")->isLoading());
    QVERIFY(toggle("maya@fastmail.com")->findChild<ProgressRing *>()->isVisible());

    NavItem *projects = f.find<NavItem>(QStringLiteral("live:1:INBOX/Projekte"));
    NavItem *year = f.find<NavItem>(QStringLiteral("live:1:7"));
    QVERIFY(projects && projects->isVisible() && year && year->isVisible());
    // Service text as typed; a name that is a number is shown as its digits.
    QCOMPARE(projects->label(), QStringLiteral("<b>Projekte</b>"));
    QCOMPARE(year->label(), QStringLiteral("2025"));
    QVERIFY(year->isSelected() && !projects->isSelected());
    QVERIFY(!f.find<NavItem>(QStringLiteral("account:maya@pellmora.com"))->isSelected());
    QCOMPARE(year->count(), 0);
    // Hidden folders have no rows.
    QVERIFY(!f.find<NavItem>(QStringLiteral("live:2:[Gmail]/All Mail")));
    // Heights are taken relative to the sidebar, because rows with different parents have
    // positions that cannot be compared directly.
    const auto top = [&f](const QString &name) {
        return f.find<QWidget>(name)->mapTo(f.home->sidebar(), QPoint()).y();
    };
    // Laid out on the next pass of the event loop.
    QTRY_VERIFY(top(QStringLiteral("account:maya@pellmora.com")) < top(QStringLiteral("live:1:INBOX/Projekte"))
                && top(QStringLiteral("live:1:INBOX/Projekte")) < top(QStringLiteral("live:1:7"))
                && top(QStringLiteral("live:1:7")) < top(QStringLiteral("account:maya.lindqvist@gmail.com")));

    // Folding takes the rows away; a ring that ends shows the arrow again.
    store.shownFolders.clear();
    // Emptying both sets folds account 1 and ends the loading of account 3 in a single
    // announcement. The folder lists themselves stay in the store.
    store.loadingFolders.clear();
    store.announce();
    // A row may be deleted or merely hidden, and deletion can wait for the event loop, so either
    // outcome is accepted and the check is repeated until it holds.
    QTRY_VERIFY(!f.find<NavItem>(QStringLiteral("live:1:7")) || !f.find<NavItem>(QStringLiteral("live:1:7"))->isVisible());
    QVERIFY(!toggle("maya@pellmora.com")->isShown());
    QVERIFY(!toggle("maya@fastmail.com")->isLoading());
    QVERIFY(!toggle("maya@fastmail.com")->findChild<ProgressRing *>()->isVisible());
}

// The groups dialog keeps its rows (and any menu open from them) through
// store announcements, and follows a change of a group.
void TestSidebar::groupsDialogRowsFollowOnlyTheirOwnData()
{
    HomeFixture f(1400);
    AccountGroupsDialog dialog(f.store.get());
    const QString address = f.store->mailboxes.first().text(u"address");
    // A QPointer turns null when its widget is destroyed, so it tells a kept row from one that was
    // replaced by another with the same name.
    QPointer<QWidget> row = dialog.findChild<QWidget *>(QStringLiteral("groupRow:") + address);
    QVERIFY(row);
    f.store->announce();
    // A widget passed to deleteLater() lives until its DeferredDelete event is delivered. Sending
    // those events by hand makes a replaced row vanish now; without this line the next check could
    // pass for a row already due for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(row);
    // The group is part of what the row shows, so this change must replace the row, unlike the
    // plain announcement before it.
    f.store->mailboxes.first().set(QStringLiteral("group"), QStringLiteral("Travel"));
    f.store->announce();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!row);
    // The old row is gone, so the new one is looked up again under the same name, which is built
    // from the address and not from the group.
    QWidget *rebuilt = dialog.findChild<QWidget *>(QStringLiteral("groupRow:") + address);
    QVERIFY(rebuilt);
    QCOMPARE(rebuilt->findChild<QPushButton *>(QStringLiteral("groupButton"))->text(), QStringLiteral("Travel"));
}

void TestSidebar::filterAppearsFromSixMailboxes()
{
    HomeFixture f(1400, 860, false, false);
    for (int i = 1; i <= 5; ++i)
        f.store->mailboxes.append(box(i, QStringLiteral("user%1@x.org").arg(i)));
    f.store->announce();
    // One pointer serves both checks: the field exists from the start, and the sixth mailbox only
    // makes it visible.
    auto *filter = f.find<QLineEdit>(QStringLiteral("accountFilter"));
    QVERIFY(!filter->isVisible());
    f.store->mailboxes.append(box(6, QStringLiteral("user6@x.org")));
    f.store->announce();
    QVERIFY(filter->isVisible());
    QCOMPARE(filter->placeholderText(), QStringLiteral("Find account"));
}

void TestSidebar::filterAndCollapsedGroups()
{
    HomeFixture f(1400, 860, false, false);
    // Six mailboxes, so that the filter field is offered. Three of them match "gmail", each in its
    // own way: box 2 by address, box 3 by label and box 4 by group. Box 4 is an IMAP account, so
    // while grouped by provider it sits under "Other (IMAP)" with boxes 5 and 6.
    f.store->mailboxes = {box(1, QStringLiteral("me@pellmora.com"), QStringLiteral("pellmora")),
                          box(2, QStringLiteral("maya@GMAIL.com"), QStringLiteral("google"), {}, QStringLiteral("Work")),
                          box(3, QStringLiteral("work@corp.com"), QStringLiteral("microsoft"), QStringLiteral("Gmail import")),
                          box(4, QStringLiteral("a@x.org"), QStringLiteral("imap"), {}, QStringLiteral("Gmail friends")),
                          box(5, QStringLiteral("b@x.org")),
                          box(6, QStringLiteral("c@x.org"))};
    f.store->preferences.insert(QStringLiteral("account_grouping"), QStringLiteral("provider"));
    f.store->announce();
    QCOMPARE(visibleHeaders(f), L({"Google", "Microsoft", "Other (IMAP)", "Pellmora"}));
    QCOMPARE(visibleAccountRows(f).size(), 6);

    // Fold a group shut: its rows go, its header stays with the chevron to the right.
    QTest::mouseClick(f.find<GroupHeader>(QStringLiteral("group:Other (IMAP)")), Qt::LeftButton);
    // Boxes 4, 5 and 6 are the ones folded away, which leaves three of the six rows.
    QCOMPARE(visibleAccountRows(f), L({"maya@GMAIL.com", "me@pellmora.com", "work@corp.com"}));
    QCOMPARE(visibleHeaders(f), L({"Google", "Microsoft", "Other (IMAP) (shut)", "Pellmora"}));

    // The filter matches address, label or group in any case and lists collapsed groups' rows.
    auto *filter = f.find<QLineEdit>(QStringLiteral("accountFilter"));
    // Typed key by key as a user would, so the field's own change handling runs at each letter.
    QTest::keyClicks(filter, QStringLiteral("gmail"));
    QCOMPARE(visibleAccountRows(f), L({"a@x.org", "maya@GMAIL.com", "work@corp.com"}));
    QCOMPARE(visibleHeaders(f), L({"Google", "Microsoft", "Other (IMAP) (shut)"}));
    QVERIFY(!f.find<QLabel>(QStringLiteral("noAccountMatch"))->isVisible());

    // Nothing matches: no header, no row, only the line.
    filter->clear();
    QTest::keyClicks(filter, QStringLiteral("nobody"));
    QCOMPARE(visibleAccountRows(f), QStringList());
    QCOMPARE(visibleHeaders(f), QStringList());
    QVERIFY(f.find<QLabel>(QStringLiteral("noAccountMatch"))->isVisible());

    // The clear control empties the filter; the group is still shut.
    QAction *clear = filter->findChild<QAction *>(QStringLiteral("accountFilterClear"));
    // The clear action is there only while the field has text: visible here, hidden once it has
    // been triggered.
    QVERIFY(clear && clear->isVisible());
    clear->trigger();
    QCOMPARE(filter->text(), QString());
    QVERIFY(!clear->isVisible());
    // Three rows and not six: the fold made before filtering applies again as soon as the filter
    // is empty.
    QCOMPARE(visibleAccountRows(f).size(), 3);
}

void TestSidebar::groupingMenuChoosesLocally()
{
    HomeFixture f(1400);
    QCOMPARE(visibleHeaders(f), QStringList());
    // The menu is looked up after click() returns, so it has to open without blocking; a menu run
    // in its own event loop would hold the test here.
    f.find<QAbstractButton>(QStringLiteral("groupingButton"))->click();
    auto *menu = f.home->sidebar()->findChild<QMenu *>(QStringLiteral("groupingMenu"));
    QVERIFY(menu);
    QStringList labels;
    QAction *byProvider = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // The tick stands for the checked state, so the list below also proves that exactly one
        // choice is marked.
        labels << action->text() + (action->isChecked() ? QStringLiteral(" ✓") : QString());
        // The action's data holds the value stored as the preference. Finding the action by it
        // keeps this step independent of the wording in the menu.
        if (action->data() == QStringLiteral("provider"))
            byProvider = action;
    }
    QCOMPARE(labels, L({"No groups ✓", "By provider", "My groups", "Edit my groups…"}));
    byProvider->trigger();
    // Read straight after the trigger, with no event loop pass and no announce() from the test, so
    // the choice has to reach both the store and the headers at once.
    QCOMPARE(Organizing::accountGrouping(*f.store), QStringLiteral("provider"));
    QCOMPARE(visibleHeaders(f), L({"Google", "Other (IMAP)", "Pellmora"}));
}

void TestSidebar::statusLine_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("syncing");
    QTest::addColumn<int>("mailboxes");
    QTest::addColumn<QString>("text");
    // Both flags are set here, so the row fixes which of the two states takes precedence.
    QTest::newRow("offline wins") << true << true << 3 << QStringLiteral("Offline · saved mail");
    QTest::newRow("updating") << false << true << 3 << QStringLiteral("Updating…");
    QTest::newRow("up to date") << false << false << 3 << QStringLiteral("Up to date · 3 accounts");
    QTest::newRow("one account, still plural") << false << false << 1 << QStringLiteral("Up to date · 1 accounts");
}

void TestSidebar::statusLine()
{
    QFETCH(bool, offline);
    QFETCH(bool, syncing);
    QFETCH(int, mailboxes);
    QFETCH(QString, text);
    HomeFixture f(1400);
    f.store->offline = offline;
    f.store->syncing = syncing;
    // Keeps the leading mailboxes only. first(n) requires that there are at least n, so a row must
    // not ask for more accounts than the demo store holds.
    f.store->mailboxes = f.store->mailboxes.first(mailboxes);
    f.store->announce();
    QCOMPARE(f.find<QLabel>(QStringLiteral("syncStatus"))->text(), text);
}

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSidebar)
#include "tst_sidebar.moc"

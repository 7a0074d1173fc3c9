// The three layouts of the home screen, reading mode and the drawer.
#include "homefixture.h"

#include "home/drawer.h"
#include "home/navitem.h"
#include "reading/reader.h"
#include "home/searchfield.h"
#include "home/topbar.h"
#include "views/messagelistpane.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

// Builds a home screen at a chosen window width, acts on it with clicks, resizes or direct edits
// to the mail store, and checks which parts are then visible and where they sit. Each test makes
// its own HomeFixture, so store and window state do not carry over from one to the next. Edits to
// store fields are followed by announce() before the screen is checked, while clicks and resizes
// are checked straight away. Widgets are mostly looked up by name, so renaming one in the program
// breaks these tests. The last test saves pictures instead of checking and runs only when a target
// directory is given.
class TestHomeLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one named the same plus _data and calls the test once for each
    // row that slot adds, so the two names must change together.
    void layoutByWidth_data();
    void layoutByWidth();
    void readingModeNarrow();
    void readingModeSurvivesWidening();
    void drawerClosesOnlyOnChoice();
    void statusStripFollowsStore();
    void legacyBannerOnLegacyOrigin();
    void screenshots_data();
    void screenshots();
};

void TestHomeLayout::layoutByWidth_data()
{
    QTest::addColumn<int>("width");
    // The layout travels through the table as an int, and layoutByWidth() casts the enum the same
    // way when it compares.
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("listWidth"); // 0: fills the body
    // The rows sit on both sides of the two switches, 719/720 and 1079/1080. The widths expected
    // for the list fit 30 percent of the window, rounded and held between 320 and 400: 1079 gives
    // 323.7, so 324; 1200 gives 360; 1000 would give 300 and is raised to 320; 1500 would give 450
    // and is cut to 400.
    QTest::newRow("719 narrow") << 719 << int(HomeLayout::Narrow) << 0;
    QTest::newRow("720 medium") << 720 << int(HomeLayout::Medium) << 320;
    QTest::newRow("1000 medium, floor") << 1000 << int(HomeLayout::Medium) << 320;
    QTest::newRow("1079 medium") << 1079 << int(HomeLayout::Medium) << 324;
    QTest::newRow("1080 wide") << 1080 << int(HomeLayout::Wide) << 324;
    QTest::newRow("1200 wide") << 1200 << int(HomeLayout::Wide) << 360;
    QTest::newRow("1500 wide, ceiling") << 1500 << int(HomeLayout::Wide) << 400;
}

void TestHomeLayout::layoutByWidth()
{
    QFETCH(int, width);
    QFETCH(int, layout);
    QFETCH(int, listWidth);
    HomeFixture f(width);
    const bool narrow = layout == int(HomeLayout::Narrow);
    const bool wide = layout == int(HomeLayout::Wide);
    QCOMPARE(int(f.home->currentLayout()), layout);

    auto *folders = f.find<QAbstractButton>(QStringLiteral("foldersButton"));
    QCOMPARE(folders->isVisible(), !wide);
    QCOMPARE(f.find<SearchField>(QStringLiteral("topSearch"))->isVisible(), !narrow);
    // searchField() has to follow the layout: it hands out the field above the list when narrow
    // and the one in the top bar otherwise, so callers reach the one on screen.
    QCOMPARE(f.home->searchField()->objectName(), narrow ? QStringLiteral("listSearch") : QStringLiteral("topSearch"));
    QVERIFY(f.home->searchField()->isVisible());
    QCOMPARE(f.find<QPushButton>(QStringLiteral("newMailFab"))->isVisible(), narrow);

    // The sidebar stands in the frame only when wide; otherwise it waits in the drawer.
    Sidebar *sidebar = f.home->sidebar();
    QCOMPARE(sidebar->isVisible(), wide);
    if (wide)
        QCOMPARE(sidebar->width(), 248);

    MessageListPane *list = f.home->messageList();
    QVERIFY(list->isVisible());
    // A listWidth of 0 stands for the full window width, so the 719 row expects a list 719 wide.
    QCOMPARE(list->width(), listWidth ? listWidth : width);
    QCOMPARE(list->isCompact(), narrow);
    QCOMPARE(f.home->reader()->isVisible(), !narrow);
    if (!narrow) {
        // QRect::right() is the last column inside the rectangle, x + width - 1, so a reader
        // touching the window edge ends at width - 1.
        QCOMPARE(f.home->reader()->geometry().right(), width - 1);
        // If the list's last column is 319, the divider takes 320 and the reader starts at 321,
        // hence the 2.
        QCOMPARE(f.home->reader()->x(), list->geometry().right() + 2); // a 1-point divider between
    }
}

void TestHomeLayout::readingModeNarrow()
{
    HomeFixture f(700);
    auto *fab = f.find<QPushButton>(QStringLiteral("newMailFab"));
    QVERIFY(fab->isVisible());
    // Kept as a copy, so the id can still be compared after the tap has changed the store.
    const Record first = f.store->visible().first();
    f.home->messageList()->tapMessage(first, 1000);
    QCOMPARE(f.store->selectedId, first.id());
    QVERIFY(f.home->readingMode());
    QVERIFY(f.home->reader()->isVisible());
    QVERIFY(!f.home->reader()->showsEmptyState());
    QVERIFY(!f.home->messageList()->isVisible());
    QVERIFY(!fab->isVisible());

    auto *back = f.find<QAbstractButton>(QStringLiteral("tool:Back"));
    // The pointer is tested first, so a missing button fails the test here instead of crashing in
    // click().
    QVERIFY(back && back->isVisible());
    back->click();
    QVERIFY(!f.home->readingMode());
    QVERIFY(f.home->messageList()->isVisible());
    QVERIFY(!f.home->reader()->isVisible());
    QVERIFY(fab->isVisible());
}

void TestHomeLayout::readingModeSurvivesWidening()
{
    HomeFixture f(700);
    const Record first = f.store->visible().first();
    f.home->messageList()->tapMessage(first, 1000);
    f.home->resize(1400, 860);
    QVERIFY(f.home->messageList()->isVisible());
    QVERIFY(f.home->reader()->isVisible());
    // With the list beside the reader there is nothing to go back to, so the lookup must come back
    // null, not merely find a hidden button.
    QVERIFY(!f.find<QAbstractButton>(QStringLiteral("tool:Back")));
    // Narrowing again without another tap shows that reading mode was kept while both panes were
    // visible.
    f.home->resize(700, 860);
    QVERIFY(f.home->readingMode());
    QVERIFY(f.home->reader()->isVisible());
    QVERIFY(!f.home->messageList()->isVisible());

    // With the message gone from the selection the list comes back.
    f.store->chooseFolder(QStringLiteral("Unread"));
    QVERIFY(f.home->messageList()->isVisible());
}

void TestHomeLayout::drawerClosesOnlyOnChoice()
{
    HomeFixture f(1000);
    f.store->mailboxes[0].set(QStringLiteral("group"), QStringLiteral("Work"));
    f.store->preferences.insert(QStringLiteral("account_grouping"), QStringLiteral("custom"));
    // The group and the preference were written straight into the store, so the screen has to be
    // told before the group:Work header is looked up.
    f.store->announce();
    Drawer *drawer = f.home->drawer();
    f.find<QAbstractButton>(QStringLiteral("foldersButton"))->click();
    QVERIFY(drawer->isOpen());
    QVERIFY(f.home->sidebar()->isVisible());

    // Folding a group and the account controls leave it open.
    auto *header = f.find<QWidget>(QStringLiteral("group:Work"));
    QVERIFY(header);
    QTest::mouseClick(header, Qt::LeftButton);
    QVERIFY(drawer->isOpen());
    f.find<QAbstractButton>(QStringLiteral("addAccountButton"))->click();
    QVERIFY(drawer->isOpen());

    // The folder arrow leaves it open too; a provider folder is a choice.
    f.store->folderLists.insert(2, {Record(QJsonObject{{QStringLiteral("id"), QStringLiteral("[Gmail]/Starred")},
                                                       {QStringLiteral("name"), QStringLiteral("Starred")}})});
    // The folder list was put into the store beforehand under key 2, so the row
    // live:2:[Gmail]/Starred can be clicked below without waiting for a fetch.
    QTest::mouseClick(f.find<QWidget>(QStringLiteral("folderToggle:maya.lindqvist@gmail.com")), Qt::LeftButton);
    QVERIFY(drawer->isOpen());
    // Switched on by hand so that the check after the click means something: readingMode() would
    // otherwise be false already.
    f.home->setReadingMode(true);
    QTest::mouseClick(f.find<NavItem>(QStringLiteral("live:2:[Gmail]/Starred")), Qt::LeftButton);
    QVERIFY(!drawer->isOpen());
    QCOMPARE(f.store->view, QStringLiteral("live:2:[Gmail]/Starred"));
    QVERIFY(!f.home->readingMode());
    f.find<QAbstractButton>(QStringLiteral("foldersButton"))->click();
    QVERIFY(drawer->isOpen());

    f.home->setReadingMode(true);
    QTest::mouseClick(f.find<NavItem>(QStringLiteral("nav:Flagged")), Qt::LeftButton);
    QVERIFY(!drawer->isOpen());
    QCOMPARE(f.store->view, QStringLiteral("Flagged"));
    QVERIFY(!f.home->readingMode());

    f.find<QAbstractButton>(QStringLiteral("foldersButton"))->click();
    QTest::mouseClick(f.find<NavItem>(QStringLiteral("account:maya@fastmail.com")), Qt::LeftButton);
    QVERIFY(!drawer->isOpen());
    // The view is named by the bare address, without the account: prefix of the row, whereas a
    // provider folder's view keeps its whole live: name.
    QCOMPARE(f.store->view, QStringLiteral("maya@fastmail.com"));

    // Widening puts the sidebar back into the frame and closes the drawer.
    f.find<QAbstractButton>(QStringLiteral("foldersButton"))->click();
    // 1300 is past the switch at 1080, so the layout turns wide while the drawer is still open.
    f.home->resize(1300, 860);
    QVERIFY(!drawer->isOpen());
    QVERIFY(f.home->sidebar()->isVisible());
    // The parent is checked as well because a sidebar left inside the drawer would not be part of
    // the frame.
    QCOMPARE(f.home->sidebar()->parentWidget(), f.find<QWidget>(QStringLiteral("homeBody")));
}

void TestHomeLayout::statusStripFollowsStore()
{
    HomeFixture f(1000);
    auto *strip = f.find<QWidget>(QStringLiteral("statusStrip"));
    QVERIFY(!strip->isVisible());
    f.store->status = QStringLiteral("Pellmora could not be reached. Showing saved mail.");
    f.store->announce();
    QVERIFY(strip->isVisible());
    QCOMPARE(f.find<QLabel>(QStringLiteral("statusText"))->text(), f.store->status);
    // geometry() is relative to the parent widget, so this comparison relies on the strip and the
    // top bar sharing the same origin.
    QVERIFY(strip->geometry().top() >= f.home->topBar()->geometry().bottom());
    f.store->status.clear();
    f.store->announce();
    QVERIFY(!strip->isVisible());
}

void TestHomeLayout::legacyBannerOnLegacyOrigin()
{
    HomeFixture f(1000);
    auto *banner = f.find<QWidget>(QStringLiteral("legacyBanner"));
    QVERIFY(!banner->isVisible());
    f.store->server = f.store->origins().legacy;
    f.store->announce();
    QVERIFY(banner->isVisible());
    QCOMPARE(f.find<QLabel>(QStringLiteral("legacyText"))->text(),
             QStringLiteral("This app is still using https://pellmora.com."));
    QCOMPARE(f.find<QPushButton>(QStringLiteral("switchToProduction"))->text(), QStringLiteral("Switch to mail.pellmora.com"));
}

void TestHomeLayout::screenshots_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dark");
    // Three widths, one for each layout, times two themes give six rows, named like 700-dark.
    for (const int width : {700, 1000, 1400})
        for (const bool dark : {false, true})
            QTest::addRow("%d-%s", width, dark ? "dark" : "light") << width << dark;
}

void TestHomeLayout::screenshots()
{
    const QString directory = qEnvironmentVariable("PELLMORA_SCREENSHOTS");
    if (directory.isEmpty())
        QSKIP("set PELLMORA_SCREENSHOTS to a directory to save the screens");
    QFETCH(int, width);
    QFETCH(bool, dark);
    // The pointer rests outside the window, so nothing shows as hovered.
    QCursor::setPos(4000, 4000);
    HomeFixture f(width, 860, dark);
    // Taken before choose() below, so this picture shows the screen before the test has picked a
    // message.
    if (width == 1400 && dark) {
        f.store->offline = true;
        f.store->status = QStringLiteral("Pellmora could not be reached. Showing mail saved on this device.");
        f.store->announce();
        f.home->grab().save(QDir(directory).filePath(QStringLiteral("empty-1400-dark.png")));
        f.store->offline = false;
        f.store->status.clear();
    }
    const RecordList visible = f.store->visible();
    // The fixture must supply at least one visible record with an id, since neither first() nor
    // the dereference copes with an empty value.
    f.store->choose(*visible.first().id());
    // qWait() keeps the event loop running, so pending layout and paint events are handled before
    // the picture is taken.
    QTest::qWait(50);
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // Names are built as what-width-theme, for example home-1000-dark.png.
    const auto save = [&](QWidget *widget, const QString &what) {
        widget->grab().save(QDir(directory).filePath(QStringLiteral("%1-%2-%3.png").arg(what).arg(width).arg(theme)));
    };
    save(f.home.get(), QStringLiteral("home"));
    if (width == 1000) {
        f.find<QAbstractButton>(QStringLiteral("foldersButton"))->click();
        QTest::qWait(300);
        save(f.home.get(), QStringLiteral("drawer"));
        f.home->drawer()->close(false);
    }
    if (width == 700) {
        f.home->setReadingMode(true);
        save(f.home.get(), QStringLiteral("reading"));
        f.home->setReadingMode(false);
    }
    if (width == 1400) {
        QMenu *menu = f.home->topBar()->accountMenu();
        // popup() returns at once, unlike exec(), so the test can go on to grab the menu. The menu
        // is a window of its own and is therefore saved separately.
        menu->popup(QPoint(900, 60));
        QTest::qWait(50);
        save(menu, QStringLiteral("menu"));
        menu->close();
        // Both mailbox changes come before accounts(), so the dialog is opened with them in place.
        f.store->mailboxes[2].set(QStringLiteral("last_error"), QStringLiteral("The IMAP server refused the password."));
        f.store->mailboxes[1].set(QStringLiteral("can_modify"), false);
        f.home->accounts();
        QTest::qWait(50);
        auto *dialog = f.home->findChild<QDialog *>(QStringLiteral("accountsDialog"));
        save(dialog, QStringLiteral("accounts"));
        dialog->close();
        // The mailbox edits above were not announced yet; this lets the home screen take them up
        // before its last picture.
        f.store->announce();
        save(f.home.get(), QStringLiteral("home-error"));
    }
}

// Supplies main() with a QApplication. The moc include after it is needed because a class with
// Q_OBJECT is defined in a .cpp file, and it must come after that class.
QTEST_MAIN(TestHomeLayout)
#include "tst_homelayout.moc"

// The live views from the home screen, against the demo stand-in service:
// the account folder rows with their fold arrow, the newest choice winning
// over a page still on its way, and a walk through Junk, a provider folder,
// Trash and the search across all folders, with screenshots.
#include "syncfixture.h"

#include "confirmdialog.h"
#include "home/home.h"
#include "home/navitem.h"
#include "home/searchfield.h"
#include "home/sidebar.h"
#include "home/sidebarparts.h"
#include "notice.h"
#include "progressring.h"
#include "reading/reader.h"
#include "theme.h"
#include "listcontent.h"
#include "livefolders.h"
#include "views/messagelistmodel.h"
#include "views/messagelistpane.h"
#include "views/messagelistview.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString kHosted = u"demo@pellmora.test"_s;
const QString kGmail = u"demo.pellmora@gmail.com"_s;

QString noticeText(QWidget *window)
{
    QWidget *notice = currentNotice(window);
    return notice ? notice->findChild<QLabel *>(u"noticeText"_s)->text() : QString();
}

bool hasSubject(const RecordList &list, const QString &subject)
{
    for (const Record &m : list)
        if (m.text(u"subject") == subject)
            return true;
    return false;
}

// The demo account signed in on a fresh device, synced, in a home screen.
struct DemoHome
{
    std::unique_ptr<Device> device;
    std::unique_ptr<MailHome> home;

    explicit DemoHome(ServiceProcess &service)
    {
        pellmoraTheme(false);
        device = std::make_unique<Device>(service.origin());
        MailStore &store = **device;
        store.token = service.login(kHosted, u"pellmora-demo"_s);
        store.email = kHosted;
        store.cacheEnabled = false;
        finish(store.sync());
        home = std::make_unique<MailHome>(&store);
        home->resize(1400, 860);
        home->show();
        QVERIFY(QTest::qWaitForWindowExposed(home.get()));
    }
    ~DemoHome()
    {
        home.reset();
        device.reset();
    }

    MailStore &store() { return **device; }
    qint64 boxId(const QString &address)
    {
        for (const Record &box : store().mailboxes)
            if (box.text(u"address") == address)
                return box.id().value_or(0);
        return 0;
    }
    NavItem *nav(const QString &name) { return home->sidebar()->findChild<NavItem *>(name); }
    FolderToggle *toggle(const QString &address)
    {
        return home->sidebar()->findChild<FolderToggle *>(u"folderToggle:"_s + address);
    }
    NavItem *folderRow(const QString &address, const QString &folder)
    {
        return nav(u"live:%1:%2"_s.arg(boxId(address)).arg(folder));
    }
    void click(QWidget *widget)
    {
        QVERIFY(widget && widget->isVisible());
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 3, widget->height() / 2));
    }
    void clickTool(const QString &label)
    {
        QToolButton *button = nullptr;
        const auto shown = [&] {
            button = nullptr;
            for (QToolButton *b : home->reader()->findChildren<QToolButton *>(u"tool:"_s + label))
                if (b->isVisible())
                    button = b;
            return button != nullptr;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(shown(), qPrintable(label), 10000);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    bool settled() { return !store().liveLoading && store().liveFolder; }
    // Opens the first live item of an account whose subject passes, as a tap on its row.
    std::optional<Record> openFirst(const std::function<bool(const Record &)> &wanted)
    {
        static qulonglong tapAt = 100000;
        for (const Record &item : store().visible())
            if (wanted(item)) {
                tapAt += 5000;
                home->messageList()->tapMessage(item, tapAt);
                return item;
            }
        return std::nullopt;
    }
    // The search field with the keyboard focus, as a click into it gives it.
    SearchField *focusSearch()
    {
        SearchField *search = home->searchField();
        home->activateWindow();
        search->setFocus(Qt::MouseFocusReason);
        return QTest::qWaitFor([search] { return search->hasFocus(); }, 5000) ? search : nullptr;
    }
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("PELLMORA_SHOTS", QDir::tempPath() + u"/pellmora-shots"_s);
        QDir().mkpath(dir);
        // The web view paints a new document a few frames after it is given.
        QTest::qWait(800);
        QVERIFY(home->grab().save(dir + u'/' + name + u".png"_s));
    }
};

} // namespace

class TestLiveHome : public QObject
{
    Q_OBJECT

    ServiceProcess service{{u"--demo"_s}};

private Q_SLOTS:
    void initTestCase() { QVERIFY2(service.start(), qPrintable(service.errorString())); }
    void init() { service.control(u"/control/clear/"_s, {}); }

    void folderRowsFoldAndOpen();
    void folderListFailureFoldsBack();
    void newestChoiceWins();
    void demoWalk();
};

// The arrow turns into a ring while the list is fetched; the folders stand
// indented under their account; folding and unfolding fetches nothing again;
// a folder row is selected by its view name, not the account's.
void TestLiveHome::folderRowsFoldAndOpen()
{
    DemoHome d(service);
    const qint64 hosted = d.boxId(kHosted);
    FolderToggle *toggle = d.toggle(kHosted);
    QVERIFY(toggle && toggle->isVisible());
    QVERIFY(!toggle->isShown() && !toggle->isLoading());
    QVERIFY(!d.folderRow(kHosted, u"Archiv/2025"_s));

    service.control(u"/control/mailbox/"_s, {{u"address"_s, kHosted}, {u"delay"_s, 1.0}});
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(toggle->isLoading());
    QVERIFY(toggle->findChild<ProgressRing *>()->isVisible());
    d.shot(u"11-folders-loading"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!toggle->isLoading(), 15000);
    QVERIFY(toggle->isShown());
    service.control(u"/control/mailbox/"_s, {{u"address"_s, kHosted}, {u"delay"_s, 0}});

    NavItem *archive = d.folderRow(kHosted, u"Archiv/2025"_s);
    NavItem *clients = d.folderRow(kHosted, u"Clients & Partners"_s);
    QVERIFY(archive && archive->isVisible() && clients && clients->isVisible());
    QCOMPARE(clients->label(), u"Clients & Partners"_s);
    NavItem *account = d.nav(u"account:"_s + kHosted);
    // Right under their own account, before the next one.
    const int accountY = account->mapTo(d.home->sidebar(), QPoint()).y();
    const int archiveY = archive->mapTo(d.home->sidebar(), QPoint()).y();
    const int gmailY = d.nav(u"account:"_s + kGmail)->mapTo(d.home->sidebar(), QPoint()).y();
    QVERIFY(accountY < archiveY && archiveY < gmailY);

    d.click(archive);
    QCOMPARE(d.store().view, u"live:%1:Archiv/2025"_s.arg(hosted));
    QVERIFY(archive->isSelected());
    QVERIFY(!account->isSelected());
    QTRY_VERIFY_WITH_TIMEOUT(d.settled(), 15000);
    QVERIFY(!d.store().liveMessages.isEmpty());
    QCOMPARE(d.home->messageList()->findChild<QLabel *>(u"listTitle"_s)->text(), u"Archiv/2025"_s);
    d.shot(u"12-folder-open"_s);

    // Folded and shown again from what was fetched: a failing service changes nothing.
    service.control(u"/control/mailbox/"_s, {{u"address"_s, kHosted}, {u"fail"_s, true}});
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!toggle->isShown());
    QTRY_VERIFY(!d.folderRow(kHosted, u"Archiv/2025"_s) || !d.folderRow(kHosted, u"Archiv/2025"_s)->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(toggle->isShown() && !toggle->isLoading());
    QVERIFY(d.folderRow(kHosted, u"Archiv/2025"_s)->isSelected());
    QCOMPARE(d.store().status, QString());
    service.control(u"/control/mailbox/"_s, {{u"address"_s, kHosted}, {u"fail"_s, false}});

    // The account row again: its inbox, and the folder row no longer selected.
    d.click(account);
    QCOMPARE(d.store().view, kHosted);
    QVERIFY(!d.store().liveFolder);
    QVERIFY(account->isSelected());
    QVERIFY(!d.folderRow(kHosted, u"Archiv/2025"_s)->isSelected());
}

void TestLiveHome::folderListFailureFoldsBack()
{
    DemoHome d(service);
    const QString path = u"/api/native/mailboxes/%1/browse/"_s.arg(d.boxId(kGmail));
    service.fault({{u"path"_s, path}, {u"status"_s, 500}, {u"body"_s, uR"({"error":"Gmail is resting."})"_s}});
    FolderToggle *toggle = d.toggle(kGmail);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!toggle->isLoading(), 15000);
    QVERIFY(!toggle->isShown());
    QCOMPARE(d.store().status, u"Gmail is resting."_s);
    // The next try fetches again and shows them.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(toggle->isShown() && !toggle->isLoading(), 15000);
    QVERIFY(d.folderRow(kGmail, u"Travel/Tokyo 2026"_s));
}

// A folder opened while another folder's page is still on its way loads its
// own first page at once; the late page is dropped.
void TestLiveHome::newestChoiceWins()
{
    DemoHome d(service);
    QTest::mouseClick(d.toggle(kHosted), Qt::LeftButton);
    QTest::mouseClick(d.toggle(kGmail), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(d.folderRow(kHosted, u"Archiv/2025"_s) && d.folderRow(kGmail, u"Travel/Tokyo 2026"_s), 15000);

    service.control(u"/control/mailbox/"_s, {{u"address"_s, kHosted}, {u"delay"_s, 4.0}});
    d.click(d.folderRow(kHosted, u"Archiv/2025"_s));
    QVERIFY(d.store().liveLoading);
    d.click(d.folderRow(kGmail, u"Travel/Tokyo 2026"_s));
    QVERIFY(d.store().liveLoading);
    // Well before the archive's page could arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!d.store().liveMessages.isEmpty(), 3500);
    const RecordList tokyo = d.store().liveMessages;
    QTest::qWait(4500); // the archive's page arrives meanwhile
    QCOMPARE(d.store().liveMessages.size(), tokyo.size());
    QVERIFY(hasSubject(d.store().liveMessages, u"Your reservation is confirmed"_s));
    QVERIFY(!d.store().liveLoading);
    service.control(u"/control/mailbox/"_s, {{u"address"_s, kHosted}, {u"delay"_s, 0}});
}

// What a user does with the live views, end to end, with a screenshot at each step.
void TestLiveHome::demoWalk()
{
    DemoHome d(service);
    MailStore &store = d.store();
    const auto fromHosted = [](const Record &m) { return m.text(u"address") == kHosted; };

    // Junk of every account: the count goes at once.
    QVERIFY(d.nav(u"nav:Junk"_s)->count() > 0);
    d.click(d.nav(u"nav:Junk"_s));
    QCOMPARE(store.view, u"Junk"_s);
    QCOMPARE(d.nav(u"nav:Junk"_s)->count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(d.settled(), 20000);
    QSet<QString> accounts;
    for (const Record &m : store.liveMessages)
        accounts.insert(m.text(u"address"));
    QCOMPARE(accounts.size(), 3);
    d.shot(u"01-junk"_s);

    // A Gmail item cannot be deleted with read-only rights: it comes back and the question opens.
    const std::optional<Record> gmailJunk = d.openFirst([](const Record &m) { return m.text(u"address") == kGmail; });
    QVERIFY(gmailJunk);
    QTRY_VERIFY(store.selectedId == gmailJunk->id());
    d.clickTool(u"Delete"_s);
    ConfirmDialog *question = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((question = d.home->findChild<ConfirmDialog *>(u"reconnectDialog"_s)), 15000);
    QVERIFY(indexOfId(store.liveMessages, *gmailJunk->id()) >= 0);
    d.shot(u"02-junk-needs-rights"_s);
    question->reject();

    // Not junk: out of the list at once, into the inbox with the refresh.
    const std::optional<Record> opened = d.openFirst(fromHosted);
    QVERIFY(opened);
    const Record junk = *opened;
    QTRY_VERIFY_WITH_TIMEOUT(LiveFolders::live(store, *junk.id()) && LiveFolders::live(store, *junk.id())->has(u"body"),
                             15000);
    d.shot(u"03-junk-open"_s);
    d.clickTool(u"Not junk"_s);
    QVERIFY(indexOfId(store.liveMessages, *junk.id()) < 0);
    QTRY_COMPARE_WITH_TIMEOUT(noticeText(d.home.get()), u"Not junk · moved to Inbox"_s, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(hasSubject(store.messages, junk.text(u"subject")), 15000);
    d.shot(u"04-not-junk"_s);

    // The Delete key moves a junk item to the account's Trash.
    const std::optional<Record> spam = d.openFirst(fromHosted);
    QVERIFY(spam);
    QTRY_VERIFY(store.selectedId == spam->id());
    QTest::keyClick(d.home.get(), Qt::Key_Delete);
    QVERIFY(indexOfId(store.liveMessages, *spam->id()) < 0);
    QTRY_COMPARE_WITH_TIMEOUT(noticeText(d.home.get()), u"Moved to Trash"_s, 15000);

    // An account's own folder, page after page.
    QTest::mouseClick(d.toggle(kHosted), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(d.folderRow(kHosted, u"Archiv/2025"_s), 15000);
    d.click(d.folderRow(kHosted, u"Archiv/2025"_s));
    QTRY_VERIFY_WITH_TIMEOUT(d.settled(), 15000);
    const qsizetype firstPage = store.liveMessages.size();
    QVERIFY(firstPage > 0 && !store.liveNext.isEmpty());
    d.shot(u"05-archiv-2025"_s);
    auto *view = d.home->messageList()->findChild<MessageListView *>(u"messageListView"_s);
    const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
    QCOMPARE(last.data(MessageListModel::KindRole).toInt(), int(ListRow::LoadMore));
    view->scrollTo(last);
    QTest::qWait(50);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(last).center());
    QTRY_VERIFY_WITH_TIMEOUT(d.settled() && store.liveMessages.size() > firstPage, 15000);
    QCOMPARE(store.liveMessages[firstPage].id(), store.liveMessages[firstPage - 1].id().value() - 1);
    d.shot(u"06-archiv-2025-more"_s);

    // Trash: back to the inbox.
    d.click(d.nav(u"nav:Trash"_s));
    QTRY_VERIFY_WITH_TIMEOUT(d.settled(), 20000);
    const std::optional<Record> openedTrash = d.openFirst(fromHosted);
    QVERIFY(openedTrash);
    const Record trashed = *openedTrash;
    QTRY_VERIFY(store.selectedId == trashed.id());
    // Delete is not offered in Trash; the key does nothing there.
    QVERIFY(!d.home->reader()->findChild<QToolButton *>(u"tool:Delete"_s)
            || !d.home->reader()->findChild<QToolButton *>(u"tool:Delete"_s)->isVisible());
    d.shot(u"07-trash-open"_s);
    d.clickTool(u"Move to Inbox"_s);
    QTRY_COMPARE_WITH_TIMEOUT(noticeText(d.home.get()), u"Moved to Inbox"_s, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(hasSubject(store.messages, trashed.text(u"subject")), 15000);
    d.shot(u"08-trash-to-inbox"_s);

    // Every folder of every account: only the archived message has the word.
    SearchField *search = d.focusSearch();
    QVERIFY(search);
    QTest::keyClicks(search, u"kickoff"_s);
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(store.view, u"All folders"_s);
    QTRY_VERIFY_WITH_TIMEOUT(d.settled(), 30000);
    QCOMPARE(store.liveMessages.size(), 1);
    QCOMPARE(store.liveMessages[0].text(u"subject"), u"Old project kickoff notes"_s);
    QCOMPARE(store.liveError, u"1 account could not be searched."_s);
    d.openFirst([](const Record &) { return true; });
    QTRY_VERIFY_WITH_TIMEOUT(LiveFolders::live(store, store.liveMessages[0].id().value())->has(u"body"), 15000);
    QCOMPARE(store.liveMessages[0].text(u"body").trimmed(), u"Keeping this for reference."_s);
    d.shot(u"09-search-kickoff"_s);

    // A word found nowhere: the failed account is what the list says.
    QVERIFY(d.focusSearch());
    search->selectAll();
    QTest::keyClicks(search, u"quetzalcoatl"_s);
    QTest::keyClick(search, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(d.settled(), 30000);
    QVERIFY(store.liveMessages.isEmpty());
    auto *error = d.home->messageList()->findChild<QLabel *>(u"liveErrorText"_s);
    QTRY_VERIFY(error->isVisible());
    QCOMPARE(error->text(), u"1 account could not be searched."_s);
    QVERIFY(d.home->messageList()->findChild<QPushButton *>(u"tryAgainButton"_s)->isVisible());
    d.shot(u"10-search-one-account-failed"_s);

    // Typing leaves the search for the view it started from.
    QVERIFY(d.focusSearch());
    QTest::keyClick(search, Qt::Key_Backspace);
    QTRY_VERIFY(!store.liveFolder);
    QCOMPARE(store.view, u"All inboxes"_s);
}

QTEST_MAIN(TestLiveHome)
#include "tst_livehome.moc"

// The top bar, the account menu, the accounts dialog and the sign-out with
// drafts that exist only on this device.
#include "homefixture.h"
#include "serviceprocess.h"

#include "home/accountsdialog.h"
#include "browser.h"
#include "home/signout.h"
#include "home/topbar.h"
#include "notice.h"
#include "progressring.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <QCoro/QCoroTask>

namespace {

// Builds a draft in the shape the store counts as unsynced: with one of these in its list,
// unsyncedDraftCount() gives 1. Tests that need several pass different ids.
Record localDraft(const QString &id)
{
    Record draft;
    draft.set(QStringLiteral("id"), id);
    draft.set(QStringLiteral("version"), 0);
    draft.set(QStringLiteral("subject"), QStringLiteral("Unsent thoughts"));
    draft.set(QStringLiteral("local"), true);
    return draft;
}

// Flattens the menu to "data=text" strings in menu order. Separators and actions without data are
// dropped, so a position in this list is not a position in menu->actions().
QStringList menuValues(QMenu *menu)
{
    QStringList values;
    for (QAction *action : menu->actions())
        if (!action->isSeparator() && !action->data().toString().isEmpty())
            values << action->data().toString() + QLatin1Char('=') + action->text();
    return values;
}

// A session whose service cannot be reached: the sign-out request fails at once and is ignored.
void unreachableSession(MailStore &store)
{
    store.server = QStringLiteral("http://127.0.0.1:1");
    // The sign-out tests take the loss of the token as the proof that the sign-out went through,
    // so there has to be one to lose.
    store.token = QStringLiteral("token");
}

// Gives the visible drafts dialog, or null when none is shown. A dialog that was closed may still
// be a child of the home screen for a while, so being found is not enough; it has to be visible as
// well.
UnsyncedDraftsDialog *draftsDialog(const HomeFixture &f)
{
    UnsyncedDraftsDialog *dialog = nullptr;
    for (auto *candidate : f.home->findChildren<UnsyncedDraftsDialog *>())
        if (candidate->isVisible())
            dialog = candidate;
    return dialog;
}

} // namespace

// Most tests here drive a HomeFixture, whose store holds demo mail and points at a closed local
// port, and set the store's fields by hand to reach the state they need. The last one starts a
// real service process, because a draft can only leave the device if something accepts it.
// Sign-out runs asynchronously, so its end is awaited through the store's token.
class TestAccountMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two tests install openers that capture their local variables by reference. Qt Test calls
    // this after each test function, also after a failed check, so a later test can't call an
    // opener whose variables are gone.
    void cleanup() { setBrowserOpener({}); }
    void syncButtonAndOfflineMark();
    void menuEntries();
    void accountsDialogRows();
    void linkRows();
    void signOutWithoutDrafts();
    void signOutAsksAboutUnsyncedDrafts();
    void syncFirstKeepsUserWhenDraftsStayLocal();
    void syncFirstUploadsThenSignsOut();
};

void TestAccountMenu::syncButtonAndOfflineMark()
{
    HomeFixture f(1400);
    auto *sync = f.find<QAbstractButton>(QStringLiteral("syncButton"));
    auto *ring = f.find<ProgressRing>(QStringLiteral("syncRing"));
    auto *offline = f.find<QLabel>(QStringLiteral("offlineMark"));
    QVERIFY(sync->isEnabled());
    QVERIFY(!ring->isVisible());
    QVERIFY(!offline->isVisible());
    QCOMPARE(sync->toolTip(), QStringLiteral("Sync now"));

    // The flags are written straight into the store, so no sync runs and the state holds still
    // while it is checked. The bar is expected to follow once announce() is called.
    f.store->syncing = true;
    f.store->offline = true;
    f.store->announce();
    QVERIFY(!sync->isEnabled());
    QVERIFY(ring->isVisible());
    QVERIFY(ring->isSpinning());
    QVERIFY(offline->isVisible());
    QCOMPARE(offline->toolTip(), QStringLiteral("Offline · showing mail saved on this device"));
}

void TestAccountMenu::menuEntries()
{
    HomeFixture f(1400);
    // The caller deletes the menu. The test asks for a new one after each change of the store's
    // flags instead of expecting an open menu to change.
    QMenu *menu = f.home->topBar()->accountMenu();
    QCOMPARE(menuValues(menu), QStringList({QStringLiteral("accounts=Accounts"), QStringLiteral("preferences=Preferences"),
                                            QStringLiteral("web=Open mail.pellmora.com"),
                                            QStringLiteral("logout=Sign out")}));
    delete menu;

    // Only after a switch to production, while the legacy profile is still saved.
    f.store->productionProfile = true;
    menu = f.home->topBar()->accountMenu();
    // The production flag alone must not bring the entry; the saved legacy profile is the second
    // condition.
    QVERIFY(!menuValues(menu).contains(QStringLiteral("saved_demo=Saved local demo")));
    delete menu;
    f.store->savedLegacyProfile = true;
    menu = f.home->topBar()->accountMenu();
    // The entry goes between "web" and "logout": accounts is 0, preferences 1, web 2, so
    // saved_demo is 3.
    QCOMPARE(menuValues(menu).at(3), QStringLiteral("saved_demo=Saved local demo"));

    // "web" opens the service origin; a failure there says nothing.
    QList<QUrl> opened;
    setBrowserOpener([&opened](const QUrl &url) {
        opened << url;
        return false;
    });
    // This index counts the actions menuValues() leaves out. "web" is at 2 in that list but at 4
    // here, so adding a separator or an entry without data above it moves this number.
    menu->actions().at(4)->trigger();
    // The address comes from the store's server, here the fixture's closed local port, although
    // the entry's text names the public host.
    QCOMPARE(opened, QList<QUrl>({QUrl(f.store->server)}));
    QCOMPARE(currentNotice(f.home.get()), nullptr);
    delete menu;
}

void TestAccountMenu::accountsDialogRows()
{
    QCOMPARE(AccountsDialog::providerLabel(QStringLiteral("microsoft")), QStringLiteral("Outlook · Microsoft account"));
    QCOMPARE(AccountsDialog::providerLabel(QStringLiteral("google")), QStringLiteral("Gmail"));
    QCOMPARE(AccountsDialog::providerLabel(QStringLiteral("pellmora")), QStringLiteral("Pellmora mailbox"));
    // A provider without a label of its own falls back to the IMAP text.
    QCOMPARE(AccountsDialog::providerLabel(QStringLiteral("yahoo")), QStringLiteral("IMAP mailbox"));

    HomeFixture f(1400);
    Record outlook = Demo::mailbox(4, QStringLiteral("maya@outlook.com"), QString(), QStringLiteral("microsoft"));
    // A mailbox that can't be modified is what brings "Allow changes"; the Gmail row below shows
    // the button is absent otherwise. The records are prepared before accounts() opens the dialog.
    outlook.set(QStringLiteral("can_modify"), false);
    f.store->mailboxes.append(outlook);
    // Index 2 has to be the demo's Fastmail mailbox, because the error is looked for in that row
    // further down.
    f.store->mailboxes[2].set(QStringLiteral("last_error"), QStringLiteral("The IMAP server refused the password."));
    f.home->accounts();
    auto *dialog = f.find<AccountsDialog>(QStringLiteral("accountsDialog"));
    QVERIFY(dialog && dialog->isVisible());

    // Rows are found by an object name that ends in the address, so the checks don't depend on
    // their order.
    const auto row = [dialog](const char *address) {
        return dialog->findChild<QWidget *>(QStringLiteral("mailboxRow:") + QLatin1String(address));
    };
    const auto has = [](QWidget *row, const char *name) {
        return row->findChild<QWidget *>(QString::fromLatin1(name)) != nullptr;
    };
    // The Pellmora mailbox has a signature button but can't be removed from here, unlike the
    // connected mailboxes.
    QWidget *own = row("maya@pellmora.com");
    QVERIFY(has(own, "signatureButton"));
    QVERIFY(!has(own, "allowChangesButton"));
    QVERIFY(!has(own, "removeMailboxButton"));
    QWidget *gmail = row("maya.lindqvist@gmail.com");
    QVERIFY(!has(gmail, "allowChangesButton"));
    QVERIFY(has(gmail, "removeMailboxButton"));
    QWidget *microsoft = row("maya@outlook.com");
    QVERIFY(has(microsoft, "allowChangesButton"));
    QVERIFY(has(microsoft, "removeMailboxButton"));
    QCOMPARE(microsoft->findChild<QLabel *>(QStringLiteral("mailboxState"))->text(),
             QStringLiteral("Outlook · Microsoft account"));
    auto *failing = row("maya@fastmail.com")->findChild<QLabel *>(QStringLiteral("mailboxState"));
    // A mailbox's last error takes the place of the provider label, and the "tone" property marks
    // the line as an error.
    QCOMPARE(failing->text(), QStringLiteral("The IMAP server refused the password."));
    QCOMPARE(failing->property("tone").toString(), QStringLiteral("error"));

    // "Allow changes" closes the dialog and asks to reconnect that mailbox.
    microsoft->findChild<QPushButton *>(QStringLiteral("allowChangesButton"))->click();
    QTRY_VERIFY(!dialog->isVisible());
    QWidget *reconnect = nullptr;
    // The pointer is assigned inside the polled condition, so the lookup is repeated until the
    // dialog exists and is visible.
    QTRY_VERIFY((reconnect = f.find<QWidget>(QStringLiteral("reconnectDialog"))) && reconnect->isVisible());
    bool namesMailbox = false;
    for (const QLabel *label : reconnect->findChildren<QLabel *>())
        namesMailbox = namesMailbox || label->text().contains(outlook.text(u"address"));
    QVERIFY(namesMailbox);
    reconnect->close();
}

void TestAccountMenu::linkRows()
{
    HomeFixture f(1400);
    // The fixture's closed port would end up in the links; the addresses expected below are on the
    // production origin. The opener only records them, so no browser starts.
    f.store->server = f.store->origins().production;
    QList<QUrl> opened;
    bool works = true;
    setBrowserOpener([&](const QUrl &url) {
        opened << url;
        return works;
    });
    f.home->accounts();
    auto *dialog = f.find<AccountsDialog>(QStringLiteral("accountsDialog"));
    const auto link = [dialog](const char *label) {
        return dialog->findChild<QAbstractButton *>(QStringLiteral("link:") + QString::fromUtf8(label));
    };
    link("Manage or delete your Pellmora account")->click();
    link("Privacy policy")->click();
    QCOMPARE(currentNotice(f.home.get()), nullptr);
    // The opener reads this variable by reference, so the same opener now reports a failure.
    // Unlike "web" in the menu, a failed link has to show a notice.
    works = false;
    link("Account deletion information")->click();
    QCOMPARE(opened, QList<QUrl>({QUrl(QStringLiteral("https://mail.pellmora.com/account/delete/")),
                                  QUrl(QStringLiteral("https://mail.pellmora.com/privacy/")),
                                  QUrl(QStringLiteral("https://mail.pellmora.com/account/deletion-info/"))}));
    QWidget *notice = currentNotice(f.home.get());
    QVERIFY(notice);
    QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("noticeText"))->text(), QStringLiteral("Could not open the page."));
    QCOMPARE(notice->property("noticeKind").toInt(), int(NoticeKind::Failure));
    QVERIFY(dialog->isVisible());
}

void TestAccountMenu::signOutWithoutDrafts()
{
    HomeFixture f(1400);
    // The demo mail may bring drafts; with none left the sign-out must go ahead without a
    // question.
    f.store->drafts.clear();
    unreachableSession(*f.store);
    f.home->signOut();
    QCOMPARE(draftsDialog(f), nullptr);
    QTRY_VERIFY(!f.store->token);
}

void TestAccountMenu::signOutAsksAboutUnsyncedDrafts()
{
    HomeFixture f(1400);
    // The whole list is replaced, so the number in the dialog's text is exactly 2.
    f.store->drafts = {localDraft(QStringLiteral("a")), localDraft(QStringLiteral("b"))};
    unreachableSession(*f.store);

    f.home->signOut();
    UnsyncedDraftsDialog *dialog = draftsDialog(f);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("unsyncedDraftsText"))->text(),
             QStringLiteral("2 draft(s) are only on this device. Signing out will erase them from this device."));
    dialog->findChild<QPushButton *>(QStringLiteral("cancelSignOut"))->click();
    QTRY_VERIFY(!draftsDialog(f));
    // Cancelling must change nothing: the session and both drafts stay, and the next sign-out asks
    // again.
    QVERIFY(f.store->token);
    QCOMPARE(f.store->drafts.size(), 2);

    f.home->signOut();
    dialog = draftsDialog(f);
    QVERIFY(dialog);
    dialog->findChild<QPushButton *>(QStringLiteral("discardAndSignOut"))->click();
    QTRY_VERIFY(!f.store->token);
    QCOMPARE(f.store->drafts.size(), 0);
}

void TestAccountMenu::syncFirstKeepsUserWhenDraftsStayLocal()
{
    HomeFixture f(1400);
    f.store->drafts = {localDraft(QStringLiteral("a"))};
    unreachableSession(*f.store);
    f.home->signOut();
    draftsDialog(f)->findChild<QPushButton *>(QStringLiteral("syncFirst"))->click();
    QTRY_VERIFY(!f.store->syncing && f.store->syncCount == 0);
    // The failed sync may show itself as the offline mark or as a status text; either one will do.
    QTRY_VERIFY(f.store->offline || !f.store->status.isEmpty());
    // The draft could not be uploaded, so signing out now would erase its only copy. The user
    // stays signed in and the dialog is gone.
    QVERIFY(f.store->token);
    QCOMPARE(f.store->unsyncedDraftCount(), 1);
    QCOMPARE(draftsDialog(f), nullptr);
}

void TestAccountMenu::syncFirstUploadsThenSignsOut()
{
    ServiceProcess service;
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    QVERIFY(service.createAccount(QStringLiteral("maya@pellmora.test"), QStringLiteral("correct horse")) > 0);

    QTemporaryDir directory;
    StoreOptions options;
    options.origins.development = service.origin();
    options.dataDirectory = directory.path();
    // The vault is seeded with the service's address before the store is made. QCoro::waitFor()
    // then runs each step to its end before the next one starts.
    auto entries = std::make_shared<MemoryVault::Entries>();
    entries->insert(QStringLiteral("server"), service.origin());
    MailStore store(std::make_unique<MemoryVault>(entries), options);
    QCoro::waitFor(store.readCredentials());
    QCoro::waitFor(store.login(QStringLiteral("maya@pellmora.test"), QStringLiteral("correct horse"), service.origin()));
    QVERIFY2(store.token, qPrintable(store.status));
    // No existing draft is passed, so this makes a new one. It stays on the device, which the
    // count of 1 confirms before the sign-out is tried.
    QCoro::waitFor(store.saveLocalDraft(std::nullopt, QStringLiteral("ana@example.com"), QString(), QString(),
                                        QStringLiteral("Plans"), QStringLiteral("Let's meet."), QString(), std::nullopt,
                                        std::nullopt, false));
    QCOMPARE(store.unsyncedDraftCount(), 1);

    pellmoraTheme(false);
    // Declared after the store and so destroyed before it; the screen is given only a plain
    // pointer.
    MailHome home(&store);
    home.resize(1200, 800);
    home.show();
    home.signOut();
    UnsyncedDraftsDialog *dialog = home.findChild<UnsyncedDraftsDialog *>();
    QVERIFY(dialog);
    dialog->findChild<QPushButton *>(QStringLiteral("syncFirst"))->click();
    // The upload and the sign-out are real requests here, so the limit is 20 seconds instead of
    // the macro's usual 5.
    QTRY_VERIFY_WITH_TIMEOUT(!store.token, 20000);
    QCOMPARE(store.drafts.size(), 0);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestAccountMenu)
#include "tst_accountmenu.moc"

// The sign-in screen inside the root screen: what it shows for each kind of
// device, its dialogs, and signing in against the real service.
#include "appearance.h"
#include "confirmdialog.h"
#include "home/home.h"
#include "mailstore.h"
#include "memoryvault.h"
#include "notice.h"
#include "progressring.h"
#include "rootscreen.h"
#include "signin.h"
#include "textfield.h"
#include "theme.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <serviceprocess.h>

namespace {

using Entries = MemoryVault::Entries;

// A keychain that refuses every write, as a locked one does.
class LockedVault : public MemoryVault
{
public:
    using MemoryVault::MemoryVault;
    // The co_return is never reached, but it makes the function a coroutine. The exception is
    // therefore kept in the task and thrown where the caller awaits it, not at the call itself.
    // Reads are inherited unchanged, so a device with this vault still starts normally.
    QCoro::Task<void> write(QString, QString) override
    {
        throw VaultError(QStringLiteral("The keychain is locked."));
        co_return;
    }
};

// One device: its keychain entries, its data folder and its main window content.
struct Device
{
    // Builds and shows the window, but the store reads its credentials afterwards, so a test waits
    // for started() before it looks at the screen. The defaults describe a new device: no entries,
    // the built-in origins and a keychain that accepts writes.
    explicit Device(Entries entries = {}, ServiceOrigins origins = {}, bool locked = false,
                    Appearance *appearance = nullptr)
        : entries(std::make_shared<Entries>(std::move(entries)))
    {
        StoreOptions options;
        options.origins = std::move(origins);
        options.dataDirectory = data.path();
        // The parameter of the same name has been moved from by now, so the vault must get
        // this->entries. Sharing that map lets a test read back what the store wrote or removed.
        std::unique_ptr<Vault> vault = locked ? std::make_unique<LockedVault>(this->entries)
                                              : std::make_unique<MemoryVault>(this->entries);
        root = std::make_unique<RootScreen>(std::make_unique<MailStore>(std::move(vault), options), appearance);
        root->resize(1000, 780);
        root->show();
        root->activateWindow();
        // A constructor cannot report a test failure, so the result is kept in active for the test
        // that depends on keyboard focus to check.
        active = QTest::qWaitForWindowActive(root.get());
    }

    bool started() const { return root->isStarted(); }
    MailStore &store() const { return *root->store(); }
    // Null whenever the root screen shows something else, so tests also use it to ask which screen
    // is up.
    SignIn *signIn() const { return qobject_cast<SignIn *>(root->screen()); }
    // Searches the current screen on each call and gives null when there is no screen, or no child
    // with that name and type. Look widgets up again after the root screen has changed screens,
    // because earlier pointers belong to the old one.
    template<typename T = QWidget>
    T *find(const char *name) const
    {
        return root->screen() ? root->screen()->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    TextField *field(const char *name) const { return find<TextField>(name); }

    std::shared_ptr<Entries> entries;
    QTemporaryDir data;
    // Declared after entries and data, so it is destroyed before them and the window goes while
    // its folder still exists.
    std::unique_ptr<RootScreen> root;
    bool active = false;
};

// Gives the visible confirmation dialog below the parent, or null. Hidden ones are passed over, so
// a dialog that was closed but not yet deleted does not count as open.
ConfirmDialog *openDialog(QWidget *parent)
{
    ConfirmDialog *found = nullptr;
    // The dialog opens from a click handler; it is there once the click returned.
    for (ConfirmDialog *dialog : parent->findChildren<ConfirmDialog *>())
        if (dialog->isVisible())
            found = dialog;
    return found;
}

} // namespace

// Receives the pages the screen asks the desktop to open.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices calls this by its name, given as the string "open" below, so it must stay a
    // slot that takes a single QUrl. Renaming it would still compile.
    void open(const QUrl &url) { urls.append(url); }
};

// Qt Test runs the private slots in the order declared here, with initTestCase first. A slot
// ending in _data is not a test of its own; it supplies the rows for the slot with the same name
// before the ending.
class SignInTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void originControls_data();
    void originControls();
    void followsTheStoreWithoutLosingTyping();
    void statusInRed();
    void busyWhileSyncing();
    void removeLocalData();
    void switchToProductionAndBack();
    void failedSwitchShowsNotice();
    void pagesOpenInBrowser_data();
    void pagesOpenInBrowser();
    void signInAgainstService();
    void screenshots();
};

// Runs once before the other tests, so the theme is in place before the first window is built and
// before colours are compared.
void SignInTest::initTestCase()
{
    pellmoraTheme(false);
}

void SignInTest::originControls_data()
{
    // Default origins, the same ones a Device gets when none are passed, so the addresses in the
    // rows match what the store compares against.
    const ServiceOrigins origins;
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<bool>("legacyControls");
    QTest::addColumn<bool>("savedDemo");
    QTest::addColumn<bool>("remove");

    QTest::newRow("new device") << Entries{} << false << false << false;
    // There is no server entry here, so the device counts as production, while the leftover
    // address is enough to offer removing local data.
    QTest::newRow("production device with an old address")
        << Entries{{QStringLiteral("email"), QStringLiteral("ann@pellmora.test")}} << false << false << true;
    QTest::newRow("legacy device") << Entries{{QStringLiteral("server"), origins.legacy}} << true << false << false;
    QTest::newRow("development device") << Entries{{QStringLiteral("server"), origins.development}} << true << false
                                        << false;
    // The active_profile entry wins over the server entry: the legacy address is still stored, but
    // the legacy controls are hidden and the button back to the saved profile shows instead.
    QTest::newRow("production profile beside a saved legacy one")
        << Entries{{QStringLiteral("server"), origins.legacy}, {QStringLiteral("active_profile"), QStringLiteral("production")}}
        << false << true << false;
}

void SignInTest::originControls()
{
    QFETCH(Entries, entries);
    QFETCH(bool, legacyControls);
    QFETCH(bool, savedDemo);
    QFETCH(bool, remove);
    Device device(entries);
    QTRY_VERIFY(device.started());
    QVERIFY(device.signIn());

    QCOMPARE(device.button("serverSettingsButton")->isVisible(), legacyControls);
    QCOMPARE(device.button("switchButton")->isVisible(), legacyControls);
    // Checked in every row, also where the button is hidden, because its text does not depend on
    // the device.
    QCOMPARE(device.button("switchButton")->text(), QStringLiteral("Switch to mail.pellmora.com"));
    QCOMPARE(device.button("savedDemoButton")->isVisible(), savedDemo);
    QCOMPARE(device.button("removeLocalDataButton")->isVisible(), remove);
    // The field starts hidden even on legacy and development devices; there the settings button
    // toggles it, so the first click shows it and the second hides it again.
    QVERIFY(!device.field("serverField")->isVisible());
    if (legacyControls) {
        QTest::mouseClick(device.button("serverSettingsButton"), Qt::LeftButton);
        QVERIFY(device.field("serverField")->isVisible());
        QCOMPARE(device.field("serverField")->text(), device.store().server);
        QTest::mouseClick(device.button("serverSettingsButton"), Qt::LeftButton);
        QVERIFY(!device.field("serverField")->isVisible());
    }
}

// The credentials are read after the screen appears; untouched fields follow
// them, and an announcement keeps the same screen, its typing and its focus.
void SignInTest::followsTheStoreWithoutLosingTyping()
{
    Device device({{QStringLiteral("email"), QStringLiteral("ann@pellmora.test")}});
    QTRY_VERIFY(device.started());
    // A widget reports focus only in an active window, so without this check the focus test at the
    // end could fail for a reason unrelated to the screen.
    QVERIFY(device.active);
    QPointer<SignIn> screen = device.signIn();
    TextField *address = device.field("addressField");
    TextField *password = device.field("passwordField");
    QCOMPARE(address->text(), QStringLiteral("ann@pellmora.test"));

    // With the stored address selected, the typing replaces it; otherwise the new address would be
    // added to the old one.
    address->selectAll();
    address->setFocus();
    QTest::keyClicks(address, QStringLiteral("bob@pellmora.test"));
    password->setFocus();
    QTest::keyClicks(password, QStringLiteral("half-typed"));
    // This differs from both the loaded and the typed address, so a field that still followed the
    // store would show it and fail the comparison below.
    device.store().email = QStringLiteral("someone@else.test");
    device.store().announce();

    QCOMPARE(device.signIn(), screen.data());
    QCOMPARE(address->text(), QStringLiteral("bob@pellmora.test"));
    QCOMPARE(password->text(), QStringLiteral("half-typed"));
    QVERIFY(password->hasFocus());
}

// The status is set directly on the store and checked right after announce() with no waiting, so
// the screen has to update within that call.
void SignInTest::statusInRed()
{
    Device device;
    QTRY_VERIFY(device.started());
    auto *status = device.find<QLabel>("status");
    QVERIFY(!status->isVisible());
    device.store().status = QStringLiteral("Session expired. Sign in again.");
    device.store().announce();
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), QStringLiteral("Session expired. Sign in again."));
    // Style colours reach a widget's palette only when it is polished, so this is forced before
    // the colour is read.
    status->ensurePolished();
    QCOMPARE(status->palette().color(QPalette::WindowText), flagRed());
}

void SignInTest::busyWhileSyncing()
{
    Device device;
    QTRY_VERIFY(device.started());
    QPushButton *button = device.button("signInButton");
    auto *ring = device.find<ProgressRing>("signInRing");
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Sign in"));
    QVERIFY(!ring->isVisible());

    // Setting the flag by hand stands for a running sync, so the busy look can be checked without
    // a service or any timing.
    device.store().syncing = true;
    device.store().status = QStringLiteral("kept");
    device.store().announce();
    QVERIFY(!button->isEnabled());
    QVERIFY(button->text().isEmpty());
    QVERIFY(ring->isVisible());
    QVERIFY(ring->isSpinning());

    // A second sign-in would clear the status and announce.
    QSignalSpy announced(&device.store(), &MailStore::changed);
    // Both ways to submit are tried. Qt itself ignores a click on a disabled button, but Return
    // arrives through the password field, so that path needs its own check for a running sync.
    TextField *password = device.field("passwordField");
    password->setFocus();
    QTest::keyClicks(password, QStringLiteral("secret"));
    QTest::keyClick(password, Qt::Key_Return);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(announced.count(), 0);
    QCOMPARE(device.store().status, QStringLiteral("kept"));

    // Clearing the flag must bring back the text, the enabled button and the still ring, with the
    // same screen in use throughout.
    device.store().syncing = false;
    device.store().announce();
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Sign in"));
    QVERIFY(!ring->isVisible());
    QVERIFY(!ring->isSpinning());
}

void SignInTest::removeLocalData()
{
    Device device({{QStringLiteral("email"), QStringLiteral("ann@pellmora.test")},
                   {QStringLiteral("notify_after"), QStringLiteral("41")}});
    QTRY_VERIFY(device.started());
    TextField *password = device.field("passwordField");
    // The typed password shows the difference between the two answers: cancelling must keep it,
    // confirming must clear it.
    QTest::keyClicks(password, QStringLiteral("secret"));

    QTest::mouseClick(device.button("removeLocalDataButton"), Qt::LeftButton);
    ConfirmDialog *dialog = openDialog(device.root.get());
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Remove data from this device?"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("confirmText"))->text(),
             QStringLiteral("This deletes saved messages and offline drafts from this device. Drafts that have not "
                            "synced cannot be recovered."));
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // The dialog may close a little after the click, and the next openDialog() must not find this
    // one again.
    QTRY_VERIFY(!openDialog(device.root.get()));
    QCOMPARE(device.store().email, QStringLiteral("ann@pellmora.test"));
    QCOMPARE(password->text(), QStringLiteral("secret"));

    QTest::mouseClick(device.button("removeLocalDataButton"), Qt::LeftButton);
    dialog = openDialog(device.root.get());
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Remove local data"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // Removal finishes some time after the click. The button disappearing marks the end, so the
    // checks that follow can read the fields and the keychain entries without waiting.
    QTRY_VERIFY(!device.button("removeLocalDataButton")->isVisible());
    QVERIFY(device.field("addressField")->text().isEmpty());
    QVERIFY(password->text().isEmpty());
    QVERIFY(!device.entries->contains(QStringLiteral("email")));
    QVERIFY(!device.entries->contains(QStringLiteral("notify_after")));
}

void SignInTest::switchToProductionAndBack()
{
    const ServiceOrigins origins;
    Device device({{QStringLiteral("server"), origins.legacy}});
    QTRY_VERIFY(device.started());
    // Opening the server field first makes the later check meaningful: after the switch it must go
    // from visible to hidden.
    QTest::mouseClick(device.button("serverSettingsButton"), Qt::LeftButton);
    QCOMPARE(device.field("serverField")->text(), origins.legacy);

    // Staying leaves everything as it was.
    QTest::mouseClick(device.button("switchButton"), Qt::LeftButton);
    ConfirmDialog *dialog = openDialog(device.root.get());
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Switch to mail.pellmora.com?"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("confirmText"))->text(),
             QStringLiteral("This device currently uses https://pellmora.com. Pellmora will open a separate "
                            "mail.pellmora.com profile. Your saved mail and offline drafts on the old server stay on "
                            "this device. You can return to them from the account menu."));
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Stay here"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Switch server"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!openDialog(device.root.get()));
    QVERIFY(!device.store().productionProfile);

    QTest::mouseClick(device.button("switchButton"), Qt::LeftButton);
    QTest::mouseClick(openDialog(device.root.get())->confirmButton(), Qt::LeftButton);
    // The switch runs asynchronously, so both the profile and the field's text are waited for. The
    // text follows the store to the production origin even though the field ends up hidden.
    QTRY_VERIFY(device.store().productionProfile);
    QTRY_COMPARE(device.field("serverField")->text(), origins.production);
    QVERIFY(!device.button("switchButton")->isVisible());
    QVERIFY(!device.button("serverSettingsButton")->isVisible());
    QVERIFY(!device.field("serverField")->isVisible());
    // The way back is offered because the legacy server is still saved, the same state as the last
    // row of originControls_data().
    QVERIFY(device.button("savedDemoButton")->isVisible());

    QTest::mouseClick(device.button("savedDemoButton"), Qt::LeftButton);
    QTRY_VERIFY(!device.store().productionProfile);
    // The old address comes back from what the device had kept; nothing is typed or chosen again
    // on the way.
    QCOMPARE(device.store().server, origins.legacy);
    QVERIFY(device.button("switchButton")->isVisible());
    QVERIFY(!device.button("savedDemoButton")->isVisible());
}

void SignInTest::failedSwitchShowsNotice()
{
    // Only writing fails in this vault, so the device starts as a legacy one and the trouble first
    // appears when the switch tries to save.
    Device device({{QStringLiteral("server"), ServiceOrigins().legacy}}, {}, /*locked*/ true);
    QTRY_VERIFY(device.started());
    QTest::mouseClick(device.button("switchButton"), Qt::LeftButton);
    QTest::mouseClick(openDialog(device.root.get())->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(currentNotice(device.root.get()));
    QWidget *notice = currentNotice(device.root.get());
    QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("noticeText"))->text(), QStringLiteral("The keychain is locked."));
    // The kind is stored on the widget as a plain property, so it is compared as an int.
    QCOMPARE(notice->property("noticeKind").toInt(), int(NoticeKind::Failure));
    // A failed switch must end the switching state as well as leave the profile alone, otherwise
    // the store would still count as busy with it.
    QVERIFY(!device.store().switching);
    QVERIFY(!device.store().productionProfile);
}

// Each row pairs a button's object name with the one address it should open.
void SignInTest::pagesOpenInBrowser_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("page");
    QTest::newRow("create account") << QStringLiteral("createAccountButton") << QStringLiteral("https://mail.pellmora.com/signup/");
    QTest::newRow("forgot password") << QStringLiteral("forgotPasswordButton")
                                     << QStringLiteral("https://mail.pellmora.com/password-reset/");
    QTest::newRow("privacy") << QStringLiteral("privacyButton") << QStringLiteral("https://mail.pellmora.com/privacy/");
    QTest::newRow("deletion") << QStringLiteral("deletionInfoButton")
                              << QStringLiteral("https://mail.pellmora.com/account/deletion-info/");
}

// The production site's pages, also on a device that uses another origin.
void SignInTest::pagesOpenInBrowser()
{
    QFETCH(QString, button);
    QFETCH(QString, page);
    UrlSink sink;
    // While this handler is set, https addresses go to the sink and no real browser opens during
    // the test.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
    Device device({{QStringLiteral("server"), ServiceOrigins().legacy}});
    QTRY_VERIFY(device.started());
    QTest::mouseClick(device.button(button.toLatin1().constData()), Qt::LeftButton);
    // Removed before the comparison, because a failing QCOMPARE returns at once and would leave
    // the handler pointing at a sink that is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Comparing whole lists also catches a page opened twice or an extra one.
    QCOMPARE(sink.urls, QList<QUrl>{QUrl(page)});
}

void SignInTest::signInAgainstService()
{
    // Declared before the device, so it is still running when the window and its store are torn
    // down.
    ServiceProcess service;
    QVERIFY2(service.start(), qPrintable(QStringLiteral("the service did not start: ") + service.errorString()));
    const QString address = QStringLiteral("ann@pellmora.test");
    QVERIFY(service.createAccount(address, QStringLiteral("correct horse")) > 0);

    // A development device on the service; the production origin is a closed local port.
    ServiceOrigins origins;
    // The device's server entry equals this origin, which makes it a development device and gives
    // it the server settings button used further down.
    origins.development = service.origin();
    origins.production = QStringLiteral("http://127.0.0.1:9");
    Device device({{QStringLiteral("server"), service.origin()}}, origins);
    QTRY_VERIFY(device.started());
    TextField *addressField = device.field("addressField");
    TextField *password = device.field("passwordField");
    QTest::keyClicks(addressField, address);
    QTest::keyClicks(password, QStringLiteral("wrong"));

    // With the server settings hidden the sign-in goes to the production origin.
    QTest::mouseClick(device.button("signInButton"), Qt::LeftButton);
    // The 25 seconds replace Qt Test's usual five, leaving room for a slow connection attempt to
    // fail.
    QTRY_VERIFY_WITH_TIMEOUT(!device.store().syncing, 25000);
    QVERIFY(!device.store().status.isEmpty());
    QVERIFY(!device.store().token);

    // Through the server settings it reaches the service, whose refusal is shown as it comes.
    const QJsonObject refusal = service.call("POST", QStringLiteral("/api/native/login/"), QString(),
                                             QJsonObject{{QStringLiteral("email"), address},
                                                         {QStringLiteral("password"), QStringLiteral("wrong")},
                                                         {QStringLiteral("device"), QStringLiteral("test")}});
    // The expected text is taken from the service's own answer to the same wrong password, so the
    // test does not depend on its wording. An empty text would make the comparison below prove
    // nothing.
    const QString refusalText = refusal.value(u"body").toObject().value(u"error").toString();
    QVERIFY(!refusalText.isEmpty());
    QTest::mouseClick(device.button("serverSettingsButton"), Qt::LeftButton);
    QCOMPARE(device.field("serverField")->text(), service.origin());
    // The wrong password from the first attempt is still in the field, so Return alone sends it
    // again, this time to the service.
    password->setFocus();
    QTest::keyClick(password, Qt::Key_Return);
    // The status still holds the connection failure from the first attempt, so this waits until
    // the refusal has replaced it.
    QTRY_COMPARE_WITH_TIMEOUT(device.find<QLabel>("status")->text(), refusalText, 25000);
    QVERIFY(device.find<QLabel>("status")->isVisible());
    QVERIFY(device.signIn());

    // Selecting first replaces the wrong password; otherwise the right one would be appended to
    // it.
    password->selectAll();
    QTest::keyClicks(password, QStringLiteral("correct horse"));
    QTest::mouseClick(device.button("signInButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MailHome *>(device.root->screen()), 25000);
    // The token in memory and the one in the keychain must agree, or the next start would use a
    // different session. Reading it with * is fine only because the home screen has already
    // appeared.
    QCOMPARE(device.entries->value(QStringLiteral("token")), *device.store().token);
    QCOMPARE(device.store().email, address);

    // Losing the session brings the sign-in screen back with the reason and the address.
    device.store().expireSession(QStringLiteral("Session expired. Sign in again."));
    // The home screen was up in between, so the widgets are looked up again from here on and the
    // earlier pointers are not used.
    QTRY_VERIFY(device.signIn());
    QCOMPARE(device.find<QLabel>("status")->text(), QStringLiteral("Session expired. Sign in again."));
    QCOMPARE(device.field("addressField")->text(), address);
    QVERIFY(device.field("passwordField")->text().isEmpty());
}

// Pictures of the screen in both palettes, for a person to look at.
void SignInTest::screenshots()
{
    const QString folder = qEnvironmentVariable("PELLMORA_SCREENSHOTS");
    // Without a folder the test is skipped, not failed, so ordinary runs need no setup.
    if (folder.isEmpty())
        QSKIP("set PELLMORA_SCREENSHOTS to a folder to save pictures");
    for (const bool dark : {false, true}) {
        // Declared before the device because the root screen is given its address, so it has to
        // outlive the window. The palette is also chosen before the window is built.
        Appearance appearance;
        appearance.setDark(dark);
        Device device({{QStringLiteral("server"), ServiceOrigins().development},
                       {QStringLiteral("email"), QStringLiteral("ann@pellmora.test")}},
                      {}, false, &appearance);
        QTRY_VERIFY(device.started());
        QCOMPARE(isDark(), dark);
        // The checks inside return only from this lambda, so a failed picture marks the test as
        // failed while the remaining ones are still attempted.
        const auto save = [&](const QString &name) {
            // Let layouts and the label animations finish before the picture.
            QWidget *content = device.find<QScrollArea>("signInScroll")->widget();
            // Showing the status or the server field needs more height, and the layout may catch
            // up only later. Until then the picture would show squeezed content.
            QTRY_VERIFY(content->height() >= content->minimumSizeHint().height());
            QTRY_VERIFY(device.field("passwordField")->isSettled());
            // The name brings its own slash, so a folder of /tmp/shots gives
            // /tmp/shots/signin-light.png. A picture that cannot be saved fails the check.
            QVERIFY(device.root->grab().save(folder + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
        };
        save(QStringLiteral("/signin"));

        device.store().status = QStringLiteral("Incorrect email or password.");
        device.store().announce();
        // Opens the server field, so the second picture holds the error, the extra field and a
        // filled, focused password together.
        QTest::mouseClick(device.button("serverSettingsButton"), Qt::LeftButton);
        device.field("passwordField")->setFocus();
        QTest::keyClicks(device.field("passwordField"), QStringLiteral("secret"));
        save(QStringLiteral("/signin-error"));

        device.store().syncing = true;
        device.store().announce();
        // Waits until the ring turns, so the last picture shows the busy state and not the moment
        // before it.
        QTRY_VERIFY(device.find<ProgressRing>("signInRing")->isSpinning());
        save(QStringLiteral("/signin-busy"));
    }
}

QTEST_MAIN(SignInTest)
#include "tst_signin.moc"

// The demo walk through accounts, groups, rules, summaries and translation
// on the main window over the stand-in service, with screenshots. The checks
// always run; with PELLMORA_SCREENSHOTS=dir every step is saved there as PNG.
#include "calllimits.h"
#include "home/accountgroups.h"
#include "home/addaccount.h"
#include "home/groups.h"
#include "home/home.h"
#include "home/ruleeditor.h"
#include "home/rulesdialog.h"
#include "preferences.h"
#include "reading/reader.h"
#include "reading/summarypanel.h"
#include "syncfixture.h"
#include "textfield.h"
#include "theme.h"
#include "browser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

const QString kDemo = u"demo@pellmora.test"_s;
// The word "newsletter" in this address is what the rule made further down matches, so a new
// address here also needs a new text in containsField. The fixture passes the same address to the
// service on its command line.
const QString kFriend = u"newsletter.friend@pellmora.test"_s;
const QString kPassword = u"pellmora-demo"_s;

const QString kLetter =
        u"Hi,\n\nThe quarterly budget review has moved to Thursday afternoon. Please send your budget figures to Paul "
        "before Wednesday evening, because the finance team will combine the budget figures into one report for the "
        "board. The new office plans are also on the agenda, and the office move needs a budget of its own. We will "
        "look at the travel budget for the spring conference as well. Bring the figures of the last quarter, the "
        "forecast for the next quarter and any questions you have about the report. The meeting starts at two and "
        "should end by four, so that everyone can still catch the train home. If you cannot come, send your "
        "figures anyway and say who will speak for your team. Coffee and sandwiches will be ready in the large "
        "meeting room on the third floor.\n\nThanks!\nPaul"_s;

// The whole screen, so dialogs over the window are in the picture.
void shoot(const QString &name)
{
    // The wait runs the event loop so that pending layout and paint events reach the screen. It
    // comes before the check of the variable, so a run without pictures keeps the same pace.
    QTest::qWait(150);
    const QString dir = qEnvironmentVariable("PELLMORA_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + u'/' + name + u".png"_s);
}

// Takes the first visible top-level widget that casts to T; an empty name matches whatever the
// object is called. Null means not there yet, so callers poll with QTRY_VERIFY. Hidden dialogs of
// the same type are passed over.
template <typename T>
T *visibleTop(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<T *>(top); w && w->isVisible() && (name.isEmpty() || w->objectName() == name))
            return w;
    return nullptr;
}

} // namespace

// The slots run in the order they are declared and build on one another. The two add-account slots
// supply the mailboxes that groupAndRestart puts into a group, and the rule saved in
// ruleFromMessageArchivesFriendMail is the one runRuleOnExistingMail switches off and applies.
// Moving one of these, or running it alone, takes away what it stands on.
class TestAccountsLook : public QObject
{
    Q_OBJECT

    ServiceFixture fixture{{u"--demo"_s, u"--friend-email"_s, kFriend}};
    // Members are destroyed in reverse order, so the window goes first, then the device whose
    // store it points into, and the service last.
    std::unique_ptr<Device> device;
    std::unique_ptr<MailHome> home;

    void openHome()
    {
        home = std::make_unique<MailHome>(device->store.get());
        home->resize(1400, 860);
        home->QWidget::move(0, 0);
        home->show();
        QVERIFY(QTest::qWaitForWindowExposed(home.get()));
    }

    MailStore *store() { return device->store.get(); }

    // Fetches a token from the service and puts server, token and email in two places: the live
    // store, for calls made now, and the vault. groupAndRestart reopens the device without coming
    // back here, so the session has to be found without a new sign-in.
    void signIn(Device &d, const QString &email)
    {
        const QString token = fixture.service.login(email, kPassword);
        QVERIFY(!token.isEmpty());
        d->server = fixture.service.origin();
        d->token = token;
        d->email = email;
        d.vault->insert(u"server"_s, fixture.service.origin());
        d.vault->insert(u"token"_s, token);
        d.vault->insert(u"email"_s, email);
    }

    qint64 idWithSubject(const QString &subject)
    {
        // The first match wins, so the subjects used by the slots have to differ. Zero stands for
        // no match; callers that need the message check for a value above zero.
        for (const Record &m : std::as_const(store()->messages))
            if (m.text(u"subject") == subject)
                return m.id().value_or(0);
        return 0;
    }

private slots:
    void initTestCase()
    {
        pellmoraTheme(false);
        // The order is fixed: the device needs the origin of a running service, the sync needs the
        // token, and the window opens on a store that is already synced.
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
        device = std::make_unique<Device>(fixture.service.origin());
        signIn(*device, kDemo);
        finish(store()->sync());
        openHome();
        shoot(u"01-home"_s);
    }

    void cleanupTestCase()
    {
        setBrowserOpener({});
        home.reset();
        device.reset();
    }

    // Gmail through the browser page: the disclosure, the service's sign-in
    // page standing in for Google's, and the mailbox after "Done".
    void addGmailThroughTheBrowser()
    {
        QUrl page;
        // The opener just records the address, so no outside browser starts; the page is loaded by
        // hand in the web view below.
        setBrowserOpener([&page](const QUrl &url) {
            page = url;
            return true;
        });
        QTest::mouseClick(home->findChild<QAbstractButton *>(u"addAccountButton"_s), Qt::LeftButton);
        AddAccount *dialog = nullptr;
        QTRY_VERIFY((dialog = home->findChild<AddAccount *>()) && dialog->isVisible());
        dialog->findChild<TextField *>(u"addressField"_s)->setText(u"maya.traveller@gmail.com"_s);
        shoot(u"02-add-account"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"mainButton"_s), Qt::LeftButton);
        QDialog *disclosure = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((disclosure = dialog->findChild<QDialog *>(u"googleDisclosure"_s)) && disclosure->isVisible(), 10000);
        shoot(u"03-google-disclosure"_s);
        QTest::mouseClick(disclosure->findChild<QPushButton *>(u"confirmButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->step(), AddAccount::Step::Browser, 10000);
        shoot(u"04-finish-in-browser"_s);

        // The user's browser: the service's page, confirmed with the suggested address.
        QWebEngineView browser;
        browser.resize(900, 600);
        browser.move(480, 120);
        // The spy exists before the load starts, so a quick finish cannot be missed.
        QSignalSpy loaded(&browser, &QWebEngineView::loadFinished);
        browser.load(page);
        browser.show();
        QVERIFY(loaded.wait(20000));
        shoot(u"05-browser-page"_s);
        loaded.clear();
        // The script runs asynchronously and its submit starts another page load, so the wait
        // after it is for the answer to the form and not for the page shown before.
        browser.page()->runJavaScript(u"document.querySelector('input[name=address]').value='maya.traveller@gmail.com';"
                                      "document.forms[0].submit();"_s);
        QVERIFY(loaded.wait(20000));
        browser.hide();

        // The same mainButton now plays the part of "Done". The mailbox counts as added when the
        // window has a widget named after its address.
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"mainButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(home->findChild<QWidget *>(u"account:maya.traveller@gmail.com"_s), 20000);
        shoot(u"06-gmail-added"_s);
    }

    void addImapMailbox()
    {
        QTest::mouseClick(home->findChild<QAbstractButton *>(u"addAccountButton"_s), Qt::LeftButton);
        AddAccount *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleTop<AddAccount>({})) != nullptr);
        dialog->findChild<TextField *>(u"addressField"_s)->setText(u"maya@my-own-domain.example"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"mainButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->step(), AddAccount::Step::Password, 10000);
        dialog->findChild<TextField *>(u"passwordField"_s)->setText(kPassword);
        shoot(u"07-imap-form"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"mainButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(home->findChild<QWidget *>(u"account:maya@my-own-domain.example"_s), 20000);
        shoot(u"08-imap-connected"_s);
    }

    // A group made in "Edit my groups…" switches the sidebar to the user's
    // groups, and the app finds that grouping again after a restart.
    void groupAndRestart()
    {
        QPointer<AccountGroupsDialog> dialog = new AccountGroupsDialog(store(), home.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        // The two passes take different branches: the first finds no Travel option and creates the
        // group, the second finds it and picks it. Both ways into a group are covered with one
        // loop.
        for (const QString &address : {u"maya.traveller@gmail.com"_s, u"maya@my-own-domain.example"_s}) {
            QWidget *row = dialog->findChild<QWidget *>(u"groupRow:"_s + address);
            QVERIFY(row);
            QTest::mouseClick(row->findChild<QPushButton *>(u"groupButton"_s), Qt::LeftButton);
            QDialog *choice = nullptr;
            QTRY_VERIFY((choice = visibleTop<QDialog>(u"groupChoice"_s)) != nullptr);
            QPushButton *travel = choice->findChild<QPushButton *>(u"option:Travel"_s);
            if (travel) {
                QTest::mouseClick(travel, Qt::LeftButton);
            } else {
                shoot(u"09-group-choice"_s);
                QTest::mouseClick(choice->findChild<QPushButton *>(u"option:New group…"_s), Qt::LeftButton);
                QDialog *named = nullptr;
                QTRY_VERIFY((named = visibleTop<QDialog>(u"newGroup"_s)) != nullptr);
                // The spaces are there to be trimmed: the group must come out as "Travel", both in
                // the option looked for on the second pass and in the list compared below.
                named->findChild<QLineEdit *>(u"groupName"_s)->setText(u"  Travel "_s);
                QTest::mouseClick(named->findChild<QPushButton *>(u"createButton"_s), Qt::LeftButton);
            }
            QTRY_VERIFY_WITH_TIMEOUT(Organizing::accountGrouping(*store()) == u"custom"_s, 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(Organizing::accountGroups(*store()) == QStringList{u"Travel"_s}, 10000);
        shoot(u"10-account-groups"_s);
        dialog->accept();

        // The window has to go before the store under it is reopened. Then init starts the store
        // up without a sign-in, and openHome builds a new window on it.
        home.reset();
        device->reopen();
        finish(store()->init());
        openHome();
        // The grouping is not in the local cache, so it turns up some time after init, once the
        // preferences have been loaded from the service.
        QTRY_VERIFY_WITH_TIMEOUT(Organizing::accountGrouping(*store()) == u"custom"_s, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(home->findChild<QWidget *>(u"group:Travel"_s), 10000);
        shoot(u"11-groups-after-restart"_s);
    }

    // "Make a rule" on a newsletter, then mail from the other demo account
    // (whose address has the word in it) is archived as it arrives.
    void ruleFromMessageArchivesFriendMail()
    {
        fixture.deliver(kDemo, u"The Harvest Letter #43"_s,
                        {{u"from"_s, u"The Harvest Letter <newsletter@harvest.example>"_s}, {u"body"_s, u"Apples."_s}});
        finish(store()->sync());
        const qint64 id = idWithSubject(u"The Harvest Letter #43"_s);
        QVERIFY(id > 0);
        finish(store()->openMessage(id));
        home->respond(u"rule"_s);
        QPointer<RuleEditor> editor;
        QTRY_VERIFY((editor = home->findChild<RuleEditor *>()) && editor->isVisible());
        editor->findChild<QLineEdit *>(u"containsField"_s)->setText(u"newsletter"_s);
        auto *account = editor->findChild<QComboBox *>(u"accountBox"_s);
        account->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which QComboBox reserves for a choice by the
        // user, so the signal is sent by hand for whatever the editor does on it.
        Q_EMIT account->activated(0);
        shoot(u"12-rule-from-message"_s);
        QTest::mouseClick(editor->findChild<QPushButton *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!editor || !editor->isVisible(), 10000);

        Device other(fixture.service.origin());
        signIn(other, kFriend);
        finish(other->sync());
        const QString from = other->mailboxes.first().idText();
        finish(other->send(from, kDemo, u"Dinner on Friday?"_s, u"Shall we try the new place?"_s, {}, {}, {}, {},
                           std::nullopt, std::nullopt, std::nullopt));
        // The rule acted on it at delivery: it never reaches the inbox.
        const auto hits = [&] {
            // Asks the service directly, so the count does not depend on what the demo store has
            // synced. A missing rule or field falls through the JSON defaults to 0 and the poll
            // goes on.
            const QJsonObject answer = fixture.service.call("GET", u"/api/native/rules/"_s, *store()->token);
            return answer.value(u"body"_s).toObject().value(u"rules"_s).toArray().first().toObject().value(u"hits"_s).toInt();
        };
        // hits() sends a fresh request at each retry. One is the expected count because the
        // newsletter itself arrived before the rule was saved.
        QTRY_COMPARE_WITH_TIMEOUT(hits(), 1, 20000);
        finish(store()->sync());
        const std::optional<Record> arrived = store()->message(idWithSubject(u"Dinner on Friday?"_s));
        QVERIFY(!arrived || !MailStore::isInbox(*arrived));
        store()->chooseFolder(u"All inboxes"_s);
        shoot(u"13-friend-mail-archived"_s);
    }

    void runRuleOnExistingMail()
    {
        QPointer<RulesDialog> dialog = new RulesDialog(store(), home.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Made before open so that the first load is seen; later waits on the same spy are for the
        // reload that follows a change.
        QSignalSpy loaded(dialog.data(), &RulesDialog::loaded);
        dialog->open();
        QVERIFY(loaded.wait(10000));
        // Looks the row up again at each use, because a reload may replace the row widgets and
        // leave an old pointer behind. Rows hidden within the dialog are skipped, and null means
        // there is no rule to show.
        const auto row = [&]() -> QWidget * {
            for (QWidget *r : dialog->findChildren<QWidget *>(u"ruleRow"_s))
                if (r->isVisibleTo(dialog))
                    return r;
            return nullptr;
        };
        QVERIFY(row());
        // Switched off, the rule leaves new mail alone until it is applied.
        QTest::mouseClick(row()->findChild<QAbstractButton *>(u"ruleSwitch"_s), Qt::LeftButton);
        QVERIFY(loaded.wait(10000));
        QVERIFY(!row()->findChild<QAbstractButton *>(u"ruleSwitch"_s)->property("on").toBool());
        fixture.deliver(kDemo, u"Harvest extra"_s, {{u"from"_s, u"newsletter@harvest.example"_s}});
        QTest::mouseClick(row()->findChild<QAbstractButton *>(u"applyButton"_s), Qt::LeftButton);
        // The demo mailbox holds other newsletters too; the exact counts are checked by the rules tests.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->notice().startsWith(u"Applied to "_s), 20000);
        // The prefix above would also fit a run that changed nothing; the mail just delivered has
        // the word in its sender, so zero would be wrong.
        QVERIFY(dialog->notice() != u"Applied to 0 messages."_s);
        shoot(u"14-rule-applied"_s);
        dialog->accept();
    }

    void summariseAndTranslate()
    {
        fixture.deliver(kDemo, u"Budget review moved"_s, {{u"from"_s, u"Paul Martin <paul@northwind.example>"_s}, {u"body"_s, kLetter}});
        finish(store()->sync());
        const qint64 id = idWithSubject(u"Budget review moved"_s);
        QVERIFY(id > 0);
        finish(store()->openMessage(id));
        auto *panel = home->reader()->summaryPanel();
        QTRY_VERIFY(panel->findChild<QPushButton *>(u"summarizeButton"_s)->isVisible());
        QTest::mouseClick(panel->findChild<QPushButton *>(u"summarizeButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!store()->message(id)->text(u"summary").isEmpty(), 20000);
        shoot(u"15-summary"_s);

        QTest::mouseClick(panel->findChild<QPushButton *>(u"translateButton"_s), Qt::LeftButton);
        QDialog *picker = nullptr;
        QTRY_VERIFY((picker = visibleTop<QDialog>(u"languagePicker"_s)) != nullptr);
        shoot(u"16-language-picker"_s);
        QWidget *spanish = picker->findChild<QWidget *>(u"language:Spanish"_s);
        QTest::mouseClick(spanish, Qt::LeftButton, {}, QPoint(20, spanish->height() / 2));
        // Translation gets the longest limit in this walk, 60 seconds. The chosen language must
        // also have become the preference, which the next check reads.
        QTRY_VERIFY_WITH_TIMEOUT(store()->message(id)->isTrue(u"show_translation"), 60000);
        QTRY_COMPARE(Organizing::translateTo(*store()), u"Spanish"_s);
        QVERIFY(home->reader()->findChild<TranslationBar *>()->isVisible());
        QTest::qWait(1500); // the body view paints the translation
        shoot(u"17-translated-to-spanish"_s);
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The moc output is included because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestAccountsLook)
#include "tst_accountslook.moc"

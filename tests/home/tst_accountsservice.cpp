// Accounts against the stand-in service: the preferences document (loaded
// after a sync, saved by changed keys, found again after a restart), groups,
// the add-account dialog with its failure texts, connecting an IMAP mailbox
// with bad input, and removal while the lists are in use.
#include "browser.h"
#include "calllimits.h"
#include "errors.h"
#include "home/accountgroups.h"
#include "home/accountremoval.h"
#include "accountsapi.h"
#include "home/addaccount.h"
#include "home/home.h"
#include "preferences.h"
#include "syncfixture.h"
#include "textfield.h"
#include "theme.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Counts the stored messages of the mailbox with this address, by finding its id first and
// matching that against each message. An address that is not in the mailbox list gives 0, even if
// messages with its old id were left behind; a test for leftovers therefore has to compare ids
// itself.
qsizetype countFrom(const MailStore &store, const QString &address)
{
    const qsizetype at = [&] {
        for (qsizetype i = 0; i < store.mailboxes.size(); ++i)
            if (store.mailboxes[i].text(u"address") == address)
                return i;
        // The cast gives both returns of the lambda the same type; a plain -1 would be an int and
        // the return type could not be deduced.
        return qsizetype(-1);
    }();
    if (at < 0)
        return 0;
    // Kept as a JSON value, so the comparison below covers the type as well: a number and a string
    // with the same digits don't match.
    const QJsonValue id = store.mailboxes[at].value(u"id");
    qsizetype n = 0;
    for (const Record &m : store.messages)
        if (m.value(u"mailbox_id") == id)
            ++n;
    return n;
}

} // namespace

// One service process serves all the tests, and each test or data row works in an account of its
// own, so their data stays apart. device() gives a signed-in, synced store; reopen() then plays a
// restart of the app, after which the tests load only what they want to examine: credentials,
// cache or the service's answer. Faults and the time limit scale outlive a test function, so
// cleanup() resets both.
class TestAccountsService : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;

    // A synced device of a new account with `boxes` mailboxes.
    std::unique_ptr<Device> device(const QString &email, int boxes = 1)
    {
        // The mailbox list is built by a lambda that is called on the spot. The first mailbox is
        // Pellmora's own and the others are IMAP: with `boxes` at 3 that gives one "pellmora" at
        // index 0 and "imap" at 1 and 2, and the tests rely on these positions.
        fixture.service.createAccount(email, fixture.password, [&] {
            QJsonArray list;
            for (int i = 0; i < boxes; ++i)
                list.append(QJsonObject{{u"address"_s, ServiceFixture::mailboxAddress(email, i)},
                                        {u"provider"_s, i == 0 ? u"pellmora"_s : u"imap"_s}});
            return list;
        }());
        auto d = std::make_unique<Device>(fixture.service.origin());
        fixture.signIn(*d, email);
        finish((*d)->sync());
        return d;
    }

    // Polls about every 20 ms while events keep running. The condition is evaluated once more at
    // the end, so one that became true during the last wait still counts.
    static bool waitFor(const std::function<bool()> &done, int ms = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms)
            QTest::qWait(20);
        return done();
    }

private slots:
    void initTestCase()
    {
        pellmoraTheme(false);
        // If this fails, Qt Test runs none of the test functions, so they can all take a running
        // service for granted.
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
    }

    // Runs after each test function and each data row. Without it an unused part of a fault, or a
    // time limit cut to a fiftieth, would reach the next one.
    void cleanup()
    {
        fixture.service.clearFaults();
        setTimeLimitScaleForTests(1);
    }

    // The grouping choice reaches the service with only its key, other keys
    // stay, and a restarted app finds it once it has asked the service.
    void groupingSurvivesRestart()
    {
        auto d = device(u"prefs@pellmora.test"_s, 2);
        finish(Organizing::savePreferences(d->store.get(), {{u"translate_to"_s, u"Spanish"_s}}));
        // The second save names only its own key; that "Spanish" is still there afterwards shows
        // the first one was not overwritten.
        finish(Organizing::savePreferences(d->store.get(), {{u"account_grouping"_s, u"provider"_s}}));
        QCOMPARE(Organizing::accountGrouping(**d), u"provider"_s);
        QCOMPARE(Organizing::translateTo(**d), u"Spanish"_s);

        d->reopen();
        finish((*d)->readCredentials());
        finish((*d)->loadCache());
        QCOMPARE(Organizing::accountGrouping(**d), u"none"_s); // memory only, not in the cache
        finish((*d)->init());
        // The preferences may arrive after init() has returned, so the value is awaited instead of
        // compared at once.
        QVERIFY(waitFor([&] { return Organizing::accountGrouping(**d) == u"provider"_s; }));
        QCOMPARE(Organizing::translateTo(**d), u"Spanish"_s);
    }

    // A store that never read the document (a message window before its
    // load, the main window before its first sync) adds to the user's lists
    // on the service instead of replacing them with its own empty ones.
    void listsAreReadBeforeTheyAreSaved()
    {
        auto d = device(u"prefslists@pellmora.test"_s);
        const QJsonArray saved{u"Spanish"_s, u"German"_s};
        // The lists may only be saved by a store that has read them, so the read comes before the
        // first save.
        finish(Organizing::readPreferences(d->store.get()));
        finish(Organizing::savePreferences(d->store.get(), {{u"translate_languages"_s, saved}}));
        // Asks the service directly, past the store's own copy. The token is read from the current
        // store on each call, so after a reopen() the credentials must have been read before this
        // is used.
        const auto onService = [&] {
            return fixture.service.call("GET", u"/api/native/preferences/"_s, *(*d)->token)
                .value(u"body"_s).toObject().value(u"preferences"_s).toObject();
        };

        d->reopen();
        // Credentials alone: the store can make requests but has not seen the preferences, which
        // is the state this test is about.
        finish((*d)->readCredentials());
        QVERIFY(!(*d)->preferencesRead);
        // Saving a whole list from an unread store is refused before it does harm: it would leave
        // Greek alone in place of Spanish and German.
        QVERIFY_THROWS_EXCEPTION(StateError, finish(Organizing::savePreferences(
                                                 d->store.get(), {{u"translate_languages"_s, QJsonArray{u"Greek"_s}}})));
        QCOMPARE(onService().value(u"translate_languages"_s).toArray(), saved);
        // Toggling reads the document first, so the same unread store may do it: French is added
        // behind the two saved languages.
        finish(Organizing::toggleFavouriteLanguage(d->store.get(), u"French"_s));
        QCOMPARE(onService().value(u"translate_languages"_s).toArray(),
                 (QJsonArray{u"Spanish"_s, u"German"_s, u"French"_s}));

        d->reopen();
        finish((*d)->readCredentials());
        // Again from an unread store. Making a language the default also adds it to the favourites
        // when it is not there, so Italian becomes the fourth.
        finish(Organizing::makeDefaultLanguage(d->store.get(), u"Italian"_s));
        QCOMPARE(onService().value(u"translate_to"_s).toString(), u"Italian"_s);
        QCOMPARE(onService().value(u"translate_languages"_s).toArray(),
                 (QJsonArray{u"Spanish"_s, u"German"_s, u"French"_s, u"Italian"_s}));

        // Unreadable: nothing is saved, the failure goes to the caller.
        d->reopen();
        finish((*d)->readCredentials());
        QVERIFY(fixture.service.fault({{u"path"_s, u"/api/native/preferences/"_s}, {u"status"_s, 500}, {u"count"_s, 3}}));
        QVERIFY_THROWS_EXCEPTION(AccountError, finish(Organizing::toggleFavouriteLanguage(d->store.get(), u"Greek"_s)));
        // The check below goes to the same path and would meet what is left of the fault, so it is
        // cleared first.
        fixture.service.clearFaults();
        QCOMPARE(onService().value(u"translate_languages"_s).toArray().size(), 4);
    }

    // Another window of the same account changed the lists since this store
    // read them: a change here builds on the service's lists, not on its copy.
    void listsBuildOnWhatAnotherWindowSaved()
    {
        auto d = device(u"prefswindows@pellmora.test"_s);
        finish(Organizing::readPreferences(d->store.get()));
        finish(Organizing::toggleFavouriteLanguage(d->store.get(), u"Spanish"_s));
        // A second device signed in to the same account plays the other window; the two stores
        // share nothing but the service.
        Device window(fixture.service.origin());
        fixture.signIn(window, u"prefswindows@pellmora.test"_s);
        finish(Organizing::toggleFavouriteLanguage(window.store.get(), u"Greek"_s));
        // The service now has Spanish, Greek and Polish, while the first store still knows only
        // Spanish.
        finish(Organizing::makeDefaultLanguage(window.store.get(), u"Polish"_s));

        // Had the first store built on its own copy, the result would be Spanish and French, and
        // the other window's two languages would be lost.
        finish(Organizing::toggleFavouriteLanguage(d->store.get(), u"French"_s));
        QCOMPARE(Organizing::favouriteLanguages(**d),
                 (QStringList{u"Spanish"_s, u"Greek"_s, u"Polish"_s, u"French"_s}));
        // Greek is in the list already, so it becomes the default without being added a second
        // time.
        finish(Organizing::makeDefaultLanguage(d->store.get(), u"Greek"_s));
        finish(Organizing::readPreferences(window.store.get()));
        // Spanish is a favourite, so toggling takes it out. Of Spanish, Greek, Polish and French
        // the last three remain, in their order.
        finish(Organizing::toggleFavouriteLanguage(window.store.get(), u"Spanish"_s));
        const QJsonObject onService = fixture.service.call("GET", u"/api/native/preferences/"_s, *(*d)->token)
                                              .value(u"body"_s).toObject().value(u"preferences"_s).toObject();
        QCOMPARE(onService.value(u"translate_to"_s).toString(), u"Greek"_s);
        QCOMPARE(onService.value(u"translate_languages"_s).toArray(),
                 (QJsonArray{u"Greek"_s, u"Polish"_s, u"French"_s}));
    }

    // An empty text stands for a failure of the connection, where the service gave no words of its
    // own to compare.
    void refusedSaveRestoresPreferences_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("500") << QJsonObject{{u"status"_s, 500}} << u"Injected failure."_s;
        QTest::newRow("401") << QJsonObject{{u"status"_s, 401}, {u"body"_s, u"{\"error\":\"Sign in again.\"}"_s}}
                             << u"Sign in again."_s;
        // A dropped keep-alive connection is sent again once.
        QTest::newRow("drop") << QJsonObject{{u"drop"_s, true}} << QString();
        // The answer is held back for longer than the shortened time limit of the test allows.
        QTest::newRow("stall") << QJsonObject{{u"stall"_s, 2}} << QString();
    }
    void refusedSaveRestoresPreferences()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, text);
        // Static, so it counts on across the data rows and each row gets a new account, whose
        // grouping is still "none".
        static int n = 0;
        auto d = device(u"prefsfault%1@pellmora.test"_s.arg(++n));
        // Set only after device() is done, so that creating the account, signing in and syncing
        // run with the normal limits.
        setTimeLimitScaleForTests(0.02);
        fault.insert(u"path"_s, u"/api/native/preferences/"_s);
        // The load after the device's sync may still be on its way and meet the
        // fault first (twice, when a dropped request is sent again); cleanup()
        // clears what is left.
        fault.insert(u"count"_s, 10);
        QVERIFY(fixture.service.fault(fault));
        QString seen;
        try {
            // The new value must not stay in the store after the failure, whichever way the save
            // fails. The last check expects "none" again, not "custom".
            finish(Organizing::savePreferences(d->store.get(), {{u"account_grouping"_s, u"custom"_s}}));
            QFAIL("the save should fail");
        } catch (const AccountError &e) {
            // Only an AccountError carries the service's text. A NetworkFailure leaves `seen`
            // empty, which is what the "drop" and "stall" rows expect; another kind of exception
            // fails the test.
            seen = e.message();
        } catch (const NetworkFailure &) {
        }
        QCOMPARE(seen, text);
        QCOMPARE(Organizing::accountGrouping(**d), u"none"_s);
    }

    // A group shows at once, comes back from the service, survives in the
    // cache; a refused change shows the former group again.
    void groupChangeAndItsFailure()
    {
        auto d = device(u"groups@pellmora.test"_s, 3);
        MailStore *store = d->store.get();
        // A copy, not a reference, so its id can still be used for the fault's path after the
        // store's own record has changed.
        const Record second = store->mailboxes[1];
        // The spaces around the name are removed before it is stored.
        finish(Organizing::setAccountGroup(store, second, u"  Work "_s));
        QCOMPARE(store->mailboxes[1].text(u"group"), u"Work"_s);
        finish(Organizing::setAccountGroup(store, store->mailboxes[2], u"family"_s));
        // The groups are sorted without regard to case. By character code "Work" would come first,
        // because a capital W (87) is below a small f (102).
        QCOMPARE(Organizing::accountGroups(*store), (QStringList{u"family"_s, u"Work"_s}));

        // The path holds the mailbox's id, so only requests for this one mailbox fail.
        QVERIFY(fixture.service.fault({{u"path"_s, u"/api/native/mailboxes/%1/"_s.arg(second.idText())}, {u"status"_s, 500}}));
        QVERIFY_THROWS_EXCEPTION(AccountError, finish(Organizing::setAccountGroup(store, store->mailboxes[1], u"Other"_s)));
        QCOMPARE(store->mailboxes[1].text(u"group"), u"Work"_s);

        d->reopen();
        // Only the cache is loaded here, so the group can't have come from the service. It must
        // hold "Work" and not the refused "Other".
        finish((*d)->loadCache());
        QCOMPARE((*d)->mailboxes[1].text(u"group"), u"Work"_s);
    }

    // The dialog's every failure text for discovery: the service's own
    // words, a time-out, a dropped connection, and a bad address that is never sent.
    void addAccountFailureTexts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("text");
        const QString path = u"/api/native/mailboxes/discover/"_s;
        QTest::newRow("500") << u"someone@fastmail.com"_s << QJsonObject{{u"path"_s, path}, {u"status"_s, 500}}
                             << u"Injected failure."_s;
        QTest::newRow("401") << u"someone@fastmail.com"_s
                             << QJsonObject{{u"path"_s, path}, {u"status"_s, 401}, {u"body"_s, u"{\"error\":\"Sign in again.\"}"_s}}
                             << u"Sign in again."_s;
        // An answer without an "error" text gets the dialog's general wording.
        QTest::newRow("500 without error") << u"someone@fastmail.com"_s
                                           << QJsonObject{{u"path"_s, path}, {u"status"_s, 500}, {u"body"_s, u"{}"_s}}
                                           << u"Something went wrong. Try again."_s;
        // The status is 200, but a page that is not JSON can't have come from the service's
        // interface, so it is reported like a failed connection.
        QTest::newRow("not json") << u"someone@fastmail.com"_s
                                  << QJsonObject{{u"path"_s, path}, {u"status"_s, 200}, {u"body"_s, u"<html>"_s},
                                                 {u"content_type"_s, u"text/html"_s}}
                                  << u"Pellmora could not be reached. Try again."_s;
        QTest::newRow("stall") << u"someone@fastmail.com"_s << QJsonObject{{u"path"_s, path}, {u"stall"_s, 3}}
                               << u"The connection timed out. Check your internet and try again."_s;
        // A dropped request may be sent again, so the fault has to last for more than one;
        // otherwise the second try could succeed.
        QTest::newRow("drop") << u"someone@fastmail.com"_s << QJsonObject{{u"path"_s, path}, {u"drop"_s, true}, {u"count"_s, 3}}
                              << u"Pellmora could not be reached. Try again."_s;
        // No fault is set for the last two rows, because the address is refused on the device. The
        // long one has 10,012 characters, in a shape that is otherwise an address.
        QTest::newRow("two @") << u"a@b@c.com"_s << QJsonObject() << u"Enter a valid email address."_s;
        QTest::newRow("10,000 characters") << QString(10000, u'a') + u"@example.com"_s << QJsonObject()
                                           << u"Enter a valid email address."_s;
    }
    void addAccountFailureTexts()
    {
        QFETCH(QString, address);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, text);
        static int n = 0;
        auto d = device(u"addfail%1@pellmora.test"_s.arg(++n));
        // After device(), so the setup keeps the normal limits and only the dialog's request runs
        // into the short one.
        setTimeLimitScaleForTests(0.05);
        if (!fault.isEmpty())
            QVERIFY(fixture.service.fault(fault));
        // Declared after the device, so it is destroyed while the store it points to still exists.
        AddAccount dialog(d->store.get());
        dialog.show();
        dialog.findChild<TextField *>(u"addressField"_s)->setText(address);
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"mainButton"_s), Qt::LeftButton);
        // Not being busy is also true before the request starts, so the wait needs the error text
        // as well to know that the attempt has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isBusy() && !dialog.error().isEmpty(), 10000);
        QCOMPARE(dialog.error(), text);
        QCOMPARE(dialog.findChild<QLabel *>(u"addAccountError"_s)->text(), text);
        // After a failure the dialog stays on the first step with the address as it was typed, so
        // the user can correct it or try again.
        QCOMPARE(dialog.step(), AddAccount::Step::Email);
        QCOMPARE(dialog.findChild<TextField *>(u"addressField"_s)->text(), address);
    }

    // IMAP: discovery fills the form; bad input is refused with a clear text
    // and stores nothing; the right password connects and the mailbox is in
    // the store when the dialog closes.
    void connectImapMailbox()
    {
        auto d = device(u"imap@pellmora.test"_s);
        MailStore *store = d->store.get();
        QWidget window;
        window.resize(900, 700);
        window.show();
        // Made on the heap with the window as its parent, because a successful connection closes
        // the dialog and may delete it.
        auto *dialog = new AddAccount(store, &window);
        dialog->show();
        dialog->findChild<TextField *>(u"addressField"_s)->setText(u"  me@my-own-domain.example  "_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"mainButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->step(), AddAccount::Step::Password, 10000);
        QCOMPARE(dialog->findChild<TextField *>(u"imapHostField"_s)->text(), u"imap.my-own-domain.example"_s);
        QCOMPARE(dialog->findChild<TextField *>(u"imapPortField"_s)->text(), u"993"_s);
        // The spaces typed around the address are gone from the user name that is filled in.
        QCOMPARE(dialog->findChild<TextField *>(u"usernameField"_s)->text(), u"me@my-own-domain.example"_s);
        QVERIFY(dialog->findChild<QWidget *>(u"serverSettings"_s)->isVisible()); // a guess: shown

        auto *password = dialog->findChild<TextField *>(u"passwordField"_s);
        auto *connect = dialog->findChild<QPushButton *>(u"mainButton"_s);
        // One press of the main button, then a wait until the dialog is idle; gives the error text
        // it shows, which is empty when there is none.
        const auto attempt = [&] {
            QTest::mouseClick(connect, Qt::LeftButton);
            QTest::qWaitFor([&] { return !dialog->isBusy(); }, 10000);
            return dialog->error();
        };
        QCOMPARE(attempt(), u"Enter the password for this mailbox."_s);
        password->setText(u" pellmora-demo "_s);
        // Unlike the address, a password is not trimmed, because spaces may be a real part of it.
        QVERIFY(!attempt().isEmpty()); // the spaces are sent, so the password is wrong

        // The right password goes in first and each wrong field is put back before the next is
        // tried, so every refusal has a single cause.
        password->setText(u"pellmora-demo"_s);
        dialog->findChild<TextField *>(u"imapPortField"_s)->setText(u"abc"_s);
        QCOMPARE(attempt(), u"Enter the IMAP port as a number, for example 993."_s);
        dialog->findChild<TextField *>(u"imapPortField"_s)->setText(u"993"_s);
        dialog->findChild<TextField *>(u"imapHostField"_s)->setText(u"imap.my own domain.example"_s);
        QCOMPARE(attempt(), u"Enter the IMAP server as a host name, for example imap.example.com."_s);
        // Both sides are checked after the refusals: the store and the service's own list still
        // hold just the account's first mailbox.
        QCOMPARE(store->mailboxes.size(), 1);
        const QJsonObject boot = fixture.service.call("GET", u"/api/native/bootstrap/"_s, *store->token);
        QCOMPARE(boot.value(u"body"_s).toObject().value(u"mailboxes"_s).toArray().size(), 1);

        dialog->findChild<TextField *>(u"imapHostField"_s)->setText(u"imap.my-own-domain.example"_s);
        // Becomes null if the dialog is deleted, so the wait below accepts a deleted dialog as
        // well as a hidden one.
        QPointer<AddAccount> open(dialog);
        attempt();
        QTRY_VERIFY_WITH_TIMEOUT(!open || !open->isVisible(), 10000);
        QCOMPARE(store->mailboxes.size(), 2);
        QCOMPARE(store->mailboxes.last().text(u"address"), u"me@my-own-domain.example"_s);
    }

    // Gmail: the disclosure is asked first; declining opens nothing, and
    // accepting opens the service's sign-in page and shows the browser step.
    void gmailAsksBeforeTheBrowser()
    {
        auto d = device(u"gmail@pellmora.test"_s);
        QList<QUrl> opened;
        setBrowserOpener([&opened](const QUrl &url) {
            opened.append(url);
            return true;
        });
        AddAccount dialog(d->store.get());
        dialog.show();
        dialog.pickProvider(u"Gmail"_s);
        auto *field = dialog.findChild<TextField *>(u"addressField"_s);
        QCOMPARE(field->text(), u"@gmail.com"_s);
        // The cursor stands before the "@", so the user only has to type the name.
        QCOMPARE(field->cursorPosition(), 0);
        field->setText(u"traveller@gmail.com"_s);
        // Declines first and then accepts in the same dialog, which also shows that a refusal
        // leaves it ready for another try.
        for (const bool accept : {false, true}) {
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"mainButton"_s), Qt::LeftButton);
            QDialog *question = nullptr;
            // The dialog of the first round may still be a child in the second, so the question
            // has to be visible, not just found.
            QTRY_VERIFY_WITH_TIMEOUT((question = dialog.findChild<QDialog *>(u"googleDisclosure"_s)) && question->isVisible(), 10000);
            QVERIFY(!question->findChild<QLabel *>(u"disclosureText"_s)->text().isEmpty());
            QTest::mouseClick(question->findChild<QPushButton *>(accept ? u"confirmButton"_s : u"cancelButton"_s),
                              Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!dialog.isBusy(), 10000);
            // Declining is a choice and not a failure: no error is shown, no page is opened and
            // the dialog stays on the address step.
            QCOMPARE(dialog.error(), QString());
            QCOMPARE(opened.size(), accept ? 1 : 0);
            QCOMPARE(dialog.step(), accept ? AddAccount::Step::Browser : AddAccount::Step::Email);
        }
        // The browser is sent to the service's own grant page, not straight to Google.
        QVERIFY(opened.first().toString().startsWith(fixture.service.origin() + u"/oauth/grant/"_s));
        QVERIFY(dialog.findChild<QLabel *>(u"browserLine"_s)->text().startsWith(u"Sign in to Google"_s));
        // The opener refers to the local list, and cleanup() in this class does not reset it, so
        // it is taken out here.
        setBrowserOpener({});
    }

    // Removing a mailbox while a sync runs and a live view of it is open:
    // its rows, counts, folder lists and cache entries go; the other
    // mailboxes keep all their mail.
    void removalLeavesNothingStale()
    {
        const QString email = u"remove@pellmora.test"_s;
        auto d = device(email, 3);
        // Mailboxes 1 and 2 are both IMAP and get the same number of messages, so a removal that
        // reached too far would show in the second one's count.
        const QString gone = ServiceFixture::mailboxAddress(email, 1);
        const QString kept = ServiceFixture::mailboxAddress(email, 2);
        for (int i = 0; i < 3; ++i) {
            fixture.deliver(gone, u"To remove %1"_s.arg(i));
            fixture.deliver(kept, u"To keep %1"_s.arg(i));
        }
        finish((*d)->sync());
        MailStore *store = d->store.get();
        const qsizetype keptBefore = countFrom(*store, kept);
        QCOMPARE(countFrom(*store, gone), 3);
        // A copy, because the store's own record disappears with the removal while its id is
        // needed for the checks after it.
        const Record mailbox = store->mailboxes[1];
        // The view is set to the mailbox that is about to go; afterwards it must have fallen back
        // to "All inboxes".
        store->chooseFolder(gone);
        // A made-up folder list under the mailbox's id, so there is an entry that the removal has
        // to clear.
        store->folderLists.insert(*mailbox.id(), RecordList{Record(QJsonObject{{u"id"_s, u"x"_s}})});

        QWidget home;
        home.show();
        store->refreshIfReady(); // a sync on the chain while the removal runs
        removeAccount(&home, store, mailbox);
        QDialog *question = nullptr;
        // removeAccount() returns before the user has answered, so the question is awaited here
        // and confirmed with a click.
        QTRY_VERIFY((question = home.findChild<QDialog *>(u"confirmDialog"_s)) && question->isVisible());
        QCOMPARE(question->windowTitle(), u"Remove "_s + gone + u"?"_s);
        QTest::mouseClick(question->findChild<QPushButton *>(u"confirmButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(store->mailboxes.size() == 2, 10000);
        // The sync that was queued before the removal could still bring back rows of the mailbox,
        // so the checks wait until the chain is idle.
        QTRY_VERIFY_WITH_TIMEOUT(!store->syncing && store->syncChain.isIdle(), 10000);
        QCOMPARE(store->view, u"All inboxes"_s);
        QCOMPARE(countFrom(*store, gone), 0);
        // countFrom() gives 0 for any address no longer in the list, so the messages are also
        // compared by the removed mailbox's id.
        for (const Record &m : std::as_const(store->messages))
            QVERIFY(m.value(u"mailbox_id") != mailbox.value(u"id"));
        QCOMPARE(countFrom(*store, kept), keptBefore);
        QVERIFY(!store->folderLists.contains(*mailbox.id()));

        d->reopen();
        // Loads the cache without asking the service, so leftovers written to the device would
        // show up here.
        finish((*d)->loadCache());
        QCOMPARE((*d)->mailboxes.size(), 2);
        for (const Record &m : std::as_const((*d)->messages))
            QVERIFY(m.value(u"mailbox_id") != mailbox.value(u"id"));
        QCOMPARE(countFrom(**d, kept), keptBefore);
    }
};

// As the class is defined in this source file, its moc output is included at the end, after the
// definition it refers to.
QTEST_MAIN(TestAccountsService)
#include "tst_accountsservice.moc"

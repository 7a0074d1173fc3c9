/*
 * Drives a real main window through its dialogs, menus, views and extra windows, looking each one
 * up by a name string and handing back its widget. start() has to succeed first: it signs a device
 * in, syncs it and picks the message most screens work on. After that a test takes a name from
 * names(), calls open(), inspects the widget and calls closeAll() before the next name. The
 * screens share one store and one main window, so whatever open() changes in them, closeAll() has
 * to undo. Waiting is done by polling with the event loop running, and a null widget means the
 * screen did not come up.
 */
#pragma once

// Every screen of the app, opened one at a time over a signed-in main window
// on the stand-in service's demo mail: the walks of the accessibility tree,
// of the Tab order and of large text go through all of them.

#include "activewindow.h"
#include "appearance.h"
#include "attachedfile.h"
#include "compose/compose.h"
#include "home/accountdispatch.h"
#include "home/commandpalette.h"
#include "home/home.h"
#include "compose/signaturedialog.h"
#include "messageactions.h"
#include "mailstore.h"
#include "messagewindowapp.h"
#include "messagewindows.h"
#include "reading/languagepicker.h"
#include "reading/reader.h"
#include "rules.h"
#include "signin.h"
#include "syncfixture.h"
#include "theme.h"
#include "windowargs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <functional>

// Owns all that a walk needs. The main window is declared after the device whose store it points
// to, so it is destroyed before that store.
class ScreenWalk
{
public:
    ServiceFixture fixture{{QStringLiteral("--demo")}};
    std::unique_ptr<Device> device;
    std::unique_ptr<MailHome> home;
    std::unique_ptr<QWidget> extra; // a screen of its own: sign-in, a message window
    // The walk's brightness, whatever the desktop's: a message window would
    // otherwise set the theme of the whole application to the desktop's.
    Appearance appearance;
    // Stays 0 until start() finds a suitable message, and start() reports failure on 0. closeAll()
    // comes back to this message.
    qint64 messageId = 0;

    // Each name here has its branch in open(), which returns null for a name it does not know. The
    // rule screen stands last for a reason: it saves a rule to the service that closeAll() does
    // not take away, so a plain "rules" opened after it would no longer show the first state.
    static QStringList names()
    {
        return {QStringLiteral("main window"), QStringLiteral("main window, narrow"), QStringLiteral("reader"),
                QStringLiteral("compose"), QStringLiteral("link"), QStringLiteral("accounts"),
                QStringLiteral("add account"), QStringLiteral("groups"), QStringLiteral("rules"),
                QStringLiteral("rule editor"), QStringLiteral("signature"), QStringLiteral("move to folder"),
                QStringLiteral("later picker"), QStringLiteral("later date"), QStringLiteral("language picker"),
                QStringLiteral("preferences"), QStringLiteral("confirmation"), QStringLiteral("command palette"),
                QStringLiteral("account menu"), QStringLiteral("person menu"), QStringLiteral("message window"),
                QStringLiteral("sign-in"),
                // The same screens in other states.
                QStringLiteral("sidebar with groups"), QStringLiteral("drafts"), QStringLiteral("archive"),
                QStringLiteral("conversation"), QStringLiteral("reader, narrow"), QStringLiteral("compose, every field"),
                QStringLiteral("add account, any mailbox"), QStringLiteral("rules, with a rule")};
    }

    // Borrowed from the device, so it may be called only once start() has made one.
    MailStore *store() const { return device->store.get(); }

    // The service, a signed-in demo device and its main window.
    bool start(bool dark = false)
    {
        appearance.setDark(dark);
        pellmoraTheme(dark);
        // A service that already runs is kept; only a failed first start ends here.
        if (!fixture.service.isRunning() && !fixture.start())
            return false;
        device = std::make_unique<Device>(fixture.service.origin());
        const QString email = QStringLiteral("demo@pellmora.test");
        const QString token = fixture.service.login(email, QStringLiteral("pellmora-demo"));
        if (token.isEmpty())
            return false;
        (*device)->server = fixture.service.origin();
        (*device)->token = token;
        (*device)->email = email;
        // The session goes into the vault as well as into the store, because the "message window"
        // screen builds a second store on this vault.
        device->vault->insert(QStringLiteral("server"), fixture.service.origin());
        device->vault->insert(QStringLiteral("token"), token);
        device->vault->insert(QStringLiteral("email"), email);
        // The sync has to finish before the loop below, which searches the messages it brought in.
        finish((*device)->sync());
        // A message with files, so the reader shows its attachment bar, in a
        // mailbox that takes changes, so its folders can be listed.
        for (const Record &m : std::as_const((*device)->messages)) {
            const auto box = MailboxApi::mailboxById(**device, m.value(u"mailbox_id"));
            // The first match wins. A message whose mailbox cannot be found is passed over, as the
            // null check on box comes before its use.
            if (m.isTrue(u"has_attachments") && !MailStore::isSent(m) && box && box->isTrue(u"can_modify")) {
                messageId = m.id().value_or(0);
                break;
            }
        }
        // The window opens even when no message fitted; the return value is what tells the caller.
        openHome();
        return messageId != 0;
    }

    // Replaces the main window, so a pointer to the earlier one is dead after this call. The
    // default of 1400 is also the width closeAll() takes as normal, and the narrow screens pass
    // 640.
    void openHome(int width = 1400)
    {
        home = std::make_unique<MailHome>(store());
        home->resize(width, 860);
        // Named with its class so that QWidget's own move() is called, whatever MailHome declares
        // under that name.
        home->QWidget::move(0, 0);
        home->show();
        if (QTest::qWaitForWindowExposed(home.get()))
            makeActive(home.get());
        // The reader may not be visible yet when this returns, which is why open() waits for it.
        store()->openMessage(messageId);
    }

    std::optional<Record> message() const { return store()->message(messageId); }

    // Looks for a visible top-level widget of type T; an empty name accepts any object name.
    // Hidden windows are skipped, so a closed dialog that is not deleted yet does not count as
    // open. visibleTop<Compose>() matches on type alone, while the dialogs are told apart by
    // object name.
    template <typename T = QWidget>
    static T *visibleTop(const QString &name = {})
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *w = qobject_cast<T *>(top); w && w->isVisible() && (name.isEmpty() || w->objectName() == name))
                return w;
        return nullptr;
    }

    // Polls visibleTop() for up to five seconds while events are processed. The lambda stores its
    // find in found, so the widget that ended the wait is the one returned. The caller does not
    // own it.
    template <typename T = QWidget>
    static T *waitForTop(const QString &name = {})
    {
        T *found = nullptr;
        return QTest::qWaitFor([&] { return (found = visibleTop<T>(name)) != nullptr; }, 5000) ? found : nullptr;
    }

    // Opens the screen of that name and gives the widget that holds it.
    QWidget *open(const QString &name)
    {
        // Good only until openHome() runs. The branches that call openHome() read home again
        // afterwards instead of using h.
        MailHome *h = home.get();
        const Record m = message().value_or(Record());
        if (name == u"main window" || name == u"reader") {
            if (!QTest::qWaitFor([h] { return h->reader()->isVisible(); }, 5000))
                return nullptr;
            // The cast gives both arms of the conditional a common type, QWidget pointer.
            return name == u"reader" ? static_cast<QWidget *>(h->reader()) : h;
        }
        if (name == u"main window, narrow") {
            openHome(640);
            return home.get();
        }
        if (name == u"compose" || name == u"link") {
            h->compose();
            auto *compose = waitForTop<Compose>();
            // Returns here for plain "compose", and also with null when no compose window came up,
            // so the link step below always has one.
            if (!compose || name == u"compose")
                return compose;
            auto *link = compose->findChild<QAbstractButton *>(QStringLiteral("linkButton"));
            if (!link)
                return nullptr;
            link->click();
            return waitForTop<QDialog>(QStringLiteral("linkDialog"));
        }
        if (name == u"accounts") {
            h->accounts();
            return waitForTop<QDialog>(QStringLiteral("accountsDialog"));
        }
        if (name == u"add account") {
            AccountScreens::addAccount(h, store());
            return waitForTop<QDialog>(QStringLiteral("addAccount"));
        }
        if (name == u"groups") {
            AccountScreens::editGroups(h, store());
            return waitForTop<QDialog>(QStringLiteral("accountGroupsDialog"));
        }
        if (name == u"rules") {
            AccountScreens::openRules(h, store());
            // Held in a QPointer because events run during the wait: if the dialog is deleted
            // meanwhile, the result is null and not a dangling pointer.
            QPointer<QDialog> rules = waitForTop<QDialog>(QStringLiteral("rulesDialog"));
            QTest::qWait(500);
            return rules;
        }
        if (name == u"rule editor") {
            AccountScreens::makeRule(h, store(), m);
            return waitForTop<QDialog>(QStringLiteral("ruleEditor"));
        }
        if (name == u"signature") {
            // value(0) gives a default-constructed entry when there are no mailboxes, where an
            // index would be out of range.
            auto *dialog = new SignatureDialog(store(), store()->mailboxes.value(0), h);
            // Nobody keeps this dialog, so closing it must delete it; done() in closeAll() sets
            // that off.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // open() returns at once, whereas exec() would block here until the dialog was closed.
            dialog->open();
            return waitForTop<QDialog>(QStringLiteral("signatureDialog"));
        }
        if (name == u"move to folder") {
            h->moveMessage(m);
            QPointer<QDialog> move = waitForTop<QDialog>(QStringLiteral("moveDialog"));
            // The wait also ends when the dialog goes away, so the lambda never looks for children
            // of a deleted dialog. In that case move is null and so is the result.
            const bool listed = QTest::qWaitFor(
                    [&move] { return !move || move->findChild<QWidget *>(QStringLiteral("moveFolders"))->isVisible(); }, 5000);
            return listed ? move : nullptr;
        }
        if (name == u"later picker" || name == u"later date") {
            h->snoozeMessage(m, QStringLiteral("snooze"));
            auto *choices = waitForTop<QDialog>(QStringLiteral("laterPicker"));
            if (!choices || name == u"later picker")
                return choices;
            // Without this button the date dialog never appears, and the wait below runs out and
            // gives null.
            if (auto *free = choices->findChild<QAbstractButton *>(QStringLiteral("laterPickFree")))
                free->click();
            return waitForTop<QDialog>(QStringLiteral("laterDate"));
        }
        if (name == u"language picker") {
            pickLanguage(h, store());
            return waitForTop<QDialog>(QStringLiteral("languagePicker"));
        }
        if (name == u"preferences") {
            h->preferences();
            auto *preferences = waitForTop<QDialog>(QStringLiteral("preferencesDialog"));
            QTest::qWait(300);
            return preferences;
        }
        if (name == u"confirmation") {
            h->askReconnect(store()->mailboxes.value(0));
            return waitForTop<QDialog>(QStringLiteral("reconnectDialog"));
        }
        if (name == u"command palette") {
            h->openPalette();
            // The palette is asked for its own state instead of being searched for among the
            // top-level windows, and closeAll() dismisses it separately too.
            return QTest::qWaitFor([h] { return h->palette()->isOpen(); }, 5000) ? h->palette() : nullptr;
        }
        if (name == u"account menu") {
            if (auto *badge = h->findChild<QAbstractButton *>(QStringLiteral("accountButton")))
                badge->click();
            return waitForTop<QMenu>(QStringLiteral("accountMenu"));
        }
        if (name == u"person menu") {
            QWidget *people = h->findChild<QWidget *>(QStringLiteral("readerPeople"));
            if (!people)
                return nullptr;
            // Clicks 8 pixels in from the top left corner; without a position mouseClick() would
            // hit the centre.
            QTest::mouseClick(people, Qt::LeftButton, {}, QPoint(8, 8));
            return waitForTop<QMenu>(QStringLiteral("personMenu"));
        }
        if (name == u"message window") {
            // The message is turned into JSON text and parsed back, so the window gets its
            // arguments from the same parser that takes them as a string.
            QJsonObject argument{{QStringLiteral("kind"), QStringLiteral("pellmora-message")},
                                 {QStringLiteral("message"), MessageWindows::messageForWindow(m)}};
            auto arguments = messageWindowArguments(QString::fromUtf8(QJsonDocument(argument).toJson()));
            if (!arguments)
                return nullptr;
            auto windowStore = std::make_unique<MailStore>(std::make_unique<MemoryVault>(device->vault),
                                                           store()->options());
            auto *window = new MessageWindowApp(*arguments, std::move(windowStore), &appearance);
            // Ownership is taken before the waits, so a window that fails to show is still freed
            // by closeAll().
            extra.reset(window);
            window->resize(900, 760);
            window->show();
            const bool shown = QTest::qWaitForWindowExposed(window)
                && QTest::qWaitFor([window] { return window->reader() && window->reader()->isVisible(); }, 5000);
            return shown ? window : nullptr;
        }
        if (name == u"sidebar with groups") {
            // Set only in the store's preferences map; closeAll() looks for this key to know it
            // must be removed again.
            store()->preferences.insert(QStringLiteral("account_grouping"), QStringLiteral("provider"));
            store()->announce();
            return h;
        }
        if (name == u"drafts" || name == u"archive") {
            h->pickView(name == u"drafts" ? QStringLiteral("Drafts") : QStringLiteral("Archive"));
            // A live folder lists what the service answers.
            QTest::qWait(name == u"archive" ? 800 : 50);
            return h;
        }
        if (name == u"conversation") {
            // Needs a reply that has a conversation. If none is found, no other message is opened,
            // and the wait below decides the result.
            for (const Record &other : std::as_const(store()->messages))
                if (other.text(u"subject").startsWith(u"Re: ") && !store()->conversation(other).isEmpty()) {
                    store()->openMessage(other.id().value_or(0));
                    break;
                }
            const bool shown = QTest::qWaitFor(
                    [h] { return h->reader()->findChild<QWidget *>(QStringLiteral("conversationRow")) != nullptr; }, 5000);
            return shown ? h->reader() : nullptr;
        }
        if (name == u"reader, narrow") {
            openHome(640);
            home->setReadingMode(true);
            return QTest::qWaitFor([this] { return home->reader()->isVisible(); }, 5000) ? home.get() : nullptr;
        }
        if (name == u"compose, every field") {
            h->compose();
            auto *compose = waitForTop<Compose>();
            if (!compose)
                return nullptr;
            // A button that is missing is skipped, and the screen still opens without that field.
            for (const char *row : {"showCcButton", "showBccButton"})
                if (auto *button = compose->findChild<QAbstractButton *>(QString::fromLatin1(row)))
                    button->click();
            return attached.attachTo(compose, "Minutes of the meeting") ? compose : nullptr;
        }
        if (name == u"add account, any mailbox") {
            // An address the service finds no provider sign-in for: the password and its servers.
            AccountScreens::addAccount(h, store());
            QPointer<QDialog> dialog = waitForTop<QDialog>(QStringLiteral("addAccount"));
            auto *address = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("addressField")) : nullptr;
            auto *next = dialog ? dialog->findChild<QAbstractButton *>(QStringLiteral("mainButton")) : nullptr;
            if (!address || !next)
                return nullptr;
            address->setText(QStringLiteral("someone@imap.example"));
            next->click();
            // Looked up right after the click, so the toggle must already exist, hidden, in the
            // dialog; the wait is for it to become visible.
            auto *settings = dialog->findChild<QAbstractButton *>(QStringLiteral("serverSettingsToggle"));
            // The dialog is tested before settings is read, because settings is its child and dies
            // with it. The last test catches a dialog that closed during the wait.
            if (!settings || !QTest::qWaitFor([&] { return !dialog || settings->isVisible(); }, 5000) || !dialog)
                return nullptr;
            settings->click();
            return dialog;
        }
        if (name == u"rules, with a rule") {
            const QJsonObject rule = Rules::ruleRequest(store()->mailboxes.value(0).value(u"id"), QStringLiteral("from"),
                                                        QStringLiteral("news@shop.example"), QStringLiteral("archive"),
                                                        std::nullopt);
            // The store and the rule are passed as parameters, which are copied into the
            // coroutine's frame. Captures would live in the lambda object instead and be lost if
            // it went away before the coroutine ended.
            finish([](MailStore *s, QJsonObject r) -> QCoro::Task<void> { co_await Rules::saveRule(s, r, std::nullopt); }(
                    store(), rule));
            // The rule is saved by now, so the dialog opened through the plain "rules" branch can
            // list it.
            return open(QStringLiteral("rules"));
        }
        if (name == u"sign-in") {
            // A second device on the same service, given no token or email, so the main window's
            // session is left alone.
            signedOut = std::make_unique<Device>(fixture.service.origin());
            auto *screen = new SignIn(signedOut->store.get());
            extra.reset(screen);
            screen->resize(900, 760);
            screen->show();
            return QTest::qWaitForWindowExposed(screen) ? screen : nullptr;
        }
        return nullptr;
    }

    // Closes every screen open() may have left over the main window, and
    // puts the main window back as start() left it.
    void closeAll()
    {
        // The sign-in screen points to the store of signedOut, so the screen has to go before the
        // device.
        extra.reset();
        signedOut.reset();
        if (store()->preferences.contains(QStringLiteral("account_grouping"))) {
            store()->preferences.remove(QStringLiteral("account_grouping"));
            store()->announce();
        }
        if (home && store()->view != u"All inboxes")
            home->pickView(QStringLiteral("All inboxes"));
        if (home && store()->selectedId != messageId)
            store()->openMessage(messageId);
        if (home)
            home->setReadingMode(false);
        // Closing one window can bring up or uncover another, so the search is repeated, at most
        // four times. With a single dialog open, the first round closes it, the second finds
        // nothing and the loop ends.
        for (int round = 0; round < 4; ++round) {
            bool closed = false;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top == home.get() || !top->isVisible())
                    continue;
                // Only menus and dialogs count as closed. Other top-level widgets are passed over
                // without setting the flag, so they cannot keep the rounds going.
                if (auto *menu = qobject_cast<QMenu *>(top))
                    menu->close();
                else if (auto *dialog = qobject_cast<QDialog *>(top))
                    dialog->done(QDialog::Rejected);
                else
                    continue;
                closed = true;
            }
            if (!closed)
                break;
            // Lets deferred deletions run before the windows are listed again.
            QTest::qWait(50);
        }
        if (home && home->palette()->isOpen())
            home->palette()->dismiss();
        // Comes after the dialogs and the palette are closed, since it destroys the window they
        // were opened over. After a narrow screen the width is 640, so a new window is built at
        // 1400.
        if (home && home->width() != 1400)
            openHome(1400);
        QTest::qWait(50);
    }

private:
    // Set only by the "sign-in" screen.
    std::unique_ptr<Device> signedOut;
    // A member, so that it outlives open() while the compose window is being inspected.
    AttachedFile attached;
};

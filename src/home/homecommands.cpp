// The home screen's message commands: act, move, snooze and the reconnect
// question, each with the notices at the bottom of the window.
#include "home.h"

#include "confirmdialog.h"
#include "errors.h"
#include "mailstore.h"
#include "movedialog.h"
#include "notice.h"
#include "views/laterpicker.h"
#include "listtime.h"
#include "livefolders.h"
#include "messageactions.h"
#include "snoozing.h"

#include <QPointer>

namespace {

// Gives an AccountError its own message and any other failure the fallback. The pointer is
// rethrown because its type can be told only in a catch; it must not be null.
QString accountErrorOr(const std::exception_ptr &failure, const QString &fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AccountError &error) {
        return error.message();
    } catch (...) {
        return fallback;
    }
}

// The caller drops the returned task, so a failure has to be caught and shown here or nobody would
// hear of it. The window may be gone after the wait, hence the guarded pointer; the store is held
// by a plain pointer and has to outlive the request.
QCoro::Task<void> undoMove(QPointer<MailHome> home, MailStore *store, Record token)
{
    try {
        co_await MailboxApi::undoMove(store, std::move(token));
    } catch (...) {
        if (home)
            showNotice(home, failureText(std::current_exception()), NoticeKind::Failure);
    }
}

// The parameters are taken by value because the caller goes on at the first wait; references to
// its arguments could dangle by the time the coroutine resumes.
QCoro::Task<void> moveAndTell(QPointer<MailHome> home, MailStore *store, Record message, QString action,
                              std::optional<QString> folder, QString folderName)
{
    try {
        const std::optional<Record> token =
                co_await MailboxApi::messageAction(store, message.id().value_or(0), action, folder);
        // The move itself has gone through by now; without a window just the notice is dropped.
        if (!home)
            co_return;
        QString text;
        if (action == QStringLiteral("archive"))
            text = MailHome::tr("Archived");
        else if (action == QStringLiteral("delete"))
            text = MailHome::tr("Moved to Trash");
        else if (folderName.isEmpty())
            text = MailHome::tr("Moved to folder");
        else
            text = MailHome::tr("Moved to %1").arg(folderName);
        // undoMove() needs the token, so Undo is offered only when one came back. The handler
        // keeps its own copy, since this coroutine has ended by the time the button is pressed.
        if (token) {
            showNotice(home, text, NoticeKind::Undo, MailHome::tr("Undo"), [home, store, token = *token] {
                if (home)
                    undoMove(home, store, token);
            });
        } else {
            showNotice(home, text, NoticeKind::Result);
        }
    } catch (const ReconnectNeeded &needed) {
        // Missing rights lead to a question instead of a notice. This catch has to stand before
        // the general one, which would take ReconnectNeeded as well.
        if (home)
            home->askReconnect(needed.mailbox());
    } catch (...) {
        if (home)
            queueNotice(home, failureText(std::current_exception()), NoticeKind::Failure);
    }
}

// Archive items go back to the inbox; live items are deleted or moved to the
// inbox in their provider folder. Both are taken off the list at once.
QCoro::Task<void> liveMoveAndTell(QPointer<MailHome> home, MailStore *store, qint64 id, QString action, bool archive,
                                  QString done)
{
    try {
        // With `archive` set the action is not looked at, as leaving the archive has one
        // destination.
        if (archive)
            co_await LiveFolders::unarchive(store, id);
        else
            co_await LiveFolders::liveMove(store, id, action);
        if (home)
            queueNotice(home, done, NoticeKind::Result);
    } catch (const ReconnectNeeded &needed) {
        if (home)
            home->askReconnect(needed.mailbox());
    } catch (...) {
        if (home)
            queueNotice(home,
                        accountErrorOr(std::current_exception(),
                                       MailHome::tr("Could not move the message to the inbox. Try again.")),
                        NoticeKind::Failure);
    }
}

QCoro::Task<void> startReconnect(QPointer<MailHome> home, MailStore *store, Record mailbox)
{
    try {
        // The wait ends before the sign-in does: the user still has to finish it in the browser.
        co_await MailboxApi::reconnect(store, std::move(mailbox));
        // As long as a failure would stay (4 s).
        if (home)
            showNotice(home, MailHome::tr("Finish in your browser, then come back here."), NoticeKind::Failure);
    } catch (...) {
        if (home)
            showNotice(home, failureText(std::current_exception()), NoticeKind::Failure);
    }
}

// Snoozing with no time is how a message comes back, so the Undo button and the "unsnooze" action
// end in the same request.
QCoro::Task<void> unsnooze(QPointer<MailHome> home, MailStore *store, qint64 id)
{
    try {
        co_await Snoozing::snooze(store, id, std::nullopt);
    } catch (...) {
        if (home)
            showNotice(home, accountErrorOr(std::current_exception(), MailHome::tr("Could not snooze. Try again.")),
                       NoticeKind::Failure);
    }
}

// "snooze" asks for a time first. Any other action leaves `until` empty, which brings the message
// back to the inbox.
QCoro::Task<void> snoozeAndTell(QPointer<MailHome> home, MailStore *store, qint64 id, QString action)
{
    std::optional<QDateTime> until;
    if (action == QStringLiteral("snooze")) {
        until = co_await pickLater(home, MailHome::tr("Snooze until"));
        // A cancelled picker has to stop here: going on with an empty `until` would unsnooze the
        // message instead of leaving it as it is.
        if (!until || !home)
            co_return;
    }
    try {
        co_await Snoozing::snooze(store, id, until);
        if (!home)
            co_return;
        if (until)
            showNotice(home, MailHome::tr("Snoozed until %1").arg(laterLabel(*until)), NoticeKind::Undo,
                       MailHome::tr("Undo"), [home, store, id] {
                           if (home)
                               unsnooze(home, store, id);
                       });
        else
            showNotice(home, MailHome::tr("Back in your inbox"), NoticeKind::Undo);
    } catch (...) {
        if (home)
            showNotice(home, accountErrorOr(std::current_exception(), MailHome::tr("Could not snooze. Try again.")),
                       NoticeKind::Failure);
    }
}

} // namespace

// Sorts the message by where it is shown and stored: the archive view first, then live messages,
// then the ordinary request. The order counts, as a message marked live takes the archive's
// request while the archive is shown. Each path starts a task and returns without its result,
// which the user learns from a notice.
void MailHome::act(const Record &message, const QString &action, std::optional<QString> folder,
                   const QString &folderName)
{
    const qint64 id = message.id().value_or(0);
    // The archive view and the live folders move their messages with their
    // own requests; the rest of the actions do not apply there.
    if (LiveFolders::inArchive(*m_store)) {
        if (action == u"inbox")
            liveMoveAndTell(QPointer<MailHome>(this), m_store, id, action, true, tr("Moved to Inbox"));
        return;
    }
    if (message.isTrue(u"live")) {
        // A live message that already lies in the combined trash is not deleted again.
        const bool moves = action == u"inbox" || (action == u"delete" && !LiveFolders::inCombinedTrash(*m_store));
        if (!moves)
            return;
        // Named now: the view may change before the service answers.
        const QString done = action == u"delete"             ? tr("Moved to Trash")
                : LiveFolders::inCombinedJunk(*m_store) ? tr("Not junk · moved to Inbox")
                                                         : tr("Moved to Inbox");
        liveMoveAndTell(QPointer<MailHome>(this), m_store, id, action, false, done);
        return;
    }
    moveAndTell(QPointer<MailHome>(this), m_store, message, action, std::move(folder), folderName);
}

// The dialog deletes itself on closing, so no pointer to it is kept. The handler holds a copy of
// the message: the chosen folder applies to the one the dialog was opened for, even if the
// selection has changed since. The folder's name travels along for the notice.
void MailHome::moveMessage(const Record &message)
{
    auto *dialog = new MoveDialog(m_store, message.value(u"mailbox_id"), this);
    connect(dialog, &MoveDialog::folderChosen, this, [this, message](const Record &folder) {
        act(message, QStringLiteral("move"), folder.idText(), folder.text(u"name"));
    });
    connect(dialog, &MoveDialog::reconnectNeeded, this, &MailHome::askReconnect);
    dialog->open();
}

void MailHome::askReconnect(const Record &mailbox)
{
    const QString address = mailbox.text(u"address").isEmpty() ? tr("this account") : mailbox.text(u"address");
    // Any value other than "google", an empty one included, reads as Microsoft.
    const QString provider = mailbox.text(u"provider") == u"google" ? QStringLiteral("Google") : QStringLiteral("Microsoft");
    //: An account connected without the rights to change mail: its address, its provider.
    const QString text = tr("%1 was connected with read and send access only. To archive, delete, move and keep read "
                            "status in step with %2, sign in once more and allow Pellmora to manage your mail.")
                             .arg(address, provider);
    // The handler runs when the user answers, so it takes a guarded pointer and copies rather than
    // `this` and references.
    QPointer<MailHome> self(this);
    MailStore *store = m_store;
    auto *dialog = ConfirmDialog::ask(this, tr("Allow Pellmora to manage this mailbox"), text,
                                      tr("Not now"), tr("Continue to %1").arg(provider),
                                      ConfirmDialog::Normal, [self, store, mailbox] {
                                          if (self)
                                              startReconnect(self, store, mailbox);
                                      });
    dialog->setObjectName(QStringLiteral("reconnectDialog"));
}

// Passes on whatever it is given. The rule that live and sent messages are not snoozed sits in
// routeAction(), so a caller that does not go through it has to check for itself.
void MailHome::snoozeMessage(const Record &message, const QString &action)
{
    snoozeAndTell(QPointer<MailHome>(this), m_store, message.id().value_or(0), action);
}

/*
 * Removes a mailbox after the user confirms. Once confirmed, the open dialogs close and the
 * service is asked; only after it agrees does the local state change, ending with a sync. Screen
 * and store are watched separately, because either can disappear during the waits: without the
 * screen the work goes on and only the notices are left out.
 */
#include "accountremoval.h"

#include "accountsapi.h"
#include "confirmdialog.h"
#include "errors.h"
#include "mailstore.h"
#include "notice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

namespace {

// Climbs the parents of each visible dialog, so a dialog opened from another dialog is found as
// well. Dialogs that do not lead back to this window stay open.
void closeDialogsAbove(QWidget *home)
{
    QWidget *window = home->window();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(top);
        if (!dialog || !dialog->isVisible())
            continue;
        for (QWidget *p = dialog->parentWidget(); p; p = p->parentWidget()) {
            if (p == window) {
                dialog->reject();
                break;
            }
        }
    }
}

QCoro::Task<void> removeNow(QPointer<QWidget> home, MailStore *store, Record mailbox)
{
    QPointer<MailStore> alive(store);
    const QString address = mailbox.text(u"address");
    try {
        co_await MailboxApi::removeMailbox(store, mailbox.value(u"id"));
    } catch (...) {
        // A refusal ends here with the view, the lists and the folder traces untouched.
        if (home)
            showNotice(home, failureText(std::current_exception()), NoticeKind::Failure);
        co_return;
    }
    if (!alive)
        co_return;
    // Leaves a view of the mailbox (its inbox, a live folder) before it disappears.
    if (store->view != u"All inboxes")
        store->chooseFolder(QStringLiteral("All inboxes"));
    // Done after leaving the view and before the sync, which does not clear these entries itself.
    // An error of that sync is ignored, since the service has already removed the mailbox.
    forgetMailboxTraces(*store, mailbox);
    try {
        co_await store->sync();
    } catch (...) {
    }
    if (home)
        showNotice(home, QCoreApplication::translate("AccountRemoval", "%1 was removed").arg(address));
}

} // namespace

void forgetMailboxTraces(MailStore &store, const Record &mailbox)
{
    // The three tables are keyed by the numeric id; a record without one has nothing to look up.
    if (const std::optional<qint64> id = mailbox.id()) {
        store.folderLists.remove(*id);
        store.shownFolders.remove(*id);
        store.loadingFolders.remove(*id);
    }
}

void removeAccount(QWidget *home, MailStore *store, const Record &mailbox)
{
    QPointer<QWidget> screen(home);
    const QString address = mailbox.text(u"address");
    ConfirmDialog::ask(
        home, QCoreApplication::translate("AccountRemoval", "Remove %1?").arg(address),
        QCoreApplication::translate("AccountRemoval", "Its mail is removed from Pellmora on all your "
                                                      "devices. The mailbox itself and its messages stay "
                                                      "with your email provider."),
        QCoreApplication::translate("AccountRemoval", "Cancel"),
        QCoreApplication::translate("AccountRemoval", "Remove"), ConfirmDialog::Destructive, [screen, store, mailbox] {
            if (screen)
                closeDialogsAbove(screen);
            removeNow(screen, store, mailbox);
        });
}

/*
 * Asks whether to move to the production host and, on a yes, runs the store's switch as a
 * coroutine that turns a failure into a notice. The screen and the store are held through QPointer
 * because either can be destroyed while the question or the switch is pending. Declining goes
 * straight to `afterwards`; confirming reaches it only after the switch has ended, whether it
 * worked or failed.
 */
#include "switchdialog.h"

#include "confirmdialog.h"
#include "errors.h"
#include "mailstore.h"
#include "notice.h"

#include <QCoreApplication>
#include <QPointer>

#include <optional>

namespace {

// Parameters are taken by value: the coroutine outlives the dialog callback that starts it and
// drops the task.
QCoro::Task<void> switchAndReport(QPointer<QWidget> screen, QPointer<MailStore> store, std::function<void()> afterwards)
{
    if (!screen || !store)
        co_return;
    std::optional<QString> failure;
    try {
        co_await store->switchToProduction();
    } catch (const StateError &e) {
        // Shown without the "Bad state: " its text form starts with.
        failure = e.message();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // The screen may have gone during the wait, and both the notice and `afterwards` need it.
    if (!screen)
        co_return;
    if (failure)
        showNotice(screen, *failure, NoticeKind::Failure);
    if (afterwards)
        afterwards();
}

} // namespace

void confirmSwitchToProduction(QWidget *screen, MailStore *store, std::function<void()> afterwards)
{
    const QString host = store->origins().productionHost();
    const QString title = QCoreApplication::translate("SwitchDialog", "Switch to %1?").arg(host);
    const QString text =
        QCoreApplication::translate("SwitchDialog",
                                    "This device currently uses %1. Pellmora will open a separate %2 profile. "
                                    "Your saved mail and offline drafts on the old server stay on this device. "
                                    "You can return to them from the account menu.")
            .arg(store->server, host);
    QPointer<QWidget> guardedScreen(screen);
    QPointer<MailStore> guardedStore(store);
    ConfirmDialog::ask(
        screen, title, text, QCoreApplication::translate("SwitchDialog", "Stay here"),
        QCoreApplication::translate("SwitchDialog", "Switch server"), ConfirmDialog::Normal,
        [guardedScreen, guardedStore, afterwards] { switchAndReport(guardedScreen, guardedStore, afterwards); },
        [guardedScreen, afterwards] {
            if (guardedScreen && afterwards)
                afterwards();
        });
}

#include "switchdialog.h"

#include "confirmdialog.h"
#include "errors.h"
#include "mailstore.h"
#include "notice.h"

#include <QPointer>

namespace {

QCoro::Task<void> switchAndReport(QPointer<QWidget> screen, QPointer<MailStore> store, std::function<void()> afterwards)
{
    if (!screen || !store)
        co_return;
    std::exception_ptr failure;
    try {
        co_await store->switchToProduction();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screen)
        co_return;
    if (failure) {
        QString text = failureText(failure);
        if (text.startsWith(QStringLiteral("Bad state: ")))
            text.remove(0, 11);
        showNotice(screen, text, NoticeKind::Failure);
    }
    if (afterwards)
        afterwards();
}

} // namespace

void confirmSwitchToProduction(QWidget *screen, MailStore *store, std::function<void()> afterwards)
{
    const QString host = store->origins().productionHost();
    const QString title = QStringLiteral("Switch to %1?").arg(host);
    const QString text = QStringLiteral("This device currently uses %1. Pellmora will open a separate %2 profile. "
                                        "Your saved mail and offline drafts on the old server stay on this device. "
                                        "You can return to them from the account menu.")
                             .arg(store->server, host);
    QPointer<QWidget> guardedScreen(screen);
    QPointer<MailStore> guardedStore(store);
    ConfirmDialog::ask(
        screen, title, text, QStringLiteral("Stay here"), QStringLiteral("Switch server"), ConfirmDialog::Normal,
        [guardedScreen, guardedStore, afterwards] { switchAndReport(guardedScreen, guardedStore, afterwards); },
        [guardedScreen, afterwards] {
            if (guardedScreen && afterwards)
                afterwards();
        });
}

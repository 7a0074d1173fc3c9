#include "awaitdialog.h"

#include <QCoreApplication>

#include <coroutine>
#include <memory>

namespace {

// Resumes once the dialog is gone, from the event loop rather than from
// inside its destructor.
struct UntilDestroyed
{
    QDialog *dialog;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        QObject::connect(dialog, &QObject::destroyed, qApp, [waiting] {
            QMetaObject::invokeMethod(qApp, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<int> awaitDialog(QDialog *dialog)
{
    auto result = std::make_shared<int>(QDialog::Rejected);
    QObject::connect(dialog, &QDialog::finished, dialog, [result](int r) { *result = r; });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await UntilDestroyed{dialog};
    co_return *result;
}

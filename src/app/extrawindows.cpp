#include "extrawindows.h"

#include "entry.h"
#include "mailstore.h"
#include "messagewindows.h"
#include "windowargs.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

std::function<void(QWidget *)> &createdCallback()
{
    static std::function<void(QWidget *)> callback;
    return callback;
}

} // namespace

namespace ExtraWindows {

bool create(const QString &argument, std::unique_ptr<MailStore> store)
{
    // Anything but a message would make a second main window.
    if (!store || !messageWindowArguments(argument))
        return false;
    QWidget *window = pellmoraMain(argument, std::move(store), nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(860, 760);
    if (createdCallback())
        createdCallback()(window);
    // Building the window, making its native window (with the OpenGL context
    // its web view draws through) and showing it are the costly steps; each
    // gets a turn of its own, so the main window draws frames between them.
    QPointer<QWidget> guard(window);
    QTimer::singleShot(0, window, [guard] {
        if (!guard)
            return;
        guard->winId();
        QTimer::singleShot(0, guard, [guard] {
            if (!guard)
                return;
            guard->show();
            guard->raise();
            guard->activateWindow();
        });
    });
    return true;
}

void hide(QWidget *window)
{
    if (!window)
        return;
    window->hide();
    window->deleteLater();
}

void onCreated(std::function<void(QWidget *window)> callback)
{
    createdCallback() = std::move(callback);
}

} // namespace ExtraWindows

namespace {
// The store opens message windows through this; it cannot make widgets.
[[maybe_unused]] const bool makesMessageWindows = (MessageWindows::setWindowMaker(&ExtraWindows::create), true);
} // namespace

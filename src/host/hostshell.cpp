#include "hostshell.h"

#include "compose/compose.h"
#include "compose/replies.h"
#include "reading/bodypolicy.h"
#include "entry.h"
#include "extrawindows.h"
#include "logging.h"
#include "mailstore.h"
#include "messagewindowapp.h"
#include "messagewindows.h"
#include "notify.h"
#include "outbox.h"
#include "rootscreen.h"
#include "webfocus.h"

#include <QAction>
#include <QApplication>
#include <QFileOpenEvent>
#include <QMainWindow>
#include <QMenu>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QUrl>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

void bringBack(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

#ifdef Q_OS_UNIX
// SIGTERM and SIGINT end the program through Quit, so what was typed is saved:
// the handler only writes a byte that the event loop reads.
int quitSignalPipe[2] = {-1, -1};

void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(quitSignalPipe[0], &byte, 1);
}

bool catchQuitSignals()
{
    if (quitSignalPipe[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, quitSignalPipe) != 0)
        return false;
    ::fcntl(quitSignalPipe[0], F_SETFL, ::fcntl(quitSignalPipe[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(quitSignalPipe[1], F_SETFL, ::fcntl(quitSignalPipe[1], F_GETFL) | O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    return true;
}
#endif

QIcon appIcon()
{
    return QIcon::fromTheme(QStringLiteral("com.pellmora.Pellmora"), QIcon(QStringLiteral(":/pellmora/icon.png")));
}

} // namespace

HostShell::HostShell(QObject *parent)
    : QObject(parent)
{
    // A mail client stays for new mail when its windows are closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(appIcon());
    static bool focusRule = false;
    if (!focusRule) {
        WebViewFocus::install();
        focusRule = true;
    }
    ExtraWindows::onCreated([this](QWidget *window) { windowCreated(window); });
    qApp->installEventFilter(this);
    connect(NotificationClicks::instance(), &NotificationClicks::messageClicked, this, &HostShell::openMessage);
#ifdef Q_OS_UNIX
    if (catchQuitSignals()) {
        auto *notifier = new QSocketNotifier(quitSignalPipe[1], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            char bytes[16];
            while (::read(quitSignalPipe[1], bytes, sizeof bytes) > 0) {
            }
            quit();
        });
    }
#endif
    // The session ending may not wait for a quit: what was typed is saved at once.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { saveScreens(); });
    connect(NotificationClicks::instance(), &NotificationClicks::summaryClicked, this, &HostShell::reopen);

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(appIcon(), this);
        m_tray->setToolTip(QStringLiteral("Pellmora"));
        auto *menu = new QMenu;
        menu->setObjectName(QStringLiteral("trayMenu"));
        connect(this, &QObject::destroyed, menu, &QObject::deleteLater);
        menu->addAction(tr("Open Pellmora"), this, &HostShell::reopen);
        menu->addAction(tr("Quit"), this, [this] { quit(); });
        m_tray->setContextMenu(menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                reopen();
        });
        m_tray->show();
    }
}

HostShell::~HostShell()
{
    // The filter and the callback go first, so that nothing calls back into the shell while its
    // windows are being deleted. Windows already gone are null here, and deleting null does
    // nothing.
    qApp->removeEventFilter(this);
    ExtraWindows::onCreated({});
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        delete window.data();
    delete m_main.data();
}

QMainWindow *HostShell::openMainWindow(std::unique_ptr<MailStore> store)
{
    auto *window = new QMainWindow;
    window->setObjectName(QStringLiteral("mainWindow"));
    // Closing hides it: the store keeps its session, its watch for new mail
    // and its notifications until the program quits.
    window->setWindowTitle(QStringLiteral("Pellmora"));
    window->resize(1200, 780);
    window->setCentralWidget(pellmoraMain(QString(), std::move(store), window));
    auto *quitAction = new QAction(tr("Quit"), window);
    // Spelled out: the platform may bind no standard Quit key (Ctrl+Q, Cmd+Q on macOS).
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitAction->setShortcutContext(Qt::ApplicationShortcut);
    connect(quitAction, &QAction::triggered, this, [this] { quit(); });
    window->addAction(quitAction);
    m_quitAction = quitAction;
    m_main = window;
    return window;
}

QMainWindow *HostShell::mainWindow() const
{
    return m_main;
}

RootScreen *HostShell::root() const
{
    return m_main ? qobject_cast<RootScreen *>(m_main->centralWidget()) : nullptr;
}

void HostShell::windowCreated(QWidget *window)
{
    m_windows.removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
    m_windows.append(window);
    window->setWindowIcon(appIcon());
    qCDebug(lcHost) << "window created;" << m_windows.size() << "extra windows open";
}

void HostShell::reopen()
{
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        if (window)
            bringBack(window);
    if (m_main)
        bringBack(m_main);
}

void HostShell::handleArguments(const QStringList &arguments)
{
    std::optional<QString> address;
    for (qsizetype i = 1; i < arguments.size() && !address; ++i)
        address = mailtoAddress(arguments[i]);
    reopen();
    if (!address) {
        qCDebug(lcHost) << "start arguments: windows brought back, no mailto: link";
        return;
    }
    RootScreen *screen = root();
    if (!screen || !screen->store()->token) {
        qCDebug(lcHost) << "start arguments: a mailto: link, not taken without a session";
        return;
    }
    qCDebug(lcHost) << "start arguments: a mailto: link, compose opened";
    openCompose(m_main, screen->store(), newMessagePreset(*address, {}));
    Q_EMIT composeOpened(*address);
}

void HostShell::openMessage(qint64 id)
{
    reopen();
    RootScreen *screen = root();
    // Besides a session, the store must know the message; a click on one it no longer has only
    // brings the windows back.
    if (!screen || !screen->store()->token || !screen->store()->message(id))
        return;
    screen->store()->openMessage(id);
}

std::optional<QString> HostShell::mailtoAddress(const QString &argument)
{
    if (argument.size() > kMaxMailtoLength || !argument.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        return std::nullopt;
    const QUrl url(argument, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(u"mailto", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The address only: subject, body and other headers of the link are not taken.
    const QString address = mailtoRecipients(url);
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

bool HostShell::eventFilter(QObject *watched, QEvent *event)
{
    // A compose screen blocks the window under it, and a blocked window's
    // shortcuts do not fire: every window and dialog carries Quit, so Ctrl+Q
    // works from any. Menus and other pop-ups are left alone: a menu would
    // list it as an item.
    if (event->type() == QEvent::Show && m_quitAction && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const Qt::WindowType type = widget->windowType();
        if ((type == Qt::Window || type == Qt::Dialog) && !widget->actions().contains(m_quitAction.data()))
            widget->addAction(m_quitAction);
    }
    if (watched == qApp && event->type() == QEvent::FileOpen) {
        const QUrl url = static_cast<QFileOpenEvent *>(event)->url();
        if (url.scheme() == u"mailto") {
            handleArguments({QString(), url.toString(QUrl::FullyEncoded)});
            return true;
        }
    }
#ifdef Q_OS_MACOS
    if (watched == qApp && event->type() == QEvent::ApplicationActivate) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        if (std::none_of(windows.begin(), windows.end(), [](QWidget *w) { return w->isVisible(); }))
            reopen();
    }
#endif
    return QObject::eventFilter(watched, event);
}

QList<QPointer<Compose>> HostShell::composeScreens() const
{
    // What was typed since the last save would go with the windows. Message
    // windows' screens first: their drafts go to the main window's store.
    QList<QPointer<Compose>> screens;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *screen = qobject_cast<Compose *>(widget)) {
            const bool overMain = m_main && screen->parentWidget() && screen->parentWidget()->window() == m_main;
            if (overMain)
                screens.append(screen);
            else
                screens.prepend(screen);
        }
    return screens;
}

QCoro::Task<bool> HostShell::sendHeldMail()
{
    QList<QPointer<MailStore>> stores;
    if (RootScreen *screen = root())
        stores.append(screen->store());
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        if (auto *app = qobject_cast<MessageWindowApp *>(window.data()))
            stores.append(app->store());
    bool sent = true;
    for (const QPointer<MailStore> &store : std::as_const(stores))
        if (Outbox *outbox = Outbox::existing(store))
            sent = co_await outbox->flush() && sent;
    co_return sent;
}

QCoro::Task<void> HostShell::saveScreens()
{
    QPointer<HostShell> self(this);
    co_await sendHeldMail();
    if (!self)
        co_return;
    const QList<QPointer<Compose>> screens = composeScreens();
    for (const QPointer<Compose> &screen : screens)
        if (screen)
            co_await screen->saveBeforeQuit();
}

QCoro::Task<void> HostShell::quit()
{
    if (m_quitting)
        co_return;
    m_quitting = true;
    QPointer<HostShell> self(this);
    // Sent before the screens are saved: a message that comes back is among them.
    const bool sent = co_await sendHeldMail();
    if (!self)
        co_return;
    if (!sent && !m_quitDespiteFailure) {
        m_quitDespiteFailure = true;
        m_quitting = false;
        co_return;
    }
    const QList<QPointer<Compose>> screens = composeScreens();
    for (const QPointer<Compose> &screen : std::as_const(screens)) {
        if (!screen)
            continue;
        const bool saved = co_await screen->saveBeforeQuit();
        if (!self)
            co_return;
        // Quitting now would lose what the screen holds: it stays up with its
        // error, and a second Quit goes on regardless.
        if (!saved && screen && !m_quitDespiteFailure) {
            m_quitDespiteFailure = true;
            m_quitting = false;
            screen->window()->raise();
            screen->window()->activateWindow();
            co_return;
        }
    }
    if (const QPointer<MailStore> store = root() ? root()->store() : nullptr) {
        try {
            co_await store->saveCache();
        } catch (...) {
            // A failed write is reported by the screens; quitting goes on.
        }
        if (!self)
            co_return;
    }
    // The main window goes last: its store stops its calls and its last cache write is started.
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        delete window.data();
    delete m_main.data();
    QCoreApplication::quit();
}

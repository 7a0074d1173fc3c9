#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class Compose;
class MailStore;
class QAction;
class QMainWindow;
class QSystemTrayIcon;
class QWidget;
class RootScreen;

// The desktop side of the program: the main window and its message windows,
// a process that outlives its last window, a tray icon where the desktop
// has one, later starts and mailto: links handed over from other programs,
// notification clicks, and the application-wide focus rule around web views.
class HostShell : public QObject
{
    Q_OBJECT
public:
    explicit HostShell(QObject *parent = nullptr);
    ~HostShell() override;

    // Opens the main window on `store` (the platform keychain's when none).
    QMainWindow *openMainWindow(std::unique_ptr<MailStore> store = nullptr);
    QMainWindow *mainWindow() const;
    RootScreen *root() const;
    QSystemTrayIcon *trayIcon() const { return m_tray; }

    // The arguments of a start of the program (argv, program first): a
    // mailto: address opens the compose screen; any start brings the windows back.
    void handleArguments(const QStringList &arguments);
    // Every window shown, raised and activated, the main window last.
    void reopen();
    // A notification was clicked: the main window, on that message.
    void openMessage(qint64 id);

    // The address of a mailto: argument, as the body's mailto links take it;
    // none for anything else.
    static std::optional<QString> mailtoAddress(const QString &argument);

protected:
    // macOS hands mailto: links over as file-open events and a Dock click
    // as an activation; both reach the same places as on Linux.
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // The compose screen was asked for, addressed to `address`.
    void composeOpened(const QString &address);

private:
    void windowCreated(QWidget *window);
    QList<QPointer<Compose>> composeScreens() const;
    // Saves the open compose screens, then ends the program.
    QCoro::Task<void> quit();
    // The same saves, without ending.
    QCoro::Task<void> saveScreens();
    // Messages held for their undo delay, in every window, go now; false
    // when one came back to its compose screen instead.
    QCoro::Task<bool> sendHeldMail();

    QPointer<QMainWindow> m_main;
    QPointer<QAction> m_quitAction; // the main window's, shortcut Ctrl+Q
    QList<QPointer<QWidget>> m_windows;
    QSystemTrayIcon *m_tray = nullptr;
    bool m_quitting = false;
    // A quit stopped by a failed save; the next one goes on.
    bool m_quitDespiteFailure = false;
};

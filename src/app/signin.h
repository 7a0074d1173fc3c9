#pragma once

#include <QWidget>

#include <QCoro/QCoroTask>

class MailStore;
class ProgressRing;
class QLabel;
class QPushButton;
class TextField;

// The main window's screen while there is no session: signs in to a service
// account, links to the service's own pages, and offers the profile and
// local-data actions. It follows the store on every change without being
// rebuilt, so typing and focus survive announcements.
class SignIn : public QWidget
{
    Q_OBJECT
public:
    explicit SignIn(MailStore *store, QWidget *parent = nullptr);

    // Starts a sign-in with the fields' contents, unless one is running.
    void submit();
    // Puts an address in, and with a server opens the server settings showing it
    // (they appear only on devices that may use another server).
    void prefill(const QString &address, const QString &server = {});

private:
    QWidget *buildColumn();
    QPushButton *textButton(const QString &name, const QString &label);
    void openPage(const QString &path);
    void refresh();
    void toggleServerSettings();
    void switchServer();
    void askRemoveLocalData();
    QCoro::Task<void> removeLocalData();
    QCoro::Task<void> openSavedDemo();
    bool serverShown() const;

    MailStore *m_store;
    bool m_serverSettingsShown = false;
    // Until the user types, the fields follow the store (the credentials are
    // read after this screen first appears).
    bool m_addressEdited = false;
    bool m_serverEdited = false;

    TextField *m_address = nullptr;
    TextField *m_password = nullptr;
    TextField *m_server = nullptr;
    QWidget *m_serverBox = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_signIn = nullptr;
    ProgressRing *m_ring = nullptr;
    QPushButton *m_serverSettings = nullptr;
    QPushButton *m_switch = nullptr;
    QPushButton *m_savedDemo = nullptr;
    QPushButton *m_remove = nullptr;
};

#pragma once

#include <QDialog>
#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <functional>

class HelpBox;
class MailStore;
class ProgressRing;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;
class TextField;

// Connects one more mailbox: the address first, then either the provider's
// sign-in in the browser or the password and server settings of an IMAP
// mailbox. Its state is lost when it closes.
class AddAccount : public QDialog
{
    Q_OBJECT
public:
    enum class Step { Email, Password, Browser };

    AddAccount(MailStore *store, QWidget *parent = nullptr);

    Step step() const { return m_step; }
    bool isBusy() const { return m_busy; }
    QString error() const { return m_error; }
    // A chip's text into the address field, the cursor at its start.
    void pickProvider(const QString &name);

    void reject() override;

private:
    QWidget *buildEmailPage();
    QWidget *buildPasswordPage();
    QWidget *buildBrowserPage();
    void setStep(Step step);
    void setBusy(bool busy);
    void setError(const QString &error);
    void setSettingsShown(bool shown);
    void setPasswordHidden(bool hidden);
    void mainButton();
    void fillFromDiscovery(const QJsonObject &found);

    // Each runs through run(): busy, the error cleared, failures worded.
    QCoro::Task<void> continueTask();
    QCoro::Task<void> connectTask();
    void run(std::function<QCoro::Task<void>()> task);
    QCoro::Task<bool> confirmGoogle(QString disclosure);

    MailStore *m_store;
    Step m_step = Step::Email;
    bool m_busy = false;
    bool m_settingsShown = false;
    bool m_passwordHidden = true;
    QString m_error;
    QString m_providerName = QStringLiteral("Microsoft");

    QStackedWidget *m_pages = nullptr;
    QWidget *m_emailPage = nullptr;
    QWidget *m_passwordPage = nullptr;
    QWidget *m_browserPage = nullptr;
    TextField *m_address = nullptr;
    TextField *m_password = nullptr;
    TextField *m_username = nullptr;
    TextField *m_imapHost = nullptr;
    TextField *m_imapPort = nullptr;
    TextField *m_smtpHost = nullptr;
    TextField *m_smtpPort = nullptr;
    QCheckBox *m_smtpSsl = nullptr;
    QLabel *m_passwordTitle = nullptr;
    QLabel *m_browserLine = nullptr;
    HelpBox *m_help = nullptr;
    QPushButton *m_settingsToggle = nullptr;
    QWidget *m_settings = nullptr;
    QAction *m_eye = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_main = nullptr;
    ProgressRing *m_ring = nullptr;
};

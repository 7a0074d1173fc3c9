/*
 * Drives a modal dialog that connects one mailbox, moving between three stacked pages. The address
 * from the email page goes to discovery, and the answer picks the branch: Microsoft and Google
 * continue with a sign-in in the browser, while any other answer fills the password page, from
 * which the mailbox is added directly. The network steps are coroutines started through one
 * runner, which sets the busy state and turns exceptions into the error line. The dialog can be
 * destroyed while a step waits, so the code after each co_await checks a QPointer before it
 * touches a member.
 */
#include "addaccount.h"

#include "accountsapi.h"
#include "addaccountform.h"
#include "awaitdialog.h"
#include "browser.h"
#include "errors.h"
#include "glyphs.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "notice.h"
#include "plaintext.h"
#include "progressring.h"
#include "reading/readerparts.h"
#include "textfield.h"
#include "textscale.h"
#include "theme.h"
#include "timedout.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTransform>
#include <QVBoxLayout>

namespace {

// A free function has no tr() of its own, so the translation context is named here; it is the
// class's, which keeps the dialog's texts together.
QString timedOutText()
{
    return QCoreApplication::translate("AddAccount", "The connection timed out. Check your internet and try again.");
}
QString notReachedText()
{
    return QCoreApplication::translate("Errors", "Pellmora could not be reached. Try again.");
}

// Only the down glyph is drawn; the up one is the same pixmap turned by half a circle, so both
// have the same size and the toggle does not shift when its icon changes.
QPixmap chevron(bool up, qreal ratio)
{
    QPixmap down = glyphPixmap(Glyph::ChevronDown, 18, brand(), ratio);
    return up ? down.transformed(QTransform().rotate(180)) : down;
}

TextField *field(const QString &label, QWidget *parent, const QString &name)
{
    auto *edit = new TextField(label, parent);
    edit->setObjectName(name);
    return edit;
}

} // namespace

AddAccount::AddAccount(MailStore *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("addAccount"));
    setWindowTitle(tr("Add an email account"));
    setModal(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // Tab goes to the controls; the area scrolls to the one with the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(0);

    // The build functions create their pages without a parent, and the stack takes ownership of
    // them in addWidget.
    m_pages = new QStackedWidget(content);
    m_emailPage = buildEmailPage();
    m_passwordPage = buildPasswordPage();
    m_browserPage = buildBrowserPage();
    m_pages->addWidget(m_emailPage);
    m_pages->addWidget(m_passwordPage);
    m_pages->addWidget(m_browserPage);
    column->addWidget(m_pages);

    m_errorLabel = errorLabel(QStringLiteral("addAccountError"), content);
    m_errorLabel->setFont(homeFont(13));
    column->addSpacing(10);
    column->addWidget(m_errorLabel);
    column->addSpacing(16);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_back = new QPushButton(tr("Back"), content);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setProperty("kind", QStringLiteral("text"));
    // Going back keeps what was typed on both pages; only the error goes, since it belongs to the
    // step being left.
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (m_busy)
            return;
        setError(QString());
        setStep(Step::Email);
    });
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    m_cancel = new QPushButton(tr("Cancel"), content);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("kind", QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, &AddAccount::reject);
    buttons->addWidget(m_cancel);
    m_main = new QPushButton(content);
    m_main->setObjectName(QStringLiteral("mainButton"));
    m_main->setProperty("kind", QStringLiteral("filled"));
    // The caption is emptied while a task runs, so the minimum width keeps the button from
    // shrinking around the ring.
    m_main->setMinimumWidth(104);
    // Return in the address and password fields starts the step through returnPressed. A default
    // button would answer the same key press as well.
    m_main->setDefault(false);
    m_main->setAutoDefault(false);
    auto *ringLayout = new QHBoxLayout(m_main);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    m_ring = new ProgressRing(16, m_main);
    m_ring->setColor(Qt::white);
    m_ring->hide();
    ringLayout->addWidget(m_ring, 0, Qt::AlignCenter);
    connect(m_main, &QPushButton::clicked, this, &AddAccount::mainButton);
    buttons->addWidget(m_main);
    column->addLayout(buttons);

    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    // At most 480 wide, with a margin to the screen's edge.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1200, 800);
    // Small screens get a narrower margin. At 1200 wide the margin is 32 and up to 1136 is
    // allowed, so the text width normally decides; at 400 wide the margin is 12 and the dialog
    // gets at most 376.
    const int margin = available.width() >= 600 ? 32 : 12;
    setFixedWidth(std::min(textWidth(480, parent), available.width() - 2 * margin));
    // Only the height is left flexible: the dialog follows its page up to this limit, and beyond
    // it the scroll area takes over.
    setMaximumHeight(available.height() - 2 * margin);
    // This has to come last, because setStep() uses the pages, the address field and the buttons
    // created above.
    setStep(Step::Email);
}

QWidget *AddAccount::buildEmailPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pageTitle(tr("Add an email account"),
                                tr("Its mail appears in Pellmora on all your devices."), page));
    column->addSpacing(18);
    m_address = field(tr("Email address"), page, QStringLiteral("addressField"));
    m_address->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    // The fields stay enabled during a task, unlike the three buttons, so Return has to check
    // m_busy itself or a second lookup would start beside the first.
    connect(m_address, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            run([this] { return continueTask(); });
    });
    column->addWidget(m_address);
    column->addSpacing(14);
    auto *chips = new QWidget(page);
    auto *flow = new FlowLayout(chips, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const ProviderChoice &choice : providerChoices()) {
        // The untranslated name is the key: it names the chip object and is what pickProvider()
        // compares. Only the caption of "Other" is translated, so the caption must not be used for
        // the lookup.
        const QString name = QString::fromLatin1(choice.name);
        auto *chip =
            new ProviderChip(name == u"Other" ? tr(choice.name) : name, QColor(QLatin1String(choice.colour)), chips);
        chip->setObjectName(QStringLiteral("chip:") + name);
        chip->setToolTip(tr(choice.tooltip));
        connect(chip, &QAbstractButton::clicked, this, [this, name] { pickProvider(name); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return page;
}

QWidget *AddAccount::buildPasswordPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The title is left empty here, and its label is kept so that setStep() can put the address
    // into it.
    column->addWidget(pageTitle(QString(), tr("Enter the password for this mailbox."), page, &m_passwordTitle));
    column->addSpacing(14);
    m_help = new HelpBox(page);
    // The address has already passed the check in HelpBox::setHelp(), which stores nothing that is
    // not a web address.
    connect(m_help, &HelpBox::linkClicked, this, [](const QString &address) { openInBrowser(QUrl(address)); });
    column->addWidget(m_help);
    column->addSpacing(10);

    m_password = field(tr("Password or app password"), page, QStringLiteral("passwordField"));
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_eye = m_password->addAction(eyeIcon(false, sub()), QLineEdit::TrailingPosition);
    m_eye->setObjectName(QStringLiteral("passwordEye"));
    connect(m_eye, &QAction::triggered, this, [this] { setPasswordHidden(!m_passwordHidden); });
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        if (!m_busy)
            run([this] { return connectTask(); });
    });
    column->addWidget(m_password);
    column->addSpacing(6);

    m_settingsToggle = new QPushButton(tr("Server settings"), page);
    m_settingsToggle->setObjectName(QStringLiteral("serverSettingsToggle"));
    m_settingsToggle->setProperty("kind", QStringLiteral("text"));
    connect(m_settingsToggle, &QPushButton::clicked, this, [this] { setSettingsShown(!m_settingsShown); });
    column->addWidget(m_settingsToggle, 0, Qt::AlignLeft);

    m_settings = new QWidget(page);
    m_settings->setObjectName(QStringLiteral("serverSettings"));
    auto *settings = new QVBoxLayout(m_settings);
    settings->setContentsMargins(0, 4, 0, 0);
    settings->setSpacing(8);
    m_username = field(tr("Username"), m_settings, QStringLiteral("usernameField"));
    settings->addWidget(m_username);
    // Host and port are references to the member pointers, so one helper creates both server rows
    // and fills in the members. The stretch of 3 to 1 gives the host three quarters of the shared
    // width.
    const auto serverRow = [this, settings](TextField *&host, TextField *&port, const QString &hostLabel,
                                            const QString &hostName, const QString &portName) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        host = field(hostLabel, m_settings, hostName);
        port = field(tr("Port"), m_settings, portName);
        port->setInputMethodHints(Qt::ImhDigitsOnly);
        row->addWidget(host, 3);
        row->addWidget(port, 1);
        settings->addLayout(row);
    };
    serverRow(m_imapHost, m_imapPort, tr("IMAP server"), QStringLiteral("imapHostField"),
              QStringLiteral("imapPortField"));
    serverRow(m_smtpHost, m_smtpPort, tr("SMTP server"), QStringLiteral("smtpHostField"),
              QStringLiteral("smtpPortField"));
    // These are starting values only: fillFromDiscovery() writes both ports again before the
    // password page is shown.
    m_imapPort->setText(QStringLiteral("993"));
    m_smtpPort->setText(QStringLiteral("587"));
    m_smtpSsl = new QCheckBox(tr("SMTP uses SSL (usually port 465)"), m_settings);
    m_smtpSsl->setObjectName(QStringLiteral("smtpSslBox"));
    settings->addWidget(m_smtpSsl);
    column->addWidget(m_settings);
    // Both setters are called rather than relying on the member defaults, as they also set the
    // icons, the tooltip and the echo mode. They need the widgets created above.
    setSettingsShown(false);
    setPasswordHidden(true);
    return page;
}

QWidget *AddAccount::buildBrowserPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *icon = new QLabel(page);
    icon->setPixmap(glyphPixmap(Glyph::OpenInNew, 40, brand(), devicePixelRatioF()));
    column->addWidget(icon);
    QLabel *title = nullptr;
    column->addWidget(pageTitle(tr("Finish in your browser"), QString(), page, &title));
    // pageTitle() hands out only its heading, so the line below is found by its object name
    // through their common parent. The search must come before the renaming on the next line.
    m_browserLine = title->parentWidget()->findChild<QLabel *>(QStringLiteral("pageLine"));
    m_browserLine->setObjectName(QStringLiteral("browserLine"));
    column->addStretch(1);
    return page;
}

void AddAccount::pickProvider(const QString &name)
{
    for (const ProviderChoice &choice : providerChoices()) {
        if (name == QLatin1String(choice.name)) {
            m_address->setText(QString::fromLatin1(choice.fill));
            m_address->setFocus(Qt::OtherFocusReason);
            m_address->setCursorPosition(0);
            return;
        }
    }
}

// Shows a step and refreshes everything that depends on it. It is also called with the unchanged
// step by setBusy(), so it must stay harmless to repeat; each call moves the focus back to the
// step's field.
void AddAccount::setStep(Step step)
{
    m_step = step;
    // The current page must be switched before the loop below, which compares each page with it. A
    // page with the Ignored policy does not count in the stack's size hint.
    m_pages->setCurrentWidget(step == Step::Email ? m_emailPage : step == Step::Password ? m_passwordPage : m_browserPage);
    // The stack is as tall as the page shown, not as the tallest.
    for (QWidget *page : {m_emailPage, m_passwordPage, m_browserPage})
        page->setSizePolicy(QSizePolicy::Preferred, page == m_pages->currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_back->setVisible(step == Step::Password);
    // While busy the caption stays empty, so that only the ring shows in the button. A step that
    // changes during a task therefore gets its caption when setBusy(false) calls this again.
    m_main->setText(m_busy ? QString() : step == Step::Email ? tr("Continue")
                                       : step == Step::Password ? tr("Connect")
                                                                : tr("Done"));
    if (step == Step::Password) {
        m_passwordTitle->setText(m_address->text().trimmed());
        m_password->setFocus(Qt::OtherFocusReason);
    } else if (step == Step::Email) {
        m_address->setFocus(Qt::OtherFocusReason);
    } else {
        m_browserLine->setText(tr("Sign in to %1 and allow Pellmora to read and send your mail. Then come back here; "
                                  "the account appears automatically.")
                                   .arg(m_providerName));
    }
    adjustSize();
}

// The flag is set first because setStep() reads it to choose between the caption and the empty
// text. Chips and text fields are not disabled here.
void AddAccount::setBusy(bool busy)
{
    m_busy = busy;
    m_back->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_main->setEnabled(!busy);
    m_ring->setVisible(busy);
    setStep(m_step);
}

// An empty text hides the label, so the same call shows and clears an error. The size is adjusted
// because the label takes part in the dialog's height.
void AddAccount::setError(const QString &error)
{
    m_error = error;
    m_errorLabel->setText(error);
    m_errorLabel->setVisible(!error.isEmpty());
    adjustSize();
}

void AddAccount::setSettingsShown(bool shown)
{
    m_settingsShown = shown;
    m_settings->setVisible(shown);
    m_settingsToggle->setIcon(QIcon(chevron(shown, devicePixelRatioF())));
    // The first call comes from buildPasswordPage(), when the rest of the dialog does not exist
    // yet; the size is only worth adjusting once it is on screen.
    if (isVisible())
        adjustSize();
}

void AddAccount::setPasswordHidden(bool hidden)
{
    m_passwordHidden = hidden;
    m_password->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // The icon shows the action, not the state: a plain eye while the password is hidden, a
    // crossed one while it can be read.
    m_eye->setIcon(eyeIcon(!hidden, sub()));
    m_eye->setToolTip(hidden ? tr("Show password") : tr("Hide password"));
    m_eye->setText(m_eye->toolTip());
}

// Escape and the window's close button also end up here, so this check keeps the dialog open while
// a task runs, in addition to the disabled Cancel button.
void AddAccount::reject()
{
    if (!m_busy)
        QDialog::reject();
}

void AddAccount::mainButton()
{
    if (m_busy)
        return;
    switch (m_step) {
    case Step::Email:
        run([this] { return continueTask(); });
        return;
    case Step::Password:
        run([this] { return connectTask(); });
        return;
    case Step::Browser: {
        // The store is copied to a local first, so that nothing after accept() depends on this
        // dialog. The sync then looks for the mailbox that was allowed in the browser.
        MailStore *store = m_store;
        accept();
        store->sync();
        return;
    }
    }
}

// Copies the discovery answer into the password page, replacing earlier edits of the server
// settings. Each value is checked for its JSON type, so a missing or odd one falls back instead of
// failing.
void AddAccount::fillFromDiscovery(const QJsonObject &found)
{
    const auto text = [&found](QStringView key, const QString &fallback = {}) {
        const QJsonValue value = found.value(key);
        return value.isString() ? value.toString() : fallback;
    };
    const auto port = [&found](QStringView key, int fallback) {
        const QJsonValue value = found.value(key);
        // A number such as 465 becomes "465". A string, a missing key or a fraction such as 993.5
        // gives the fallback, the last because toInteger() accepts whole values only.
        return value.isDouble() ? QString::number(value.toInteger(fallback)) : QString::number(fallback);
    };
    m_imapHost->setText(text(u"imap_host"));
    m_imapPort->setText(port(u"imap_port", 993));
    m_smtpHost->setText(text(u"smtp_host"));
    m_smtpPort->setText(port(u"smtp_port", 587));
    m_smtpSsl->setChecked(found.value(u"smtp_ssl").isBool() && found.value(u"smtp_ssl").toBool());
    // Without a username in the answer the trimmed address is used as the login name.
    m_username->setText(text(u"username", m_address->text().trimmed()));
    m_help->setHelp(text(u"help"), text(u"help_url"));
    // Guessed settings are opened for the user to check; otherwise they stay folded away.
    setSettingsShown(found.value(u"guessed").isBool() && found.value(u"guessed").toBool());
}

// Starts a task and returns at its first wait. Nobody awaits the outer coroutine, so every
// exception has to be caught inside it, or the failure would go unseen.
void AddAccount::run(std::function<QCoro::Task<void>()> task)
{
    // The dialog and the task are passed as parameters, not captured: a coroutine keeps its
    // parameters in its frame, while a lambda's captures would die with the temporary lambda. This
    // also keeps the task's own closure alive until it ends.
    [](QPointer<AddAccount> self, std::function<QCoro::Task<void>()> task) -> QCoro::Task<void> {
        self->setBusy(true);
        self->setError(QString());
        QString error;
        try {
            co_await task();
        } catch (const AccountError &e) {
            error = e.message();
        } catch (const TimedOut &) {
            error = timedOutText();
        } catch (...) {
            error = notReachedText();
        }
        if (!self)
            co_return;
        // Also runs after a success, where it gives the new step its caption and enables the
        // buttons again.
        self->setBusy(false);
        if (!error.isEmpty())
            self->setError(error);
    }(QPointer<AddAccount>(this), std::move(task));
}

// The first step: validates the address, asks discovery and chooses the branch. Errors are thrown
// with a text ready for display, which run() puts into the error line; a plain return leaves the
// dialog on whatever step is set.
QCoro::Task<void> AddAccount::continueTask()
{
    QPointer<AddAccount> self(this);
    MailStore *store = m_store;
    const QString address = m_address->text().trimmed();
    if (!isPlausibleAddress(address))
        throw AccountError(tr("Enter a valid email address."));
    const QJsonObject found = co_await MailboxApi::discoverMailbox(store, address);
    if (!self)
        co_return;
    const QString provider = found.value(u"provider").toString();
    // An answer without a provider gives an empty string here and so takes the password branch,
    // like any unknown provider.
    if (provider != u"microsoft" && provider != u"google") {
        fillFromDiscovery(found);
        setStep(Step::Password);
        co_return;
    }
    // Only an explicit false stops the sign-in; when the key is missing it goes ahead.
    if (found.value(u"oauth").isBool() && !found.value(u"oauth").toBool())
        throw AccountError(tr("This sign-in is not available right now."));
    // The disclosure must be accepted before the sign-in is started. Declining is not an error:
    // the email page stays, and run() ends the busy state.
    if (provider == u"google") {
        const bool yes = co_await confirmGoogle(found.value(u"disclosure").toString());
        if (!self || !yes)
            co_return;
    }
    const QUrl page = co_await MailboxApi::startOAuth(store, provider);
    if (!self)
        co_return;
    // A browser that cannot be opened is not reported apart: the page says what to do next.
    openInBrowser(page);
    // The name has to be set before setStep(), which builds the browser page's sentence from it.
    m_providerName = provider == u"google" ? QStringLiteral("Google") : QStringLiteral("Microsoft");
    setStep(Step::Browser);
}

QCoro::Task<void> AddAccount::connectTask()
{
    QPointer<AddAccount> self(this);
    MailStore *store = m_store;
    // The password is not trimmed, as spaces may belong to it.
    if (m_password->text().isEmpty())
        throw AccountError(tr("Enter the password for this mailbox."));
    // All fields are read before the wait below, so the request and the later notice match what
    // was on screen when the step began.
    ImapForm form;
    form.address = m_address->text();
    form.username = m_username->text();
    form.password = m_password->text();
    form.imapHost = m_imapHost->text();
    form.imapPort = m_imapPort->text();
    form.smtpHost = m_smtpHost->text();
    form.smtpPort = m_smtpPort->text();
    form.smtpSsl = m_smtpSsl->isChecked();
    const QJsonObject request = imapRequest(form);
    const QString address = form.address.trimmed();
    co_await MailboxApi::addImapMailbox(store, request);
    if (!self)
        co_return;
    // The notice goes to the parent's window, because this dialog is closed by then. Without a
    // parent there is no notice.
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    // Cleared directly, so that handlers called by accept() already see an idle dialog. If the
    // dialog still exists afterwards, run() does the full setBusy(false).
    m_busy = false;
    accept();
    if (window)
        showNotice(window, tr("%1 is connected. Its mail appears in a minute.").arg(address));
}

// Asks for consent in a second dialog on top of this one and waits for it without blocking the
// event loop. The result is true only for the confirm button; Cancel and Escape count as no.
QCoro::Task<bool> AddAccount::confirmGoogle(QString disclosure)
{
    QPointer<AddAccount> self(this);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("googleDisclosure"));
    dialog->setWindowTitle(tr("Connect Gmail"));
    dialog->setWindowModality(Qt::WindowModal);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);
    auto *title = plainLabel(tr("Connect Gmail"), dialog);
    title->setFont(homeFont(19, QFont::Bold));
    column->addWidget(title);
    auto *text = plainLabel(disclosure, dialog);
    text->setObjectName(QStringLiteral("disclosureText"));
    text->setWordWrap(true);
    // A wrapping label has no natural width, so a fixed one lets its height follow from the length
    // of the text.
    text->setFixedWidth(420);
    text->setFont(homeFont(13.5));
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *no = new QPushButton(tr("Cancel"), dialog);
    no->setObjectName(QStringLiteral("cancelButton"));
    no->setProperty("kind", QStringLiteral("text"));
    auto *yes = new QPushButton(tr("Continue to Google"), dialog);
    yes->setObjectName(QStringLiteral("confirmButton"));
    yes->setProperty("kind", QStringLiteral("filled"));
    buttons->addWidget(no);
    buttons->addWidget(yes);
    column->addLayout(buttons);
    connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    const int result = co_await awaitDialog(dialog);
    // When this dialog was destroyed during the wait the answer is no, whatever the result code
    // says.
    co_return self && result == QDialog::Accepted;
}

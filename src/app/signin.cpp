/*
 * Builds the sign-in screen once and then keeps it in step with the mail store. The constructor
 * has buildColumn create the widgets, copies the address and server from the store, and connects
 * the store's change signal to refresh, which sets texts, visibility and the button's state from
 * then on. Two flags mark the fields that the user or prefill has changed, so that refresh leaves
 * those alone. submit hands the fields to the store's login, and refresh shows the status the
 * store then holds. Actions that wait for a dialog or a coroutine hold a QPointer, since the
 * screen may be gone when they finish.
 */
#include "signin.h"

#include "accessibility.h"
#include "confirmdialog.h"
#include "errors.h"
#include "glyphs.h"
#include "mailstore.h"
#include "notice.h"
#include "plaintext.h"
#include "progressring.h"
#include "switchdialog.h"
#include "textfield.h"
#include "textscale.h"
#include "theme.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kColumnWidth = 420;
constexpr int kMargin = 24;

QLabel *centredLabel(QWidget *parent, const QString &name, const QString &text, const QString &tone = {})
{
    auto *label = plainLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    // Without a tone the property stays unset instead of holding an empty string.
    if (!tone.isEmpty())
        label->setProperty("tone", tone);
    return label;
}

} // namespace

SignIn::SignIn(MailStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("signIn"));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("signInScroll"));
    scroll->setWidgetResizable(true);
    // Tab goes to the controls; the area scrolls to the one with the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);

    // The column stays centred in whatever room the window gives it.
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    // The column takes 100 of 102 shares of the width until it reaches its maximum; the room left
    // over then goes to the two equal stretches, which centres it.
    centre->addWidget(buildColumn(), 100);
    centre->addStretch(1);
    rows->addStretch(1);
    rows->addLayout(centre);
    rows->addStretch(1);
    // The content gets its complete layout before it is handed over, because a scroll area does
    // not show a widget properly whose layout is added afterwards.
    scroll->setWidget(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Giving this screen the focus puts the caret in the address field. The field exists only once
    // buildColumn has run, as do all the widgets that refresh uses below.
    setFocusProxy(m_address);
    // setText does not emit textEdited, so filling the fields here leaves both edited flags false
    // and refresh can still replace the texts.
    m_address->setText(m_store->email);
    m_server->setText(m_store->server);
    connect(m_store, &MailStore::changed, this, &SignIn::refresh);
    refresh();
}

// Creates every control and stores those that refresh changes later in members. Visibility is not
// decided here; the constructor calls refresh for that once the column is in place.
QWidget *SignIn::buildColumn()
{
    const ServiceOrigins &origins = m_store->origins();
    const QString host = origins.productionHost();

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("signInColumn"));
    column->setMaximumWidth(kColumnWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(0);

    auto *mark = new QLabel(column);
    mark->setObjectName(QStringLiteral("mailMark"));
    mark->setAlignment(Qt::AlignHCenter);
    mark->setPixmap(glyphPixmap(Glyph::MailRead, 64, brand(), devicePixelRatioF()));
    layout->addWidget(mark);
    layout->addSpacing(18);

    auto *title = centredLabel(column, QStringLiteral("title"), tr("Welcome to Pellmora"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(textSized(28));
    titleFont.setWeight(QFont::ExtraBold);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addSpacing(6);
    layout->addWidget(
        centredLabel(column, QStringLiteral("subtitle"), tr("All your mail, in one place."), QStringLiteral("sub")));
    layout->addSpacing(28);

    m_address = new TextField(tr("Email"), column);
    m_address->setObjectName(QStringLiteral("addressField"));
    m_address->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    layout->addWidget(m_address);
    auto *note = plainLabel(tr("Your @%1 address or your recovery email").arg(host), column);
    note->setObjectName(QStringLiteral("addressNote"));
    note->setProperty("tone", QStringLiteral("sub"));
    note->setWordWrap(true);
    note->setContentsMargins(12, 4, 12, 0);
    QFont noteFont = note->font();
    noteFont.setPixelSize(textSized(12));
    note->setFont(noteFont);
    layout->addWidget(note);
    layout->addSpacing(12);

    m_password = new TextField(tr("Password"), column);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_password);

    // Service "error" texts land here.
    m_status = plainLabel(QString(), column);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setProperty("tone", QStringLiteral("error"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setContentsMargins(2, 12, 2, 0);
    layout->addWidget(m_status);
    layout->addSpacing(18);

    m_signIn = new QPushButton(tr("Sign in"), column);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    // refresh empties the button's text while the store is syncing, so this name is what still
    // identifies the button to a screen reader.
    m_signIn->setAccessibleName(tr("Sign in"));
    m_signIn->setProperty("kind", QStringLiteral("filled"));
    m_signIn->setMinimumHeight(42);
    m_signIn->setCursor(Qt::PointingHandCursor);
    // A layout inside the button keeps the ring in the middle at any button width, in the place
    // where the label stands when the ring is hidden.
    auto *ringLayout = new QHBoxLayout(m_signIn);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    m_ring = new ProgressRing(18, m_signIn);
    m_ring->setObjectName(QStringLiteral("signInRing"));
    m_ring->setColor(onBrand());
    ringLayout->addWidget(m_ring, 0, Qt::AlignCenter);
    layout->addWidget(m_signIn);
    layout->addSpacing(10);

    auto *create = textButton(QStringLiteral("createAccountButton"), tr("Create a Pellmora account"));
    connect(create, &QPushButton::clicked, this, [this] { openPage(QStringLiteral("/signup/")); });
    layout->addWidget(create);
    auto *forgot = textButton(QStringLiteral("forgotPasswordButton"), tr("Forgot password?"));
    connect(forgot, &QPushButton::clicked, this, [this] { openPage(QStringLiteral("/password-reset/")); });
    layout->addWidget(forgot);

    m_serverSettings = textButton(QStringLiteral("serverSettingsButton"), tr("Server settings"));
    connect(m_serverSettings, &QPushButton::clicked, this, &SignIn::toggleServerSettings);
    layout->addWidget(m_serverSettings);

    // The server field sits in a frame of its own so it brings its spacing when shown.
    m_serverBox = new QWidget(column);
    auto *serverLayout = new QVBoxLayout(m_serverBox);
    serverLayout->setContentsMargins(0, 2, 0, 10);
    m_server = new TextField(tr("Server URL"), m_serverBox);
    m_server->setObjectName(QStringLiteral("serverField"));
    m_server->setHint(origins.production);
    m_server->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    serverLayout->addWidget(m_server);
    layout->addWidget(m_serverBox);

    m_switch = textButton(QStringLiteral("switchButton"), tr("Switch to %1").arg(host));
    m_switch->setIcon(glyphIcon(Glyph::Swap, brand()));
    connect(m_switch, &QPushButton::clicked, this, &SignIn::switchServer);
    layout->addWidget(m_switch);

    m_savedDemo = textButton(QStringLiteral("savedDemoButton"), tr("Open saved local demo"));
    m_savedDemo->setIcon(glyphIcon(Glyph::History, brand()));
    connect(m_savedDemo, &QPushButton::clicked, this, [this] { openSavedDemo(); });
    layout->addWidget(m_savedDemo);

    m_remove = textButton(QStringLiteral("removeLocalDataButton"), tr("Remove saved mail from this device"));
    connect(m_remove, &QPushButton::clicked, this, &SignIn::askRemoveLocalData);
    layout->addWidget(m_remove);

    layout->addSpacing(28);
    auto *footnote = centredLabel(column, QStringLiteral("footnote"),
                                  tr("Your connected accounts follow you across devices."), QStringLiteral("faint"));
    layout->addWidget(footnote);
    layout->addSpacing(6);
    auto *privacy = textButton(QStringLiteral("privacyButton"), tr("Privacy policy"));
    connect(privacy, &QPushButton::clicked, this, [this] { openPage(QStringLiteral("/privacy/")); });
    layout->addWidget(privacy);
    auto *deletion = textButton(QStringLiteral("deletionInfoButton"), tr("Account deletion information"));
    connect(deletion, &QPushButton::clicked, this, [this] { openPage(QStringLiteral("/account/deletion-info/")); });
    layout->addWidget(deletion);

    // textEdited reports only changes made by the user, unlike textChanged, so the setText calls
    // in refresh do not set these flags themselves.
    connect(m_address, &QLineEdit::textEdited, this, [this] { m_addressEdited = true; });
    connect(m_server, &QLineEdit::textEdited, this, [this] { m_serverEdited = true; });
    connect(m_address, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    // Return reaches submit even while the sign-in button is disabled, which is why submit checks
    // for a running sync itself.
    connect(m_password, &QLineEdit::returnPressed, this, &SignIn::submit);
    connect(m_signIn, &QPushButton::clicked, this, &SignIn::submit);

    // A button's label is never cut: a longer translation widens the column.
    column->ensurePolished();
    int widest = 0;
    // The text buttons are found here because adding them to the layout made them children of the
    // column. All buttons must therefore be added before this loop, and the sign-in button must
    // still have its label.
    for (const QPushButton *button : column->findChildren<QPushButton *>())
        widest = std::max(widest, button->sizeHint().width());
    // The limit stays at 420 until a button needs more than 372 pixels, as the margins take 48. A
    // button 400 wide raises it to 448.
    column->setMaximumWidth(std::max(kColumnWidth, widest + 2 * kMargin));
    return column;
}

QPushButton *SignIn::textButton(const QString &name, const QString &label)
{
    // Made without a parent: the caller must add the button to the column's layout, which gives it
    // its owner.
    auto *button = new QPushButton(label);
    button->setObjectName(name);
    button->setProperty("kind", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void SignIn::openPage(const QString &path)
{
    // Always the production site's pages, whatever origin the store uses.
    QDesktopServices::openUrl(QUrl(m_store->origins().productionPage(path)));
}

bool SignIn::serverShown() const
{
    // The user's choice to open the settings counts only while the store is on a legacy server.
    // The flag is kept in the meantime, so the field comes back if the store returns to such a
    // server.
    return m_serverSettingsShown && m_store->isLegacyServer();
}

// Copies the store's state into the widgets. It runs on each change signal and after local changes
// to the flags, so it must give the same result when called again with nothing new.
void SignIn::refresh()
{
    const MailStore &store = *m_store;
    // Equal text is not set again, because setText would move the caret to the end and drop the
    // selection and undo history.
    if (!m_addressEdited && m_address->text() != store.email)
        m_address->setText(store.email);
    if (!m_serverEdited && m_server->text() != store.server)
        m_server->setText(store.server);

    // Every failure is read out: as the line shows, or when it changes while shown.
    const bool news = store.status != m_status->text() && !store.status.isEmpty();
    // The comparison above has to come before this line, since afterwards the label already holds
    // the new text. A failure with the same words is announced again only if the status was empty
    // or different in between.
    m_status->setText(store.status);
    if (news)
        Accessibility::announce(m_status, store.status);
    m_status->setVisible(!store.status.isEmpty());

    m_signIn->setEnabled(!store.syncing);
    m_signIn->setText(store.syncing ? QString() : tr("Sign in"));
    m_ring->setVisible(store.syncing);

    const bool legacy = store.isLegacyServer();
    m_serverSettings->setVisible(legacy);
    // Uses the same test as submit, so a server address is sent exactly when its field is on
    // offer.
    m_serverBox->setVisible(serverShown());
    m_switch->setVisible(legacy);
    m_savedDemo->setVisible(store.productionProfile && store.savedLegacyProfile);
    m_remove->setVisible(!store.email.isEmpty());
}

void SignIn::submit()
{
    if (m_store->syncing)
        return;
    // A server typed earlier and then hidden is not used: with the settings closed, login gets an
    // empty string in its place.
    const QString server = serverShown() ? m_server->text() : QString();
    m_store->login(m_address->text(), m_password->text(), server);
}

void SignIn::prefill(const QString &address, const QString &server)
{
    m_address->setText(address);
    // Set by hand because setText does not emit textEdited. Without the flag, the refresh below
    // would put the store's address back over the one given here.
    m_addressEdited = true;
    if (!server.isEmpty()) {
        m_server->setText(server);
        m_serverEdited = true;
        // Only a non-empty server opens the settings; an empty one leaves the field, its flag and
        // the settings as they were.
        m_serverSettingsShown = true;
    }
    refresh();
}

void SignIn::toggleServerSettings()
{
    m_serverSettingsShown = !m_serverSettingsShown;
    // The field's box is made visible before the focus moves to it. When the settings close, or
    // the store is not on a legacy server, the focus is left alone.
    refresh();
    if (serverShown())
        m_server->setFocus(Qt::OtherFocusReason);
}

void SignIn::switchServer()
{
    QPointer<SignIn> self(this);
    confirmSwitchToProduction(this, m_store, [self] {
        if (!self)
            return;
        self->m_server->setText(self->m_store->server);
        // Clearing the flag lets the server field follow the store again, dropping whatever the
        // user had typed there before the switch.
        self->m_serverEdited = false;
    });
}

void SignIn::askRemoveLocalData()
{
    QPointer<SignIn> self(this);
    ConfirmDialog::ask(this, tr("Remove data from this device?"),
                       tr("This deletes saved messages and offline drafts from this device. "
                          "Drafts that have not synced cannot be recovered."),
                       tr("Cancel"), tr("Remove local data"), ConfirmDialog::Destructive,
                       [self] {
                           // The task is not awaited: QCoro starts the coroutine at the call and
                           // it runs on by itself, which is why removeLocalData must deal with its
                           // own failures.
                           if (self)
                               self->removeLocalData();
                       });
}

QCoro::Task<void> SignIn::removeLocalData()
{
    QPointer<SignIn> self(this);
    std::exception_ptr failure;
    try {
        co_await m_store->forgetDevice();
    } catch (...) {
        // The exception is kept for later, because whether this screen still exists has to be
        // checked before a notice can be shown on it.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        showNotice(this, failureText(failure), NoticeKind::Failure);
        co_return;
    }
    // Reached only on success; after a failure the typed address and password stay for another
    // try. Both fields are emptied here because refresh skips an edited address and never touches
    // the password.
    m_address->clear();
    m_password->clear();
    // From here on the address follows the store again.
    m_addressEdited = false;
}

QCoro::Task<void> SignIn::openSavedDemo()
{
    QPointer<SignIn> self(this);
    std::exception_ptr failure;
    try {
        co_await m_store->returnToSavedLegacyProfile();
    } catch (...) {
        failure = std::current_exception();
    }
    // Success needs nothing here, since any change of the store reaches the screen through
    // refresh.
    if (self && failure)
        showNotice(this, failureText(failure), NoticeKind::Failure);
}

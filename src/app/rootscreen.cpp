#include "rootscreen.h"

#include "appearance.h"
#include "home/home.h"
#include "keychainvault.h"
#include "mailstore.h"
#include "signin.h"
#include "theme.h"

#include <QApplication>
#include <QVBoxLayout>

RootScreen::RootScreen(std::unique_ptr<MailStore> store, Appearance *appearance, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_appearance(appearance ? appearance : Appearance::instance())
{
    setObjectName(QStringLiteral("root"));
    setWindowTitle(QStringLiteral("Pellmora"));
    if (!m_store)
        m_store = std::make_unique<MailStore>(std::make_unique<KeychainVault>());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pellmoraTheme(m_appearance->isDark());
    decide();
}

RootScreen::~RootScreen()
{
    if (m_appearance)
        disconnect(m_appearance, nullptr, this, nullptr);
    // Stop observing first: disposing aborts calls in flight, and the work they
    // end announces; a decision now would build a screen inside this dying one.
    disconnect(m_store.get(), nullptr, this, nullptr);
    delete m_screen;
    // Work still running on the store finds it gone (its QPointer checks) rather
    // than freed memory: it is deleted from the event loop.
    m_store->dispose();
    m_store.release()->deleteLater();
}

void RootScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    connect(m_appearance, &Appearance::changed, this, &RootScreen::brightnessChanged);
    connect(m_appearance, &Appearance::textSizeChanged, this, [this] { brightnessChanged(m_appearance->isDark()); });
    connect(m_store.get(), &MailStore::changed, this, &RootScreen::decide);
    start();
}

QCoro::Task<void> RootScreen::start()
{
    QPointer<RootScreen> self(this);
    co_await m_store->init();
    if (!self)
        co_return;
    m_started = true;
    Q_EMIT started();
}

void RootScreen::decide()
{
    const bool signedIn = m_store->token.has_value();
    if (m_screen && (signedIn ? qobject_cast<MailHome *>(m_screen) != nullptr : qobject_cast<SignIn *>(m_screen) != nullptr))
        return;
    rebuild();
}

void RootScreen::rebuild()
{
    QWidget *focus = QApplication::focusWidget();
    const bool hadFocus = !focus || (m_screen && m_screen->isAncestorOf(focus)) || focus == this;
    if (QWidget *old = m_screen) {
        // The old screen may be the caller (a slot of it announced the change): retire it from the event loop.
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    if (m_store->token)
        m_screen = new MailHome(m_store.get(), this);
    else
        m_screen = new SignIn(m_store.get(), this);
    layout()->addWidget(m_screen);
    m_screen->show();
    if (hadFocus)
        m_screen->setFocus(Qt::OtherFocusReason);
}

void RootScreen::brightnessChanged(bool dark)
{
    pellmoraTheme(dark);
    rebuild();
}

#include "messagewindowapp.h"

#include "appearance.h"
#include "compose/compose.h"
#include "compose/replies.h"
#include "errors.h"
#include "extrawindows.h"
#include "mailstore.h"
#include "mainchannel.h"
#include "messagewindows.h"
#include "notice.h"
#include "outbox.h"
#include "plaintext.h"
#include "preferences.h"
#include "progressring.h"
#include "reading/reader.h"
#include "textscale.h"
#include "theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

QString notReachedText()
{
    return QCoreApplication::translate("Errors", "Could not reach Pellmora. Try again.");
}

} // namespace

MessageWindowApp::MessageWindowApp(MessageWindowArguments arguments, std::unique_ptr<MailStore> store,
                                   Appearance *appearance, QWidget *parent)
    : QWidget(parent)
    , m_arguments(std::move(arguments))
    , m_store(std::move(store))
    , m_appearance(appearance ? appearance : Appearance::instance())
    , m_id(Record(m_arguments.message).id().value_or(0))
{
    setObjectName(QStringLiteral("messageWindow"));
    // A send from here syncs; the main window announces the mail that brings.
    m_store->announcesNewMail = false;
    setAttribute(Qt::WA_StyledBackground);
    // The theme is the application's: set it again only when it is not the
    // current brightness, since a new style sheet restyles every window.
    if (isDark() != m_appearance->isDark())
        pellmoraTheme(m_appearance->isDark());
    setStyleSheet(QStringLiteral("QWidget#messageWindow { background: %1; }").arg(canvas().name()));

    m_stack = new QStackedLayout(this);
    m_waiting = new QWidget(this);
    auto *column = new QVBoxLayout(m_waiting);
    column->addStretch();
    m_ring = new ProgressRing(28, m_waiting);
    column->addWidget(m_ring, 0, Qt::AlignHCenter);
    m_text = plainLabel(QString(), m_waiting);
    m_text->setObjectName(QStringLiteral("windowText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(scaledFontSizes(QStringLiteral("color: %1; font-size: 15px;").arg(sub().name())));
    column->addWidget(m_text);
    column->addStretch();
    m_stack->addWidget(m_waiting);

    // Only the main window writes saved mail and syncs: drafts written here go to it.
    m_store->handsDraftsToMain = true;
    connect(m_appearance, &Appearance::changed, this, &MessageWindowApp::brightnessChanged);
    connect(m_appearance, &Appearance::textSizeChanged, this, [this] { brightnessChanged(m_appearance->isDark()); });
    connect(m_store.get(), &MailStore::changed, this, &MessageWindowApp::follow);

    // The argument is all the window needs to show the message; the session
    // and the saved mail are read once the window is up, off the opening's path.
    MessageWindows::showArgument(m_store.get(), m_arguments);
    m_reported = {Record(m_arguments.message).isTrue(u"is_read"), Record(m_arguments.message).isTrue(u"flagged")};
    m_started = true;
    rebuild();
    QTimer::singleShot(0, this, [this] { start(); });
}

MessageWindowApp::~MessageWindowApp()
{
    m_life.reset();
    if (m_appearance)
        disconnect(m_appearance, nullptr, this, nullptr);
    disconnect(m_store.get(), nullptr, this, nullptr);
    delete m_reader;
    // Requests still running find the store gone rather than freed memory.
    m_store->dispose();
    m_store.release()->deleteLater();
}

QCoro::Task<void> MessageWindowApp::start()
{
    const std::weak_ptr<bool> life = m_life;
    QString error;
    try {
        co_await MessageWindows::loadWindowStore(m_store.get(), m_arguments);
    } catch (const AccountError &failure) {
        error = failure.message();
    }
    if (life.expired())
        co_return;
    m_loaded = true;
    if (!error.isEmpty()) {
        m_error = error;
        m_store->selectedId.reset();
        m_store->announce();
    } else {
        // Never awaited: the favourites and default show once they arrive.
        auto preferences = Organizing::loadPreferences(m_store.get());
        Q_UNUSED(preferences);
    }
    const std::function<void()> held = std::exchange(m_held, {});
    Q_EMIT loaded();
    // Over the error page there is nothing to reply from.
    if (held && error.isEmpty())
        held();
}

void MessageWindowApp::rebuild()
{
    const std::optional<Record> selected = m_store->selected();
    const QString subject = selected ? selected->text(u"subject") : QString();
    setWindowTitle(subject.isEmpty() ? QStringLiteral("Pellmora") : subject);
    if (!m_closing.isEmpty() || !selected) {
        const QString text = !m_closing.isEmpty() ? m_closing : m_error;
        if (m_text->text() != text)
            m_text->setText(text);
        m_text->setVisible(!text.isEmpty());
        m_ring->setVisible(text.isEmpty());
        m_stack->setCurrentWidget(m_waiting);
        return;
    }
    if (!m_reader)
        createReader();
    m_stack->setCurrentWidget(m_reader);
}

void MessageWindowApp::createReader()
{
    const std::weak_ptr<bool> life = m_life;
    Reader::Handlers handlers;
    handlers.action = [this, life](const QString &action) {
        if (!life.expired())
            respond(action);
    };
    handlers.write = [this, life](const QString &address) {
        if (life.expired())
            return;
        // Like a reply, it needs the From mailbox and signature.
        auto write = [this, address] { openCompose(this, m_store.get(), newMessagePreset(address, {})); };
        if (m_loaded)
            write();
        else
            m_held = std::move(write);
    };
    m_reader = new Reader(m_store.get(), std::move(handlers), true, this);
    m_reader->setObjectName(QStringLiteral("windowReader"));
    m_stack->addWidget(m_reader);
}

void MessageWindowApp::follow()
{
    rebuild();
    if (!m_started || m_movesRunning > 0 || m_removedReported)
        return;
    const std::optional<Record> message = MessageWindows::current(*m_store, m_id);
    if (!message) {
        // A failed start cleared only the selection; the message is still here then.
        m_removedReported = true;
        tellMain(QStringLiteral("removed"), {{QStringLiteral("id"), m_id}});
        return;
    }
    const State now{message->isTrue(u"is_read"), message->isTrue(u"flagged")};
    if (now.isRead != m_reported.isRead || now.flagged != m_reported.flagged) {
        m_reported = now;
        tellMain(QStringLiteral("state"), {{QStringLiteral("id"), m_id},
                                           {QStringLiteral("is_read"), now.isRead},
                                           {QStringLiteral("flagged"), now.flagged}});
    }
}

void MessageWindowApp::tellMain(const QString &method, const QJsonObject &arguments)
{
    // Best effort: no main window, no listener, nothing to do.
    MainChannel::call(method, arguments);
}

void MessageWindowApp::respond(const QString &action)
{
    const std::optional<Record> message = MessageWindows::current(*m_store, m_id);
    if (!message || !m_closing.isEmpty())
        return;
    // Replies need the mailboxes (From, signature, the user's own addresses)
    // and moves the session: the first ones wait for the store.
    if (!m_loaded) {
        m_held = [this, action] { respond(action); };
        return;
    }
    if (action == u"reply" || action == u"reply_all" || action == u"forward") {
        openCompose(this, m_store.get(), responsePreset(*m_store, *message, action));
        return;
    }
    act(action);
}

QCoro::Task<void> MessageWindowApp::act(QString action)
{
    const std::weak_ptr<bool> life = m_life;
    ++m_movesRunning;
    MessageWindows::Outcome outcome;
    QString failure;
    try {
        outcome = co_await MessageWindows::act(m_store.get(), m_id, action);
    } catch (const AccountError &error) {
        failure = error.message();
    } catch (const ReconnectNeeded &error) {
        failure = error.message();
    } catch (...) {
        failure = notReachedText();
    }
    if (life.expired())
        co_return;
    --m_movesRunning;
    if (!failure.isEmpty()) {
        showNotice(this, failure, NoticeKind::Failure);
        follow();
        co_return;
    }
    switch (outcome.kind) {
    case MessageWindows::Outcome::Nothing:
        follow();
        break;
    case MessageWindows::Outcome::MainWindowOnly:
        showNotice(this, outcome.notice, NoticeKind::Failure);
        break;
    case MessageWindows::Outcome::Closed:
        // The service took the move: now the main window hears of it.
        follow();
        closeWith(outcome.notice);
        break;
    }
}

void MessageWindowApp::closeWith(const QString &notice)
{
    m_closing = notice;
    rebuild();
    QPointer<QWidget> window(this->window());
    QTimer::singleShot(closeDelayMs, this, [this, window] { sendHeldThenClose(window); });
}

void MessageWindowApp::closeEvent(QCloseEvent *event)
{
    const Outbox *outbox = Outbox::existing(m_store.get());
    if (std::exchange(m_outboxDone, false) || !outbox || outbox->isSettled()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    sendHeldThenClose(nullptr);
}

QCoro::Task<void> MessageWindowApp::sendHeldThenClose(QPointer<QWidget> hidden)
{
    const std::weak_ptr<bool> life = m_life;
    Outbox *outbox = Outbox::existing(m_store.get());
    const bool sent = !outbox || outbox->isSettled() || co_await outbox->flush();
    if (life.expired() || !sent)
        co_return;
    m_outboxDone = true;
    if (hidden)
        ExtraWindows::hide(hidden);
    else
        close();
}

void MessageWindowApp::brightnessChanged(bool dark)
{
    // The main window may have built the theme already.
    if (isDark() != dark || QApplication::font().pixelSize() != textSized(14))
        pellmoraTheme(dark);
    setStyleSheet(QStringLiteral("QWidget#messageWindow { background: %1; }").arg(canvas().name()));
    m_text->setStyleSheet(scaledFontSizes(QStringLiteral("color: %1; font-size: 15px;").arg(sub().name())));
    // Screens take their colours when built: the reader is made again.
    if (m_reader) {
        m_stack->removeWidget(m_reader);
        m_reader->deleteLater();
        m_reader = nullptr;
    }
    rebuild();
}

void openCompose(QWidget *over, MailStore *store, const QJsonObject &preset)
{
    Compose::open(over, store, std::nullopt, preset);
}

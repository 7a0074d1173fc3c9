#pragma once

#include "mailstore.h"
#include "windowargs.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class Appearance;
class MailStore;
class QLabel;
class QStackedLayout;
class ProgressRing;
class Reader;

// The whole of a message window: one message with the reader, on a store of
// its own that reads the saved mail but never writes it, never syncs and
// never waits for new mail. Read and flag changes and the message leaving
// are reported to the main window over the main channel.
class MessageWindowApp : public QWidget
{
    Q_OBJECT
public:
    static constexpr int closeDelayMs = 700;

    MessageWindowApp(MessageWindowArguments arguments, std::unique_ptr<MailStore> store,
                     Appearance *appearance = nullptr, QWidget *parent = nullptr);
    ~MessageWindowApp() override;

    MailStore *store() const { return m_store.get(); }
    qint64 messageId() const { return m_id; }
    bool isStarted() const { return m_started; }
    // The session and saved mail have been read (or reading them failed).
    bool isLoaded() const { return m_loaded; }
    QString errorText() const { return m_error; }
    QString closingNotice() const { return m_closing; }
    Reader *reader() const { return m_reader; }

    // Action names from the reader.
    void respond(const QString &action);

Q_SIGNALS:
    // The store has read the session and saved mail (or failed to).
    void loaded();

protected:
    // A message held for its undo delay goes before the window does.
    void closeEvent(QCloseEvent *event) override;

private:
    // Sends what the outbox holds, then closes (or hides `window`, when
    // given); stays open when a message came back to its compose screen instead.
    QCoro::Task<void> sendHeldThenClose(QPointer<QWidget> window);
    QCoro::Task<void> start();
    void follow();
    void rebuild();
    void createReader();
    void tellMain(const QString &method, const QJsonObject &arguments);
    QCoro::Task<void> act(QString action);
    void closeWith(const QString &notice);
    void brightnessChanged(bool dark);

    MessageWindowArguments m_arguments;
    std::unique_ptr<MailStore> m_store;
    QPointer<Appearance> m_appearance;
    qint64 m_id = 0;
    bool m_started = false;
    bool m_loaded = false;
    QString m_error;
    QString m_closing;
    struct State
    {
        bool isRead = false;
        bool flagged = false;
    } m_reported;
    bool m_removedReported = false;
    bool m_outboxDone = false; // nothing held any more: the window may go
    // A reply, move or new message chosen before the session was read runs
    // once it is, and is dropped when reading it failed.
    std::function<void()> m_held;
    // Coroutines of this window check it after each wait: gone with the window.
    std::shared_ptr<bool> m_life = std::make_shared<bool>(true);
    // Moves run optimistically; the main window hears of one only once the service took it.
    int m_movesRunning = 0;

    QStackedLayout *m_stack = nullptr;
    QLabel *m_text = nullptr;
    ProgressRing *m_ring = nullptr;
    QWidget *m_waiting = nullptr;
    Reader *m_reader = nullptr;
};

// Opens the compose screen over `over` with a preset. The one place message
// windows and the desktop's mailto: hand-over reach the compose screen.
void openCompose(QWidget *over, MailStore *store, const QJsonObject &preset);

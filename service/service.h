#pragma once

#include "auth.h"
#include "livefolders.h"
#include "config.h"
#include "http.h"
#include "loginthrottle.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <optional>

namespace rules {
class Sorter;
}

class Service : public QObject
{
    Q_OBJECT
public:
    explicit Service(ServiceConfig config, QObject *parent = nullptr);
    ~Service() override;

    // Returns the bound port, or 0 on failure.
    quint16 listen();

private:
    struct Session
    {
        qint64 accountId = 0;
        QByteArray tokenHash;
    };

    struct Fault
    {
        QString path;
        int remaining = 1;
        int status = 0; // 0: no canned answer
        QByteArray body;
        QByteArray contentType;
        int stallMs = 0;
        bool drop = false;
    };

    struct Waiter
    {
        qint64 accountId = 0;
        qint64 after = 0;
        Reply reply;
        QTimer *timer = nullptr;
    };

    // A sign-in whose password check runs on a worker thread.
    struct PendingLogin
    {
        Reply reply;
        QString email;
        QString client;
        qint64 accountId = 0; // 0: unknown address
        QString canonical;
        QString device;
    };

    void dispatch(HttpRequest &&request, Reply reply);
    void applyFault(const Fault &fault, HttpRequest &&request, Reply reply);
    // Serves one request; a storage failure is answered 500 and the service goes on.
    void route(const HttpRequest &request, Reply reply);
    void serve(const HttpRequest &request, Reply &reply);
    std::optional<Session> authenticate(const HttpRequest &request) const;

    // API groups (routes_*.cpp)
    void login(const HttpRequest &request, Reply &reply);
    void finishLogin(quint64 key, bool passwordMatches);
    void logout(const Session &session, Reply &reply);
    void bootstrap(const Session &session, Reply &reply);
    void updateMailbox(qint64 mailboxId, const HttpRequest &request, const Session &session, Reply &reply);
    void messages(const HttpRequest &request, const Session &session, Reply &reply);
    void message(qint64 id, const Session &session, Reply &reply);
    void changes(const HttpRequest &request, const Session &session, Reply &reply);
    void wait(const HttpRequest &request, const Session &session, Reply reply);
    void listDrafts(const HttpRequest &request, const Session &session, Reply &reply);
    void saveDraft(const HttpRequest &request, const Session &session, Reply &reply);
    void send(const HttpRequest &request, const Session &session, Reply &reply);
    void messageAction(qint64 id, const HttpRequest &request, const Session &session, Reply &reply);
    void undoMove(qint64 id, const Session &session, Reply &reply);
    void messageState(qint64 id, const HttpRequest &request, const Session &session, Reply &reply);
    void snooze(qint64 id, const HttpRequest &request, const Session &session, Reply &reply);
    void mailboxFolders(qint64 mailboxId, const Session &session, Reply &reply);
    void attachments(qint64 id, const Session &session, Reply &reply);
    void oauthStart(const QString &provider, const HttpRequest &request, const Session &session, Reply &reply);
    // The providers' own folders (routes_live.cpp); sub is "", "messages", "message",
    // "action" or "attachments".
    void browse(qint64 mailboxId, const QString &sub, const HttpRequest &request, const Session &session,
                Reply &reply);
    void browseAction(const live::Folder &folder, qint64 id, const QString &action, const QString &address,
                      bool canModify, int delayMs, Reply &reply);
    void junkSeen(const Session &session, Reply &reply);
    void search(const HttpRequest &request, const Session &session, Reply &reply);
    QJsonArray attachmentList(qint64 messageId) const;
    // Unauthenticated pages: signed downloads, the reconnection page and demo pictures.
    void download(const HttpRequest &request, Reply &reply);
    void oauthGrant(const HttpRequest &request, Reply &reply);
    void demoImage(const QString &name, Reply &reply);
    void control(const HttpRequest &request, Reply &reply);

    // Accounts, rules, preferences, summaries and translation (routes_accounts.cpp,
    // routes_ai.cpp); false when the request is none of theirs.
    bool serveAccounts(const HttpRequest &request, const Session &session, Reply &reply);
    void addImapMailbox(const HttpRequest &request, const Session &session, Reply &reply);
    // A provider sign-in for a mailbox not connected yet: a page of this service stands in for it.
    void startConnection(const QString &provider, const Session &session, Reply &reply);
    void connectionPage(const QString &state, Reply &reply);
    void confirmConnection(const HttpRequest &request, Reply &reply);
    void summarizeMessage(qint64 id, const HttpRequest &request, const Session &session, Reply &reply);
    void translateMessage(qint64 id, const HttpRequest &request, const Session &session, Reply &reply);

    // Simulated trouble of a provider connection (test control, demo).
    struct Trouble
    {
        int delayMs = 0;
        bool failBrowse = false;
        bool failSearch = false;
    };
    Trouble trouble(qint64 mailboxId) const;
    // Answers now, or after the mailbox's simulated delay; other requests go on meanwhile.
    void answerAfter(int delayMs, Reply reply, int status, const QJsonObject &body);

    bool hasNewerMail(qint64 accountId, qint64 after) const;
    void wakeWaiters(const QSet<qint64> &accounts);
    void deliverDueDrafts();
    void deliverDueDraftsOnce();
    // Wakes due snoozes: unread again, and every device's long poll answers "new".
    void wakeDueSnoozes();
    void answerWaiters(const QSet<qint64> &accounts);
    // The service's clock; tests move it forward through the control interface.
    qint64 nowMs() const;
    QString origin() const;

    ServiceConfig m_config;
    HttpFrontend *m_http = nullptr;
    QList<Fault> m_faults;
    QHash<quint64, Waiter> m_waiters;
    quint64 m_nextWaiter = 1;
    QTimer m_scheduler;
    LoginThrottle m_throttle;
    QHash<quint64, PendingLogin> m_logins;
    quint64 m_nextLogin = 1;
    // Password hashing stays off the event loop; waited for on destruction.
    QThreadPool m_hashers;
    qint64 m_clockOffsetMs = 0;
    quint16 m_port = 0;
    QByteArray m_downloadKey; // signs download addresses; new for every process
    struct Grant
    {
        qint64 mailboxId = 0; // 0: a new connection of the account to the provider
        qint64 expiresMs = 0;
        qint64 accountId = 0;
        QString provider;
    };
    QHash<QString, Grant> m_grants; // reconnection pages by their random state
    // Real time of each account's last snooze wake: a poll arriving just after it
    // (between two polls of a device) still hears of it.
    QHash<qint64, qint64> m_snoozeWokeMs;
    class Translator *m_translator = nullptr;
    rules::Sorter *m_sorter = nullptr; // applies rules to mail as it arrives
    bool m_deliveringDue = false;      // scheduled drafts are with the rules
};

// The answer's "error" text when storage failed.
inline QString storageFailedText()
{
    return QStringLiteral("The service could not store this. Try again.");
}

// Parses a JSON object body; answers 400 and returns false when it is not one.
bool readJsonBody(const HttpRequest &request, Reply &reply, QJsonObject *out);

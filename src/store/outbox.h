#pragma once

#include "draftsaver.h"
#include "mailstore.h"
#include "records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// What Send hands over: the content as the compose screen captured it, and its files.
struct OutgoingMail
{
    DraftContent content;
    QList<MailStore::Attachment> attachments;
    // The user heard that this text went out already and sends it again.
    bool againAfterSent = false;
};

// A message on its way back to the compose screen: taken back by Undo, or
// returned because sending failed (`error` then says why).
struct ReturnedMail
{
    std::optional<Record> draft; // where the text is saved now
    OutgoingMail mail;
    QString error;
    bool foundSent = false; // the save found it sent: it came back unsent, to be sent again only when asked

    // The draft to open the compose screen on: the saved draft's id, version
    // and state with exactly the content that was sent.
    Record startingDraft() const;
};

// Sending with an undo delay. A message without attachments is scheduled on
// the service at once for the end of the delay, so it goes out even when the
// program quits meanwhile; Undo saves the draft again, which takes it off the
// schedule. A message with attachments, which a schedule cannot carry, is
// held here and sent when the delay ends, or at once by flush() (quitting,
// signing out, closing its window). Either way it goes out once or not at all.
class Outbox : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultDelaySeconds = 10;
    // The choices of the "Undo send" preference in seconds; 0 is Off.
    static QList<int> delayChoices();
    // The preference "undo_send_seconds"; the default when it is absent or not a choice.
    static int delaySeconds(const MailStore &store);
    // What a send says when its save found the message sent already.
    static QString alreadySentText();

    // The store's outbox, made on first use; it goes with the store.
    static Outbox *of(MailStore *store);
    static Outbox *existing(const MailStore *store);

    // Sends `mail` once `delaySeconds` have passed; `saver` keeps its draft
    // and makes the first save; `title` is the compose screen's. Returns the
    // entry's number. A message with files is sealed on the device first
    // (kept() says when), so that one killed program neither loses it nor
    // sends it twice.
    quint64 submit(std::shared_ptr<DraftSaver> saver, OutgoingMail mail, int delaySeconds, QString title = {});
    // The message is safe on the device, or needs nothing there.
    bool isKept(quint64 id) const;
    // Reads back the messages with files that an earlier run held and did
    // not send (it was killed), for this account, and sends each when its
    // time comes: once, asking the service first whether it already went.
    QCoro::Task<void> recover();
    // Entries read back by recover() that have not ended, with their titles.
    QList<std::pair<quint64, QString>> recoveredEntries() const;

    enum class UndoOutcome {
        Returned,    // nothing was sent: `mail` goes back to the compose screen
        AlreadySent, // the service had sent it
        TooLate,     // it is being sent, or it already came back
    };
    struct Undone
    {
        UndoOutcome outcome = UndoOutcome::TooLate;
        std::optional<ReturnedMail> mail;
    };
    QCoro::Task<Undone> undo(quint64 id);

    bool canUndo(quint64 id) const;
    // The entry of a draft that can still be taken back.
    std::optional<quint64> entryOfDraft(const QString &draftId) const;
    // When the message goes (or went) out.
    std::optional<QDateTime> dueAt(quint64 id) const;
    // Nothing held and no call in flight.
    bool isSettled() const;
    // Sends every held message now and waits for every call in flight. False
    // when a message came back instead of going (returned() carried it).
    QCoro::Task<bool> flush();

    // Tests only: the length of one second of delay.
    static void setSecondForTests(std::chrono::milliseconds length);

Q_SIGNALS:
    // Sending failed; the message and the failure's text go back to the screen.
    void returned(quint64 id, const ReturnedMail &mail);
    // The entry is over: sent, scheduled past its time, taken back or returned.
    void ended(quint64 id);
    // The entry's message is sealed on the device (or could not be).
    void kept(quint64 id);
    // recover() read this entry back; `title` is its compose screen's.
    void recovered(quint64 id, const QString &title);

private:
    struct Entry;
    enum class Resolution { Ready, Sent, Refused, Unreachable, Expired };
    struct Resolved
    {
        Resolution kind = Resolution::Unreachable;
        QString error;
    };
    explicit Outbox(MailStore *store);
    void arm(const std::shared_ptr<Entry> &entry);
    QCoro::Task<void> keep(std::shared_ptr<Entry> entry);
    QCoro::Task<Resolved> resolve(std::shared_ptr<Entry> entry);
    bool sendsForThisAccount(const Entry &entry) const;
    void forget(const std::shared_ptr<Entry> &entry);
    void clearStaleMarks();
    QCoro::Task<void> run(std::shared_ptr<Entry> entry);
    QCoro::Task<void> sendHeld(std::shared_ptr<Entry> entry);
    QCoro::Task<void> takeBack(std::shared_ptr<Entry> entry);
    QCoro::Task<void> settle(std::shared_ptr<Entry> entry);
    QCoro::Task<void> waitWhileBusy(std::shared_ptr<Entry> entry);
    void hold(const std::shared_ptr<Entry> &entry);
    void finish(const std::shared_ptr<Entry> &entry);
    void giveBack(const std::shared_ptr<Entry> &entry, const QString &error, bool foundSent = false);
    void markHeld();

    MailStore *m_store;
    QString m_holder; // marks the drafts this outbox holds
    QHash<quint64, std::shared_ptr<Entry>> m_entries;
    quint64 m_next = 0;
    quint64 m_returned = 0;
    bool m_flushing = false;
    bool m_marking = false;
    bool m_marked = false; // some draft in the list may carry this outbox's mark
    bool m_recovering = false;
    bool m_staleMarksCleared = false;
};

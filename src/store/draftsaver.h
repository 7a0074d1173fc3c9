#pragma once

#include "records.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class MailStore;

// The values a save captured when it was asked for.
struct DraftContent
{
    std::optional<QString> mailboxId;
    QString to;
    QString cc;
    QString bcc;
    QString subject;
    QString body;
    QString html;
    std::optional<qint64> replyToId;
};

// The compose screen's save queue. One save runs at a time, each on the
// draft that the previous one returned. A save asked for while another waits
// to start takes the waiting one's place (its values are newer, and both
// callers get its result), so a burst of saves while the service is slow
// stays one save behind the running one.
//
// The queue belongs to the screen and to its running save: a save queued
// before the screen went away still completes in the store.
class DraftSaver : public std::enable_shared_from_this<DraftSaver>
{
public:
    DraftSaver(MailStore *store, std::optional<Record> draft);

    // Queues a save; true when it succeeded.
    QCoro::Task<bool> save(DraftContent content, bool upload);
    // Waits for the last save queued; true when there is none or it succeeded.
    QCoro::Task<bool> settled();

    // The draft given at opening, replaced by each successful save's record.
    const std::optional<Record> &draft() const { return m_draft; }
    bool isBusy() const { return m_running || m_waiting; }

private:
    struct Slot;
    QCoro::Task<void> drain();
    static QCoro::Task<bool> outcome(std::shared_ptr<Slot> slot);

    QPointer<MailStore> m_store;
    std::optional<Record> m_draft;
    std::shared_ptr<Slot> m_waiting; // queued, not started
    std::shared_ptr<Slot> m_last;    // the last one queued
    bool m_running = false;
};

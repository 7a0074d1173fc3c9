#include "draftsaver.h"

#include "drafts.h"
#include "mailstore.h"

#include <QCoro/QCoroSignal>

// A queued save and whoever waits for it. The notifier carries the end to
// every waiter, on the window's event loop.
class SaveNotifier : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void finished();
};

struct DraftSaver::Slot
{
    DraftContent content;
    bool upload = false;
    std::optional<bool> result;
    std::unique_ptr<SaveNotifier> notifier = std::make_unique<SaveNotifier>();
};

DraftSaver::DraftSaver(MailStore *store, std::optional<Record> draft)
    : m_store(store)
    , m_draft(std::move(draft))
{
}

QCoro::Task<bool> DraftSaver::save(DraftContent content, bool upload)
{
    std::shared_ptr<Slot> slot = m_waiting;
    if (slot) {
        // An upload asked for by either of the two still happens.
        slot->upload = slot->upload || upload;
        slot->content = std::move(content);
    } else {
        slot = std::make_shared<Slot>();
        slot->content = std::move(content);
        slot->upload = upload;
        m_waiting = slot;
        m_last = slot;
        if (!m_running)
            drain();
    }
    co_return co_await outcome(slot);
}

QCoro::Task<bool> DraftSaver::settled()
{
    if (!m_last)
        co_return true;
    co_return co_await outcome(m_last);
}

QCoro::Task<bool> DraftSaver::outcome(std::shared_ptr<Slot> slot)
{
    if (!slot->result)
        co_await qCoro(slot->notifier.get(), &SaveNotifier::finished);
    co_return slot->result.value_or(false);
}

QCoro::Task<void> DraftSaver::drain()
{
    // Keeps the queue alive until the last queued save has ended.
    const std::shared_ptr<DraftSaver> self = shared_from_this();
    m_running = true;
    while (m_waiting) {
        const std::shared_ptr<Slot> slot = std::exchange(m_waiting, nullptr);
        bool ok = false;
        if (m_store) {
            // The id is fixed before the first save: a save that failed after
            // putting the draft in the list is retried on the same draft.
            if (!m_draft)
                m_draft = Record(QJsonObject{{QStringLiteral("id"), uuid()}, {QStringLiteral("version"), 0}});
            const DraftContent &c = slot->content;
            try {
                m_draft = co_await m_store->saveLocalDraft(c.mailboxId, c.to, c.cc, c.bcc, c.subject, c.body, c.html,
                                                           m_draft, c.replyToId, slot->upload);
                ok = true;
            } catch (...) {
            }
        }
        slot->result = ok;
        Q_EMIT slot->notifier->finished();
    }
    m_running = false;
}

#include "draftsaver.moc"

#pragma once

#include "records.h"
#include "search.h"

#include <QHash>
#include <QSharedData>
#include <QString>

#include <memory>

#include <optional>

// A text many messages hold alike (their mailbox's address), kept once and
// shared: one pointer on each message where a QString handle takes three.
class SharedText
{
public:
    SharedText() = default;
    explicit SharedText(const QString &text);
    const QString &text() const;

private:
    struct Block : QSharedData
    {
        QString text;
    };
    QExplicitlySharedDataPointer<Block> m_block;
};

// What the list views read from a message, parsed once per record object and
// kept on it (see RecordMemo): an edit of the record drops it, a record that
// sync replaces by a new object starts afresh. Decisions that depend on the
// clock (snoozed or not) are made from these on every call.
struct MessageFacts final : RecordMemo
{
    // The flags first: they fill the room the base leaves (one per message).
    bool hasSnoozeValue = false;     // "snoozed_until" is present and not null
    bool inboxFolder = false;        // "folder" missing or "inbox"
    bool sentFolder = false;
    bool readFalse = false;          // "is_read" exactly false
    bool flagged = false;
    bool attachments = false;
    bool hasSnoozed = false;         // "snoozed_until" parses, to snoozedMs
    qint64 received = 0;             // "received_at"; 0 (the epoch) when it does not parse
    qint64 snoozedMs = 0;
    SharedText address;              // "address"
    std::unique_ptr<Haystack> haystack; // built the first time the record is searched (see search.h)
    SearchSpans spans;                  // where search texts lie in its bytes (see search.h)

    explicit MessageFacts(const Record &message);
    MessageFacts() = default;
    ~MessageFacts() override;

    std::optional<qint64> snoozed() const { return hasSnoozed ? std::optional<qint64>(snoozedMs) : std::nullopt; }
    void setSnoozed(std::optional<qint64> ms)
    {
        hasSnoozed = ms.has_value();
        snoozedMs = ms.value_or(0);
    }
    bool snoozedAt(qint64 nowMs) const { return hasSnoozed && snoozedMs > nowMs; }
    bool inboxAt(qint64 nowMs) const { return inboxFolder && !snoozedAt(nowMs); }
    bool unreadAt(qint64 nowMs) const { return readFalse && inboxAt(nowMs); }
    qint64 sortTime(qint64 nowMs) const
    {
        return hasSnoozed && snoozedMs > received && !snoozedAt(nowMs) ? snoozedMs : received;
    }
};

MessageFacts &factsOf(const Record &message);

// Makes the facts of messages as they are read from bytes (see RecordBytes),
// sharing one text per distinct address.
class MessageIndexer
{
public:
    void operator()(const Record &message, QByteArrayView text, const std::vector<JsonScan::Member> &members);

private:
    QHash<QByteArray, SharedText> m_addresses;
};
// The facts when they exist already (no parsing), else null.
MessageFacts *cachedFactsOf(const Record &message);

struct SearchQuery;
// matchesSearch for a caller that already holds the facts and the time.
class SearchNeedles;
bool matchesSearchWith(const Record &message, MessageFacts &facts, const SearchQuery &query, qint64 nowMs,
                       const SearchNeedles *needles = nullptr);

class MailStore;
// MailStore::visible, with the facts of each listed message alongside.
RecordList visibleMessages(const MailStore &store, QList<const MessageFacts *> *facts);

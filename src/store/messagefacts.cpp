/*
 * Turns the fields that list views need into a MessageFacts kept on the record as its memo. There
 * are two ways in: MessageIndexer fills the facts from the JSON bytes while records are read, and
 * factsOf builds them from the record's values when none exist yet. Both apply the same rules to
 * missing, null and mistyped fields, so a rule changed in one has to change in the other.
 */
#include "messagefacts.h"

#include "isotime.h"
#include "recordslab.h"
#include "search.h"

#include <typeinfo>

// An empty text allocates no block; text() answers for it with a shared empty string.
SharedText::SharedText(const QString &text)
{
    if (!text.isEmpty()) {
        m_block = new Block;
        m_block->text = text;
    }
}

const QString &SharedText::text() const
{
    static const QString none;
    return m_block ? m_block->text : none;
}

MessageFacts::MessageFacts(const Record &message)
{
    // Members one by one: a record read from bytes need not build its object.
    const Record &json = message;
    // A time the record already holds saves parsing the text again.
    if (const std::optional<qint64> read = message.readTime(u"received_at")) {
        received = *read;
    } else {
        const QJsonValue receivedValue = json.value(u"received_at");
        if (receivedValue.isString())
            received = parseTimeMs(receivedValue.toString()).value_or(0);
    }
    const QJsonValue snoozeValue = json.value(u"snoozed_until");
    // Kept apart from hasSnoozed: a text that is no valid time sets this one but leaves hasSnoozed
    // false.
    hasSnoozeValue = !snoozeValue.isNull() && !snoozeValue.isUndefined();
    if (snoozeValue.isString())
        setSnoozed(parseTimeMs(snoozeValue.toString()));
    const QJsonValue folder = json.value(u"folder");
    // A missing or null folder counts as the inbox, while a value of another type, such as a
    // number, is neither inbox nor sent.
    if (folder.isNull() || folder.isUndefined()) {
        inboxFolder = true;
    } else if (folder.isString()) {
        const QString name = folder.toString();
        inboxFolder = name == u"inbox";
        sentFolder = name == u"sent";
    }
    const QJsonValue read = json.value(u"is_read");
    // A message without "is_read" does not count as unread.
    readFalse = read.isBool() && !read.toBool();
    flagged = json.value(u"flagged").toBool(false);
    attachments = json.value(u"has_attachments").toBool(false);
    address = SharedText(json.value(u"address").toString());
}

void MessageIndexer::operator()(const Record &message, QByteArrayView text,
                                const std::vector<JsonScan::Member> &members)
{
    auto facts = RecordSlab::make<MessageFacts>();
    // The record keeps one time read with its bytes, the last of "received_at"
    // and "updated_at": when that is not this one, it is read here.
    const std::optional<qint64> received = message.readTime(u"received_at");
    facts->received = received.value_or(0);
    // A missing "folder" yields no member in the loop, so the inbox default is set beforehand.
    facts->inboxFolder = true;
    // Later members of a name win, as in the built object.
    for (const JsonScan::Member &member : members) {
        // The first character tells the JSON type without parsing: n for null, t or f for a
        // boolean, a quote for a string.
        const char first = text[member.valueBegin];
        switch (member.tag) {
        case RecordKeys::kReceivedAt:
            if (!received)
                facts->received = JsonScan::timeAt(text, member.valueBegin, member.valueEnd).value_or(0);
            break;
        case RecordKeys::kSnoozedUntil:
            facts->hasSnoozeValue = first != 'n';
            // Clears what an earlier "snoozed_until" set, so a later null leaves no time behind.
            facts->setSnoozed(std::nullopt);
            if (first == '"')
                facts->setSnoozed(JsonScan::timeAt(text, member.valueBegin, member.valueEnd));
            break;
        case RecordKeys::kFolder:
            facts->inboxFolder = first == 'n';
            facts->sentFolder = false;
            if (first == '"') {
                QByteArrayView inner;
                // When the raw bytes can be had, the name is compared without building a QString.
                if (JsonScan::plainStringAt(text, member.valueBegin, member.valueEnd, inner)) {
                    facts->inboxFolder = inner == "inbox";
                    facts->sentFolder = inner == "sent";
                } else {
                    const QString name = JsonScan::stringAt(text, member.valueBegin, member.valueEnd);
                    facts->inboxFolder = name == u"inbox";
                    facts->sentFolder = name == u"sent";
                }
            }
            break;
        case RecordKeys::kIsRead:
            facts->readFalse = first == 'f';
            break;
        case RecordKeys::kFlagged:
            facts->flagged = first == 't';
            break;
        case RecordKeys::kHasAttachments:
            facts->attachments = first == 't';
            break;
        case RecordKeys::kAddress: {
            facts->address = SharedText();
            if (first != '"')
                break;
            QByteArrayView inner;
            if (!JsonScan::plainStringAt(text, member.valueBegin, member.valueEnd, inner)) {
                facts->address = SharedText(JsonScan::stringAt(text, member.valueBegin, member.valueEnd));
                break;
            }
            // Wraps the bytes without copying, for the lookup only. The key inserted on a miss is
            // a deep copy, because the map outlives the text being read.
            const QByteArray raw = QByteArray::fromRawData(inner.data(), inner.size());
            auto it = m_addresses.constFind(raw);
            if (it == m_addresses.constEnd())
                it = m_addresses.insert(QByteArray(inner.data(), inner.size()), SharedText(QString::fromUtf8(inner)));
            facts->address = *it;
            break;
        }
        default:
            break;
        }
    }
    message.setMemo(std::move(facts));
}

MessageFacts::~MessageFacts() = default;

// Comparing the exact type is enough because MessageFacts is final.
MessageFacts *cachedFactsOf(const Record &message)
{
    // The list views are the only ones to set a memo; the type check is a
    // guard, kept cheaper than a dynamic_cast because it runs per message.
    if (RecordMemo *memo = message.memo(); memo && typeid(*memo) == typeid(MessageFacts))
        return static_cast<MessageFacts *>(memo);
    return nullptr;
}

MessageFacts &factsOf(const Record &message)
{
    if (MessageFacts *facts = cachedFactsOf(message))
        return *facts;
    auto facts = std::make_unique<MessageFacts>(message);
    // Taken before the move empties the pointer. The record owns the facts from then on, so the
    // reference must not be used after an edit of the record drops them.
    MessageFacts &result = *facts;
    message.setMemo(std::move(facts));
    return result;
}

#include "messagefacts.h"

#include "isotime.h"
#include "search.h"

#include <typeinfo>

MessageFacts::MessageFacts(const Record &message)
{
    // Members one by one: a record read from bytes need not build its object.
    const Record &json = message;
    if (const std::optional<qint64> read = message.readTime(u"received_at")) {
        received = *read;
    } else {
        const QJsonValue receivedValue = json.value(u"received_at");
        if (receivedValue.isString())
            received = parseTimeMs(receivedValue.toString()).value_or(0);
    }
    const QJsonValue snoozeValue = json.value(u"snoozed_until");
    hasSnoozeValue = !snoozeValue.isNull() && !snoozeValue.isUndefined();
    if (snoozeValue.isString())
        snoozed = parseTimeMs(snoozeValue.toString());
    const QJsonValue folder = json.value(u"folder");
    if (folder.isNull() || folder.isUndefined()) {
        inboxFolder = true;
    } else if (folder.isString()) {
        const QString name = folder.toString();
        inboxFolder = name == u"inbox";
        sentFolder = name == u"sent";
    }
    const QJsonValue read = json.value(u"is_read");
    readFalse = read.isBool() && !read.toBool();
    flagged = json.value(u"flagged").toBool(false);
    attachments = json.value(u"has_attachments").toBool(false);
    address = json.value(u"address").toString();
}

void MessageIndexer::operator()(const Record &message, QByteArrayView text,
                                const std::vector<JsonScan::Member> &members)
{
    auto facts = std::make_unique<MessageFacts>();
    // The record keeps one time read with its bytes, the last of "received_at"
    // and "updated_at": when that is not this one, it is read here.
    const std::optional<qint64> received = message.readTime(u"received_at");
    facts->received = received.value_or(0);
    facts->inboxFolder = true;
    // Later members of a name win, as in the built object.
    for (const JsonScan::Member &member : members) {
        const QByteArray key = JsonScan::keyBytes(member);
        const char first = text[member.valueBegin];
        const auto isBool = [&](bool wanted) { return first == (wanted ? 't' : 'f'); };
        if (key == "received_at") {
            if (!received)
                facts->received = JsonScan::timeAt(text, member.valueBegin, member.valueEnd).value_or(0);
        } else if (key == "snoozed_until") {
            facts->hasSnoozeValue = first != 'n';
            facts->snoozed.reset();
            if (first == '"')
                facts->snoozed = JsonScan::timeAt(text, member.valueBegin, member.valueEnd);
        } else if (key == "folder") {
            facts->inboxFolder = first == 'n';
            facts->sentFolder = false;
            if (first == '"') {
                QByteArrayView inner;
                if (JsonScan::plainStringAt(text, member.valueBegin, member.valueEnd, inner)) {
                    facts->inboxFolder = inner == "inbox";
                    facts->sentFolder = inner == "sent";
                } else {
                    const QString name = JsonScan::stringAt(text, member.valueBegin, member.valueEnd);
                    facts->inboxFolder = name == u"inbox";
                    facts->sentFolder = name == u"sent";
                }
            }
        } else if (key == "is_read") {
            facts->readFalse = isBool(false);
        } else if (key == "flagged") {
            facts->flagged = isBool(true);
        } else if (key == "has_attachments") {
            facts->attachments = isBool(true);
        } else if (key == "address") {
            facts->address.clear();
            if (first != '"')
                continue;
            QByteArrayView inner;
            if (!JsonScan::plainStringAt(text, member.valueBegin, member.valueEnd, inner)) {
                facts->address = JsonScan::stringAt(text, member.valueBegin, member.valueEnd);
                continue;
            }
            const QByteArray raw = QByteArray::fromRawData(inner.data(), inner.size());
            auto it = m_addresses.constFind(raw);
            if (it == m_addresses.constEnd())
                it = m_addresses.insert(QByteArray(inner.data(), inner.size()), QString::fromUtf8(inner));
            facts->address = *it;
        }
    }
    message.setMemo(std::move(facts));
}

MessageFacts::~MessageFacts() = default;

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
    MessageFacts &result = *facts;
    message.setMemo(std::move(facts));
    return result;
}

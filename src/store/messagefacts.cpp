#include "messagefacts.h"

#include "isotime.h"
#include "search.h"

#include <typeinfo>

MessageFacts::MessageFacts(const Record &message)
{
    const QJsonObject &json = message.json();
    const QJsonValue receivedValue = json.value(u"received_at");
    if (receivedValue.isString())
        received = parseTimeMs(receivedValue.toString()).value_or(0);
    const QJsonValue snoozeValue = json.value(u"snoozed_until");
    hasSnoozeValue = !snoozeValue.isNull() && !snoozeValue.isUndefined();
    if (snoozeValue.isString()) {
        snoozeText = snoozeValue.toString();
        snoozed = parseTimeMs(snoozeText);
    }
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

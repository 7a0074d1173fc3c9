/*
 * Gathers the other messages of a message's thread within the same mailbox, oldest first; a live
 * message or one without a thread has none.
 */
#include "mailstore.h"

#include <algorithm>

RecordList MailStore::conversation(const Record &message) const
{
    // Through toVariant() a numeric thread becomes text too; QJsonValue::toString() would give an
    // empty string.
    const QString key = message.value(u"thread").toVariant().toString();
    if (key.isEmpty() || message.isTrue(u"live"))
        return {};
    const QJsonValue id = message.value(u"id");
    const QJsonValue mailbox = message.value(u"mailbox_id");
    RecordList out;
    for (const Record &m : messages) {
        if (m.value(u"id") != id && m.value(u"mailbox_id") == mailbox
            && m.value(u"thread").toVariant().toString() == key)
            out.append(m);
    }
    // Oldest first: the newest-first order turned round.
    sortNewest(out, u"received_at");
    std::reverse(out.begin(), out.end());
    return out;
}

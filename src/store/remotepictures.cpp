/*
 * Decides whether a message may fetch remote content, and records the user's choices. mayLoad()
 * weighs the message's own flag first, then the preferences through mode() and allowedSenders(). A
 * choice for one message is set on its record and announced, while the mode and the sender list
 * are saved through Organizing as changes to single preference keys.
 */
#include "remotepictures.h"

#include "mailstore.h"
#include "neverresume.h"
#include "person.h"
#include "preferences.h"

#include <QJsonArray>
#include <QPointer>

namespace {

// The service keeps at most 500 allowed senders; an answer with millions
// (broken or hostile) must not cost every rebuild of the reader a pass over
// them, nor an address of megabytes a lower-casing.
constexpr qsizetype kMostSenders = 2000;
constexpr qsizetype kLongestAddress = 320;

} // namespace

namespace RemotePictures {

Mode mode(const MailStore &store)
{
    return store.preferences.value(kModeKey).toString() == u"ask" ? Mode::Ask : Mode::Load;
}

QStringList allowedSenders(const MailStore &store)
{
    QStringList senders;
    const QJsonArray list = store.preferences.value(kSendersKey).toArray();
    for (qsizetype i = 0; i < std::min(list.size(), kMostSenders); ++i) {
        const QJsonValue item = list.at(i);
        if (item.isString() && item.toString().size() <= kLongestAddress)
            senders.append(item.toString().toLower());
    }
    return senders;
}

QString senderAddress(const Record &message)
{
    return parsePerson(message.text(u"sender")).address.trimmed().toLower();
}

bool mayLoad(const MailStore &store, const Record &message)
{
    if (message.isTrue(u"load_pictures"))
        return true;
    // This has to come before mode(), which answers Load for a missing key: preferences not yet
    // read would otherwise let everything load.
    if (!store.preferencesRead)
        return false;
    if (mode(store) == Mode::Load)
        return true;
    // Both sides are lower case, as contains() compares exactly; a message without a sender
    // address never matches.
    const QString sender = senderAddress(message);
    return !sender.isEmpty() && allowedSenders(store).contains(sender);
}

void loadForMessage(MailStore *store, Record message)
{
    // The handle is passed by value but edits the shared record, so every holder of it sees the
    // flag.
    message.set(QStringLiteral("load_pictures"), true);
    store->announce();
}

QCoro::Task<void> setMode(MailStore *store, Mode mode)
{
    QJsonObject changes;
    changes.insert(kModeKey.toString(), mode == Mode::Ask ? QStringLiteral("ask") : QStringLiteral("load"));
    co_await Organizing::savePreferences(store, changes);
}

QCoro::Task<void> allowSender(MailStore *store, QString address)
{
    QPointer<MailStore> self(store);
    // Reading first matters because the whole list is written back below. The store may be gone
    // after the wait, hence the check before it is used again.
    co_await Organizing::readCurrentPreferences(store);
    co_await StopIfGone{self};
    address = address.trimmed().toLower();
    QStringList senders = allowedSenders(*store);
    if (address.isEmpty() || senders.contains(address))
        co_return;
    senders.append(address);
    QJsonObject changes;
    changes.insert(kSendersKey.toString(), QJsonArray::fromStringList(senders));
    co_await Organizing::savePreferences(store, changes);
}

} // namespace RemotePictures

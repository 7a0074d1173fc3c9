#pragma once

#include "records.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class MailStore;

// Whether mail may fetch pictures (and styles and fonts) from the network
// when it is read: always ("Load"), or only for senders the user allowed and
// messages the user asked for ("Ask"). The choice and the allowed senders
// live in the preferences document on the service, so every device follows
// them; the per-message "load_pictures" stays on the record in memory.
namespace RemotePictures {

enum class Mode { Load, Ask };

// Preference keys and their values.
inline constexpr QStringView kModeKey = u"remote_pictures";
inline constexpr QStringView kSendersKey = u"remote_pictures_senders";

// "remote_pictures": "ask", or "load" (also when absent or unreadable).
Mode mode(const MailStore &store);
// "remote_pictures_senders": lower-cased addresses, in the user's order;
// only the list's first 2,000 texts of address length are read.
QStringList allowedSenders(const MailStore &store);
// The sender's address, lower-cased; empty when the sender has none.
QString senderAddress(const Record &message);

// Remote content may load for this message: the user asked for it here, or
// the preferences (once read from the service; until then nothing loads)
// say "Load" or list the sender.
bool mayLoad(const MailStore &store, const Record &message);

// Loads this message's pictures now, for as long as the record lives.
void loadForMessage(MailStore *store, Record message);
// Saves the choice; a failure puts the former one back and is thrown.
QCoro::Task<void> setMode(MailStore *store, Mode mode);
// Adds the address to the allowed senders, built on the service's current
// list (never on nothing, nor on a copy another window has since changed);
// throws on failure.
QCoro::Task<void> allowSender(MailStore *store, QString address);

} // namespace RemotePictures

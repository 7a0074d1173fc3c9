#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>

class MailStore;

// The user's preferences document lives on the service; the store keeps a
// copy in memory only (never in the cache).
namespace Organizing {

// Replaces the store's copy with the service's; failures are ignored.
QCoro::Task<void> loadPreferences(MailStore *store);
// Returns once the store has read the document, or after `bound` when the
// service is slow or unreachable (the defaults then stand).
QCoro::Task<void> awaitPreferences(MailStore *store, std::chrono::milliseconds bound);
// Loads the document unless the store has read it; throws AccountError when
// it cannot be read.
QCoro::Task<void> readPreferences(MailStore *store);
// Every window keeps a copy: another one may have changed a list since this
// store read it, so a list is built on the service's current document (or
// on this store's copy when it cannot be read now). Throws AccountError when
// the store has never read one.
QCoro::Task<void> readCurrentPreferences(MailStore *store);
// Optimistic: the keys change at once and only they are sent; the answer's
// document replaces the copy. A failure puts the former document back and
// goes on to the caller. A list is refused (StateError) until the document
// was read: it would replace the user's list with one made from nothing.
QCoro::Task<void> savePreferences(MailStore *store, QJsonObject changes);

// "translate_to" as text, empty when absent.
QString translateTo(const MailStore &store);
// "translate_languages" as texts, in the user's order.
QStringList favouriteLanguages(const MailStore &store);
// Adds the language to the favourites or takes it out, and saves the list;
// reads the service's document first (another window may have changed it).
QCoro::Task<void> toggleFavouriteLanguage(MailStore *store, QString language);
// Saves the language as the default and adds it to the favourites, reading
// the service's document first.
QCoro::Task<void> makeDefaultLanguage(MailStore *store, QString language);

} // namespace Organizing

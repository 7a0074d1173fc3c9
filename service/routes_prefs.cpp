/*
 * Reads and patches one JSON object of preferences per account. A patch is laid key by key over a
 * copy of the stored object, and the row is written only after each key has passed and the merged
 * text fits, so a refused request leaves the stored preferences as they were. Both successful
 * replies carry the whole document, not just the changed keys.
 */
#include "database.h"
#include "routes_accounts.h"
#include "service.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The whole document of one account; small, so one row of JSON text.
constexpr qsizetype kDocumentBytes = 64 * 1024;
// Lengths are QString sizes, so they count UTF-16 units, while kDocumentBytes counts UTF-8 bytes.
constexpr qsizetype kKeyChars = 64;
constexpr qsizetype kLanguageChars = 64;
constexpr qsizetype kLanguages = 100;
constexpr qsizetype kSenders = 500;
constexpr qsizetype kAddressChars = 254;

// An account without a row reads as an empty object, and so does text that does not parse as a
// JSON object.
QJsonObject stored(qint64 accountId)
{
    const QVariant text = db::scalar(u"SELECT document FROM preferences WHERE account_id = ?"_s, {accountId});
    return text.isValid() ? QJsonDocument::fromJson(text.toByteArray()).object() : QJsonObject{};
}

// One allowed sender: an address with "@", as the client stores it (lower case).
bool isSenderAddress(const QJsonValue &value)
{
    const QString address = value.toString();
    return value.isString() && !address.isEmpty() && address.size() <= kAddressChars && address.contains(u'@')
           && address == address.toLower() && !address.contains(u' ');
}

// An empty string passes; only the type and the length are checked.
bool isLanguage(const QJsonValue &value)
{
    return value.isString() && value.toString().size() <= kLanguageChars;
}

// Off, or one of the delays the client offers; 10.0 counts as 10, 10.5 does not.
bool isUndoDelay(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double seconds = value.toDouble();
    return seconds == 0 || seconds == 5 || seconds == 10 || seconds == 20 || seconds == 30;
}

// A list of at most `most` items, each one `fits`.
bool isListOf(const QJsonValue &value, qsizetype most, bool (*fits)(const QJsonValue &))
{
    // toArray() gives an empty list for other types, hence the isArray() test; a real empty list
    // passes.
    const QJsonArray list = value.toArray();
    return value.isArray() && list.size() <= most && std::all_of(list.begin(), list.end(), fits);
}

// The keys the client reads must keep the types it reads them as; others are kept as sent.
QString checkKnown(const QString &key, const QJsonValue &value)
{
    // An empty result means accepted. Each test names its own key, so a key unknown here falls
    // through to the end.
    if (key == u"translate_to"_s && !isLanguage(value))
        return u"translate_to must be a language name."_s;
    if (key == u"translate_languages"_s && !isListOf(value, kLanguages, isLanguage))
        return u"translate_languages must be a list of language names."_s;
    if (key == u"remote_pictures"_s && value != u"load"_s && value != u"ask"_s)
        return u"remote_pictures must be load or ask."_s;
    if (key == u"remote_pictures_senders"_s && !isListOf(value, kSenders, isSenderAddress))
        return u"remote_pictures_senders must be a list of at most %1 lower-case addresses."_s.arg(kSenders);
    if (key == u"account_grouping"_s && value != u"none"_s && value != u"provider"_s && value != u"custom"_s)
        return u"account_grouping must be none, provider or custom."_s;
    if (key == u"undo_send_seconds"_s && !isUndoDelay(value))
        return u"undo_send_seconds must be 0, 5, 10, 20 or 30."_s;
    return {};
}

} // namespace

namespace routes {

void getPreferences(qint64 accountId, Reply &reply)
{
    reply.json(200, QJsonObject{{u"preferences"_s, stored(accountId)}});
}

void patchPreferences(const HttpRequest &request, qint64 accountId, Reply &reply)
{
    // Refuses an oversized body before it is parsed. The merged text needs its own check below: 40
    // KiB stored plus a 30 KiB patch passes here but can exceed the limit together.
    if (request.body.size() > kDocumentBytes) {
        reply.error(413, u"Your preferences are too large to store (at most 64 KiB)."_s);
        return;
    }
    QJsonObject changes;
    if (!readJsonBody(request, reply, &changes))
        return;
    QJsonObject document = stored(accountId);
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (it.key().isEmpty() || it.key().size() > kKeyChars) {
            reply.error(400, u"Preference names are 1 to %1 characters long."_s.arg(kKeyChars));
            return;
        }
        // Must come before checkKnown, which would refuse null for the keys it knows.
        if (it.value().isNull()) { // null removes the preference
            document.remove(it.key());
            continue;
        }
        if (const QString problem = checkKnown(it.key(), it.value()); !problem.isEmpty()) {
            reply.error(400, problem);
            return;
        }
        document.insert(it.key(), it.value());
    }
    const QByteArray text = QJsonDocument(document).toJson(QJsonDocument::Compact);
    if (text.size() > kDocumentBytes) {
        reply.error(413, u"Your preferences are too large to store (at most 64 KiB)."_s);
        return;
    }
    // Writes the very text that was measured, replacing the whole document.
    db::exec(u"INSERT OR REPLACE INTO preferences (account_id, document) VALUES (?, ?)"_s,
             {accountId, QString::fromUtf8(text)});
    reply.json(200, QJsonObject{{u"preferences"_s, document}});
}

} // namespace routes

/*
 * Keeps the store's in-memory preferences document in step with the service, through coroutines
 * over callService. A load replaces store->preferences and sets preferencesRead; a save changes
 * the copy first, sends the changes and then takes the document of the answer. The language
 * functions load the current document, build a new list from it and pass that to savePreferences.
 * Each function that uses the store after a wait first awaits StopIfGone on a QPointer taken
 * before it. Loads and saves also compare profileGeneration, so an answer that outlives its
 * account is not stored.
 */
#include "preferences.h"

#include "errors.h"
#include "mailstore.h"
#include "neverresume.h"
#include "storecall.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace {
const QString kPath = QStringLiteral("/api/native/preferences/");
QString notReachedText()
{
    return QCoreApplication::translate("Errors", "Could not reach Pellmora. Try again.");
}

// Ends a wait for the document once: at the load's end or at the bound,
// whichever comes first, resuming the waiter from the event loop.
struct DocumentWait
{
    // Null until the awaiting coroutine suspends.
    std::coroutine_handle<> waiter;
    bool over = false;
    void end()
    {
        // The load and the timer both call this, and resuming a coroutine a second time is
        // undefined, so the second call stops here. With no waiter yet, the flag is enough:
        // await_ready sees it and the coroutine does not suspend.
        if (std::exchange(over, true) || !waiter)
            return;
        QTimer::singleShot(0, [waiter = waiter] { waiter.resume(); });
    }
};

struct DocumentWaitAwaiter
{
    // Shared with the timer and the load: whichever comes last still calls end() after the waiter
    // has gone on.
    std::shared_ptr<DocumentWait> wait;
    bool await_ready() const noexcept { return wait->over; }
    void await_suspend(std::coroutine_handle<> waiter) { wait->waiter = waiter; }
    void await_resume() const noexcept {}
};

QCoro::Task<void> loadThenEnd(MailStore *store, std::shared_ptr<DocumentWait> wait)
{
    // A failed request does not throw out of loadPreferences, so the wait ends early then too
    // instead of lasting until the bound.
    co_await Organizing::loadPreferences(store);
    wait->end();
}

std::shared_ptr<DocumentWait> startDocumentWait(MailStore *store, std::chrono::milliseconds bound)
{
    auto wait = std::make_shared<DocumentWait>();
    // Not cancelled when the load is first; it then fires into an end() that does nothing.
    QTimer::singleShot(bound, [wait] { wait->end(); });
    // Not awaited: a QCoro task starts at once and runs on after its Task object is dropped.
    loadThenEnd(store, wait);
    return wait;
}

bool changesAList(const QJsonObject &changes)
{
    // Looks at the top-level values; an array inside an object does not count.
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        if (it.value().isArray())
            return true;
    return false;
}
} // namespace

namespace Organizing {

QCoro::Task<void> loadPreferences(MailStore *store)
{
    QPointer<MailStore> self(store);
    const quint64 generation = store->profileGeneration();
    QJsonObject answer;
    try {
        answer = co_await callService(store, "GET", kPath, {}, std::nullopt, Call::Preferences);
    } catch (...) {
        // The copy and preferencesRead stay as they were, which is how callers tell whether there
        // is a document to use.
        co_return;
    }
    co_await StopIfGone{self};
    const QJsonValue preferences = answer.value(u"preferences");
    // A document of the account before a sign-out or switch is not this one's.
    if (!preferences.isObject() || store->profileGeneration() != generation)
        co_return;
    store->preferences = preferences.toObject();
    store->preferencesRead = true;
    store->announce();
}

QCoro::Task<void> awaitPreferences(MailStore *store, std::chrono::milliseconds bound)
{
    if (store->preferencesRead)
        co_return;
    // Named: GCC 12 destroys a temporary of a co_await expression twice.
    DocumentWaitAwaiter ended{startDocumentWait(store, bound)};
    co_await ended;
}

QCoro::Task<void> readCurrentPreferences(MailStore *store)
{
    QPointer<MailStore> self(store);
    co_await loadPreferences(store);
    co_await StopIfGone{self};
    // An earlier document is enough here: after a failed load the flag is still set from that
    // time.
    if (!store->preferencesRead)
        throw AccountError(notReachedText());
}

QCoro::Task<void> readPreferences(MailStore *store)
{
    if (store->preferencesRead)
        co_return;
    QPointer<MailStore> self(store);
    co_await loadPreferences(store);
    co_await StopIfGone{self};
    if (!store->preferencesRead)
        throw AccountError(notReachedText());
}

QCoro::Task<void> savePreferences(MailStore *store, QJsonObject changes)
{
    QPointer<MailStore> self(store);
    // A list made from a document never read would replace the user's own.
    if (!store->preferencesRead && changesAList(changes))
        throw StateError(
            QCoreApplication::translate("Preferences", "Preferences were not read before a list was changed."));
    const quint64 generation = store->profileGeneration();
    const QJsonObject before = store->preferences;
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        store->preferences.insert(it.key(), it.value());
    store->announce();
    QJsonObject answer;
    std::exception_ptr failure;
    try {
        answer = co_await callService(store, "PATCH", kPath, {}, changes, Call::Preferences);
    } catch (...) {
        // Kept for later, because co_await is not allowed inside a catch block and the store must
        // be checked before the rollback.
        failure = std::current_exception();
    }
    co_await StopIfGone{self};
    // The copy now belongs to another profile, so neither the rollback nor the answer may touch
    // it; a failure still reaches the caller.
    if (store->profileGeneration() != generation) {
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    if (failure) {
        store->preferences = before;
        store->announce();
        std::rethrow_exception(failure);
    }
    // An answer without a document leaves the values set above in place.
    if (const QJsonValue document = answer.value(u"preferences"); document.isObject()) {
        store->preferences = document.toObject();
        store->preferencesRead = true;
        store->announce();
    }
}

QString translateTo(const MailStore &store)
{
    const QJsonValue value = store.preferences.value(u"translate_to");
    return value.isString() ? value.toString() : QString();
}

QStringList favouriteLanguages(const MailStore &store)
{
    QStringList languages;
    // An absent or non-array value gives an empty list. Other types become text and null is
    // dropped: ["de", 5, true, null] gives "de", "5", "true".
    for (const QJsonValue &item : store.preferences.value(u"translate_languages").toArray()) {
        if (item.isString())
            languages.append(item.toString());
        else if (item.isDouble())
            languages.append(QString::number(item.toDouble()));
        else if (item.isBool())
            languages.append(item.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else if (item.isArray())
            languages.append(QString::fromUtf8(QJsonDocument(item.toArray()).toJson(QJsonDocument::Compact)));
        else if (item.isObject())
            languages.append(QString::fromUtf8(QJsonDocument(item.toObject()).toJson(QJsonDocument::Compact)));
    }
    return languages;
}

QCoro::Task<void> toggleFavouriteLanguage(MailStore *store, QString language)
{
    QPointer<MailStore> self(store);
    co_await readCurrentPreferences(store);
    co_await StopIfGone{self};
    QStringList languages = favouriteLanguages(*store);
    if (languages.contains(language))
        languages.removeAll(language);
    else
        languages.append(language);
    const QJsonObject changes{{QStringLiteral("translate_languages"), QJsonArray::fromStringList(languages)}};
    co_await savePreferences(store, changes);
}

QCoro::Task<void> makeDefaultLanguage(MailStore *store, QString language)
{
    QPointer<MailStore> self(store);
    co_await readCurrentPreferences(store);
    co_await StopIfGone{self};
    QStringList favourites = favouriteLanguages(*store);
    if (!favourites.contains(language))
        favourites.append(language);
    // Both keys go in one save, so a failure takes both back together.
    const QJsonObject changes{{QStringLiteral("translate_to"), language},
                              {QStringLiteral("translate_languages"), QJsonArray::fromStringList(favourites)}};
    co_await savePreferences(store, changes);
}

} // namespace Organizing

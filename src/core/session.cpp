// Sign-in, sign-out, removal of local data and the two profiles.
#include "errors.h"
#include "mailstore.h"
#include "neverresume.h"

#include <QJsonDocument>
#include <QPointer>

namespace {

const QString kOfflineDraftsBelongElsewhere = QStringLiteral(
    "Offline drafts belong to the previous account. Sign in to it and sync first, or choose Remove saved mail from this device.");

// Removes the prefix once and only from the front: "Exception: Sign in failed" becomes "Sign in
// failed", while a text without it comes back unchanged.
QString withoutPrefix(QString text, const QString &prefix)
{
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}

// Built outside the coroutines: braced lists inside them trip GCC 12.
QJsonObject loginBody(const QString &address, const QString &password, const QString &device)
{
    return QJsonObject{{QStringLiteral("email"), address}, {QStringLiteral("password"), password}, {QStringLiteral("device"), device}};
}

Headers jsonTypeOnly()
{
    return {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
}

Headers bearerOnly(const QString &token)
{
    return {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8()}};
}

// Runs body, then restores a flag whether it failed or not.
template<typename Body>
QCoro::Task<void> restoring(bool &flag, bool value, Body body)
{
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and thrown
    // again after the flag is back. The flag is a reference: a body whose store is gone must never
    // return, or the assignment below would write into a destroyed object.
    std::exception_ptr failure;
    try {
        co_await body();
    } catch (...) {
        failure = std::current_exception();
    }
    flag = value;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

// Brings back the last session in stages: credentials, then the cached lists, then an
// announcement, so saved mail can be shown before the network is used. Only a store with a token
// goes on to sync. The store may be destroyed during either wait, hence the check after each.
QCoro::Task<void> MailStore::init()
{
    QPointer<MailStore> self(this);
    try {
        co_await readCredentials();
    } catch (...) {
        // An unreadable secure store means no session; the sign-in screen stays.
    }
    if (!self)
        co_return;
    co_await loadCache();
    if (!self)
        co_return;
    announce();
    if (token)
        co_await sync();
}

// Loads the session from the vault. Both profile flags are settled before the first lookup through
// profileKey(), the same order the profile switches keep.
QCoro::Task<void> MailStore::readCredentials()
{
    // Keychain answers come from the event loop: the store may be closed
    // meanwhile, and then nothing here may touch it or return into it.
    QPointer<MailStore> self(this);
    const auto storedServer = co_await vault().read(QStringLiteral("server"));
    if (!self)
        co_await NeverResume();
    // The plain "server" entry, not the profile's own one, tells whether a legacy profile was
    // saved. When it is missing or not legacy, "active_profile" is not read and both flags stay
    // false.
    savedLegacyProfile = storedServer && origins().isLegacy(*storedServer);
    productionProfile = false;
    if (savedLegacyProfile) {
        const auto active = co_await vault().read(QStringLiteral("active_profile"));
        if (!self)
            co_await NeverResume();
        // A missing entry compares unequal, so the legacy profile stays the active one.
        productionProfile = active == QStringLiteral("production");
    }
    const auto profileServer = co_await vault().read(profileKey(QStringLiteral("server")));
    if (!self)
        co_await NeverResume();
    // A profile without a saved server starts at the production origin.
    server = profileServer.value_or(origins().production);
    const auto storedToken = co_await vault().read(profileKey(QStringLiteral("token")));
    if (!self)
        co_await NeverResume();
    token = storedToken;
    const auto storedEmail = co_await vault().read(profileKey(QStringLiteral("email")));
    if (!self)
        co_await NeverResume();
    email = storedEmail.value_or(QString());
    // Cleared first, so that missing or unreadable text leaves no cursor instead of an old one.
    // "1200" is taken; "12x" fails the conversion and is ignored.
    notifyAfter.reset();
    const auto cursorText = co_await vault().read(QStringLiteral("notify_after"));
    if (!self)
        co_await NeverResume();
    if (cursorText) {
        bool ok = false;
        const qint64 value = cursorText->toLongLong(&ok);
        if (ok)
            notifyAfter = value;
    }
    const auto folded = co_await vault().read(QStringLiteral("summary_folded"));
    if (!self)
        co_await NeverResume();
    summaryFolded = folded == QStringLiteral("1");
}

// Checks the server and the drafts, signs in, clears the former account's data if the account
// changes, saves the new session and syncs. A failure at any of these steps ends up as text in
// status and is not thrown to the caller.
QCoro::Task<void> MailStore::login(QString address, QString password, QString serverText)
{
    QPointer<MailStore> self(this);
    syncing = true;
    status.clear();
    announce();
    try {
        QString target = serverText.trimmed();
        if (target.isEmpty())
            target = origins().production;
        else if (target.endsWith(u'/'))
            target.chop(1);
        // Both server checks stand before the request, so a refused address is never sent the
        // password.
        if (!isPermittedLoginServer(origins(), target, server))
            throw AccountError(QStringLiteral("This app only connects to %1.").arg(origins().productionHost()));
        if (!target.startsWith(QStringLiteral("https://")) && !target.startsWith(QStringLiteral("http://127.0.0.1:")))
            throw AccountError(QStringLiteral("Use an HTTPS server."));
        address = address.trimmed();
        // Unsynced drafts must not end up in another account. With no known email only the server
        // is compared; otherwise the typed address counts too, ignoring case.
        if (unsyncedDraftCount() > 0
            && (target != server || (!email.isEmpty() && email.compare(address, Qt::CaseInsensitive) != 0)))
            throw AccountError(kOfflineDraftsBelongElsewhere);

        const HttpAnswer answer = co_await http->request("POST", QUrl(target + QStringLiteral("/api/native/login/")),
                                                         jsonTypeOnly(), loginBody(address, password, m_options.device),
                                                         Call::SignIn);
        if (!self)
            co_return;
        // Tested before the status, so an answer that is not JSON gets this message whatever its
        // status is.
        if (!answer.contentType.toLower().contains("application/json"))
            throw AccountError(QStringLiteral("This server has not been upgraded to the current Pellmora service."));
        const auto object = decodeAnswerObject(answer);
        if (!object)
            throw AccountError(QStringLiteral("Pellmora could not be reached. Try again."));
        // The service's own error text is shown if it is a string; any other value falls back to
        // the general message.
        if (answer.status != 200) {
            const QJsonValue error = object->value(u"error");
            throw AccountError(error.isString() ? error.toString() : QStringLiteral("Sign in failed"));
        }
        const QString newToken = object->value(u"token").toString();
        const QString newEmail = object->value(u"email").toString();
        if (newToken.isEmpty())
            throw AccountError(QStringLiteral("Sign in failed"));

        // Decided by the email in the service's answer, not by the typed one. A first sign-in on
        // the same server, with no email known yet, is not a change.
        const bool accountChanges = (!email.isEmpty() && email != newEmail) || target != server;
        if (accountChanges) {
            // Counted again because a draft may have been written during the request, or the
            // service may have named another email than the one typed. The session just opened is
            // then signed out, ignoring errors, and the former server, token and email stay in
            // place.
            if (unsyncedDraftCount() > 0) {
                try {
                    co_await http->request("POST", QUrl(target + QStringLiteral("/api/native/logout/")),
                                           bearerOnly(newToken), std::nullopt, Call::SignOut);
                } catch (...) {
                }
                throw AccountError(kOfflineDraftsBelongElsewhere);
            }
            // The lists are emptied and the queued cache jobs finish before the key and the file
            // go; a job still running could otherwise write the file again.
            clearLists();
            co_await cacheChain.drained();
            if (!self)
                co_return;
            co_await vault().remove(profileKey(QStringLiteral("cache_key")));
            if (!self)
                co_return;
            co_await deleteCacheFile();
        }
        server = target;
        token = newToken;
        email = newEmail;
        co_await vault().write(profileKey(QStringLiteral("server")), server);
        if (!self)
            co_return;
        co_await vault().write(profileKey(QStringLiteral("token")), newToken);
        if (!self)
            co_return;
        co_await vault().write(profileKey(QStringLiteral("email")), newEmail);
        if (!self)
            co_return;
        co_await sync();
    } catch (...) {
        if (self)
            status = withoutPrefix(failureText(std::current_exception()), QStringLiteral("Exception: "));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike: the early returns above happen only when the store
    // is gone.
    syncing = false;
    announce();
}

// Refuses while unsynced drafts exist, unless told to discard them, before anything has changed.
// Then it waits for the running sync, tells the service and clears this device.
QCoro::Task<void> MailStore::logout(bool discardUnsynced)
{
    if (unsyncedDraftCount() > 0 && !discardUnsynced)
        throw StateError(QStringLiteral("Sync or explicitly discard unsynced drafts before signing out."));
    // Stays true across the nested forgetDevice(), which finds it true and puts true back; only
    // the outer restoring() sets it to false, even when the body throws.
    stopping = true;
    co_await restoring(stopping, false, [this]() -> QCoro::Task<void> {
        QPointer<MailStore> self(this);
        co_await syncChain.drained();
        // Comes before forgetDevice(), which drops the token this request needs. An error is
        // ignored, so signing out on the device also works offline.
        if (token) {
            try {
                co_await http->request("POST", url(QStringLiteral("/api/native/logout/")), headers(), std::nullopt,
                                       Call::SignOut);
            } catch (...) {
            }
            if (!self)
                co_await NeverResume();
        }
        co_await forgetDevice();
    });
}

// Clears the account from memory, the vault and the cache file. Sync and draft jobs finish first
// so that none of them fills the lists again afterwards. The saved server entry is not removed.
QCoro::Task<void> MailStore::forgetDevice()
{
    // The former value is put back rather than false: true when called from logout(), false when
    // called while nothing was stopping.
    const bool wasStopping = stopping;
    stopping = true;
    // A store closed while this waits: stop, and never return into restoring()'s flag.
    co_await restoring(stopping, wasStopping, [this]() -> QCoro::Task<void> {
        QPointer<MailStore> self(this);
        co_await syncChain.drained();
        co_await draftChain.drained();
        token.reset();
        email.clear();
        clearLists();
        co_await cacheChain.drained();
        co_await vault().remove(profileKey(QStringLiteral("token")));
        if (!self)
            co_await NeverResume();
        co_await vault().remove(profileKey(QStringLiteral("email")));
        if (!self)
            co_await NeverResume();
        co_await vault().remove(profileKey(QStringLiteral("cache_key")));
        if (!self)
            co_await NeverResume();
        co_await vault().remove(QStringLiteral("notify_after"));
        if (!self)
            co_await NeverResume();
        notifyAfter.reset();
        co_await deleteCacheFile();
        lastFullSync.reset();
        announce();
    });
}

// Waits for the work of all three chains. Both profile switches call it before the active profile
// changes, so that queued jobs end under the profile they were started in.
QCoro::Task<void> MailStore::drainChains()
{
    co_await syncChain.drained();
    co_await draftChain.drained();
    co_await cacheChain.drained();
}

// Loads the session and cache of the profile now selected. The caller must have drained the chains
// and set productionProfile first, because the keys come from profileKey(). The lists are emptied
// before the cache is loaded, so mail of the other profile cannot remain when there is no cache. A
// missing token leaves the profile signed out.
QCoro::Task<void> MailStore::enterActiveProfile()
{
    server = (co_await vault().read(profileKey(QStringLiteral("server")))).value_or(origins().production);
    token = co_await vault().read(profileKey(QStringLiteral("token")));
    email = (co_await vault().read(profileKey(QStringLiteral("email")))).value_or(QString());
    clearLists();
    view = QStringLiteral("All inboxes");
    offline = false;
    status.clear();
    lastFullSync.reset();
    co_await loadCache();
    announce();
}

// Saves the legacy server under the plain "server" key, where readCredentials() looks at the next
// start, and then selects production. Does nothing when the current server is not legacy.
QCoro::Task<void> MailStore::switchToProduction()
{
    if (!isLegacyServer())
        co_return;
    switching = true;
    co_await restoring(switching, false, [this]() -> QCoro::Task<void> {
        co_await drainChains();
        // Written before "active_profile": if the app ends between the two writes, the next start
        // finds the legacy server and stays with it.
        co_await vault().write(QStringLiteral("server"), server);
        savedLegacyProfile = true;
        co_await vault().write(QStringLiteral("active_profile"), QStringLiteral("production"));
        productionProfile = true;
        co_await enterActiveProfile();
    });
    // Stands outside restoring(), so the switching flag is already false when the sync starts.
    if (token)
        co_await sync();
}

// No sync here: the cleared last-sync time makes the next refresh a full sync.
QCoro::Task<void> MailStore::returnToSavedLegacyProfile()
{
    // Needs both flags: production must be active and a legacy profile must have been saved to go
    // back to.
    if (!productionProfile || !savedLegacyProfile)
        co_return;
    switching = true;
    co_await restoring(switching, false, [this]() -> QCoro::Task<void> {
        co_await drainChains();
        co_await vault().write(QStringLiteral("active_profile"), QStringLiteral("legacy"));
        productionProfile = false;
        co_await enterActiveProfile();
    });
}

// Ends the session but keeps the email, server, lists and drafts. The same person can therefore
// sign in again with unsynced drafts, as login() compares against that email and server.
QCoro::Task<void> MailStore::expireSession(QString message)
{
    QPointer<MailStore> self(this);
    // Dropped from memory before the keychain is asked, so the store already counts as signed out
    // during that wait.
    token.reset();
    try {
        co_await vault().remove(profileKey(QStringLiteral("token")));
    } catch (...) {
        // The token is gone from memory; a stale keychain entry is refused by the service anyway.
    }
    // Callers go on with the store after this returns: a closed one returns to no one.
    if (!self)
        co_await NeverResume();
    status = message;
    announce();
}

// Sign-in, sign-out, removal of local data and the two profiles.
#include "errors.h"
#include "logging.h"
#include "mailstore.h"
#include "neverresume.h"
#include "outbox.h"
#include "preferences.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>

namespace {

// Used twice by login: before the password is sent, and again once the service has named the
// account.
QString offlineDraftsBelongElsewhereText()
{
    return QCoreApplication::translate("MailStore",
                                       "Offline drafts belong to the previous account. Sign in to it and sync "
                                       "first, or choose Remove saved mail from this device.");
}

QString withoutPrefix(QString text, const QString &prefix)
{
    // Removes one occurrence at the start; a text without the prefix comes back unchanged.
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

// Takes the token as an argument because login uses it for a new session that the store has not
// adopted.
Headers bearerOnly(const QString &token)
{
    return {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8()}};
}

// Runs body, then restores a flag of the store whether it failed or not. A
// store destroyed meanwhile is never returned to.
template<typename Body>
QCoro::Task<void> restoring(MailStore *store, bool MailStore::*flag, bool value, Body body)
{
    QPointer<MailStore> self(store);
    // Kept for later because C++ allows no co_await inside a catch handler, and the store must be
    // checked before its flag is written.
    std::exception_ptr failure;
    try {
        // The lambda is held by value in this frame, so its captures live through the waits of the
        // coroutine it starts.
        co_await body();
    } catch (...) {
        failure = std::current_exception();
    }
    co_await StopIfGone{self};
    store->*flag = value;
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

// The credentials come first because they settle which profile is active, then that profile's
// saved mail is loaded. It is announced before the network is used, so old mail shows at once.
// Without a token nothing is asked of the service.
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
    qCDebug(lcSession) << (token ? "start: a session is stored" : "start: no session")
                       << (productionProfile ? "on the production profile" : "on the first profile");
    co_await loadCache();
    if (!self)
        co_return;
    announce();
    if (token) {
        // The reader holds remote pictures back until it knows the user's
        // choice: ask for it now rather than after the first sync.
        Organizing::loadPreferences(this);
        co_await sync();
    }
}

// Settles the profile flag before the profile's own entries are read, as profileKey builds their
// names. Missing entries are normal and fall back to defaults.
QCoro::Task<void> MailStore::readCredentials()
{
    // Each read may resume after the store (and its vault) were destroyed.
    QPointer<MailStore> self(this);
    // This entry, outside profileKey, is the one switchToProduction writes; a legacy address in it
    // means there is a legacy profile to return to.
    const auto storedServer = co_await vault().read(QStringLiteral("server"));
    co_await StopIfGone{self};
    savedLegacyProfile = storedServer && origins().isLegacy(*storedServer);
    productionProfile = false;
    if (savedLegacyProfile) {
        const auto activeProfile = co_await vault().read(QStringLiteral("active_profile"));
        co_await StopIfGone{self};
        // A missing entry, or the "legacy" written on the way back, leaves the flag false.
        productionProfile = activeProfile == QStringLiteral("production");
    }
    const auto profileServer = co_await vault().read(profileKey(QStringLiteral("server")));
    co_await StopIfGone{self};
    server = profileServer.value_or(origins().production);
    const auto storedToken = co_await vault().read(profileKey(QStringLiteral("token")));
    co_await StopIfGone{self};
    // No stored token stays empty, which init() takes as no session.
    token = storedToken;
    const auto storedEmail = co_await vault().read(profileKey(QStringLiteral("email")));
    co_await StopIfGone{self};
    email = storedEmail.value_or(QString());
    notifyAfter.reset();
    const auto cursorText = co_await vault().read(QStringLiteral("notify_after"));
    co_await StopIfGone{self};
    if (cursorText) {
        bool ok = false;
        const qint64 value = cursorText->toLongLong(&ok);
        // toLongLong returns 0 for text that is no number; without the check, a damaged entry
        // would become the cursor 0 instead of none.
        if (ok)
            notifyAfter = value;
    }
    const auto folded = co_await vault().read(QStringLiteral("summary_folded"));
    co_await StopIfGone{self};
    // A missing entry compares unequal to "1", so the summary starts unfolded.
    summaryFolded = folded == QStringLiteral("1");
}

// Checks the server and the account on the device, asks for a session, clears the old account's
// saved mail if the account changes, and then adopts and stores the new session. An exception on
// the way becomes the status text, and the busy flag is cleared on success and failure alike.
QCoro::Task<void> MailStore::login(QString address, QString password, QString serverText)
{
    QPointer<MailStore> self(this);
    syncing = true;
    status.clear();
    announce();
    try {
        // Loses surrounding spaces and one trailing slash, because the paths added below begin
        // with a slash.
        QString target = serverText.trimmed();
        if (target.isEmpty())
            target = origins().production;
        else if (target.endsWith(u'/'))
            target.chop(1);
        // Must stay ahead of the request, which carries the password. The check after it admits
        // plain HTTP just for the loopback address followed by a port.
        if (!isPermittedLoginServer(origins(), target, server))
            throw AccountError(tr("This app only connects to %1.").arg(origins().productionHost()));
        if (!target.startsWith(QStringLiteral("https://")) && !target.startsWith(QStringLiteral("http://127.0.0.1:")))
            throw AccountError(tr("Use an HTTPS server."));
        address = address.trimmed();
        // Stops a change of account early, while local mail would be lost by it. The typed address
        // is compared without regard to case, and not at all when no address is stored; the server
        // is compared in both cases.
        if (keepsMailOfThisAccount()
            && (target != server || (!email.isEmpty() && email.compare(address, Qt::CaseInsensitive) != 0)))
            throw AccountError(offlineDraftsBelongElsewhereText());

        // Built from target, because server still names the previous one until the sign-in has
        // succeeded.
        const HttpAnswer answer = co_await http->request("POST", QUrl(target + QStringLiteral("/api/native/login/")),
                                                         jsonTypeOnly(), loginBody(address, password, m_options.device),
                                                         Call::SignIn);
        if (!self)
            co_return;
        // A web page in place of JSON is taken to mean that the server has no such API, which
        // deserves a clearer message than a decoding failure.
        if (!answer.contentType.toLower().contains("application/json"))
            throw AccountError(tr("This server has not been upgraded to the current Pellmora service."));
        const auto object = decodeAnswerObject(answer);
        if (!object)
            throw AccountError(QCoreApplication::translate("Errors", "Pellmora could not be reached. Try again."));
        if (answer.status != 200) {
            const QJsonValue error = object->value(u"error");
            throw AccountError(error.isString() ? error.toString() : tr("Sign in failed"));
        }
        const QString newToken = object->value(u"token").toString();
        const QString newEmail = object->value(u"email").toString();
        // A missing or non-string token reads as empty, so status 200 alone does not count as
        // signed in.
        if (newToken.isEmpty())
            throw AccountError(tr("Sign in failed"));

        // Now the address the service returned decides, as it may differ from the typed one. With
        // no stored address and the same server, nothing changes and the saved mail is kept.
        const bool accountChanges = (!email.isEmpty() && email != newEmail) || target != server;
        if (accountChanges) {
            if (keepsMailOfThisAccount()) {
                try {
                    // The service has already opened a session that will not be used, so it is
                    // ended again. A failure to do so is ignored; the refusal below is what the
                    // user needs to see.
                    co_await http->request("POST", QUrl(target + QStringLiteral("/api/native/logout/")),
                                           bearerOnly(newToken), std::nullopt, Call::SignOut);
                } catch (...) {
                }
                if (!self)
                    co_return;
                throw AccountError(offlineDraftsBelongElsewhereText());
            }
            beginProfileChange();
            std::exception_ptr failure;
            try {
                // Waits for queued cache writes, since one finishing later could bring back the
                // file deleted below.
                co_await cacheChain.drained();
                if (!self)
                    co_return;
                co_await vault().remove(profileKey(QStringLiteral("cache_key")));
                if (!self)
                    co_return;
                co_await deleteCacheFile();
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            // Runs after a failure too, so the store is not left in the middle of a profile
            // change; the failure is thrown on afterwards.
            endProfileChange();
            if (failure)
                std::rethrow_exception(failure);
        }
        // Nothing of the earlier session was replaced in memory up to here, so any exception above
        // leaves it in use.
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
        qCDebug(lcSession) << (accountChanges ? "signed in to another account" : "signed in");
        co_await sync();
        if (!self)
            co_return;
    } catch (...) {
        qCDebug(lcSession) << "sign-in failed:" << Logging::failureKind(std::current_exception());
        if (self)
            status = withoutPrefix(failureText(std::current_exception()), QStringLiteral("Exception: "));
    }
    if (!self)
        co_return;
    syncing = false;
    announce();
}

// Works from the outside in: held messages go out, unsynced drafts are checked, running syncs end,
// the service is told, and then the device forgets the session.
QCoro::Task<void> MailStore::logout(bool discardUnsynced)
{
    // A message held for its undo delay goes out before the session ends.
    if (Outbox *outbox = Outbox::existing(this)) {
        QPointer<MailStore> self(this);
        co_await outbox->flush();
        co_await StopIfGone{self};
    }
    // Counted after the flush, because a held message may have gone out or come back by then.
    // Throwing here leaves the session untouched.
    if (unsyncedDraftCount() > 0 && !discardUnsynced)
        throw StateError(tr("Sync or explicitly discard unsynced drafts before signing out."));
    stopping = true;
    co_await restoring(this, &MailStore::stopping, false, [this]() -> QCoro::Task<void> {
        QPointer<MailStore> self(this);
        // Lets a running sync finish while its token is still there.
        co_await syncChain.drained();
        co_await StopIfGone{self};
        if (token) {
            // The service is told while the token is still known. Its failure is ignored, so
            // signing out also works offline.
            try {
                co_await http->request("POST", url(QStringLiteral("/api/native/logout/")), headers(), std::nullopt,
                                       Call::SignOut);
            } catch (...) {
            }
            co_await StopIfGone{self};
        }
        co_await forgetDevice();
        qCDebug(lcSession) << "signed out";
    });
}

// Removes the session, the saved mail and the notification cursor, but not the server entry, so
// the next sign-in still knows the server.
QCoro::Task<void> MailStore::forgetDevice()
{
    // logout() calls this with the flag already set. Restoring the earlier value instead of false
    // keeps it set until logout's own wrapper clears it.
    const bool wasStopping = stopping;
    stopping = true;
    co_await restoring(this, &MailStore::stopping, wasStopping, [this]() -> QCoro::Task<void> {
        QPointer<MailStore> self(this);
        // Each wait may resume after the store (and its vault) are gone.
        co_await syncChain.drained();
        co_await StopIfGone{self};
        co_await draftChain.drained();
        co_await StopIfGone{self};
        // Cleared after both chains are empty, so no queued sync or draft work loses its token
        // halfway. It also precedes the vault removals: if one fails, the store is signed out in
        // memory all the same.
        token.reset();
        email.clear();
        beginProfileChange();
        std::exception_ptr failure;
        try {
            co_await cacheChain.drained();
            co_await StopIfGone{self};
            co_await vault().remove(profileKey(QStringLiteral("token")));
            co_await StopIfGone{self};
            co_await vault().remove(profileKey(QStringLiteral("email")));
            co_await StopIfGone{self};
            co_await vault().remove(profileKey(QStringLiteral("cache_key")));
            co_await StopIfGone{self};
            // Stored without profileKey, so there is one cursor for both profiles and it goes
            // whichever is active.
            co_await vault().remove(QStringLiteral("notify_after"));
            co_await StopIfGone{self};
            notifyAfter.reset();
            co_await deleteCacheFile();
        } catch (...) {
            failure = std::current_exception();
        }
        co_await StopIfGone{self};
        // Comes before the failure is thrown on, so the profile change ends in either case. The
        // sync time and the announcement below are reached on success only.
        endProfileChange();
        if (failure)
            std::rethrow_exception(failure);
        lastFullSync.reset();
        qCDebug(lcSession) << "session and saved mail removed from this device";
        announce();
    });
}

// Both profile switches call this before they change the flag, so work queued for the old profile
// finishes under the old profile's keys.
QCoro::Task<void> MailStore::drainChains()
{
    QPointer<MailStore> self(this);
    co_await syncChain.drained();
    co_await StopIfGone{self};
    co_await draftChain.drained();
    co_await StopIfGone{self};
    co_await cacheChain.drained();
    co_await StopIfGone{self};
}

QCoro::Task<void> MailStore::enterActiveProfile()
{
    // The profile flag has just changed: until the new profile's saved mail
    // is loaded, the lists belong to no file.
    QPointer<MailStore> self(this);
    // Pairs with endProfileChange() below, which a failed read must not skip; hence the exception
    // is stored and thrown on after it.
    beginProfileChange();
    std::exception_ptr failure;
    try {
        const auto storedServer = co_await vault().read(profileKey(QStringLiteral("server")));
        co_await StopIfGone{self};
        server = storedServer.value_or(origins().production);
        const auto storedToken = co_await vault().read(profileKey(QStringLiteral("token")));
        co_await StopIfGone{self};
        token = storedToken;
        const auto storedEmail = co_await vault().read(profileKey(QStringLiteral("email")));
        co_await StopIfGone{self};
        email = storedEmail.value_or(QString());
        // Emptied before loading, so the old profile's mail cannot remain when the new one has
        // nothing saved.
        clearLists();
        view = QStringLiteral("All inboxes");
        offline = false;
        status.clear();
        lastFullSync.reset();
        co_await loadCache();
    } catch (...) {
        failure = std::current_exception();
    }
    co_await StopIfGone{self};
    endProfileChange();
    if (failure)
        std::rethrow_exception(failure);
    announce();
}

// Does nothing unless the current server is the legacy one. The session and saved mail of the
// profile left behind stay stored, so returnToSavedLegacyProfile() can bring them back.
QCoro::Task<void> MailStore::switchToProduction()
{
    if (!isLegacyServer())
        co_return;
    QPointer<MailStore> self(this);
    // A message in its undo delay goes from the account it was written in;
    // one that came back to its screen keeps this profile.
    if (Outbox *outbox = Outbox::existing(this)) {
        const bool sent = co_await outbox->flush();
        co_await StopIfGone{self};
        if (!sent)
            co_return;
    }
    switching = true;
    // self is captured by reference; it lives in this coroutine's frame, which stays until the
    // awaited work is done.
    co_await restoring(this, &MailStore::switching, false, [this, &self]() -> QCoro::Task<void> {
        co_await drainChains();
        // Records the legacy server under the plain key, where readCredentials() looks for it at
        // the next start.
        co_await vault().write(QStringLiteral("server"), server);
        co_await StopIfGone{self};
        savedLegacyProfile = true;
        co_await vault().write(QStringLiteral("active_profile"), QStringLiteral("production"));
        co_await StopIfGone{self};
        // Changed after both writes, so a failed write leaves the store in the profile it was in.
        productionProfile = true;
        co_await enterActiveProfile();
    });
    // This is the token of the profile just entered; without one, the user has yet to sign in
    // there.
    if (token)
        co_await sync();
}

// No sync here: the cleared last-sync time makes the next refresh a full sync.
QCoro::Task<void> MailStore::returnToSavedLegacyProfile()
{
    // Needs a legacy profile recorded earlier, and makes no sense unless the production one is
    // active.
    if (!productionProfile || !savedLegacyProfile)
        co_return;
    QPointer<MailStore> self(this);
    if (Outbox *outbox = Outbox::existing(this)) {
        const bool sent = co_await outbox->flush();
        co_await StopIfGone{self};
        if (!sent)
            co_return;
    }
    switching = true;
    co_await restoring(this, &MailStore::switching, false, [this, &self]() -> QCoro::Task<void> {
        co_await drainChains();
        // As in the other direction, the choice is stored before the flag changes, so an exception
        // here keeps the current profile.
        co_await vault().write(QStringLiteral("active_profile"), QStringLiteral("legacy"));
        co_await StopIfGone{self};
        productionProfile = false;
        co_await enterActiveProfile();
    });
}

// Drops the token alone: the address and the saved mail stay, so the user can go on reading and
// sign in again.
QCoro::Task<void> MailStore::expireSession(QString message)
{
    QPointer<MailStore> self(this);
    qCDebug(lcSession) << "session expired";
    // Taken out of the store before the first wait, so nothing that runs meanwhile can use it. The
    // value is kept to compare with the stored entry.
    const std::optional<QString> spent = std::exchange(token, std::nullopt);
    // Worked out before the wait, so a profile change in between cannot direct the removal at
    // another profile's entry.
    const QString key = profileKey(QStringLiteral("token"));
    try {
        // A message window's store may hold a session the main window has
        // since replaced: the entry goes only while it is still this one.
        const std::optional<QString> stored = co_await vault().read(key);
        co_await StopIfGone{self};
        if (stored && stored == spent)
            co_await vault().remove(key);
    } catch (...) {
        // The token is gone from memory; a stale keychain entry is refused by the service anyway.
    }
    co_await StopIfGone{self};
    // Reached even when the vault failed, so the user learns why the session ended.
    status = message;
    announce();
}

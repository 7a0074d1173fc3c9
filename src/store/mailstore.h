#pragma once

#include "origins.h"
#include "records.h"
#include "serviceclient.h"
#include "vault.h"
#include "workchain.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

struct SearchQuery; // search.h

// Where a store keeps its files and whom it may talk to.
struct StoreOptions
{
    ServiceOrigins origins;
    QString dataDirectory; // empty: the application data directory
    QString device = QStringLiteral("Pellmora Linux");
};

// The one observable state object of a window. Operations change its state
// and then announce; screens rebuild from it when changed() fires.
class MailStore : public QObject
{
    Q_OBJECT
public:
    explicit MailStore(std::unique_ptr<Vault> vault, StoreOptions options = {}, QObject *parent = nullptr);
    ~MailStore() override;

    // --- state ---------------------------------------------------------
    ServiceClient *http = nullptr;
    QString server;        // service origin
    QString email;         // account address
    QString status;        // one line of status or error text
    QString view = QStringLiteral("All inboxes");
    QString searchText;
    std::optional<QString> token;
    std::optional<qint64> selectedId;
    bool syncing = false;
    bool offline = false;
    WorkChain cacheChain;
    WorkChain draftChain;
    WorkChain syncChain;
    int syncCount = 0;
    std::optional<QDateTime> lastFullSync;
    bool stopping = false;
    bool switching = false;
    bool productionProfile = false;
    bool savedLegacyProfile = false;
    RecordList mailboxes;
    RecordList messages; // recent message list, newest first
    RecordList drafts;
    // Drafts whose id is spent or holds another device's version, to the id of
    // the user's own copy: later saves of such a draft go on with the copy.
    QHash<QString, QString> draftCopies;
    // A message window's store: it hands its drafts to the main window, whose
    // cache and syncs keep them.
    bool handsDraftsToMain = false;
    // Ids such a store sent or found spent, not yet told to the main window.
    QSet<QString> draftsGone;
    QJsonObject preferences;
    // The preferences above are the service's document, not an empty stand-in.
    bool preferencesRead = false;
    std::optional<qint64> notifyAfter;
    bool watching = false;
    QHash<qint64, RecordList> folderLists;
    QSet<qint64> shownFolders;
    QSet<qint64> loadingFolders;
    std::optional<Record> liveFolder;
    RecordList liveMessages;
    QString liveNext;
    bool liveLoading = false;
    QString liveError;
    qint64 liveIdCounter = 0;
    // The query parsed from parsedSearchText; none stands for the empty query.
    mutable std::shared_ptr<const SearchQuery> parsedSearchQuery;
    mutable QString parsedSearchText;
    QSet<qint64> loadingBodies;
    // Attachment lists by message id (in memory only): "loading", "failed",
    // or the list with the moment it was loaded.
    struct AttachmentEntry
    {
        enum State { Loading, Failed, Loaded } state = Loading;
        RecordList list;
    };
    QHash<qint64, AttachmentEntry> attachmentLists;
    QHash<qint64, QDateTime> attachmentLoadTimes;
    bool cacheDirty = false;
    bool summaryFolded = false;
    bool cacheEnabled = true;
    // Off in message windows: new mail is the main window's to announce.
    bool announcesNewMail = true;

    const ServiceOrigins &origins() const { return m_options.origins; }
    const StoreOptions &options() const { return m_options; }
    Vault &vault() { return *m_vault; }

    // --- observation ---------------------------------------------------
    void announce() { Q_EMIT changed(); }

    // --- list views and search (listviews.cpp, search.cpp) ----------------
    RecordList visible() const; // the current view, searched and ordered
    std::optional<Record> selected() const;
    void choose(qint64 id);
    void chooseFolder(const QString &name);
    static bool isInbox(const Record &message);
    static bool isUnread(const Record &message);
    static bool isSent(const Record &message);
    void search(const QString &text);
    const SearchQuery &searchQuery() const;

    // --- reading and acting (messagestate.cpp) ---------------------------
    // The record of the recent list with this id; in the archive view also
    // the live list's.
    std::optional<Record> message(qint64 id) const;
    // Each of isRead and flagged optional; optimistic, never throws.
    QCoro::Task<void> setMessageState(qint64 id, std::optional<bool> isRead, std::optional<bool> flagged);
    // Selects, marks read, loads the HTML body.
    QCoro::Task<void> openMessage(qint64 id);
    QCoro::Task<void> loadBody(qint64 id);
    bool isLoadingBody(qint64 id) const { return loadingBodies.contains(id); }
    // The other stored messages of its thread in its mailbox, oldest first
    // (conversation.cpp).
    RecordList conversation(const Record &message) const;

    // --- session -------------------------------------------------------
    QCoro::Task<void> init();
    QCoro::Task<void> readCredentials();
    bool isLegacyServer() const { return origins().isLegacy(server); }
    QString profileKey(const QString &key) const { return productionProfile ? QStringLiteral("production_") + key : key; }
    QCoro::Task<void> login(QString address, QString password, QString serverText);
    QCoro::Task<void> logout(bool discardUnsynced = false);
    QCoro::Task<void> forgetDevice();
    QCoro::Task<void> switchToProduction();
    QCoro::Task<void> returnToSavedLegacyProfile();
    Headers headers() const;
    QUrl url(const QString &path, const QueryItems &query = {}) const;
    void dispose();
    // Changes whenever the lists start belonging to another profile or
    // account: work begun before the change drops what it brings back.
    quint64 profileGeneration() const { return m_profileGeneration; }
    // The session ended on the service's word (401): forget the token, keep the mail.
    QCoro::Task<void> expireSession(QString message);

    // --- sync ----------------------------------------------------------
    QCoro::Task<void> sync();
    QCoro::Task<void> refreshIfReady();
    QCoro::Task<RecordList> fetchAll(QString kind, QString key);
    QCoro::Task<void> watchForMail();
    qint64 cursor() const;
    static bool sameMailboxIdentities(const RecordList &a, const RecordList &b);

    // --- cache ---------------------------------------------------------
    QCoro::Task<void> saveCache();
    QCoro::Task<void> loadCache();
    QCoro::Task<QByteArray> cacheKey(std::optional<bool> production = std::nullopt);
    QString cacheFile(std::optional<bool> production = std::nullopt) const;

    // --- drafts and sending ----------------------------------------------
    int unsyncedDraftCount() const;
    // Unsynced drafts or messages held on the device through their undo
    // delay: signing in to another account would lose them.
    bool keepsMailOfThisAccount() const;
    QCoro::Task<Record> saveLocalDraft(std::optional<QString> mailboxId, QString to, QString cc, QString bcc,
                                       QString subject, QString body, QString html, std::optional<Record> existing,
                                       std::optional<qint64> replyToId, bool upload);
    QCoro::Task<void> uploadDrafts();
    struct Attachment
    {
        QByteArray bytes;
        QString name;
        QString type;
    };
    // A scheduled send that is to be watched and maybe taken back soon needs
    // no full sync right after it (AfterSend::Nothing).
    enum class AfterSend { Sync, Nothing };
    QCoro::Task<std::optional<QString>> send(QString mailboxId, QString to, QString subject, QString body,
                                             QList<Attachment> attachments, QString bcc, QString cc, QString html,
                                             std::optional<Record> draft, std::optional<qint64> replyToId,
                                             std::optional<QDateTime> sendAt, AfterSend after = AfterSend::Sync);

    // --- notifications ---------------------------------------------------
    QCoro::Task<void> announceNewMail(RecordList fresh);

Q_SIGNALS:
    void changed();
    void cacheFlushed();

private:
    QCoro::Task<void> scheduleSync(bool full);
    QCoro::Task<void> syncOnce();
    QCoro::Task<void> refreshOnce();
    // The bodies of the two runs, without the syncing flag around them.
    QCoro::Task<void> fullSyncSteps();
    QCoro::Task<void> refreshSteps();
    // Raises the syncing flag around a run's steps; a store destroyed meanwhile is never returned to.
    QCoro::Task<void> whileSyncing(QCoro::Task<void> (MailStore::*steps)());
    // Snoozed messages whose time has come are woken before each refresh.
    QCoro::Task<void> wakeSnoozedBeforeRefresh();
    // After a full sync the preferences are loaded without waiting.
    void loadPreferencesAfterSync();
    QCoro::Task<void> uploadDraftsOnce();
    QCoro::Task<void> flushCache();
    QCoro::Task<void> writeCache();
    QCoro::Task<void> deleteCacheFile();
    // The key entry of a profile when it holds a usable key; never makes one.
    QCoro::Task<std::optional<QByteArray>> storedCacheKey(bool production);
    // The lists stop belonging to the active profile's file (switch, sign-out,
    // removal, account change): empties them and makes every cache write taken
    // before stale. Until the change ends no write starts, and a write that
    // covers only requests made before its end is dropped.
    void beginProfileChange();
    void endProfileChange();
    // Empties the lists and everything shown from them: live views, search,
    // folder lists, attachments and the preferences.
    void clearLists();
    QCoro::Task<void> drainChains();
    // Reads the active profile's session and saved mail, starting from empty lists.
    QCoro::Task<void> enterActiveProfile();

    std::unique_ptr<Vault> m_vault;
    StoreOptions m_options;
    // Coalesced cache writes: requests are numbered; a write covers every request made before it started.
    quint64 m_cacheRequested = 0;
    quint64 m_cacheCovered = 0;
    quint64 m_cacheFailedUpTo = 0;
    std::exception_ptr m_cacheFailure;
    bool m_flushing = false;
    quint64 m_cacheFailedFrom = 0;  // the last failed write covered (m_cacheFailedFrom, m_cacheFailedUpTo]
    quint64 m_cacheWriteCovers = 0; // requests the running write covers
    quint64 m_profileGeneration = 0;
    quint64 m_cacheStaleUpTo = 0; // requests made before the last profile change ended
    bool m_profileChanging = false;
    QString m_unreadableCache; // a cache file that could not be opened; kept aside when next replaced
};

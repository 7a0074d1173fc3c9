// Sign-in rules, sign-out, removal of local data and the two profiles,
// against the real stand-in service.
#include "awaittask.h"
#include "memoryvault.h"
#include "serviceprocess.h"

#include "attachments.h"
#include "errors.h"
#include "livefolders.h"
#include "mailstore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// Two checks in unsyncedDraftsBlockAnotherAccount() compare this text in full, so a change to the
// store's wording must be made here too.
const QString kDraftsBelongElsewhere = QStringLiteral(
    "Offline drafts belong to the previous account. Sign in to it and sync first, or choose Remove saved mail from this device.");

// The tests put this record straight into store->drafts, so no request and no save comes before
// the step under test. Its presence alone must be enough to make login() to another account and a
// plain logout() refuse.
Record localDraft()
{
    Record draft;
    draft.set(QStringLiteral("id"), QStringLiteral("5b0c1c36-3a44-4c1c-9a55-0c3f5d2b8f11"));
    draft.set(QStringLiteral("version"), 0);
    draft.set(QStringLiteral("subject"), QStringLiteral("Unsent thoughts"));
    draft.set(QStringLiteral("local"), true);
    return draft;
}

} // namespace

// One service process and its two accounts serve the whole run, while each test builds its own
// vault entries. A shared Entries pointer plays the device: two stores made from the same pointer
// act as a restart of the app or as a second window beside the first.
class TestSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceProcess> service;
    // The path stays the same for the whole run and init() empties it. Stores made within one test
    // therefore share their cache files, as they share the vault entries.
    QTemporaryDir dataDir;

    // A store on a device whose stored origin is `stored` ("" = fresh device).
    std::unique_ptr<MailStore> makeStore(std::shared_ptr<MemoryVault::Entries> entries, bool productionIsService = false)
    {
        // Only the development origin points at the service by default. Production keeps its
        // built-in value, so a device without a stored server counts the running service as a
        // foreign address unless productionIsService is set.
        StoreOptions options;
        options.origins.development = service->origin();
        if (productionIsService)
            options.origins.production = service->origin();
        options.dataDirectory = dataDir.path();
        // The vault gets its own reference to the entries. A caller that keeps another can seed
        // them beforehand and inspect them after each step without going through the store.
        auto store = std::make_unique<MailStore>(std::make_unique<MemoryVault>(std::move(entries)), options);
        // Reading finishes before the store is handed out, so a caller may check token, email and
        // profile at once. A test that must hold up the vault can't use this helper, because the
        // wait here would not end.
        awaitTask(store->readCredentials());
        return store;
    }

    // The stored "server" entry is what makes a store start as a legacy one, and so lets it sign
    // in to the service. Tests add further entries to the returned object when the device should
    // hold more.
    std::shared_ptr<MemoryVault::Entries> loopbackDevice()
    {
        auto entries = std::make_shared<MemoryVault::Entries>();
        entries->insert(QStringLiteral("server"), service->origin());
        return entries;
    }

    // The 64 equal bytes are no real cache. Tests only ask whether the file still exists or
    // whether it still holds exactly these bytes.
    void writeCacheFile(const QString &name)
    {
        QFile file(dataDir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, 'x'));
    }

private Q_SLOTS:
    // Qt Test runs this once before the first test, and a failed check here keeps the tests from
    // running. The later tests rely on both accounts and their passwords exactly as created here.
    void initTestCase()
    {
        service = std::make_unique<ServiceProcess>();
        QVERIFY2(service->start(), qPrintable(service->errorString()));
        QVERIFY(service->createAccount(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse")) > 0);
        QVERIFY(service->createAccount(QStringLiteral("ben@pellmora.test"), QStringLiteral("battery staple")) > 0);
    }

    // Qt Test calls this before each test function and again before each data row, so rows can't
    // see one another's files. A fault that a row armed but did not use up would otherwise hit the
    // next row's requests.
    void init()
    {
        // removeRecursively() deletes the directory itself as well as its contents, so it has to
        // be made again at the same path before a store uses it.
        QDir(dataDir.path()).removeRecursively();
        QDir().mkpath(dataDir.path());
        service->clearFaults();
    }

    void signInStoresTheSessionOnlyInTheVault()
    {
        auto entries = loopbackDevice();
        auto store = makeStore(entries);
        QVERIFY(store->isLegacyServer());
        awaitTask(store->login(QStringLiteral("  ANA@pellmora.test "), QStringLiteral("correct horse"),
                                    service->origin() + QStringLiteral("/")));
        // login() reports a refusal through status, as signInFailures() shows, so an empty status
        // is part of what counts as success.
        QCOMPARE(store->status, QString());
        QVERIFY(store->token && !store->token->isEmpty());
        QCOMPARE(store->email, QStringLiteral("ana@pellmora.test"));
        QCOMPARE(store->server, service->origin());
        QVERIFY(!store->syncing);
        // The legacy profile uses the bare key names. The production profile puts "production_" in
        // front, which profilesSwitchAndReturn() checks.
        QCOMPARE(entries->value(QStringLiteral("token")), *store->token);
        QCOMPARE(entries->value(QStringLiteral("email")), QStringLiteral("ana@pellmora.test"));
        QCOMPARE(entries->value(QStringLiteral("server")), service->origin());

        // A restart reads the same session back.
        auto again = makeStore(entries);
        QCOMPARE(again->token, store->token);
        QCOMPARE(again->email, store->email);
    }

    // Each row names the device, what is typed, an optional fault and the exact status expected.
    // An empty fault object means that the service answers normally. The faults have a count of 1,
    // enough for the single login request of the row.
    void signInFailures_data()
    {
        QTest::addColumn<bool>("legacyDevice");
        QTest::addColumn<QString>("server"); // "@" stands for the service's origin
        QTest::addColumn<QString>("password");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("status");

        const QJsonObject none;
        // The password is right here and in the next row, so only the choice of server can cause
        // the refusal. This device has no stored server, which leaves production as its only
        // permitted address.
        QTest::newRow("production device may not leave production")
            << false << QStringLiteral("@") << QStringLiteral("correct horse") << none
            << QStringLiteral("This app only connects to mail.pellmora.com.");
        QTest::newRow("legacy device may not pick another server")
            << true << QStringLiteral("https://elsewhere.example") << QStringLiteral("correct horse") << none
            << QStringLiteral("This app only connects to mail.pellmora.com.");
        QTest::newRow("wrong password shows the service's text")
            << true << QStringLiteral("@") << QStringLiteral("wrong") << none
            << QStringLiteral("Incorrect email or password.");
        // The body is valid JSON but carries no message, so the store has to fall back on its own
        // text. Compare the row above, where the service's text is shown as it came.
        QTest::newRow("refusal without text")
            << true << QStringLiteral("@") << QStringLiteral("correct horse")
            << QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/native/login/")}, {QStringLiteral("count"), 1},
                           {QStringLiteral("status"), 403}, {QStringLiteral("body"), QStringLiteral("{}")},
                           {QStringLiteral("content_type"), QStringLiteral("application/json")}}
            << QStringLiteral("Sign in failed");
        // Status 200 alone does not make a sign-in: the answer is HTML and says so in its content
        // type, which gives the text about an old server.
        QTest::newRow("old server without JSON")
            << true << QStringLiteral("@") << QStringLiteral("correct horse")
            << QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/native/login/")}, {QStringLiteral("count"), 1},
                           {QStringLiteral("status"), 200}, {QStringLiteral("body"), QStringLiteral("<html>hi</html>")},
                           {QStringLiteral("content_type"), QStringLiteral("text/html")}}
            << QStringLiteral("This server has not been upgraded to the current Pellmora service.");
        // Here the content type promises JSON but the body breaks off after the key. That must
        // read as a service out of reach, not as an old server, which separates this row from the
        // one before.
        QTest::newRow("JSON type but broken body")
            << true << QStringLiteral("@") << QStringLiteral("correct horse")
            << QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/native/login/")}, {QStringLiteral("count"), 1},
                           {QStringLiteral("status"), 200}, {QStringLiteral("body"), QStringLiteral("{\"token\":")},
                           {QStringLiteral("content_type"), QStringLiteral("application/json")}}
            << QStringLiteral("Pellmora could not be reached. Try again.");
    }

    // Every row ends with the same demands: no token in memory, none in the vault, and syncing
    // off. A refused sign-in must leave nothing that a restart could pick up.
    void signInFailures()
    {
        QFETCH(bool, legacyDevice);
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, status);
        // The fault is bound to the login path, so it has to be in place before login() runs but
        // isn't used up while the store is being made.
        if (!fault.isEmpty())
            QVERIFY(service->fault(fault));
        auto entries = legacyDevice ? loopbackDevice() : std::make_shared<MemoryVault::Entries>();
        auto store = makeStore(entries);
        if (server == QStringLiteral("@"))
            server = service->origin();
        awaitTask(store->login(QStringLiteral("ana@pellmora.test"), password, server));
        QCOMPARE(store->status, status);
        QVERIFY(!store->token);
        QVERIFY(!store->syncing);
        QVERIFY(!entries->contains(QStringLiteral("token")));
    }

    // The store is built by hand because makeStore() does not set origins.legacy. Stored server,
    // legacy origin and typed server are all the same address, so the refusal can't come from
    // picking another server, only from the plain http scheme.
    void httpOnlyOnLoopback()
    {
        auto entries = std::make_shared<MemoryVault::Entries>();
        entries->insert(QStringLiteral("server"), QStringLiteral("http://legacy.example"));
        StoreOptions options;
        options.origins.legacy = QStringLiteral("http://legacy.example");
        options.dataDirectory = dataDir.path();
        MailStore store(std::make_unique<MemoryVault>(entries), options);
        awaitTask(store.readCredentials());
        awaitTask(store.login(QStringLiteral("ana@pellmora.test"), QStringLiteral("x"),
                                   QStringLiteral("http://legacy.example")));
        QCOMPARE(store.status, QStringLiteral("Use an HTTPS server."));
    }

    // The device is fresh and the production origin is set to the service. An empty server field
    // must therefore resolve to the service's origin, and the sign-in must succeed there.
    void emptyServerMeansProduction()
    {
        auto store = makeStore(std::make_shared<MemoryVault::Entries>(), /*productionIsService*/ true);
        awaitTask(store->login(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse"), QString()));
        QCOMPARE(store->status, QString());
        QCOMPARE(store->server, service->origin());
        QVERIFY(store->token);
    }

    // The refusal can come at two moments: before any request, when the typed address already
    // differs, and after the answer, when only the service's form of the address shows the
    // difference. Both must leave token, draft and vault as they were.
    void unsyncedDraftsBlockAnotherAccount()
    {
        auto entries = loopbackDevice();
        auto store = makeStore(entries);
        awaitTask(store->login(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse"), service->origin()));
        const QString anaToken = *store->token;
        store->drafts.append(localDraft());

        // Typed address differs: refused before any request.
        QVERIFY(service->fault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/native/login/")},
                                           {QStringLiteral("count"), 1}, {QStringLiteral("status"), 500}}));
        // The armed 500 works as a tripwire. If a login request went out after all, the status
        // would come from that failure and not be the text about drafts.
        awaitTask(store->login(QStringLiteral("BEN@pellmora.test"), QStringLiteral("battery staple"), service->origin()));
        QCOMPARE(store->status, kDraftsBelongElsewhere);
        QCOMPARE(*store->token, anaToken);
        // The fault was not used up, since no request was made. It has to go now, because the next
        // step needs a real answer from the service.
        service->clearFaults();

        // Same address by case, but the service's canonical address differs from the stored one:
        // the new session is signed out again and the old account stays.
        store->email = QStringLiteral("Ana@Pellmora.test");
        awaitTask(store->login(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse"), service->origin()));
        QCOMPARE(store->status, kDraftsBelongElsewhere);
        QCOMPARE(*store->token, anaToken);
        QCOMPARE(store->drafts.size(), 1);
        // The vault is checked as well as the store: had the new session been written before the
        // refusal, a restart would come back with a token that was already signed out.
        QCOMPARE(entries->value(QStringLiteral("token")), anaToken);
    }

    // No draft is pending, so the second sign-in is allowed. The seeded message, selection, key
    // and file stand for what the first account left behind in memory, vault and data directory.
    void accountChangeClearsTheOldMail()
    {
        auto entries = loopbackDevice();
        auto store = makeStore(entries);
        awaitTask(store->login(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse"), service->origin()));
        Record message;
        message.set(QStringLiteral("id"), 7);
        store->messages.append(message);
        store->selectedId = 7;
        // This replaces whatever key the first sign-in may have stored, so that the check at the
        // end has a known value to compare with.
        entries->insert(QStringLiteral("cache_key"), QStringLiteral("c2VjcmV0"));
        writeCacheFile(QStringLiteral("mail-cache.v1"));

        awaitTask(store->login(QStringLiteral("ben@pellmora.test"), QStringLiteral("battery staple"), service->origin()));
        QCOMPARE(store->status, QString());
        QCOMPARE(store->email, QStringLiteral("ben@pellmora.test"));
        QVERIFY(store->messages.isEmpty());
        QVERIFY(!store->selectedId);
        // The old key and file are gone; the new account's first sync may have sealed a new file.
        QVERIFY(entries->value(QStringLiteral("cache_key")) != QStringLiteral("c2VjcmV0"));
        QFile file(dataDir.filePath(QStringLiteral("mail-cache.v1")));
        // Two outcomes pass: the file is gone and can't be opened, or it exists with other
        // content. Asking only for its absence would fail whenever the new account's sync had
        // already written a cache.
        QVERIFY(!file.open(QIODevice::ReadOnly) || file.readAll() != QByteArray(64, 'x'));
    }

    // The first half shows that a draft blocks sign-out and that the refusal changes nothing. The
    // second half repeats the call with consent to discard and checks store, vault and service.
    void signOut()
    {
        auto entries = loopbackDevice();
        auto store = makeStore(entries);
        awaitTask(store->login(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse"), service->origin()));
        // A copy is needed because logout() empties store->token, and the last check presents the
        // old token to the service.
        const QString token = *store->token;
        store->drafts.append(localDraft());

        // Without this flag the test would pass even if logout() returned normally, since the
        // checks in the handler would simply not run.
        bool refused = false;
        try {
            awaitTask(store->logout());
        } catch (const StateError &e) {
            refused = true;
            // std::current_exception() refers to the caught exception only while the handler runs,
            // so the text has to be read here and not after the block.
            QCOMPARE(failureText(std::current_exception()),
                     QStringLiteral("Bad state: Sync or explicitly discard unsynced drafts before signing out."));
        }
        QVERIFY(refused);
        QCOMPARE(*store->token, token);
        QCOMPARE(store->drafts.size(), 1);
        // A refused sign-out must also take back its stopping state, or the store would go on as
        // if it were shutting down with the account still signed in.
        QVERIFY(!store->stopping);

        awaitTask(store->logout(/*discardUnsynced*/ true));
        QVERIFY(!store->token);
        QVERIFY(store->drafts.isEmpty());
        QVERIFY(!store->stopping);
        QVERIFY(!entries->contains(QStringLiteral("token")));
        QVERIFY(!entries->contains(QStringLiteral("email")));
        // The server entry outlives the sign-out, so the device remains a legacy one and can sign
        // in to the same address again.
        QCOMPARE(entries->value(QStringLiteral("server")), service->origin());
        // The service no longer honours the token.
        QCOMPARE(service->call("GET", QStringLiteral("/api/native/bootstrap/"), token).value(u"status").toInt(), 401);
    }

    // Whatever the previous account showed goes with it, and a folder list
    // that answers after the change lands nowhere.
    void everyProfileChangeClearsTheView_data()
    {
        // The names are matched as text in the test. Its last branch takes whatever is left, so a
        // new row needs a branch of its own or it would run forgetDevice().
        QTest::addColumn<QString>("change");
        QTest::newRow("sign out") << QStringLiteral("sign out");
        QTest::newRow("another account") << QStringLiteral("another account");
        QTest::newRow("switch profile") << QStringLiteral("switch profile");
        QTest::newRow("remove local data") << QStringLiteral("remove local data");
    }
    // The order matters: fill the view, send two requests that are held back, change the profile,
    // wait for both late answers, and only then check. Checking earlier would miss anything those
    // answers write.
    void everyProfileChangeClearsTheView()
    {
        QFETCH(QString, change);
        // The message is delivered before signing in, so the mail loaded by login() already
        // contains it. setMessageState() needs it in the store further down.
        const qint64 delivered = service->deliver(QStringLiteral("ana@pellmora.test"), QStringLiteral("Sender <s@example.org>"),
                                                  QStringLiteral("Read me"), QStringLiteral("Hello"));
        auto entries = loopbackDevice();
        auto store = makeStore(entries);
        awaitTask(store->login(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse"), service->origin()));
        QVERIFY(!store->mailboxes.isEmpty());
        QVERIFY(store->message(delivered));
        const Record mailbox = store->mailboxes.first();
        Record item;
        item.set(QStringLiteral("id"), -1);
        item.set(QStringLiteral("live"), true);
        store->liveFolder = Record(QJsonObject{{QStringLiteral("id"), QStringLiteral("__SEARCH__")},
                                               {QStringLiteral("all"), true}});
        store->liveMessages = {item};
        store->liveError = QStringLiteral("Some accounts could not be searched.");
        store->view = QStringLiteral("All folders");
        store->searchText = QStringLiteral("invoice");
        store->preferences = QJsonObject{{QStringLiteral("translate_to"), QStringLiteral("French")}};
        store->preferencesRead = true;
        // The key 999 is made up, so these entries can only vanish because the change clears the
        // lists, not because the folder request made below replaces them.
        store->folderLists.insert(999, RecordList{item});
        store->shownFolders.insert(999);

        const QString browse = QStringLiteral("/api/native/mailboxes/%1/browse/").arg(*mailbox.id());
        QVERIFY(service->fault(QJsonObject{{QStringLiteral("path"), browse}, {QStringLiteral("stall"), 1.5}}));
        // A QCoro task starts running when it is called, so the request goes out before the
        // profile change begins. The stall keeps its answer back meanwhile.
        auto folders = LiveFolders::toggleFolders(store.get(), mailbox);
        // A refused change of the previous account's message says nothing to the next.
        QVERIFY(service->fault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/api/native/messages/%1/state/").arg(delivered)},
                                           {QStringLiteral("stall"), 1.5}, {QStringLiteral("status"), 500}}));
        // This request is both held back and answered with 500. The failure belongs to the old
        // account, so the status must still be empty at the end.
        auto marking = store->setMessageState(delivered, true, std::nullopt);
        if (change == u"sign out")
            awaitTask(store->logout());
        else if (change == u"another account")
            awaitTask(store->login(QStringLiteral("ben@pellmora.test"), QStringLiteral("battery staple"),
                                   service->origin()));
        else if (change == u"switch profile")
            awaitTask(store->switchToProduction());
        else
            awaitTask(store->forgetDevice());
        // Both tasks work on the store, so they must finish while it is alive. They are moved
        // because a QCoro task can't be copied.
        awaitTask(std::move(folders));
        awaitTask(std::move(marking));

        QVERIFY(!store->liveFolder);
        QVERIFY(store->liveMessages.isEmpty());
        QCOMPARE(store->liveError, QString());
        QCOMPARE(store->view, QStringLiteral("All inboxes"));
        QCOMPARE(store->searchText, QString());
        // Signing in to another account may already have read that account's own preferences, so
        // they need not be empty there. The check for translate_to then covers that row: the old
        // account's value must not be among them.
        QVERIFY(store->preferences.isEmpty() || change == u"another account");
        QVERIFY(!store->preferencesRead || change == u"another account");
        QVERIFY(!store->preferences.contains(u"translate_to"));
        QVERIFY(store->folderLists.isEmpty());
        QVERIFY(store->shownFolders.isEmpty());
        // The folder request was cut off by the change, yet its loading mark must not stay behind.
        QVERIFY(store->loadingFolders.isEmpty());
        QCOMPARE(store->status, QString());
    }

    // A body or an attachment list answered after the change never reaches
    // the next lists, even a record there with the same id.
    void lateMessageAnswersLandNowhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("request");
        QTest::newRow("sign out, body") << QStringLiteral("sign out") << QStringLiteral("body");
        QTest::newRow("sign out, attachments") << QStringLiteral("sign out") << QStringLiteral("attachments");
        QTest::newRow("another account, body") << QStringLiteral("another account") << QStringLiteral("body");
        QTest::newRow("another account, attachments") << QStringLiteral("another account")
                                                      << QStringLiteral("attachments");
    }
    // The hard case is set up deliberately: after the change, a record with the same id is put
    // into the new list before the old answer arrives. An answer matched by id alone would land in
    // it.
    void lateMessageAnswersLandNowhere()
    {
        QFETCH(QString, change);
        QFETCH(QString, request);
        const QJsonObject file{{QStringLiteral("name"), QStringLiteral("ana.pdf")},
                               {QStringLiteral("type"), QStringLiteral("application/pdf")},
                               {QStringLiteral("data"), QStringLiteral("eA==")}};
        const qint64 id = service->control(QStringLiteral("/control/deliver/"),
                                           {{QStringLiteral("to"), QStringLiteral("ana@pellmora.test")},
                                            {QStringLiteral("subject"), QStringLiteral("Held")},
                                            {QStringLiteral("body"), QStringLiteral("Ana's words")},
                                            {QStringLiteral("html"), QStringLiteral("<p>Ana's words</p>")},
                                            {QStringLiteral("attachments"), QJsonArray{file}}})
                                  .value(u"id")
                                  .toInteger();
        // toInteger() gives 0 when the answer has no id, so this stops the test if the delivery
        // failed.
        QVERIFY(id > 0);
        auto entries = loopbackDevice();
        auto store = makeStore(entries);
        awaitTask(store->login(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse"), service->origin()));
        // This bare record announces HTML and attachments but holds neither. Any html found on it
        // later can only have come from the late answer.
        Record record;
        record.set(QStringLiteral("id"), id);
        record.set(QStringLiteral("has_html"), true);
        record.set(QStringLiteral("has_attachments"), true);
        // The synced record is removed first, so that message(id) can't find a fuller one with the
        // same id.
        store->messages.removeIf([id](const Record &r) { return r.id() == id; });
        store->messages.append(record.copy());

        const QString path = request == u"body" ? QStringLiteral("/api/native/messages/%1/")
                                                : QStringLiteral("/api/native/messages/%1/attachments/");
        QVERIFY(service->fault(QJsonObject{{QStringLiteral("path"), path.arg(id)}, {QStringLiteral("stall"), 1.5}}));
        QCoro::Task<void> late = request == u"body" ? store->loadBody(id)
                                                   : Attachments::loadAttachments(store.get(), record.copy());
        if (change == u"sign out")
            awaitTask(store->logout());
        else
            awaitTask(store->login(QStringLiteral("ben@pellmora.test"), QStringLiteral("battery staple"),
                                   service->origin()));
        // This has to stand between the change and the wait for the late answer. Earlier, the
        // change would clear the record away; later, the answer would find nothing to hit.
        store->messages.append(record.copy());
        awaitTask(std::move(late));

        QVERIFY(store->attachmentLists.isEmpty());
        QVERIFY(!store->message(id)->has(u"html"));
        service->clearFaults();
    }

    // The next account opens the same view while the previous account's
    // answer is still out: only its own mail is listed to it.
    void lateLiveAnswerOfThePreviousAccountLandsNowhere_data()
    {
        // For archive and junk the value is also the folder the mail is delivered to. The search
        // row delivers to the inbox instead.
        QTest::addColumn<QString>("view");
        QTest::newRow("archive") << QStringLiteral("archive");
        QTest::newRow("combined junk") << QStringLiteral("junk");
        QTest::newRow("all folders") << QStringLiteral("search");
    }
    // The old account's request is held back while the next account opens the same view and gets
    // its answer first. The late answer must then neither add to the list, nor replace it, nor
    // touch the error or the loading mark.
    void lateLiveAnswerOfThePreviousAccountLandsNowhere()
    {
        QFETCH(QString, view);
        const QString folder = view == u"search" ? QStringLiteral("inbox") : view;
        // The subject names its owner, for example "junk for ana" and "junk for ben", so the list
        // at the end shows whose answer filled it.
        for (const QString &who : {QStringLiteral("ana"), QStringLiteral("ben")})
            QCOMPARE(service->call("POST", QStringLiteral("/control/deliver/"), {},
                                   QJsonObject{{QStringLiteral("to"), who + QStringLiteral("@pellmora.test")},
                                               {QStringLiteral("folder"), folder},
                                               {QStringLiteral("subject"), view + QStringLiteral(" for ") + who}})
                             .value(u"status").toInt(),
                     200);
        auto store = makeStore(loopbackDevice());
        awaitTask(store->login(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse"), service->origin()));
        QVERIFY(!store->mailboxes.isEmpty());
        const auto open = [&view](MailStore *s) {
            if (view == u"archive")
                return LiveFolders::openArchive(s);
            if (view == u"junk")
                return LiveFolders::openJunk(s);
            // The text is set on every opening because an account change clears searchText. The
            // word occurs in both subjects, "search for ana" and "search for ben", so each account
            // has something to find.
            s->searchText = QStringLiteral("search");
            return LiveFolders::searchEverywhere(s);
        };
        // The junk path contains the id of the first account's mailbox, so it has to be built
        // while that account is still signed in.
        const QString path = view == u"archive" ? QStringLiteral("/api/native/messages/")
                : view == u"junk" ? QStringLiteral("/api/native/mailboxes/%1/browse/messages/").arg(*store->mailboxes.first().id())
                                  : QStringLiteral("/api/native/search/");
        // The stall is longer than in the other tests, since a whole sign-in and a second opening
        // must fit in before the old answer is released.
        QVERIFY(service->fault(QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("stall"), 3}}));
        auto late = open(store.get());
        awaitTask(store->login(QStringLiteral("ben@pellmora.test"), QStringLiteral("battery staple"), service->origin()));
        QCOMPARE(store->email, QStringLiteral("ben@pellmora.test"));
        awaitTask(open(store.get()));
        // This proves the order the test depends on: the new account's view is complete while the
        // old request is still out. Otherwise the test could pass with the answers arriving in the
        // usual order.
        QVERIFY(!late.isReady());
        awaitTask(std::move(late));

        QStringList subjects;
        for (const Record &item : std::as_const(store->liveMessages))
            subjects.append(item.text(u"subject"));
        QCOMPARE(subjects, QStringList{view + QStringLiteral(" for ben")});
        QCOMPARE(store->liveError, QString());
        QVERIFY(!store->liveLoading);
    }

    // A message window's store still holds the session the main window has
    // since signed out of; its 401 ends only that session, never the one
    // signed in after it.
    void expiredSessionLeavesANewerOneInPlace()
    {
        // Both stores share one set of vault entries but each keeps its token in memory. After
        // main has changed accounts, window still holds the first token while the vault holds the
        // second.
        auto entries = loopbackDevice();
        auto main = makeStore(entries);
        awaitTask(main->login(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse"), service->origin()));
        auto window = makeStore(entries);
        QCOMPARE(window->token, main->token);
        awaitTask(main->logout());
        awaitTask(main->login(QStringLiteral("ben@pellmora.test"), QStringLiteral("battery staple"), service->origin()));
        QVERIFY(main->token);
        const QString ben = *main->token;

        // The sync sends the token that was signed out and is refused. The window loses its own
        // session, while the vault, and any store that starts from it, keeps the newer one.
        awaitTask(window->sync());
        QVERIFY(!window->token);
        QCOMPARE(entries->value(QStringLiteral("token")), ben);
        QCOMPARE(makeStore(entries)->token, std::optional<QString>(ben));

        // Its own expired session is forgotten as before.
        awaitTask(main->logout());
        QVERIFY(entries->contains(QStringLiteral("token")) == false);
        awaitTask(main->login(QStringLiteral("ben@pellmora.test"), QStringLiteral("battery staple"), service->origin()));
        // The session is ended on the service's side only. The store still holds its token and
        // learns of the end when the next sync is refused. This time the vault holds that same
        // token, so it must go as well.
        QVERIFY(service->call("POST", QStringLiteral("/control/expire/"), {},
                              QJsonObject{{QStringLiteral("email"), QStringLiteral("ben@pellmora.test")}})
                        .value(u"status").toInt()
                == 200);
        awaitTask(main->sync());
        QVERIFY(!main->token);
        QVERIFY(!entries->contains(QStringLiteral("token")));
    }

    // The walk goes from legacy to production, removes production's local data, restarts, and
    // returns. Throughout, the legacy entries and cache file must survive, since the return
    // rebuilds the old session from them.
    void profilesSwitchAndReturn()
    {
        auto entries = loopbackDevice();
        auto store = makeStore(entries);
        awaitTask(store->login(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse"), service->origin()));
        const QString legacyToken = *store->token;
        writeCacheFile(QStringLiteral("mail-cache.v1"));

        awaitTask(store->switchToProduction());
        QVERIFY(store->productionProfile && store->savedLegacyProfile);
        QVERIFY(!store->switching);
        // makeStore() left the production origin alone, so the store must now show the default of
        // ServiceOrigins. The vault's "server" entry still names the service, which is what makes
        // a return possible.
        QCOMPARE(store->server, ServiceOrigins().production);
        QVERIFY(!store->token);
        QCOMPARE(entries->value(QStringLiteral("active_profile")), QStringLiteral("production"));
        QCOMPARE(entries->value(QStringLiteral("server")), service->origin());
        QCOMPARE(store->profileKey(QStringLiteral("token")), QStringLiteral("production_token"));

        // Removing local data of the production profile keeps the legacy one.
        entries->insert(QStringLiteral("production_token"), QStringLiteral("p"));
        entries->insert(QStringLiteral("production_email"), QStringLiteral("p@pellmora.test"));
        writeCacheFile(QStringLiteral("mail-cache.production.v1"));
        awaitTask(store->forgetDevice());
        QVERIFY(!entries->contains(QStringLiteral("production_token")));
        QVERIFY(!QFile::exists(dataDir.filePath(QStringLiteral("mail-cache.production.v1"))));
        QCOMPARE(entries->value(QStringLiteral("token")), legacyToken);
        QVERIFY(QFile::exists(dataDir.filePath(QStringLiteral("mail-cache.v1"))));

        // A restart stays in the production profile.
        auto restarted = makeStore(entries);
        QVERIFY(restarted->productionProfile);

        // No password is given: token, server and email must all come back from what the vault
        // kept for the legacy profile.
        awaitTask(store->returnToSavedLegacyProfile());
        QVERIFY(!store->productionProfile);
        QCOMPARE(*store->token, legacyToken);
        QCOMPARE(store->server, service->origin());
        QCOMPARE(store->email, QStringLiteral("ana@pellmora.test"));
        QCOMPARE(entries->value(QStringLiteral("active_profile")), QStringLiteral("legacy"));
        QVERIFY(!store->lastFullSync);
    }

    // A cookie the service sets never comes back: not on the next call, not
    // after signing in, not to another account.
    void serviceCookiesAreNeverSentBack()
    {
        // The first call makes the service set its cookie and the second shows it coming back.
        // Without this the empty results below would prove nothing, as the service might not set a
        // cookie at all.
        const QString probePath = QStringLiteral("/control/cookie/");
        // The probe works: an ordinary network manager sends its cookie back.
        service->call("POST", probePath);
        QCOMPARE(service->call("POST", probePath).value(u"body").toObject().value(u"cookie").toString(),
                 QStringLiteral("pellmora_probe=1"));

        auto store = makeStore(loopbackDevice());
        // The request goes through the store's own http object, the one whose cookie handling is
        // in question, and returns the cookie the service reports having received.
        const auto cookieSent = [&] {
            const HttpAnswer answer = awaitTask(store->http->request(
                    "POST", QUrl(service->origin() + probePath), {}, QJsonObject{}, std::chrono::seconds(20)));
            return decodeAnswerObject(answer).value_or(QJsonObject{}).value(u"cookie").toString();
        };
        QCOMPARE(cookieSent(), QString());
        // The repeat is the real check. The first call has nothing to send back yet; only the
        // second could return the cookie that the first one received.
        QCOMPARE(cookieSent(), QString());
        awaitTask(store->login(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse"), service->origin()));
        QVERIFY(store->token);
        QCOMPARE(cookieSent(), QString());
        awaitTask(store->login(QStringLiteral("ben@pellmora.test"), QStringLiteral("battery staple"), service->origin()));
        QCOMPARE(store->email, QStringLiteral("ben@pellmora.test"));
        QCOMPARE(cookieSent(), QString());
    }

    // Every keychain call may resume after its store was destroyed (a window
    // closed meanwhile): nothing may run on into the store or its vault.
    void storeDestroyedWhileTheKeychainWaits_data()
    {
        // The last name has no branch of its own in the test: "sync" runs in the final else, as
        // would any new name added without a branch.
        QTest::addColumn<QString>("operation");
        for (const char *operation : {"start", "sign in", "sign out", "remove local data", "session expired",
                                      "switch to production", "return to legacy", "sync"})
            QTest::newRow(operation) << QString::fromLatin1(operation);
    }

    // Each row starts one operation, waits until it hangs in a vault call, destroys the store and
    // then lets the call go on. The resumed coroutine must notice that its store is gone and stop
    // there.
    void storeDestroyedWhileTheKeychainWaits()
    {
        QFETCH(QString, operation);
        // The session is opened directly at the service, because the store's own sign-in would get
        // stuck at the held vault.
        const QString token = service->login(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse"));
        QVERIFY(!token.isEmpty());
        auto entries = loopbackDevice();
        entries->insert(QStringLiteral("token"), token);
        entries->insert(QStringLiteral("email"), QStringLiteral("ana@pellmora.test"));
        // The test keeps its own reference to the hold, so it can release the waiting call and
        // read the counters after the store and its vault are gone.
        auto hold = std::make_shared<VaultHold>();
        StoreOptions options;
        options.origins.development = service->origin();
        options.dataDirectory = dataDir.path();
        auto store = std::make_unique<MailStore>(std::make_unique<MemoryVault>(entries, hold), options);
        // The signed-in state is set by hand, as readCredentials() would wait on the hold. The
        // same values are in the vault, so memory and vault agree when the operation starts.
        store->server = service->origin();
        store->token = token;
        store->email = QStringLiteral("ana@pellmora.test");

        if (operation == u"start") {
            // The tasks of these calls are not awaited: waiting would block on the hold. A started
            // QCoro coroutine runs on after its task object is dropped.
            store->init();
        } else if (operation == u"sign in") {
            // Sign-in has to begin from a signed-out store, unlike the other rows.
            store->token.reset();
            store->login(QStringLiteral("ana@pellmora.test"), QStringLiteral("correct horse"), service->origin());
        } else if (operation == u"sign out") {
            store->logout();
        } else if (operation == u"remove local data") {
            store->forgetDevice();
        } else if (operation == u"session expired") {
            store->expireSession(QStringLiteral("Session expired. Sign in again."));
        } else if (operation == u"switch to production") {
            store->switchToProduction();
        } else if (operation == u"return to legacy") {
            // A return needs an active production profile and a saved legacy one, so both marks
            // are set without going through a switch, which would itself wait on the vault.
            store->productionProfile = true;
            store->savedLegacyProfile = true;
            store->returnToSavedLegacyProfile();
        } else {
            store->sync();
        }
        // Some operations may need an answer from the service before they reach the vault, so this
        // polls with the event loop running until a call is actually waiting.
        QTRY_VERIFY(hold->isPending());
        const int started = hold->started;

        store.reset();
        hold->release();
        // Equal counters mean that every held call has resumed. The event loop runs during the
        // wait, giving the coroutine its chance to go on if it wrongly would.
        QTRY_COMPARE(hold->finished, started);
        // No call reached the destroyed vault, and nothing ran on into the store.
        QCOMPARE(hold->started, started);
    }

    // A fresh device is already on production, so there is no legacy profile to save. The call
    // must do nothing at all: even an "active_profile" entry in the vault would fail the last
    // check.
    void productionDeviceNeverSwitches()
    {
        auto entries = std::make_shared<MemoryVault::Entries>();
        auto store = makeStore(entries);
        awaitTask(store->switchToProduction());
        QVERIFY(!store->productionProfile);
        QVERIFY(entries->isEmpty());
    }
};

// No window is needed, only a core application with an event loop for the service process, the
// network and the coroutines. The moc file is included below because the Q_OBJECT class is defined
// in this source and not in a header.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"

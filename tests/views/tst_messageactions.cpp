// Message actions against the stand-in service: moves with their undo, read
// and flag changes, opening with body loading, folders and reconnection.
// Every change shows at once and is taken back when the request fails.
#include "calllimits.h"
#include "errors.h"
#include "browser.h"
#include "syncfixture.h"
#include "messageactions.h"
#include "snoozing.h"

#include <QSignalSpy>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// These texts are compared whole with what failureText() or store.status gives, so rewording one
// in the client breaks the rows that expect it.
const QString kNotReached = u"Could not reach Pellmora. Try again."_s;
const QString kUndoFailed = u"Could not undo. The message is in the folder you moved it to."_s;
const QString kStateFailed = u"Could not update the message. Check your connection."_s;
const QString kRemoveAndAdd = u"Remove and add this account again to refresh its access."_s;
// Repeats the "error" in the body that fault() sends for "500"; the two must stay the same.
const QString kServiceText = u"Storage is full."_s;
const QString kInjected = u"Injected failure."_s; // the fault's default "error"

// A tiny fraction of the real limits, so a 2.5-second stall outlasts every one of them.
constexpr double kLimitScale = 0.05;

// The failure a finished operation raised, or none.
template<typename T>
std::exception_ptr failureOf(QCoro::Task<T> task)
{
    // finish() runs the task to its end. Its result is dropped; only what it threw is kept.
    try {
        finish(std::move(task));
    } catch (...) {
        // Keeps the exception alive past this block, so that its type and text can still be asked
        // for afterwards.
        return std::current_exception();
    }
    return nullptr;
}

// An exception_ptr shows its type only when thrown again. It must hold an exception, since
// rethrowing an empty one is undefined. Classes derived from AccountError count as well.
bool isAccountError(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AccountError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Gives the mailbox that a ReconnectNeeded carries and nullopt for any other exception, so one
// check of the result covers the type before the address and id are compared.
std::optional<Record> reconnectMailbox(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ReconnectNeeded &e) {
        return e.mailbox();
    } catch (...) {
        return std::nullopt;
    }
}

// With canModify false the service refuses to move this mailbox's mail, which is what the tests of
// lost rights build on. The folders are names; mailboxFolders() later gives them as records in
// this same order.
QJsonObject box(const QString &address, const QString &provider, bool canModify, const QStringList &folders = {})
{
    return {{u"address"_s, address},
            {u"provider"_s, provider},
            {u"can_modify"_s, canModify},
            {u"folders"_s, QJsonArray::fromStringList(folders)}};
}

} // namespace

// A test signs in a fresh account, often plants a fault, starts an operation and looks at the
// store before letting the answer in. Calling a QCoro task runs it up to its first wait, so the
// immediate change can be checked between that call and finish() or failureOf(). One service
// serves the whole run, which is why accounts must differ and cleanup() must take the faults away.
class TestMessageActions : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;
    // Goes up with each signIn(), which keeps the addresses apart in the shared service. A test
    // that needs its number beforehand uses m_accounts + 1, the one signIn() takes next.
    int m_accounts = 0;

    // A signed-in device with `count` unread inbox messages synced, newest first.
    struct Signed
    {
        QString email;
        // Owns the store that the tests reach through **s.device, so the Signed must outlive each
        // reference and task made from it.
        std::unique_ptr<Device> device;
        QList<qint64> ids; // as listed, newest first
    };
    // Account and mail are made before the device signs in, and the sync comes before the ids are
    // read, as the list would otherwise lack the mail. With a count of 3, ids[0] is "Message 3",
    // the last delivered. `extra` goes along with each delivery, for example to give the messages
    // a body.
    Signed signIn(int count, const QJsonArray &mailboxes = {}, const QJsonObject &extra = {})
    {
        Signed s;
        s.email = u"actions%1@pellmora.test"_s.arg(++m_accounts);
        QJsonArray boxes = mailboxes;
        // Without mailboxes the account gets one at its own address, with the right to change mail
        // and two folders.
        if (boxes.isEmpty())
            boxes.append(box(s.email, u"pellmora"_s, true, {u"Projects"_s, u"Receipts"_s}));
        fixture.service.createAccount(s.email, fixture.password, boxes);
        // All mail goes to the first mailbox. The subjects start with "Message ", which
        // failuresRollBack() checks at its end.
        for (int i = 1; i <= count; ++i)
            fixture.deliver(boxes[0].toObject().value(u"address"_s).toString(), u"Message %1"_s.arg(i), extra);
        s.device = std::make_unique<Device>(fixture.service.origin());
        fixture.signIn(*s.device, s.email);
        finish((*s.device)->sync());
        s.ids = idsOf((*s.device)->messages);
        return s;
    }

    // Turns a kind into a fault on one path: a refusal with a text, a refusal without one, an
    // answer that comes too late or, for any other kind, a dropped connection.
    void fault(const QString &path, const QString &kind)
    {
        QJsonObject f{{u"path"_s, path}, {u"count"_s, 3}}; // a dropped keep-alive is resent once
        if (kind == u"500") {
            f.insert(u"status"_s, 500);
            f.insert(u"body"_s, u"{\"error\":\"Storage is full.\"}"_s);
        } else if (kind == u"401") {
            // No body is given here, so the text expected from the client is kInjected rather than
            // kServiceText.
            f.insert(u"status"_s, 401);
        } else if (kind == u"stall") {
            f.insert(u"stall"_s, 2.5);
        } else {
            f.insert(u"drop"_s, true);
        }
        // A failing QVERIFY returns from this helper only: the test is marked as failed but still
        // runs on after the call.
        QVERIFY(fixture.service.fault(f));
    }

    // The message as the service has it now.
    QJsonObject serviceRecord(const Signed &s, qint64 id)
    {
        // Asks the service directly with the device's token and goes round the store, so a value
        // that was only changed locally cannot pass for a stored one.
        const QJsonObject answer = fixture.service.call("GET", u"/api/native/messages/%1/"_s.arg(id), *(*s.device)->token);
        return answer.value(u"body"_s).toObject().value(u"message"_s).toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the first request, so that the sign-ins and syncs run under the short limits
        // too.
        setTimeLimitScaleForTests(kLimitScale);
        // When this fails, Qt Test runs none of the test functions.
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
    }

    void cleanup()
    {
        // fault() plants three uses and a request may take fewer; what is left would hit the next
        // row.
        fixture.service.clearFaults();
        // The opener set in reconnect() refers to a list local to that test, which is gone by now.
        setBrowserOpener({});
    }

    // The message below takes over the selection. The last one has none below, so position 4 hands
    // it to 3, and a list of one leaves nothing selected.
    void archivingTheSelectedMessageSelectsTheNext_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected"); // position in the visible list
        QTest::addColumn<int>("next");     // position before the change, -1 for none
        QTest::newRow("third of five") << 5 << 2 << 3;
        QTest::newRow("last of five") << 5 << 4 << 3;
        QTest::newRow("first of five") << 5 << 0 << 1;
        QTest::newRow("only one") << 1 << 0 << -1;
    }
    void archivingTheSelectedMessageSelectsTheNext()
    {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(int, next);
        Signed s = signIn(count);
        MailStore &store = **s.device;
        // Taken before the archiving, because `selected` and `next` are positions in the full list
        // and the later ones shift by one once a message leaves.
        const QList<qint64> visible = idsOf(store.visible());
        QCOMPARE(visible.size(), count);
        store.choose(visible[selected]);

        auto archiving = MailboxApi::messageAction(&store, visible[selected], u"archive"_s);
        // The list and the selection change before the service answers.
        QCOMPARE(indexOfId(store.messages, visible[selected]), -1);
        // The -1 becomes nullopt before it could be used as an index. For "last of five" the
        // expected id is visible[3].
        QCOMPARE(store.selectedId, next < 0 ? std::nullopt : std::optional<qint64>(visible[next]));
        QVERIFY(finish(std::move(archiving)));
        // Compared again because the service's answer must not move the selection a second time.
        QCOMPARE(store.selectedId, next < 0 ? std::nullopt : std::optional<qint64>(visible[next]));
    }

    void archiveAndUndoRoundTrip()
    {
        Signed s = signIn(3);
        MailStore &store = **s.device;
        // The middle one, so that an undo which put the message at either end would fail the
        // comparison of ids.
        const qint64 middle = s.ids[1];
        const QString subject = store.message(middle)->text(u"subject");

        // The record returned here is what undoMove() needs to bring the message back.
        const std::optional<Record> token = finish(MailboxApi::messageAction(&store, middle, u"archive"_s));
        QVERIFY(token);
        QCOMPARE(idsOf(store.messages), QList<qint64>({s.ids[0], s.ids[2]}));
        QCOMPARE(serviceRecord(s, middle).value(u"folder"_s).toString(), u"archive"_s);

        // Local values the service's answer replaces.
        Record stale = *token;
        stale.set(u"subject"_s, u"Stale subject"_s);
        stale.set(u"folder"_s, u"archive"_s);
        auto undoing = MailboxApi::undoMove(&store, *token);
        QCOMPARE(idsOf(store.messages), s.ids); // back at once, at its time position
        finish(std::move(undoing));
        QCOMPARE(idsOf(store.messages), s.ids);
        QCOMPARE(store.message(middle)->text(u"subject"), subject);
        QCOMPARE(store.message(middle)->text(u"folder"), u"inbox"_s);
        // Asked of the service too, as the store alone would show the inbox even if the undo had
        // never arrived.
        QCOMPARE(serviceRecord(s, middle).value(u"folder"_s).toString(), u"inbox"_s);
    }

    // An undo answered with another message's record keeps the list's ids
    // unique: the message comes back as itself.
    void undoAnsweredWithAnotherMessage()
    {
        Signed s = signIn(3);
        MailStore &store = **s.device;
        const qint64 middle = s.ids[1];
        const std::optional<Record> token = finish(MailboxApi::messageAction(&store, middle, u"archive"_s));
        QVERIFY(token);
        // Carries the id of a message that is still listed. Taken at its word, it would put ids[0]
        // in the list twice and lose the middle one.
        const QJsonObject other{{u"message"_s, QJsonObject{{u"id"_s, s.ids[0]}, {u"folder"_s, u"inbox"_s}}}};
        // Status 200 makes the undo a success, so nothing is rolled back and only the id in the
        // answer is wrong.
        QVERIFY(fixture.service.fault({{u"path"_s, u"/api/native/messages/%1/undo/"_s.arg(middle)},
                                       {u"status"_s, 200},
                                       {u"body"_s, QString::fromUtf8(QJsonDocument(other).toJson())}}));
        finish(MailboxApi::undoMove(&store, *token));
        QCOMPARE(idsOf(store.messages), s.ids);
    }

    void moveToAFolderOfTheMailbox()
    {
        Signed s = signIn(2);
        MailStore &store = **s.device;
        const RecordList folders = finish(MailboxApi::mailboxFolders(&store, store.mailboxes[0].value(u"id")));
        QStringList names;
        for (const Record &folder : folders)
            names.append(folder.text(u"name"));
        QCOMPARE(names, QStringList({u"Projects"_s, u"Receipts"_s}));

        // A move names its folder by id, not by name; folders[1] is "Receipts". The service then
        // reports that id as the message's folder.
        const std::optional<Record> token =
            finish(MailboxApi::messageAction(&store, s.ids[0], u"move"_s, folders[1].idText()));
        QVERIFY(token);
        QCOMPARE(idsOf(store.messages), QList<qint64>({s.ids[1]}));
        QCOMPARE(serviceRecord(s, s.ids[0]).value(u"folder"_s).toString(), folders[1].idText());
    }

    void mailboxWithoutManageRights()
    {
        // signIn() raises the counter before using it, so + 1 gives this address the number of the
        // account about to be made.
        const QString address = u"ro%1@gmail.test"_s.arg(m_accounts + 1);
        Signed s = signIn(3, {box(address, u"google"_s, false)});
        MailStore &store = **s.device;
        const QJsonValue mailboxId = store.mailboxes[0].value(u"id");
        // As the client last saw it: the service has taken the rights away since.
        store.mailboxes[0].set(u"can_modify"_s, true);

        auto archiving = MailboxApi::messageAction(&store, s.ids[1], u"archive"_s);
        // Two of three: the message leaves the list although the service is going to refuse.
        QCOMPARE(store.messages.size(), 2);
        const std::optional<Record> named = reconnectMailbox(failureOf(std::move(archiving)));
        QVERIFY(named);
        QCOMPARE(named->value(u"id"), mailboxId);
        QCOMPARE(named->text(u"address"), address);
        // The refusal also switches the right off in the store. The parts below set it to true
        // again each time, to see it fall once more.
        QVERIFY(store.mailboxes[0].isFalse(u"can_modify"));
        QCOMPARE(idsOf(store.messages), s.ids); // back where it stood

        // The folder list answers the same way; an unknown mailbox stands in as "this account".
        store.mailboxes[0].set(u"can_modify"_s, true);
        std::optional<Record> folderRefusal =
            reconnectMailbox(failureOf(MailboxApi::mailboxFolders(&store, mailboxId)));
        QVERIFY(folderRefusal);
        QCOMPARE(folderRefusal->text(u"address"), address);
        QVERIFY(store.mailboxes[0].isFalse(u"can_modify"));
        // No mailbox in the store has this id, so there is no address to name. The planted 409 is
        // the status that leads to ReconnectNeeded.
        fixture.service.fault({{u"path"_s, u"/api/native/mailboxes/987654/folders/"_s}, {u"status"_s, 409}});
        folderRefusal = reconnectMailbox(failureOf(MailboxApi::mailboxFolders(&store, 987654)));
        QVERIFY(folderRefusal);
        QCOMPARE(folderRefusal->text(u"address"), u"this account"_s);

        // The read state is stored by the service even though the provider did not take it.
        store.mailboxes[0].set(u"can_modify"_s, true);
        finish(store.setMessageState(s.ids[0], std::nullopt, true));
        QVERIFY(store.message(s.ids[0])->isTrue(u"flagged"));
        QVERIFY(store.mailboxes[0].isFalse(u"can_modify"));
        // Unlike a refused move, this is no failure to the reader: the flag stays and the status
        // line remains empty.
        QCOMPARE(store.status, QString());
        QVERIFY(serviceRecord(s, s.ids[0]).value(u"flagged"_s).toBool());
    }

    // Each operation shows its change at once; a refusal, a 401, a stall past
    // the limit or a dropped connection takes it back with the failure's text.
    void failuresRollBack_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text"); // raised AccountError, or the status line for "state"
        const QStringList kinds = {u"500"_s, u"401"_s, u"stall"_s, u"drop"_s};
        // Each list follows the order of `kinds` and is read with the same index: "undo: stall" is
        // k = 2 and gives kUndoFailed. A new kind needs a text in all five lists, or the index
        // runs past their end.
        const QHash<QString, QStringList> texts = {
            {u"action"_s, {kServiceText, kInjected, kNotReached, kNotReached}},
            {u"undo"_s, {kServiceText, kInjected, kUndoFailed, kUndoFailed}},
            {u"state"_s, {kStateFailed, kStateFailed, kStateFailed, kStateFailed}},
            // No answer: the request's own failure, which the screen words itself.
            {u"snooze"_s, {kServiceText, kInjected, QString(), QString()}},
            {u"body"_s, {QString(), QString(), QString(), QString()}},
        };
        for (const QString op : {u"action"_s, u"undo"_s, u"state"_s, u"snooze"_s, u"body"_s})
            for (int k = 0; k < kinds.size(); ++k)
                QTest::newRow(qPrintable(op + u": "_s + kinds[k])) << op << kinds[k] << texts[op][k];
    }
    void failuresRollBack()
    {
        QFETCH(QString, operation);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // The HTML is there for the "body" rows, which need something to load; the other
        // operations leave it alone.
        Signed s = signIn(3, {}, {{u"html"_s, u"<p>Styled</p>"_s}});
        MailStore &store = **s.device;
        const qint64 id = s.ids[1];
        const QString base = u"/api/native/messages/%1/"_s.arg(id);

        if (operation == u"action") {
            // Planted before the call, as the task may send its request as soon as it is started.
            fault(base + u"action/"_s, kind);
            auto task = MailboxApi::messageAction(&store, id, u"archive"_s);
            QCOMPARE(indexOfId(store.messages, id), -1);
            const std::exception_ptr failure = failureOf(std::move(task));
            QVERIFY(isAccountError(failure));
            QCOMPARE(failureText(failure), text);
            QCOMPARE(idsOf(store.messages), s.ids);
        } else if (operation == u"undo") {
            const std::optional<Record> token = finish(MailboxApi::messageAction(&store, id, u"archive"_s));
            QVERIFY(token);
            // Planted only after the archiving has succeeded, since the undo needs the token from
            // it.
            fault(base + u"undo/"_s, kind);
            auto task = MailboxApi::undoMove(&store, *token);
            QCOMPARE(idsOf(store.messages), s.ids);
            const std::exception_ptr failure = failureOf(std::move(task));
            QVERIFY(isAccountError(failure));
            QCOMPARE(failureText(failure), text);
            // Taking back an undo means that the message leaves again: it is still in the archive,
            // so the first and third remain.
            QCOMPARE(idsOf(store.messages), QList<qint64>({s.ids[0], s.ids[2]}));
        } else if (operation == u"state") {
            fault(base + u"state/"_s, kind);
            auto task = store.setMessageState(id, std::nullopt, true);
            QVERIFY(store.message(id)->isTrue(u"flagged"));
            // setMessageState() throws nothing on failure; it restores the flag and reports
            // through store.status.
            QVERIFY(!failureOf(std::move(task)));
            QVERIFY(store.message(id)->isFalse(u"flagged"));
            QCOMPARE(store.status, text);
        } else if (operation == u"snooze") {
            fault(base + u"snooze/"_s, kind);
            auto task = Snoozing::snooze(&store, id, QDateTime::currentDateTime().addDays(1));
            QVERIFY(store.message(id)->has(u"snoozed_until"));
            const std::exception_ptr failure = failureOf(std::move(task));
            QVERIFY(failure);
            // An empty text marks the rows where no answer came. There the failure must be of
            // another type than AccountError, and its wording is not compared.
            QCOMPARE(isAccountError(failure), !text.isEmpty());
            if (!text.isEmpty())
                QCOMPARE(failureText(failure), text);
            // The field has to be gone, not merely emptied, as has() is what was true a moment
            // ago.
            QVERIFY(!store.message(id)->has(u"snoozed_until"));
        } else {
            fault(base, kind);
            auto task = store.loadBody(id);
            QVERIFY(store.isLoadingBody(id));
            // loadBody() keeps its failure to itself. It shows only in the missing HTML and in the
            // loading mark being gone.
            QVERIFY(!failureOf(std::move(task)));
            QVERIFY(!store.isLoadingBody(id));
            QVERIFY(!store.message(id)->has(u"html"));
            // The next opening tries again.
            fixture.service.clearFaults();
            // Needs the faults cleared first, since the planted one may have uses left that would
            // hit this request as well.
            finish(store.openMessage(id));
            QCOMPARE(store.message(id)->text(u"html"), u"<p>Styled</p>"_s);
        }
        // Nothing else was touched.
        QCOMPARE(store.messages.size() + (operation == u"undo" ? 1 : 0), s.ids.size());
        for (const Record &m : std::as_const(store.messages))
            QCOMPARE(m.text(u"subject").left(8), u"Message "_s);
    }

    void openingMarksReadAndLoadsTheBodyOnce()
    {
        Signed s = signIn(2, {}, {{u"html"_s, u"<p>Hi</p>"_s}});
        MailStore &store = **s.device;
        const qint64 id = s.ids[0];
        QVERIFY(store.message(id)->isFalse(u"is_read"));
        // Slow enough that the second open comes while the first loads.
        fixture.service.fault({{u"path"_s, u"/api/native/messages/%1/"_s.arg(id)}, {u"stall"_s, 0.3}});

        auto first = store.openMessage(id);
        QCOMPARE(store.selectedId, std::optional<qint64>(id));
        QVERIFY(store.message(id)->isTrue(u"is_read"));
        QVERIFY(store.isLoadingBody(id));
        auto second = store.openMessage(id);
        // Ready straight after the call means that it ended without waiting for anything, though
        // the body is still on its way.
        QVERIFY(second.isReady()); // it did not ask again
        finish(std::move(first));
        QCOMPARE(store.message(id)->text(u"html"), u"<p>Hi</p>"_s);
        QVERIFY(!store.isLoadingBody(id));
        // Polled, because the read state is a request of its own and may arrive after the body's
        // task has ended.
        QTRY_VERIFY(serviceRecord(s, id).value(u"is_read"_s).toBool());

        // An unread archived message stays unread.
        Record archived = *store.message(s.ids[1]);
        archived.set(u"archived"_s, true);
        finish(store.openMessage(s.ids[1]));
        QVERIFY(archived.isFalse(u"is_read"));
        QCOMPARE(store.selectedId, std::optional<qint64>(s.ids[1]));
        QVERIFY(!serviceRecord(s, s.ids[1]).value(u"is_read"_s).toBool());
    }

    void reconnect_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("failure");
        // An empty `failure` means that a browser page is expected; a text means that none may
        // open.
        QTest::newRow("imap") << u"imap"_s << kRemoveAndAdd;
        QTest::newRow("google") << u"google"_s << QString();
        QTest::newRow("microsoft") << u"microsoft"_s << QString();
    }
    void reconnect()
    {
        QFETCH(QString, provider);
        QFETCH(QString, failure);
        const QString address = u"%1-%2@provider.test"_s.arg(provider).arg(m_accounts + 1);
        Signed s = signIn(1, {box(address, provider, false)});
        MailStore &store = **s.device;
        QList<QUrl> opened;
        // Stands in for the browser: it notes the address and returns true, as if the page had
        // opened.
        setBrowserOpener([&opened](const QUrl &url) {
            opened.append(url);
            return true;
        });

        const std::exception_ptr raised = failureOf(MailboxApi::reconnect(&store, store.mailboxes[0]));
        if (!failure.isEmpty()) {
            QCOMPARE(failureText(raised), failure);
            QVERIFY(opened.isEmpty());
            return;
        }
        QVERIFY(!raised);
        QCOMPARE(opened.size(), 1);
        // The page the service made for this mailbox: visiting it gives the rights back.
        QVERIFY(opened[0].toString().startsWith(fixture.service.origin() + u"/oauth/grant/"_s));
        // call() takes a path without the origin, so path and query are put together again from
        // the opened address.
        const QJsonObject visit = fixture.service.call("GET", opened[0].path() + u'?' + opened[0].query());
        QCOMPARE(visit.value(u"status"_s).toInt(), 200);
        // The visit changes the mailbox at the service only; the store learns of it by syncing.
        finish(store.sync());
        QVERIFY(store.mailboxes[0].isTrue(u"can_modify"));
    }
};

// Runs without a GUI application, so nothing in these tests may create a widget.
QTEST_GUILESS_MAIN(TestMessageActions)
#include "tst_messageactions.moc"

// The sync engine against the stand-in service: full syncs, refreshes, paging
// rules, and every kind of failure keeping the mail saved on the device.
#include "calllimits.h"
#include "cachecipher.h"
#include "errors.h"
#include "mailboxapi.h"
#include "syncfixture.h"
#include "syncpaging.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Compared word for word with device->status. failuresKeepSavedMail() also uses the first three to
// decide whether to deliver extra mail before the run.
const QString kSyncInterrupted = QStringLiteral("Sync interrupted · saved mail was kept on this device");
const QString kRefreshInterrupted = QStringLiteral("Refresh interrupted · saved mail was kept on this device");
const QString kExpired = QStringLiteral("Session expired. Sign in again.");
const QString kDraftExpired = QStringLiteral("Session expired. Sign in again to sync your saved drafts.");
const QString kDraftOffline = QStringLiteral("Offline · drafts remain saved on this device");

// Limits are a tenth of the real ones here, so a 3-second stall outlasts a 20-second limit.
constexpr double kLimitScale = 0.1;

HttpAnswer jsonAnswer(const QByteArray &body, int status = 200)
{
    return HttpAnswer{status, body, "application/json"};
}

// Builds the object that makes the service misbehave on one path. The kind picks the fields: a
// status with or without a body, a delay, a cut connection, or a canned 200 answer. A kind not
// listed here leaves just the path and the count, so failuresKeepSavedMail() deals with "cache"
// and "expire" itself.
QJsonObject faultOf(const QString &path, const QString &kind, const QByteArray &body = {})
{
    QJsonObject fault;
    fault.insert(QStringLiteral("path"), path);
    fault.insert(QStringLiteral("count"), 3); // the network stack retries a dropped keep-alive once
    if (kind == u"500") {
        fault.insert(QStringLiteral("status"), 500);
        fault.insert(QStringLiteral("body"), QStringLiteral("{}"));
    } else if (kind == u"401") {
        fault.insert(QStringLiteral("status"), 401);
    } else if (kind == u"stall") {
        fault.insert(QStringLiteral("stall"), 3.0);
    } else if (kind == u"drop") {
        fault.insert(QStringLiteral("drop"), true);
    } else if (kind == u"answer") {
        fault.insert(QStringLiteral("status"), 200);
        fault.insert(QStringLiteral("body"), QString::fromUtf8(body));
        // Replaces the 3 set above. Serving the same page twice is what the "repeated cursor" row
        // needs: cursor "5" is accepted the first time and refused when it comes back.
        fault.insert(QStringLiteral("count"), 2);
    }
    return fault;
}

} // namespace

// One service runs for the whole class, and each test that talks to it opens a new account and its
// own Device, so mail does not leak from one test or row to the next. Faults belong to the service
// and are cleared after each. Tests of the pagers and of MailboxApi::json() feed answers in by
// hand and need no account.
class TestSync : public QObject
{
    Q_OBJECT

    ServiceFixture fixture{{u"--wait-seconds"_s, u"1"_s}};

    // A signed-in device with three messages synced and one unsynced draft.
    struct Prepared
    {
        QString email;
        QList<qint64> messageIds;
        QString draftId;
    };
    // The order matters: the draft is saved after the sync because a full sync uploads local
    // drafts, and then nothing unsynced would be left to lose. Message ids are read back from the
    // store, so later checks compare with what it really held, order included.
    Prepared prepare(Device &device)
    {
        Prepared p;
        p.email = fixture.newAccount();
        fixture.signIn(device, p.email);
        for (int i = 1; i <= 3; ++i)
            fixture.deliver(p.email, QStringLiteral("Saved %1").arg(i));
        finish(device->sync());
        p.messageIds = idsOf(device->messages);
        const Record draft = finish(device->saveLocalDraft(std::nullopt, QStringLiteral("to@pellmora.test"), {}, {},
                                                           QStringLiteral("Unsynced"), QStringLiteral("Body"), {},
                                                           std::nullopt, std::nullopt, false));
        p.draftId = draft.idText();
        return p;
    }

    // Saved mail and the unsynced draft are where they were, in memory and on disk.
    void verifyKept(Device &device, const Prepared &p, bool inMemory = true)
    {
        if (inMemory)
            verifyKeptInMemory(device, p);
        // A second store with the same vault and options reads the file afresh, as a restart
        // would, so the lists already in memory cannot hide a bad write.
        MailStore reader(std::make_unique<MemoryVault>(device.vault), device->options());
        finish(reader.loadCache());
        QCOMPARE(reader.status, QString());
        QCOMPARE(idsOf(reader.messages), p.messageIds);
        QCOMPARE(textIdsOf(reader.drafts), QStringList({p.draftId}));
        QVERIFY(reader.drafts[0].isTrue(u"local"));
    }
    void verifyKeptInMemory(Device &device, const Prepared &p)
    {
        QCOMPARE(idsOf(device->messages), p.messageIds);
        QCOMPARE(device->drafts.size(), 1);
        QCOMPARE(device->drafts[0].idText(), p.draftId);
        QVERIFY(device->drafts[0].isTrue(u"local"));
        QCOMPARE(device->drafts[0].text(u"subject"), QStringLiteral("Unsynced"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any request is made, since it holds for the whole process.
        setTimeLimitScaleForTests(kLimitScale);
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
    }

    // QtTest calls this after each data row as well. A fault may be only partly used up, such as
    // one hit out of a count of 3, and what is left would strike the next row.
    void cleanup() { fixture.service.clearFaults(); }

    // Two syncs. The first checks the plain result over two mailboxes; then the test plants loaded
    // bodies, a summary, a translation and a local draft, and the second checks which of them
    // outlive the replacement of the lists.
    void fullSyncReplacesListsAndKeepsBodies()
    {
        const QString email = fixture.newAccount(2);
        Device device(fixture.service.origin());
        fixture.signIn(device, email);
        const qint64 withHtml = fixture.deliver(email, QStringLiteral("Styled"), {{u"html"_s, u"<p>styled</p>"_s}});
        const qint64 plain = fixture.deliver(ServiceFixture::mailboxAddress(email, 1), u"Second box"_s);
        const qint64 sent = fixture.deliver(email, QStringLiteral("Sent one"), {{u"folder"_s, u"sent"_s}});
        finish(device->sync());

        QCOMPARE(device->status, QString());
        QVERIFY(!device->offline && !device->syncing);
        QVERIFY(device->lastFullSync);
        QCOMPARE(device->mailboxes.size(), 2);
        // One list covers both mailboxes and the sent folder, newest first: the reverse of the
        // order of delivery above.
        QCOMPARE(idsOf(device->messages), QList<qint64>({sent, plain, withHtml}));
        QVERIFY(QFile::exists(device->cacheFile()));
        QCOMPARE(device.vault->value(QStringLiteral("notify_after")), QString::number(sent));

        // Loaded bodies survive the next full sync only where the service still reports one.
        const qsizetype styled = indexOfId(device->messages, withHtml);
        device->messages[styled].set(QStringLiteral("html"), QStringLiteral("<p>loaded</p>"));
        // This message was delivered without HTML, so the body planted here has to be gone after
        // the sync.
        device->messages[indexOfId(device->messages, plain)].set(QStringLiteral("html"), QStringLiteral("stale"));
        // A summary and a translation being read survive too: the message did not change.
        device->messages[styled].set(QStringLiteral("summary"), QStringLiteral("• short"));
        device->messages[styled].set(QStringLiteral("translation"), QStringLiteral("traduit"));
        // Empty on purpose: a key with an empty value must outlive the sync as well, which is why
        // the check below looks for the key and not for text.
        device->messages[styled].set(QStringLiteral("translation_html"), QString());
        device->messages[styled].set(QStringLiteral("translation_language"), QStringLiteral("French"));
        device->messages[styled].set(QStringLiteral("show_translation"), true);
        const Record draft = finish(device->saveLocalDraft(std::nullopt, QStringLiteral("x@pellmora.test"), {}, {},
                                                           QStringLiteral("Not on the service yet"), {}, {},
                                                           std::nullopt, std::nullopt, false));
        finish(device->sync());
        const Record kept = device->messages[indexOfId(device->messages, withHtml)];
        QCOMPARE(kept.text(u"html"), QStringLiteral("<p>loaded</p>"));
        QCOMPARE(kept.text(u"summary"), QStringLiteral("• short"));
        QCOMPARE(kept.text(u"translation"), QStringLiteral("traduit"));
        QVERIFY(kept.json().contains(u"translation_html"));
        QCOMPARE(kept.text(u"translation_language"), QStringLiteral("French"));
        QVERIFY(kept.isTrue(u"show_translation"));
        QVERIFY(!device->messages[indexOfId(device->messages, plain)].has(u"html"));

        // The unsynced draft survived although the list did not have it, and went up right after.
        QCOMPARE(device->drafts.size(), 1);
        QCOMPARE(device->drafts[0].idText(), draft.idText());
        QVERIFY(!device->drafts[0].isTrue(u"local"));
        // The cleared `local` and version 1 together show that sync() uploaded the draft itself;
        // the test makes no call to uploadDrafts().
        QCOMPARE(device->drafts[0].integer(u"version"), 1);
    }

    // `result` is either the subject read from the answer or the message of the error thrown,
    // whichever the row should give.
    void mailboxApiJson_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        QTest::newRow("200 object") << 200 << QByteArray("application/json") << QByteArray(R"({"subject":"Grüße"})") << u"Grüße"_s;
        QTest::newRow("200 not an object") << 200 << QByteArray("application/json") << QByteArray("[1]") << u"Pellmora could not be reached. Try again."_s;
        QTest::newRow("200 proxy page") << 200 << QByteArray("text/html") << QByteArray("<html>") << u"Pellmora could not be reached. Try again."_s;
        // An error status shows the service's own text when the body has an "error"; the empty
        // object in the next row falls back to a general message.
        QTest::newRow("400 with error") << 400 << QByteArray("application/json") << QByteArray(R"({"error":"No such folder."})") << u"No such folder."_s;
        QTest::newRow("500 empty object") << 500 << QByteArray("application/json") << QByteArray("{}") << u"Something went wrong. Try again."_s;
        // The byte 0xFF cannot occur in UTF-8, so the whole answer is refused and no replacement
        // character reaches the subject.
        QTest::newRow("bad UTF-8") << 200 << QByteArray("application/json") << QByteArray("{\"subject\":\"\xff\"}") << u"Pellmora could not be reached. Try again."_s;
    }

    void mailboxApiJson()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        QString got;
        try {
            got = MailboxApi::json(HttpAnswer{status, body, type}).value(u"subject").toString();
        } catch (const AccountError &e) {
            got = e.message();
        }
        QCOMPARE(got, result);
    }

    void changesPager_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<bool>("last");
        // A page of 100 is full and may have more behind it, so one more request follows; a
        // shorter one is the end. A total of exactly 100 therefore costs a second, empty page.
        QTest::newRow("99 ends the refresh") << 99 << true;
        QTest::newRow("100 asks again") << 100 << false;
        QTest::newRow("empty page ends") << 0 << true;
    }

    void changesPager()
    {
        QFETCH(int, pageSize);
        QFETCH(bool, last);
        // The cursor starts at 1000 and the ids run on from 1001: a page of 99 leaves it at 1099,
        // and an empty page leaves it at 1000.
        SyncPaging::ChangesPager pager(1000);
        QJsonArray page;
        for (int i = 1; i <= pageSize; ++i)
            page.append(QJsonObject{{u"id"_s, 1000 + i}});
        pager.take(jsonAnswer(QJsonDocument(QJsonObject{{u"messages"_s, page}}).toJson()));
        QCOMPARE(pager.done(), last);
        QCOMPARE(pager.cursor(), 1000 + pageSize);
        QCOMPARE(pager.fetched().size(), pageSize);
    }

    void pagerRejects_data()
    {
        QTest::addColumn<QString>("kind");
        // Each page is a JSON body, or a bare status such as "500" that pagerRejects() turns into
        // an answer with that status.
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<QString>("failure");
        // The check moves with each record: the first 11 lifts the cursor from 10 to 11, and the
        // second 11 is then no longer above it.
        QTest::newRow("changes: id not above cursor") << "changes" << QList<QByteArray>{R"({"messages":[{"id":11},{"id":11}]})"} << "Invalid message cursor";
        QTest::newRow("changes: id not integer") << "changes" << QList<QByteArray>{R"({"messages":[{"id":"12"}]})"} << "Invalid message cursor";
        QTest::newRow("changes: status 500") << "changes" << QList<QByteArray>{"500"} << "Could not load new messages";
        QTest::newRow("list: no next_before") << "list" << QList<QByteArray>{R"({"messages":[{"id":1}]})"} << "Incomplete messages archive";
        QTest::newRow("list: not a list") << "list" << QList<QByteArray>{R"({"messages":{},"next_before":null})"} << "Incomplete messages archive";
        QTest::newRow("list: empty page with cursor") << "list" << QList<QByteArray>{R"({"messages":[],"next_before":"4"})"} << "Incomplete messages archive";
        // The first page is fine and sets cursor "4". The second brings a new record but names "4"
        // again, and asking for it once more could loop.
        QTest::newRow("list: repeated cursor") << "list" << QList<QByteArray>{R"({"messages":[{"id":9}],"next_before":"4"})", R"({"messages":[{"id":3}],"next_before":"4"})"} << "Incomplete messages archive";
        QTest::newRow("list: not JSON") << "list" << QList<QByteArray>{"<html>"} << "Incomplete messages archive";
        QTest::newRow("list: status 502") << "list" << QList<QByteArray>{"502"} << "Could not load the complete messages archive";
    }

    void pagerRejects()
    {
        QFETCH(QString, kind);
        QFETCH(QList<QByteArray>, pages);
        QFETCH(QString, failure);
        SyncPaging::ChangesPager changes(10);
        SyncPaging::ArchivePager list(QStringLiteral("messages"), QStringLiteral("messages"));
        QString caught;
        try {
            for (const QByteArray &page : pages) {
                // Three bytes that start with '5' are read as a status. No JSON page in the table
                // is that short, so the two forms cannot be confused.
                const HttpAnswer answer = page.size() == 3 && page[0] == '5' ? jsonAnswer("{}", page.toInt())
                                                                             : jsonAnswer(page);
                kind == u"changes" ? changes.take(answer) : list.take(answer);
            }
        } catch (const Failure &e) {
            caught = e.description();
        }
        QCOMPARE(caught, failure);
    }

    void archivePagerKeepsEachIdOnce()
    {
        SyncPaging::ArchivePager pager(QStringLiteral("drafts"), QStringLiteral("drafts"));
        pager.take(jsonAnswer(R"({"drafts":[{"id":"a"},{"id":"b"}],"next_before":7})"));
        QCOMPARE(pager.cursor(), QStringLiteral("7"));
        // "b" comes a second time, as when the list shifts between two requests. It keeps its
        // first place and is not added again, and the null cursor ends the archive.
        pager.take(jsonAnswer(R"({"drafts":[{"id":"b"},{"id":"c"}],"next_before":null})"));
        QVERIFY(pager.done());
        QCOMPARE(textIdsOf(pager.result()), QStringList({u"a"_s, u"b"_s, u"c"_s}));
    }

    // The next page is asked for before this one is parsed; a wrong guess only costs a request.
    void nextCursorGuess_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // An empty guess means none was made: nextCursorGuess() turns the absent value into an
        // empty string.
        QTest::addColumn<QString>("guess");
        QTest::newRow("opaque text") << 200 << QByteArray(R"({"messages":[],"next_before":"2026-12-13T16:17:02+00:00|585"})")
                                     << u"2026-12-13T16:17:02+00:00|585"_s;
        // The nested "x" comes first in the bytes, so a plain search for the first next_before
        // would ask for the wrong page.
        QTest::newRow("the page's cursor, not a record's")
                << 200 << QByteArray(R"({"messages":[{"id":1,"next_before":"x"}],"next_before":"y"})") << u"y"_s;
        QTest::newRow("last page") << 200 << QByteArray(R"({"messages":[],"next_before":null})") << QString();
        // The raw string keeps the backslash, so the body holds an escape that JSON would decode
        // to "aA". The peek does not decode it and makes no guess.
        QTest::newRow("escaped") << 200 << QByteArray(R"({"messages":[],"next_before":"a\u0041"})") << QString();
        QTest::newRow("non-ASCII") << 200 << QByteArray("{\"messages\":[],\"next_before\":\"\xc3\xa9\"}") << QString();
        QTest::newRow("unterminated") << 200 << QByteArray("{\"next_before\":\"abc") << QString();
        // The cursor itself is readable here; the status alone rules the guess out.
        QTest::newRow("refused") << 500 << QByteArray(R"({"next_before":"a"})") << QString();
    }

    void nextCursorGuess()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, guess);
        QCOMPARE(SyncPaging::peekNextCursor(jsonAnswer(body, status)).value_or(QString()), guess);
    }

    void recordsWithoutUsableId_data()
    {
        // Each record carries its name in "n"; `kept` lists the names that stay.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("kept");
        // On a failure this stays 0, because the exception leaves the block before skipped() is
        // read.
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("failure");
        // Eleven records come in, ids 3 and 1 stay, and nine are counted as skipped: absent, null,
        // text, fraction, boolean, zero, negative and object ids. The text "2" is not converted to
        // a number.
        QTest::newRow("messages: only positive integer ids")
                << "messages"
                << QByteArray(R"({"messages":[{"id":3,"n":"a"},{"n":"b"},{"id":null,"n":"c"},{"id":"2","n":"d"},{"id":1.5,"n":"e"},)"
                              R"({"id":true,"n":"f"},{"id":0,"n":"g"},{"id":-4,"n":"h"},{"id":{},"n":"i"},{"n":"j"},{"id":1,"n":"k"}],"next_before":null})")
                << "a k" << 9 << "";
        // A page whose records are all unusable is an error and not an empty list, which would
        // otherwise replace the saved mail with nothing.
        QTest::newRow("messages: none usable") << "messages" << QByteArray(R"({"messages":[{"n":"a"},{"n":"b"}],"next_before":null})")
                                                << "" << 0 << "Incomplete messages archive";
        // The rule is the reverse of the one for messages: the number 7 is dropped, "x" and "y"
        // stay, and six of eight are skipped.
        QTest::newRow("drafts: only non-empty text ids")
                << "drafts"
                << QByteArray(R"({"drafts":[{"id":"x","n":"a"},{"n":"b"},{"id":null,"n":"c"},{"id":7,"n":"d"},{"id":"","n":"e"},)"
                              R"({"id":false,"n":"f"},{"n":"g"},{"id":"y","n":"h"}],"next_before":null})")
                << "a h" << 6 << "";
        QTest::newRow("drafts: none usable") << "drafts" << QByteArray(R"({"drafts":[{"n":"a"},{"id":3,"n":"b"}],"next_before":null})")
                                            << "" << 0 << "Incomplete drafts archive";
        // The mailbox list keeps the service's order and is never merged by id.
        QTest::newRow("mailboxes: all kept") << "mailboxes"
                                             << QByteArray(R"({"mailboxes":[{"id":1,"n":"a"},{"n":"b"},{"id":null,"n":"c"},{"n":"d"}]})")
                                             << "a b c d" << 0 << "";
    }

    void recordsWithoutUsableId()
    {
        QFETCH(QString, list);
        QFETCH(QByteArray, page);
        QFETCH(QString, kept);
        QFETCH(int, skipped);
        QFETCH(QString, failure);
        RecordList result;
        int left = 0;
        QString caught;
        try {
            if (list == u"mailboxes") {
                result = SyncPaging::bootstrapMailboxes(jsonAnswer(page));
            } else {
                SyncPaging::ArchivePager pager(list, list);
                pager.take(jsonAnswer(page));
                QVERIFY(pager.done());
                result = pager.result();
                left = pager.skipped();
            }
        } catch (const Failure &e) {
            caught = e.description();
        }
        QCOMPARE(caught, failure);
        QStringList names;
        for (const Record &record : std::as_const(result))
            names.append(record.text(u"n"));
        QCOMPARE(names.join(u' '), kept);
        QCOMPARE(left, skipped);
    }

    // Each page here is valid, with a new id and a new cursor, so no other rule stops the paging.
    // Only the limit does: checkLimit() lets pageLimit pages through and throws when asked for one
    // more.
    void pageLimitBoundsAMisbehavingService()
    {
        SyncPaging::ArchivePager pager(u"messages"_s, u"messages"_s);
        for (int i = 1; i <= SyncPaging::pageLimit; ++i) {
            pager.checkLimit();
            const QByteArray n = QByteArray::number(i);
            pager.take(jsonAnswer("{\"messages\":[{\"id\":" + n + "}],\"next_before\":\"" + n + "\"}"));
        }
        QCOMPARE(pager.result().size(), SyncPaging::pageLimit);
        QVERIFY_THROWS_EXCEPTION(Failure, pager.checkLimit());
    }

    void refreshPagesThroughChanges_data()
    {
        QTest::addColumn<int>("count");
        // The sizes sit around the page of 100: 99 needs one page, 100 a second empty one, 101 a
        // second with one record, 250 two full pages and one of 50.
        QTest::newRow("99") << 99;
        QTest::newRow("100") << 100;
        QTest::newRow("101") << 101;
        QTest::newRow("250") << 250;
    }

    void refreshPagesThroughChanges()
    {
        QFETCH(int, count);
        Device device(fixture.service.origin());
        const QString email = fixture.newAccount();
        fixture.signIn(device, email);
        const qint64 first = fixture.deliver(email, QStringLiteral("Before"));
        finish(device->sync());
        const qint64 last = fixture.service.control(u"/control/bulk/"_s, {{u"to"_s, email}, {u"count"_s, count}})
                                    .value(u"last_id"_s).toInteger();
        // A full sync would trip over this: the refresh must not need the full list.
        fixture.service.fault(faultOf(QStringLiteral("/api/native/messages/"), QStringLiteral("500")));
        finish(device->refreshIfReady());
        QCOMPARE(device->status, QString());
        QCOMPARE(device->messages.size(), count + 1);
        QVERIFY(indexOfId(device->messages, first) >= 0);
        QCOMPARE(device->cursor(), last);
        // The merge was written to the cache.
        MailStore reader(std::make_unique<MemoryVault>(device.vault), device->options());
        finish(reader.loadCache());
        QCOMPARE(reader.messages.size(), count + 1);
    }

    void refreshBecomesFullSync_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("full");
        // The boundary is 900 seconds, 15 minutes, and belongs to the full sync: 899 still
        // refreshes, 900 does not.
        QTest::newRow("last full sync 899 s ago") << "899" << false;
        QTest::newRow("last full sync 900 s ago") << "900" << true;
        QTest::newRow("no full sync yet") << "never" << true;
        QTest::newRow("mailboxes reordered") << "reordered" << true;
        QTest::newRow("mailbox removed") << "removed" << true;
    }

    // refreshIfReady() decides by itself which run it does. The test changes one thing in the
    // store, the time of the last full sync or the list of mailboxes, and reads the choice from
    // the status: with the changes path broken, a refresh is interrupted while a full sync goes
    // through.
    void refreshBecomesFullSync()
    {
        QFETCH(QString, situation);
        QFETCH(bool, full);
        Device device(fixture.service.origin());
        const QString email = fixture.newAccount(2);
        fixture.signIn(device, email);
        finish(device->sync());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (situation == u"899")
            device->lastFullSync = now.addSecs(-899);
        else if (situation == u"900")
            device->lastFullSync = now.addSecs(-900);
        else if (situation == u"never")
            device->lastFullSync.reset();
        else if (situation == u"reordered")
            std::swap(device->mailboxes[0], device->mailboxes[1]);
        else
            device->mailboxes.removeLast();
        // Only a refresh reads the changes.
        fixture.service.fault(faultOf(QStringLiteral("/api/native/changes/"), QStringLiteral("500")));
        finish(device->refreshIfReady());
        QCOMPARE(device->status, full ? QString() : kRefreshInterrupted);
        QCOMPARE(device->mailboxes.size(), 2);
        if (full)
            QVERIFY(*device->lastFullSync >= now);
    }

    // A refresh is held up at the bootstrap request while more work is asked for. A second refresh
    // is dropped, as the running one already does its job, but a full sync does more than a
    // refresh, so it has to wait its turn and still run.
    void refreshRequestsDoNotPileUp()
    {
        Device device(fixture.service.origin());
        const QString email = fixture.newAccount();
        fixture.signIn(device, email);
        finish(device->sync());
        QJsonObject stall = faultOf(QStringLiteral("/api/native/bootstrap/"), QStringLiteral("stall"));
        // Shorter than the 3 seconds of faultOf() and used once: long enough for the calls below
        // to overlap the refresh, and used up before the full sync makes its own requests.
        stall.insert(QStringLiteral("stall"), 0.5);
        stall.insert(QStringLiteral("count"), 1);
        fixture.service.fault(stall);
        auto refresh = device->refreshIfReady();
        // The task runs up to its first wait inside the call, so `syncing` is already set when
        // refreshIfReady() returns.
        QVERIFY(device->syncing);
        auto again = device->refreshIfReady();
        QVERIFY(again.isReady()); // returned at once
        auto full = device->sync();
        QCOMPARE(device->syncCount, 2);
        const QDateTime before = *device->lastFullSync;
        finish(std::move(refresh));
        // A refresh leaves this time alone, or full syncs would be put off for as long as
        // refreshes keep coming.
        QCOMPARE(device->lastFullSync, before);
        finish(std::move(full));
        QVERIFY(*device->lastFullSync > before);
        QCOMPARE(device->syncCount, 0);
    }

    void badAnswersKeepSavedMail_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("list page without next_before") << false << "/api/native/messages/" << QByteArray(R"({"messages":[]})");
        QTest::newRow("empty list page with a cursor") << false << "/api/native/messages/" << QByteArray(R"({"messages":[],"next_before":"5"})");
        QTest::newRow("repeated cursor") << false << "/api/native/messages/" << QByteArray(R"({"messages":[{"id":9}],"next_before":"5"})");
        QTest::newRow("draft page without next_before") << false << "/api/native/drafts/" << QByteArray(R"({"drafts":[]})");
        QTest::newRow("messages without ids") << false << "/api/native/messages/" << QByteArray(R"({"messages":[{"subject":"a"},{"id":null}],"next_before":null})");
        QTest::newRow("drafts without ids") << false << "/api/native/drafts/" << QByteArray(R"({"drafts":[{"subject":"a"},{"id":7}],"next_before":null})");
        QTest::newRow("bootstrap not JSON") << false << "/api/native/bootstrap/" << QByteArray("<html>proxy</html>");
        QTest::newRow("mailboxes not a list") << false << "/api/native/bootstrap/" << QByteArray(R"({"mailboxes":{}})");
        // Three messages are saved by then, so the cursor is above 1 and this id counts as old.
        QTest::newRow("change at the cursor") << true << "/api/native/changes/" << QByteArray(R"({"messages":[{"id":1}]})");
        QTest::newRow("change without integer id") << true << "/api/native/changes/" << QByteArray(R"({"messages":[{"id":"x"}]})");
    }

    // The extra message delivered before the run is the probe: if a broken run had merged part of
    // what it read, the ids in memory or on disk would no longer match those from prepare().
    void badAnswersKeepSavedMail()
    {
        QFETCH(bool, refresh);
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        Device device(fixture.service.origin());
        const Prepared p = prepare(device);
        fixture.deliver(p.email, QStringLiteral("Not to be merged"));
        fixture.service.fault(faultOf(path, QStringLiteral("answer"), answer));
        finish(refresh ? device->refreshIfReady() : device->sync());
        QCOMPARE(device->status, refresh ? kRefreshInterrupted : kSyncInterrupted);
        QVERIFY(device->offline);
        verifyKept(device, p);
    }

    void failuresKeepSavedMail_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("signedIn");

        const QString boot = QStringLiteral("/api/native/bootstrap/");
        const QString list = QStringLiteral("/api/native/messages/");
        const QString drafts = QStringLiteral("/api/native/drafts/");
        const QString changes = QStringLiteral("/api/native/changes/");
        // Three kinds of fault on three paths for a full sync and on two for a refresh give 15
        // rows. Each expects the same: interrupted, offline, still signed in.
        for (const QString fault : {QStringLiteral("500"), QStringLiteral("stall"), QStringLiteral("drop")}) {
            for (const QString &path : {boot, list, drafts})
                QTest::addRow("sync: %s %s", qPrintable(path), qPrintable(fault)) << "sync" << path << fault << kSyncInterrupted << true << true;
            for (const QString &path : {boot, changes})
                QTest::addRow("refresh: %s %s", qPrintable(path), qPrintable(fault)) << "refresh" << path << fault << kRefreshInterrupted << true << true;
        }
        // "cache" is not a service path: it makes the test put a DiskFull in place instead of a
        // fault.
        QTest::newRow("sync: cache write fails") << "sync" << "cache" << "" << kSyncInterrupted << true << true;
        // A 401 is an answer, so the store is not offline; the session ends and the token goes,
        // but the saved mail stays.
        QTest::newRow("sync: bootstrap 401") << "sync" << boot << "401" << kExpired << false << false;
        QTest::newRow("refresh: session expired") << "refresh" << boot << "expire" << kExpired << false << false;
        // A refresh also uploads drafts. The fault hits that step alone, so the status speaks of
        // the draft and not of an interrupted refresh.
        QTest::newRow("refresh: upload 500") << "refresh" << drafts << "500" << "A draft is saved on this device but could not sync (500)." << false << true;
        QTest::newRow("refresh: upload dropped") << "refresh" << drafts << "drop" << kDraftOffline << true << true;
        QTest::newRow("upload: 500") << "upload" << drafts << "500" << "A draft is saved on this device but could not sync (500)." << false << true;
        QTest::newRow("upload: stall") << "upload" << drafts << "stall" << kDraftOffline << true << true;
        QTest::newRow("upload: drop") << "upload" << drafts << "drop" << kDraftOffline << true << true;
        QTest::newRow("upload: 401") << "upload" << drafts << "401" << kDraftExpired << false << false;
    }

    void failuresKeepSavedMail()
    {
        QFETCH(QString, run);
        QFETCH(QString, path);
        QFETCH(QString, fault);
        QFETCH(QString, status);
        QFETCH(bool, offline);
        QFETCH(bool, signedIn);

        Device device(fixture.service.origin());
        const Prepared p = prepare(device);
        // Mail that arrives meanwhile must not be merged by a run that fails.
        if (status == kSyncInterrupted || status == kRefreshInterrupted || status == kExpired)
            fixture.deliver(p.email, QStringLiteral("Not to be merged"));
        // Optional so that it starts only after prepare() has written the cache, and can be lifted
        // again before verifyKept() reads it.
        std::optional<DiskFull> diskFull;
        if (path == u"cache") {
            diskFull.emplace();
        } else if (fault == u"expire") {
            fixture.service.expire(p.email);
        } else {
            fixture.service.fault(faultOf(path, fault));
        }

        if (run == u"sync")
            finish(device->sync());
        else if (run == u"refresh")
            finish(device->refreshIfReady());
        else
            finish(device->uploadDrafts());

        QCOMPARE(device->status, status);
        QCOMPARE(device->offline, offline);
        QCOMPARE(bool(device->token), signedIn);
        // Memory and vault have to agree: a token left in the vault could sign the next start in
        // again, and one lost there could sign it out.
        QCOMPARE(device.vault->contains(QStringLiteral("token")), signedIn);
        QVERIFY(!device->syncing);
        // A failed cache write comes after the lists were replaced: only the file is as it was.
        diskFull.reset();
        verifyKept(device, p, path != u"cache");
    }

    // Nothing calls sync() or refreshIfReady() after the delivery, so if the cursor moves, the
    // loop has noticed the message and fetched it.
    void longPollWakesARefresh()
    {
        Device device(fixture.service.origin());
        const QString email = fixture.newAccount();
        fixture.signIn(device, email);
        finish(device->sync());
        auto loop = device->watchForMail();
        QVERIFY(device->watching);
        QVERIFY(device->watchForMail().isReady()); // one loop per store
        const qint64 id = fixture.deliver(email, QStringLiteral("Woken"));
        QTRY_COMPARE_WITH_TIMEOUT(device->cursor(), id, 10000);
        QCOMPARE(device->messages[0].text(u"subject"), QStringLiteral("Woken"));
        device->stopping = true; // ends the loop at its next turn
        // The loop works on the store, so the test waits for its end before `device` is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(!device->watching, 10000);
    }
};

QTEST_GUILESS_MAIN(TestSync)
#include "tst_sync.moc"

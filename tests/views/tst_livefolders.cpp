// Live views without a service: the answer rules, live ids, the merge of
// search pages, the failure texts, and the descriptor rules seen through a
// store whose service cannot be reached.
#include "errors.h"
#include "syncfixture.h"
#include "livefolders.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The content type is JSON in each row, so the "<html>" row differs from the readable ones only in
// its body.
HttpAnswer answerOf(int status, const QByteArray &body)
{
    return HttpAnswer{status, body, "application/json"};
}

QStringList subjectsOf(const RecordList &list)
{
    QStringList out;
    for (const Record &r : list)
        out.append(r.text(u"subject"));
    return out;
}

// An origin on which nothing listens: every request fails at once.
QString closedOrigin()
{
    // Port 0 lets the system pick a free port. It has to be read before close(), because a closed
    // QTcpServer reports port 0, and the close is what leaves the port without a listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return u"http://127.0.0.1:%1"_s.arg(port);
}

// The values are chosen so that a change shows: can_modify starts true so that a reconnect answer
// can turn it false, and junk_unread starts at 4 so that opening Junk can bring it to 0.
Record mailbox(qint64 id, const QString &address)
{
    return Record(QJsonObject{{u"id"_s, id}, {u"address"_s, address}, {u"can_modify"_s, true}, {u"junk_unread"_s, 4}});
}

} // namespace

// Helpers such as liveJson, asText and mergeSearchResults are called directly. The other tests run
// whole operations on the store of offlineDevice(), where each request fails, and check what is
// left in view, liveFolder, liveError and status. An operation starts working as soon as it is
// called, so checks placed before finish() see the state while the request is under way, and
// checks after it see the outcome.
class TestLiveFolders : public QObject
{
    Q_OBJECT

    // A signed-in store that cannot reach its service.
    std::unique_ptr<Device> offlineDevice()
    {
        // The token is set by hand, since signing in would need a service. The mailboxes at index
        // 0, 1 and 2 get the ids 1, 2 and 3, and the expected texts below depend on that:
        // mailboxes[1] gives a view starting with "live:2:".
        auto device = std::make_unique<Device>(closedOrigin());
        (*device)->token = u"token"_s;
        (*device)->mailboxes = {mailbox(1, u"a@pellmora.test"_s), mailbox(2, u"b@pellmora.test"_s),
                                mailbox(3, u"c@pellmora.test"_s)};
        return device;
    }

    // A provider folder with three listed unread items, as a first page would leave it.
    static void fillFolder(MailStore &store)
    {
        // Opening fails here, but it still leaves the descriptor that later calls on the items
        // need. The list is then filled by hand and the error cleared, as if a page had arrived.
        finish(LiveFolders::openLiveFolder(&store, store.mailboxes[0], Record(QJsonObject{{u"id"_s, u"INBOX"_s}, {u"name"_s, u"Inbox"_s}})));
        store.liveError.clear();
        // The items carry the refs 10 to 12 and deliberately no "flagged" key, so that a test can
        // tell a removed key from one set to false.
        for (int i = 0; i < 3; ++i)
            store.liveMessages.append(LiveFolders::newLiveItem(
                store.liveIdCounter, {{u"ref"_s, 10 + i}, {u"is_read"_s, false}, {u"preview"_s, u"Preview %1"_s.arg(i)},
                        {u"mailbox_id"_s, 1}}));
    }

private Q_SLOTS:
    void liveJsonReadsAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");         // AccountError text, "" for none
        QTest::addColumn<QString>("reconnectAddress"); // ReconnectNeeded's address, "" for none
        QTest::addColumn<bool>("marked");           // the listed mailbox became not modifiable

        QTest::newRow("ok") << 200 << QByteArray(R"({"folders":[]})") << QString() << QString() << false;
        // The mailbox is found in the list by its id, so the exception carries the listed address
        // although the answer has none, and the listed record is marked.
        QTest::newRow("reconnect, listed") << 409 << QByteArray(R"({"reconnect":true,"mailbox_id":1})") << QString()
                                           << u"a@pellmora.test"_s << true;
        // Mailbox 7 is asked for and the list holds only mailbox 1, so the address has to come
        // from the answer itself and no record is marked.
        QTest::newRow("reconnect, not listed")
            << 409 << QByteArray(R"({"reconnect":true,"address":"gone@pellmora.test"})") << QString()
            << u"gone@pellmora.test"_s << false;
        // "yes" is a string and not the JSON value true, so this 409 counts as an ordinary refusal
        // and its error text is passed on.
        QTest::newRow("409 without reconnect") << 409 << QByteArray(R"({"error":"Busy.","reconnect":"yes"})")
                                               << u"Busy."_s << QString() << false;
        QTest::newRow("refusal") << 404 << QByteArray(R"({"error":"Folder not found."})") << u"Folder not found."_s
                                 << QString() << false;
        // An error status without an error text gets the general text.
        QTest::newRow("500 empty") << 500 << QByteArray("{}") << u"Something went wrong. Try again."_s << QString()
                                   << false;
        // A body that is not JSON counts as an unreachable service even with status 200, for
        // example when some other page answers in its place.
        QTest::newRow("not json") << 200 << QByteArray("<html>") << u"Pellmora could not be reached. Try again."_s
                                  << QString() << false;
    }
    void liveJsonReadsAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, reconnectAddress);
        QFETCH(bool, marked);
        auto store = std::make_unique<Device>();
        (*store)->mailboxes = {mailbox(1, u"a@pellmora.test"_s)};
        // The answer names mailbox 1 only in the "listed" row.
        const QJsonValue asked = body.contains("gone") ? QJsonValue(7) : QJsonValue(1);
        // At most one of the two is filled, as a call ends in one exception or none. Comparing
        // both in each row also catches an error reported as the wrong type.
        QString gotError, gotAddress;
        try {
            LiveFolders::liveJson((*store)->mailboxes, answerOf(status, body), asked);
        } catch (const AccountError &e) {
            gotError = e.message();
        } catch (const ReconnectNeeded &e) {
            gotAddress = e.mailbox().text(u"address");
        }
        QCOMPARE(gotError, error);
        QCOMPARE(gotAddress, reconnectAddress);
        // The list is changed in place, so the mark is looked for in the store's own record. The
        // rows expecting false make sure that an ordinary refusal does not take away the right to
        // modify.
        QCOMPARE((*store)->mailboxes[0].isFalse(u"can_modify"), marked);
    }

    void textsOfAnswers_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pagesGoOn");
        QTest::newRow("text") << QJsonValue(u"Archiv/2025[2]"_s) << u"Archiv/2025[2]"_s << false;
        // JSON numbers are doubles in Qt. A whole one must come out as "30", without a decimal
        // part, because such texts serve as ids and refs.
        QTest::newRow("whole number") << QJsonValue(30) << u"30"_s << false;
        QTest::newRow("fraction") << QJsonValue(2.5) << u"2.5"_s << false;
        QTest::newRow("null") << QJsonValue() << QString() << false;
        QTest::newRow("true") << QJsonValue(true) << QString() << false;
        QTest::newRow("empty object") << QJsonValue(QJsonObject()) << QString() << false;
        // Only an object with content is a paging state. The empty object above and the list below
        // both mean that there are no further pages, and none of the three has a text.
        QTest::newRow("object") << QJsonValue(QJsonObject{{u"3"_s, u"x"_s}}) << QString() << true;
        QTest::newRow("list") << QJsonValue(QJsonArray{1}) << QString() << false;
    }
    void textsOfAnswers()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QFETCH(bool, pagesGoOn);
        QCOMPARE(LiveFolders::asText(value), text);
        QCOMPARE(LiveFolders::nextPages(value).has_value(), pagesGoOn);
    }

    void failureTexts()
    {
        // Both functions are tried with 1 and with a larger number, because the noun changes
        // between "account" and "accounts".
        QCOMPARE(LiveFolders::combinedFailureText(u"Junk"_s, 1), u"The Junk of 1 account could not be read."_s);
        QCOMPARE(LiveFolders::combinedFailureText(u"Trash"_s, 3), u"The Trash of 3 accounts could not be read."_s);
        QCOMPARE(LiveFolders::searchFailureText(1), u"1 account could not be searched."_s);
        QCOMPARE(LiveFolders::searchFailureText(2), u"2 accounts could not be searched."_s);
    }

    // Ids go on downwards across pages and views; search pages merge newest
    // first, hostile elements are skipped and each result keeps its folder.
    void searchPagesMergeNewestFirst()
    {
        Device device;
        MailStore *store = device.store.get();
        store->liveIdCounter = -5; // a view opened earlier
        // Each result brings its own id 99 and live false. The merge must replace both, or an id
        // from the answer could pass for one given out by this store; the last checks of the test
        // look for exactly that.
        const auto result = [](const QString &subject, const QString &at, const QJsonValue &folder) {
            return QJsonObject{{u"subject"_s, subject}, {u"received_at"_s, at}, {u"folder"_s, folder},
                               {u"id"_s, 99}, {u"live"_s, false}};
        };
        // The counter stands at -5, so B becomes -6 and D becomes -7. The number 17 and the string
        // "x" between them are not objects and use up no id.
        LiveFolders::mergeSearchResults(
            store->liveMessages, store->liveIdCounter, QJsonArray{result(u"B"_s, u"2026-03-02T10:00:00Z"_s, u"INBOX"_s), 17, u"x"_s,
                               result(u"D"_s, u"2026-01-01T10:00:00Z"_s, u"Архив/2025"_s)});
        // Counting goes on from the first page: A becomes -8 and C becomes -9. By date, A belongs
        // before B, and C between B and D, so appending the page would give the wrong order.
        LiveFolders::mergeSearchResults(
            store->liveMessages, store->liveIdCounter, QJsonArray{result(u"A"_s, u"2026-04-01T10:00:00Z"_s, u"[Gmail]/All Mail"_s),
                               result(u"C"_s, u"2026-02-01T10:00:00Z"_s, QJsonValue())});
        // A value that is not a list adds nothing and leaves the merged results as they are.
        LiveFolders::mergeSearchResults(store->liveMessages, store->liveIdCounter, QJsonValue(u"not a list"_s));
        QCOMPARE(subjectsOf(store->liveMessages), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
        // Ids follow the order of arrival and the list follows the date, which is why they are not
        // sorted here: A -8, B -6, C -9, D -7.
        QCOMPARE(idsOf(store->liveMessages), (QList<qint64>{-8, -6, -9, -7}));
        QCOMPARE(store->liveMessages[0].text(u"folder_id"), u"[Gmail]/All Mail"_s);
        QCOMPARE(store->liveMessages[3].text(u"folder_id"), u"Архив/2025"_s);
        // C came with a null folder, so it gets no folder_id at all instead of an empty one.
        QVERIFY(!store->liveMessages[2].has(u"folder_id"));
        for (const Record &item : store->liveMessages)
            QVERIFY(LiveFolders::isLive(item));
        QVERIFY(LiveFolders::live(*store, -9));
        QVERIFY(!LiveFolders::live(*store, 99));
    }

    // Each open makes a new descriptor: an equal one opened again is not the old one.
    void reopenedFolderIsNotTheOldView()
    {
        auto device = offlineDevice();
        MailStore &store = **device;
        const Record folder(QJsonObject{{u"id"_s, u"Clients & Partners"_s}, {u"name"_s, u"Clients"_s}});
        finish(LiveFolders::openLiveFolder(&store, store.mailboxes[1], folder));
        // This has to be a copy, because the next open replaces store.liveFolder.
        const Record first = *store.liveFolder;
        // The view name is built from the mailbox id and the folder id, with spaces and "&" left
        // unescaped.
        QCOMPARE(store.view, u"live:2:Clients & Partners"_s);
        QCOMPARE(first.text(u"address"), u"b@pellmora.test"_s);
        finish(LiveFolders::openLiveFolder(&store, store.mailboxes[1], folder));
        QVERIFY(LiveFolders::isCurrent(store, *store.liveFolder));
        // Both descriptors name the same mailbox and folder, so comparing those could not tell
        // them apart. A late page of the first open is recognised by this difference.
        QVERIFY(!LiveFolders::isCurrent(store, first));
    }

    // The fixed texts of each live view when the service cannot be reached.
    void unreachableServiceTexts()
    {
        auto device = offlineDevice();
        MailStore &store = **device;
        finish(LiveFolders::openLiveFolder(&store, store.mailboxes[0], Record(QJsonObject{{u"id"_s, u"INBOX"_s}})));
        QCOMPARE(store.liveError, u"Could not load this folder. Try again."_s);
        QVERIFY(!store.liveLoading);

        finish(LiveFolders::openArchive(&store));
        QCOMPARE(store.view, u"Archive"_s);
        QCOMPARE(store.liveError, u"Could not load the archive. Try again."_s);

        finish(LiveFolders::openJunk(&store));
        QCOMPARE(store.view, u"Junk"_s);
        QCOMPARE(store.liveError, u"The Junk of 3 accounts could not be read."_s);
        // The counts go from 4 to 0 on opening Junk, even though no account could be read.
        for (const Record &box : store.mailboxes)
            QCOMPARE(box.value(u"junk_unread").toInteger(), 0);
        QVERIFY(!store.liveLoading);
        // "Try again" reads the combined view from every account again.
        for (const QString &name : {u"Junk"_s, u"Trash"_s}) {
            // In the first round Junk is still open from above, so only Trash has to be opened.
            if (name == u"Trash")
                finish(LiveFolders::openTrash(&store));
            const Record failed = *store.liveFolder;
            // With the old text cleared, the text found after the retry can only come from the
            // retry.
            store.liveError.clear();
            auto again = LiveFolders::loadMoreLive(&store, true);
            QVERIFY(store.liveLoading);
            finish(std::move(again));
            // The retry makes a new descriptor for the same view: the id stays equal, but pages
            // still under way for the failed one no longer count.
            QVERIFY(!LiveFolders::isCurrent(store, failed));
            QCOMPARE(store.liveFolder->text(u"id"), failed.text(u"id"));
            QCOMPARE(store.view, name);
            QCOMPARE(store.liveError, u"The %1 of 3 accounts could not be read."_s.arg(name));
            QVERIFY(!store.liveLoading);
        }

        store.searchText = u"  invoice "_s;
        finish(LiveFolders::searchEverywhere(&store));
        QCOMPARE(store.view, u"All folders"_s);
        // The query is trimmed, while the search text in the store had spaces on both sides.
        QCOMPARE(store.liveFolder->text(u"query"), u"invoice"_s);
        // Trash was open when this search started, yet the way back is "All inboxes": the live
        // view is not taken as the place to return to.
        QCOMPARE(store.liveFolder->text(u"back"), u"All inboxes"_s);
        QCOMPARE(store.liveError, u"Could not search your accounts. Try again."_s);
        // Leaving by a changed text returns to where the search started.
        store.search(u"invoic"_s);
        QCOMPARE(store.view, u"All inboxes"_s);
        QVERIFY(!store.liveFolder);

        // Searching again from the results ("Try again", Enter) keeps the way back.
        store.chooseFolder(u"Unread"_s);
        store.searchText = u"invoice"_s;
        finish(LiveFolders::searchEverywhere(&store));
        QCOMPARE(store.liveFolder->text(u"back"), u"Unread"_s);
        // Both repeats start while the view is "All folders". Taking the current view as the way
        // back at that point would lose "Unread".
        finish(LiveFolders::loadMoreLive(&store, true));
        finish(LiveFolders::searchEverywhere(&store));
        QCOMPARE(store.liveFolder->text(u"back"), u"Unread"_s);
        store.search(u"invoic"_s);
        QCOMPARE(store.view, u"Unread"_s);

        finish(LiveFolders::toggleFolders(&store, store.mailboxes[2]));
        QCOMPARE(store.status, u"Could not load folders for c@pellmora.test."_s);
        // A failed load must not leave the account, id 3, marked as shown without folders or as
        // still loading.
        QVERIFY(!store.shownFolders.contains(3));
        QVERIFY(store.loadingFolders.isEmpty());
    }

    // The newest choice wins: a view opened while another's page is on its
    // way loads its own first page, and the older page never lands in it.
    void newestViewWinsOverAPageOnItsWay()
    {
        auto device = offlineDevice();
        MailStore &store = **device;
        // The load is held in a variable and not finished, so the archive is opened while this
        // request is still under way.
        auto folderLoad = LiveFolders::openLiveFolder(&store, store.mailboxes[0], Record(QJsonObject{{u"id"_s, u"INBOX"_s}}));
        QVERIFY(store.liveLoading);
        auto archiveLoad = LiveFolders::openArchive(&store);
        finish(std::move(folderLoad));
        finish(std::move(archiveLoad));
        QVERIFY(LiveFolders::inArchive(store));
        // Both loads fail, each with its own text, so the text left in the store tells which of
        // them was allowed to write.
        QCOMPARE(store.liveError, u"Could not load the archive. Try again."_s);
        QVERIFY(!store.liveLoading);

        // Choosing a stored view drops the page too.
        auto dropped = LiveFolders::openLiveFolder(&store, store.mailboxes[0], Record(QJsonObject{{u"id"_s, u"INBOX"_s}}));
        store.chooseFolder(u"Unread"_s);
        finish(std::move(dropped));
        QVERIFY(!store.liveFolder);
        // The archive text from the first half may remain. What must not appear is the folder's
        // own text, "Could not load this folder. Try again."
        QVERIFY(store.liveError.isEmpty() || store.liveError == u"Could not load the archive. Try again."_s);
        // The dropped load must not leave the loading mark set, since no later answer would clear
        // it.
        QVERIFY(!store.liveLoading);
        QVERIFY(store.liveMessages.isEmpty());
    }

    // Optimistic changes of a live item come back when the request fails.
    void failedChangesAreTakenBack()
    {
        auto device = offlineDevice();
        MailStore &store = **device;
        fillFolder(store);
        const qint64 second = store.liveMessages[1].id().value();

        finish(store.setMessageState(second, std::nullopt, true));
        // Taking back the change removes the key again, because the item had none before; a
        // "flagged" set to false would fail here.
        QVERIFY(!store.liveMessages[1].has(u"flagged"));
        QCOMPARE(store.status, u"Could not update the message."_s);

        store.choose(second);
        QString moveError;
        auto move = LiveFolders::liveMove(&store, second, u"delete"_s);
        QCOMPARE(store.liveMessages.size(), 2);
        // With the second of three items gone, index 1 holds the former third one, and the
        // selection has moved to it.
        QCOMPARE(store.selectedId, store.liveMessages[1].id()); // the next one moved up
        try {
            finish(std::move(move));
        } catch (const AccountError &e) {
            moveError = e.message();
        }
        QCOMPARE(moveError, u"Could not reach Pellmora. Try again."_s);
        // The item returns to its old place in the middle and is not appended at the end.
        QCOMPARE(idsOf(store.liveMessages)[1], second);

        // The body fails once: the preview stands in and is not fetched again.
        store.status.clear();
        // Opening sends two requests that both fail, one for the body and one for marking it read.
        // The status was cleared first because the flag change above left the same text there.
        finish(store.openMessage(second));
        QCOMPARE(store.selectedId, second);
        QCOMPARE(store.liveMessages[1].text(u"body"), u"Preview 1"_s);
        QVERIFY(store.liveMessages[1].isFalse(u"is_read")); // marking read failed
        QCOMPARE(store.status, u"Could not update the message."_s);
    }
};

QTEST_GUILESS_MAIN(TestLiveFolders)
#include "tst_livefolders.moc"

// Live views against the stand-in service: paging through provider folders
// with awkward ids, the combined Junk with a failing account, a refused
// delete, a page that arrives after the user moved on, and the search
// across all folders with an account that cannot be searched.
#include "errors.h"
#include "syncfixture.h"
#include "livefolders.h"
#include "messageactions.h"

#include <QJsonArray>
#include <QSet>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

// One fixture serves the whole class and is started once, in initTestCase. Each test signs in with
// an account of its own through signIn(), then uses control calls to deliver mail or to make
// single mailboxes fail or answer late. These settings are tied to addresses that no other test
// uses, so they do not spread. The checks then compare the store with what was delivered.
class TestLiveService : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;
    // Counts up with each sign-in, including each data row, so that accounts and mailbox addresses
    // never repeat on the shared service.
    int m_accounts = 0;

    struct Signed
    {
        QStringList addresses;
        std::unique_ptr<Device> device;
    };

    // A synced device of a new account; each box is {address prefix, provider, can_modify, provider_folders}.
    Signed signIn(QJsonArray boxes)
    {
        Signed s;
        const int n = ++m_accounts;
        const QString email = u"live%1@pellmora.test"_s.arg(n);
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            QJsonObject box = boxes[i].toObject();
            box.insert(u"address"_s, box.value(u"address"_s).toString() + u"%1@live.example"_s.arg(n));
            s.addresses.append(box.value(u"address"_s).toString());
            boxes[i] = box;
        }
        fixture.service.createAccount(email, fixture.password, boxes);
        s.device = std::make_unique<Device>(fixture.service.origin());
        fixture.signIn(*s.device, email);
        // This sync runs before a test delivers anything, so a test that needs delivered inbox
        // mail in the store has to sync again.
        finish((*s.device)->sync());
        return s;
    }

    static QJsonObject box(const QString &address, const QString &provider, bool canModify = true,
                           const QStringList &folders = {})
    {
        QJsonArray provided;
        // The id doubles as the name, and folderOf() builds its record the same way.
        for (const QString &id : folders)
            provided.append(QJsonObject{{u"id"_s, id}, {u"name"_s, id}});
        return {{u"address"_s, address}, {u"provider"_s, provider}, {u"can_modify"_s, canModify},
                {u"provider_folders"_s, provided}};
    }

    void deliver(const QString &to, const QString &folder, const QString &subject, const QJsonObject &extra = {})
    {
        // The extra values go in first, so the fixed keys set below win if a name occurs twice.
        QJsonObject message = extra;
        message.insert(u"to"_s, to);
        message.insert(u"folder"_s, folder);
        message.insert(u"subject"_s, subject);
        message.insert(u"body"_s, u"Body of "_s + subject);
        // A failing QVERIFY returns from this helper only: the test is marked as failed, but its
        // next lines still run.
        QVERIFY(!fixture.service.control(u"/control/deliver/"_s, message).isEmpty());
    }

    static Record folderOf(const QString &id)
    {
        return Record(QJsonObject{{u"id"_s, id}, {u"name"_s, id}});
    }

    // Comparing neighbours is enough for the whole list. Equal times are accepted in either order,
    // and a list with fewer than two items passes.
    static bool newestFirst(const RecordList &list)
    {
        for (qsizetype i = 1; i < list.size(); ++i)
            if (compareNewest(list[i - 1], list[i], u"received_at") > 0)
                return false;
        return true;
    }

private Q_SLOTS:
    // If the service does not start, QtTest runs none of the test functions, and the error string
    // says why.
    void initTestCase() { QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString())); }

    void pagesThroughAFolder_data()
    {
        QTest::addColumn<QString>("folder");
        // The ids contain characters that have a meaning of their own in a URL, or that must be
        // encoded there: a slash, brackets, a space, "&", "+", "%" and letters outside ASCII. An
        // id that is not escaped correctly would lead to another folder or to none.
        QTest::newRow("slash") << u"Archiv/2025"_s;
        QTest::newRow("brackets") << u"[Gmail]/Travel & Tokyo"_s;
        QTest::newRow("cyrillic") << u"Входящие+100%"_s;
    }
    void pagesThroughAFolder()
    {
        QFETCH(QString, folder);
        Signed s = signIn({box(u"pages"_s, u"google"_s, true, {folder})});
        MailStore &store = **s.device;
        // The first page holds 30 messages, so 35 make one full page and a rest of 5.
        QVERIFY(!fixture.service.control(u"/control/bulk/"_s, {{u"to"_s, s.addresses[0]}, {u"count"_s, 35},
                                                                {u"folder"_s, folder}})
                     .isEmpty());
        store.liveIdCounter = -3; // ids of an earlier view are never given again

        finish(LiveFolders::toggleFolders(&store, store.mailboxes[0]));
        QVERIFY(store.shownFolders.contains(store.mailboxes[0].id().value()));
        QStringList ids;
        for (const Record &f : store.folderLists.value(store.mailboxes[0].id().value()))
            ids.append(f.text(u"id"));
        QVERIFY2(ids.contains(folder), qPrintable(ids.join(u" | "_s)));

        finish(LiveFolders::openLiveFolder(&store, store.mailboxes[0], folderOf(folder)));
        QCOMPARE(store.liveError, QString());
        QCOMPARE(store.liveMessages.size(), 30);
        // A filled liveNext means that there is another page. It must be empty after the last one,
        // or the list would offer to load more without end.
        QVERIFY(!store.liveNext.isEmpty());
        // With false the load goes on from liveNext and appends; with true it would start the view
        // anew.
        finish(LiveFolders::loadMoreLive(&store, false));
        QCOMPARE(store.liveMessages.size(), 35);
        QVERIFY(store.liveNext.isEmpty());
        QSet<QString> refs;
        for (qsizetype i = 0; i < store.liveMessages.size(); ++i) {
            const Record &item = store.liveMessages[i];
            // The counter stood at -3, so the first item has -4 and the last one -4 - 34 = -38.
            // The ids run on across the page border.
            QCOMPARE(item.id(), -4 - i);
            QCOMPARE(item.value(u"mailbox_id"), store.mailboxes[0].value(u"id"));
            refs.insert(LiveFolders::asText(item.value(u"ref")));
        }
        // With 35 different refs among 35 items, no message of the first page came again on the
        // second.
        QCOMPARE(refs.size(), 35);
        QVERIFY(newestFirst(store.liveMessages));

        // Opening reads the body with the descriptor's folder and marks it read there.
        const qint64 last = store.liveMessages.last().id().value();
        // The last item came with the second page, so this also shows that messages loaded later
        // can be opened.
        finish(store.openMessage(last));
        QCOMPARE(store.selectedId, last);
        QVERIFY(!store.liveMessages.last().text(u"body").isEmpty());
        QVERIFY(store.liveMessages.last().isTrue(u"is_read"));
        // A failure to mark the message as read would have left its text in the status.
        QCOMPARE(store.status, QString());
    }

    void combinedViewCountsAFailingAccount_data()
    {
        QTest::addColumn<QString>("sentinel");
        QTest::addColumn<QString>("name");
        QTest::newRow("junk") << u"__JUNK__"_s << u"Junk"_s;
        QTest::newRow("trash") << u"__TRASH__"_s << u"Trash"_s;
    }
    void combinedViewCountsAFailingAccount()
    {
        QFETCH(QString, sentinel);
        QFETCH(QString, name);
        // Only the second account will fail. The accounts on either side of it must still be read,
        // so a failure in the middle does not end the loop.
        Signed s = signIn({box(u"one"_s, u"pellmora"_s), box(u"two"_s, u"google"_s), box(u"three"_s, u"microsoft"_s)});
        MailStore &store = **s.device;
        deliver(s.addresses[0], sentinel, u"Prize one"_s);
        deliver(s.addresses[1], sentinel, u"Prize two"_s);
        deliver(s.addresses[2], sentinel, u"Prize three"_s);
        deliver(s.addresses[0], sentinel, u"Prize four"_s);
        // An inbox message of a working account shows that the combined view takes only the folder
        // asked for.
        deliver(s.addresses[0], u"inbox"_s, u"Not listed"_s);
        QVERIFY(!fixture.service.control(u"/control/mailbox/"_s, {{u"address"_s, s.addresses[1]}, {u"fail"_s, true}})
                     .isEmpty());
        finish(store.sync());
        const auto open = [&] {
            finish(sentinel == u"__JUNK__"_s ? LiveFolders::openJunk(&store) : LiveFolders::openTrash(&store));
        };

        open();
        if (sentinel == u"__JUNK__"_s) {
            // The counts must be 0 for all three accounts, including the one that could not be
            // read.
            for (const Record &mailbox : store.mailboxes)
                QCOMPARE(mailbox.value(u"junk_unread").toInteger(), 0);
        }
        QCOMPARE(store.view, name);
        QCOMPARE(store.liveError, u"The %1 of 1 account could not be read."_s.arg(name));
        QStringList subjects;
        for (const Record &item : store.liveMessages) {
            subjects.append(item.text(u"subject"));
            // The items come from different accounts, so each has to carry its own folder for a
            // later open or move.
            QVERIFY(!item.text(u"folder_id").isEmpty());
        }
        QVERIFY(newestFirst(store.liveMessages));
        // The test does not set the delivery times. The order is therefore checked separately by
        // newestFirst(), and the subjects are sorted to be compared as a set.
        subjects.sort();
        QCOMPARE(subjects, (QStringList{u"Prize four"_s, u"Prize one"_s, u"Prize three"_s}));
        // One row of ids runs through the merged list, whichever account an item came from.
        QCOMPARE(idsOf(store.liveMessages), (QList<qint64>{-1, -2, -3}));

        // Moving one back to the inbox goes to its account's real folder.
        finish(LiveFolders::liveMove(&store, -2, u"inbox"_s));
        QCOMPARE(store.liveMessages.size(), 2);
        // The move took the item out of the local list at once. Only a fresh read shows that the
        // service moved it too: still 2 and not 3.
        open();
        QCOMPARE(store.liveMessages.size(), 2);

        // "Try again" once the account answers again reads every account anew.
        QVERIFY(!fixture.service.control(u"/control/mailbox/"_s, {{u"address"_s, s.addresses[1]}, {u"fail"_s, false}})
                     .isEmpty());
        finish(LiveFolders::loadMoreLive(&store, true));
        QCOMPARE(store.view, name);
        QCOMPARE(store.liveError, QString());
        // The two messages that stayed and "Prize two" from the recovered account make 3. A retry
        // that read only the failed account, or added to the old list, would give another number
        // or repeat items.
        QCOMPARE(store.liveMessages.size(), 3);
    }

    // Out of the archive a message keeps its id, which a refresh (newer ids only)
    // never brings: it is back in the recent list at once, whether it was
    // archived here or arrived there, and a refresh keeps one copy.
    void unarchiveListsTheMessageAtOnce_data()
    {
        QTest::addColumn<bool>("archivedHere");
        QTest::newRow("archived on this device") << true;
        QTest::newRow("arrived in the archive") << false;
    }
    void unarchiveListsTheMessageAtOnce()
    {
        QFETCH(bool, archivedHere);
        Signed s = signIn({box(u"unarchive"_s, u"pellmora"_s)});
        MailStore &store = **s.device;
        // Mail that arrives directly in the archive never enters the recent list, so in that row
        // the store has not seen the message before.
        deliver(s.addresses[0], archivedHere ? u"inbox"_s : u"archive"_s, u"Old contract"_s);
        deliver(s.addresses[0], u"inbox"_s, u"Newer mail"_s);
        finish(store.sync());
        if (archivedHere) {
            // The list is newest first, so the message delivered first is the last one.
            const Record contract = store.messages.last();
            QCOMPARE(contract.text(u"subject"), u"Old contract"_s);
            QVERIFY(finish(MailboxApi::messageAction(&store, contract.id().value(), u"archive"_s)));
        }
        // Both rows reach the same point here: only "Newer mail" is in the recent list, and the
        // old contract is in the archive.
        QCOMPARE(store.messages.size(), 1);

        finish(LiveFolders::openArchive(&store));
        QCOMPARE(store.liveMessages.size(), 1);
        // Archive items keep the service's own id instead of getting a negative one, which is why
        // the same id finds the message in the recent list below.
        const qint64 id = store.liveMessages[0].id().value();
        finish(LiveFolders::unarchive(&store, id));
        QVERIFY(store.liveMessages.isEmpty());
        const std::optional<Record> back = store.message(id);
        QVERIFY(back);
        QCOMPARE(back->text(u"folder"), u"inbox"_s);
        QCOMPARE(store.messages.size(), 2);

        finish(store.refreshIfReady());
        QCOMPARE(store.messages.size(), 2);
        // The message is sorted in by its time, behind the newer mail, and the refresh leaves it
        // there.
        QCOMPARE(store.messages.last().id(), id);
    }

    // An archive page that repeats a message (the service's archive changed
    // between pages) lists it once.
    void archivePageRepeatingAMessage()
    {
        Signed s = signIn({box(u"repeats"_s, u"pellmora"_s)});
        MailStore &store = **s.device;
        // The sync comes before the fault is set, so it cannot use up one of the two prepared
        // answers.
        finish(store.sync());
        const QJsonObject message{{u"id"_s, 77}, {u"mailbox_id"_s, store.mailboxes[0].value(u"id"_s)},
                                  {u"folder"_s, u"archive"_s}, {u"subject"_s, u"Twice"_s},
                                  {u"received_at"_s, u"2026-01-02T10:00:00+00:00"_s}};
        // The message stands twice on the page, and next_before is filled so that the view has a
        // next page to ask for.
        const QJsonObject page{{u"messages"_s, QJsonArray{message, message}}, {u"next_before"_s, u"c|77"_s}};
        // The count of 2 covers the open and the load of the next page. Both get the same answer,
        // so message 77 arrives four times in all, twice within a page and again across pages.
        QVERIFY(fixture.service.fault({{u"path"_s, u"/api/native/messages/"_s}, {u"status"_s, 200}, {u"count"_s, 2},
                                       {u"body"_s, QString::fromUtf8(QJsonDocument(page).toJson())}}));
        finish(LiveFolders::openArchive(&store));
        QCOMPARE(idsOf(store.liveMessages), QList<qint64>({77}));
        finish(LiveFolders::loadMoreLive(&store, false));
        QCOMPARE(idsOf(store.liveMessages), QList<qint64>({77}));
    }

    void refusedDeleteComesBack()
    {
        Signed s = signIn({box(u"readonly"_s, u"microsoft"_s, false, {u"Clients & Partners"_s})});
        MailStore &store = **s.device;
        deliver(s.addresses[0], u"Clients & Partners"_s, u"Contract"_s);
        deliver(s.addresses[0], u"Clients & Partners"_s, u"Offer"_s);
        finish(LiveFolders::openLiveFolder(&store, store.mailboxes[0], folderOf(u"Clients & Partners"_s)));
        QCOMPARE(store.liveMessages.size(), 2);
        const qint64 first = store.liveMessages[0].id().value();
        store.choose(first);

        // The item leaves the list as soon as the move starts, before the service has answered,
        // and the selection goes to the one that is left.
        auto move = LiveFolders::liveMove(&store, first, u"delete"_s);
        QCOMPARE(store.liveMessages.size(), 1);
        QCOMPARE(store.selectedId, store.liveMessages[0].id());
        std::optional<Record> named;
        try {
            finish(std::move(move));
        } catch (const ReconnectNeeded &e) {
            // The mailbox is copied out because the exception object ends with the handler. If
            // finish() did not throw, named would stay empty and the next check would fail.
            named = e.mailbox();
        }
        QVERIFY(named);
        QCOMPARE(named->text(u"address"), s.addresses[0]);
        QVERIFY(store.mailboxes[0].isFalse(u"can_modify"));
        // The refused item is back in first place, under the same id as before.
        QCOMPARE(idsOf(store.liveMessages).first(), first);
        QCOMPARE(store.liveMessages.size(), 2);
    }

    // The first folder's page is held by the service; the user opens another
    // folder meanwhile. The held page never lands in the new view.
    void heldPageNeverLandsInTheNextView()
    {
        Signed s = signIn({box(u"slow"_s, u"pellmora"_s, true, {u"Slow"_s}), box(u"quick"_s, u"google"_s, true, {u"Quick"_s})});
        MailStore &store = **s.device;
        deliver(s.addresses[0], u"Slow"_s, u"Late page"_s);
        deliver(s.addresses[1], u"Quick"_s, u"Here at once"_s);
        // Only the first mailbox answers late, so the folder of the second one can be opened and
        // finished while the first request is still held.
        QVERIFY(!fixture.service.control(u"/control/mailbox/"_s, {{u"address"_s, s.addresses[0]}, {u"delay"_s, 1}})
                     .isEmpty());

        auto slow = LiveFolders::openLiveFolder(&store, store.mailboxes[0], folderOf(u"Slow"_s));
        QVERIFY(store.liveLoading);
        finish(LiveFolders::openLiveFolder(&store, store.mailboxes[1], folderOf(u"Quick"_s)));
        QCOMPARE(store.liveMessages.size(), 1);
        const QString quickView = store.view;
        // By now the second view is complete. The held page therefore arrives with nothing else
        // under way, and any change after this line would be its doing.
        finish(std::move(slow));
        QCOMPARE(store.view, quickView);
        QCOMPARE(store.liveMessages.size(), 1);
        QCOMPARE(store.liveMessages[0].text(u"subject"), u"Here at once"_s);
        // The late page must leave the loading mark and the error text alone as well as the list,
        // since both belong to the view now open.
        QVERIFY(!store.liveLoading);
        QCOMPARE(store.liveError, QString());
    }

    void searchAcrossFoldersCountsFailedAccounts()
    {
        Signed s = signIn({box(u"find"_s, u"pellmora"_s, true, {u"Archiv/2025"_s}), box(u"find.gmail"_s, u"google"_s),
                           box(u"find.broken"_s, u"imap"_s)});
        MailStore &store = **s.device;
        deliver(s.addresses[0], u"Archiv/2025"_s, u"Invoice 4711 filed"_s);
        // Junk is searched too, so this message has to be among the results.
        deliver(s.addresses[1], u"junk"_s, u"Invoice from a stranger"_s);
        deliver(s.addresses[2], u"inbox"_s, u"Invoice never found"_s);
        QVERIFY(!fixture.service.control(u"/control/mailbox/"_s, {{u"address"_s, s.addresses[2]}, {u"fail_search"_s, true}})
                     .isEmpty());
        // Sets the way back that the last check of this test expects.
        store.chooseFolder(u"Unread"_s);
        store.search(u"invoice "_s);

        finish(LiveFolders::searchEverywhere(&store));
        QVERIFY(LiveFolders::inSearchEverywhere(store));
        QCOMPARE(store.liveError, u"1 account could not be searched."_s);
        QStringList subjects;
        for (const Record &item : store.liveMessages) {
            subjects.append(item.text(u"subject"));
            QVERIFY(LiveFolders::isLive(item));
        }
        subjects.sort();
        // The broken account does hold a matching message. It is missing here and appears only in
        // the count of the error text.
        QCOMPARE(subjects, (QStringList{u"Invoice 4711 filed"_s, u"Invoice from a stranger"_s}));
        QVERIFY(newestFirst(store.liveMessages));
        QVERIFY(!store.liveLoading);

        // A result opens with its own folder.
        const qint64 filed = store.liveMessages[0].text(u"subject") == u"Invoice 4711 filed"_s
            ? store.liveMessages[0].id().value()
            : store.liveMessages[1].id().value();
        // The two results come from different accounts and their order is not fixed by the test,
        // so the right one was picked by its subject. Its body can only be read with the folder
        // the result carries.
        finish(store.openMessage(filed));
        QCOMPARE(LiveFolders::live(store, filed)->text(u"body"), u"Body of Invoice 4711 filed"_s);

        // More results than one page: the search goes on with the paging state it was given.
        QVERIFY(!fixture.service.control(u"/control/bulk/"_s, {{u"to"_s, s.addresses[0]}, {u"count"_s, 60}}).isEmpty());
        store.search(u"generated"_s);
        // The changed text above has already left the old results for "Unread", so this search
        // starts from there and records it as the way back again.
        finish(LiveFolders::searchEverywhere(&store));
        // A single call brings all 60: the search follows its pages by itself, without a call to
        // loadMoreLive().
        QCOMPARE(store.liveMessages.size(), 60);
        const QList<qint64> found = idsOf(store.liveMessages);
        QCOMPARE(QSet<qint64>(found.cbegin(), found.cend()).size(), 60);
        // The broken account counts once, however many pages the search took.
        QCOMPARE(store.liveError, u"1 account could not be searched."_s);
        QVERIFY(newestFirst(store.liveMessages));

        // A trailing space stays in the search; a changed text leaves it.
        store.search(u"generated "_s);
        // The text is compared after trimming, so "generated " is still the same query, while
        // "generate" below is a different one and closes the results.
        QVERIFY(LiveFolders::inSearchEverywhere(store));
        store.search(u"generate"_s);
        QCOMPARE(store.view, u"Unread"_s);
    }
};

QTEST_GUILESS_MAIN(TestLiveService)
#include "tst_liveservice.moc"

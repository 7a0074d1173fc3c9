// Which messages each view lists and in which order, and the list's times.
#include "isotime.h"
#include "listtime.h"
#include "viewsfixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace Qt::StringLiterals;

using IdList = QList<qint64>;

// Checks which messages MailStore shows, in what order and with what selection, then the functions
// that turn times into groups and labels. A slot named x_data() fills the table for x(), which
// runs once per row; the column names and types there must match the QFETCH lines.
class TestListViews : public QObject
{
    Q_OBJECT

private:
    // Received newest first; a mix of folders, states, accounts and snoozes.
    static RecordList fixture()
    {
        // The id doubles as the age in hours, so the stored order is newest first and its ids
        // ascend. Message 5 wakes a minute after the fixture is built, which leaves each row ample
        // time to see it as snoozed.
        auto at = [](int hoursAgo) { return localIso(-3600 * hoursAgo); };
        return {
            message(1, {{u"received_at"_s, at(1)}, {u"is_read"_s, false}, {u"address"_s, u"a@x.com"_s}}),
            message(2, {{u"received_at"_s, at(2)}, {u"folder"_s, u"inbox"_s}, {u"is_read"_s, true}, {u"flagged"_s, true},
                        {u"address"_s, u"b@x.com"_s}}),
            message(3, {{u"received_at"_s, at(3)}, {u"folder"_s, u"archive"_s}, {u"is_read"_s, false}, {u"flagged"_s, true}}),
            message(4, {{u"received_at"_s, at(4)}, {u"folder"_s, u"sent"_s}, {u"is_read"_s, false}}),
            message(5, {{u"received_at"_s, at(5)}, {u"is_read"_s, false}, {u"flagged"_s, true},
                        {u"snoozed_until"_s, localIso(60)}, {u"address"_s, u"a@x.com"_s}}),
            message(6, {{u"received_at"_s, at(6)}, {u"snoozed_until"_s, u"not a time"_s}, {u"address"_s, u"A@x.com"_s}}),
            message(7, {{u"received_at"_s, at(7)}, {u"snoozed_until"_s, localIso(7200)}}),
        };
    }

private Q_SLOTS:
    void visiblePerView_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<IdList>("expected");
        // 3 and 4 lie in other folders, 5 and 7 are snoozed. 6 stays because a snooze time that
        // can't be read doesn't count as a snooze.
        QTest::newRow("all inboxes") << u"All inboxes"_s << IdList{1, 2, 6};
        // 3, 4 and 5 are unread too, but archived, sent and snoozed. 6 is in the inbox without an
        // is_read value, and that isn't taken as unread.
        QTest::newRow("unread: inbox only, not snoozed, is_read exactly false") << u"Unread"_s << IdList{1};
        // 3 and 5 carry the flag as well; the archive folder and the snooze keep them out.
        QTest::newRow("flagged inbox only") << u"Flagged"_s << IdList{2};
        QTest::newRow("sent") << u"Sent"_s << IdList{4};
        // 5 wakes in 60 seconds and 7 in two hours.
        QTest::newRow("snoozed, soonest first") << u"Snoozed"_s << IdList{5, 7};
        QTest::newRow("drafts list no messages") << u"Drafts"_s << IdList{};
        // 5 has this address too but is snoozed, and 6 differs from it only in the capital A.
        QTest::newRow("account, exact case") << u"a@x.com"_s << IdList{1};
        QTest::newRow("account, other case") << u"A@x.com"_s << IdList{6};
        QTest::newRow("unknown account") << u"c@x.com"_s << IdList{};
    }
    void visiblePerView()
    {
        QFETCH(QString, view);
        QFETCH(IdList, expected);
        auto store = makeStore();
        store->messages = fixture();
        store->view = view;
        QCOMPARE(ids(store->visible()), expected);
    }

    void tests()
    {
        // Given no folder, so this pins down that such a message belongs to the inbox.
        const Record noFolder = message(1, {{u"is_read"_s, false}});
        QVERIFY(MailStore::isInbox(noFolder));
        QVERIFY(MailStore::isUnread(noFolder));
        const Record archived = message(2, {{u"folder"_s, u"archive"_s}, {u"is_read"_s, false}});
        QVERIFY(!MailStore::isInbox(archived));
        QVERIFY(!MailStore::isUnread(archived));
        QVERIFY(!MailStore::isUnread(message(3, {})));  // u"is_read"_s absent
        QVERIFY(MailStore::isSent(message(4, {{u"folder"_s, u"sent"_s}})));

        // Snoozed for one more minute: out of the inbox; a minute later back in.
        const QDateTime now = QDateTime::currentDateTime();
        const Record snoozed = message(5, {{u"is_read"_s, false}, {u"snoozed_until"_s, now.addSecs(60).toString(Qt::ISODate)}});
        QVERIFY(isSnoozed(snoozed, now));
        QVERIFY(!MailStore::isInbox(snoozed));
        QVERIFY(!MailStore::isUnread(snoozed));
        // isSnoozed() takes the moment to judge by, so the wake-up can be checked without waiting:
        // the snooze ends at 60 seconds and this asks about 120.
        QVERIFY(!isSnoozed(snoozed, now.addSecs(120)));
        QVERIFY(!isSnoozed(message(6, {{u"snoozed_until"_s, u"tomorrow"_s}}), now));
        // A number instead of text is no snooze time either, just like the unreadable word above.
        QVERIFY(!isSnoozed(message(7, {{u"snoozed_until"_s, 12345}}), now));
    }

    void snoozeEndsWithoutEvent()
    {
        auto store = makeStore();
        // The milliseconds must be written out. Plain ISODate would cut 12:00:00.800 down to
        // 12:00:00, and a snooze set at 12:00:00.500 for 300 ms would already be over at the first
        // check.
        const Record m = message(1, {{u"is_read"_s, false}, {u"snoozed_until"_s, QDateTime::currentDateTime().addMSecs(300).toString(Qt::ISODateWithMs)}});
        store->messages = {m};
        store->view = QStringLiteral("Unread");
        QVERIFY(store->visible().isEmpty());
        // Nothing touches the store in between: the macro calls visible() again and again, so the
        // message must return through the passing of time alone. The 5000 ms is only the upper
        // limit.
        QTRY_COMPARE_WITH_TIMEOUT(ids(store->visible()), IdList{1}, 5000);
    }

    void orderKeepsStoredOrderWithoutSnoozes()
    {
        auto store = makeStore();
        // Deliberately not newest first: the stored order stands.
        store->messages = {message(1, {{u"received_at"_s, localIso(-7200)}}), message(2, {{u"received_at"_s, localIso(-60)}})};
        // The extra parentheses keep the comma in the list from splitting the macro's arguments.
        QCOMPARE(ids(store->visible()), (IdList{1, 2}));
    }

    void orderBySortTimeOnceASnoozeExists()
    {
        auto store = makeStore();
        const QDateTime now = QDateTime::currentDateTime();
        // Received two days ago, back from a snooze an hour ago: stands at that hour.
        const Record woke = message(3, {{u"received_at"_s, now.addDays(-2).toString(Qt::ISODate)},
                                        {u"snoozed_until"_s, now.addSecs(-3600).toString(Qt::ISODate)}});
        store->messages = {message(1, {{u"received_at"_s, now.addSecs(-600).toString(Qt::ISODate)}}),
                           message(2, {{u"received_at"_s, now.addSecs(-7200).toString(Qt::ISODate)}}), woke};
        // The sort times lie 600, 3600 and 7200 seconds back for 1, 3 and 2. By received time
        // alone, 3 would come last, being two days old.
        QCOMPARE(ids(store->visible()), (IdList{1, 3, 2}));
        // Compared in whole seconds, because ISODate dropped the milliseconds when the record was
        // made.
        QCOMPARE(sortTime(woke).toMSecsSinceEpoch() / 1000, now.addSecs(-3600).toMSecsSinceEpoch() / 1000);
        // Snoozed until before it arrived: the received time counts.
        const Record early = message(4, {{u"received_at"_s, now.addSecs(-60).toString(Qt::ISODate)},
                                         {u"snoozed_until"_s, now.addDays(-1).toString(Qt::ISODate)}});
        QCOMPARE(sortTime(early).toMSecsSinceEpoch() / 1000, now.addSecs(-60).toMSecsSinceEpoch() / 1000);
        // An unreadable received time sorts as the epoch, after everything.
        store->messages.prepend(message(9, {{u"received_at"_s, u"garbage"_s}}));
        // It was put at the front of the stored list, so finding it last shows that sorting moved
        // it.
        QCOMPARE(ids(store->visible()).last(), 9);
    }

    void liveFolderKeepsServerOrderAndSearches()
    {
        auto store = makeStore();
        store->messages = {message(1, {{u"subject"_s, u"recent"_s}})};
        // With a live folder open, visible() draws on liveMessages, so message 1 from the ordinary
        // list must not appear.
        store->liveFolder = Record(QJsonObject{{u"id"_s, u"INBOX.Old"_s}, {u"name"_s, u"Old"_s}, {u"mailbox_id"_s, 1}});
        store->liveMessages = {message(-2, {{u"received_at"_s, localIso(-7200)}, {u"folder"_s, u"archive"_s}, {u"subject"_s, u"b"_s},
                                            {u"snoozed_until"_s, localIso(-3600)}}),
                               message(-1, {{u"received_at"_s, localIso(-60)}, {u"subject"_s, u"a"_s}})};
        // -2 is older, marked as archived and has a snooze behind it, yet stays first: neither the
        // inbox filter nor the sort by time applies to a live folder.
        QCOMPARE(ids(store->visible()), (IdList{-2, -1}));
        store->searchText = QStringLiteral("subject:a");
        QCOMPARE(ids(store->visible()), (IdList{-1}));
        // The search across all folders lists what the service found.
        store->liveFolder = Record(QJsonObject{{u"id"_s, u"__SEARCH__"_s}, {u"name"_s, u"All folders"_s}, {u"all"_s, true},
                                               {u"query"_s, u"zzz"_s}, {u"back"_s, u"Sent"_s}});
        store->searchText = QStringLiteral("zzz");
        // Neither subject contains "zzz", so the local text filter must be left out here;
        // otherwise the list would be empty.
        QCOMPARE(ids(store->visible()), (IdList{-2, -1}));
    }

    void selectionAndChoosing()
    {
        auto store = makeStore();
        store->messages = {message(1), message(2)};
        store->liveMessages = {message(-1)};
        QSignalSpy changed(store.get(), &MailStore::changed);
        store->choose(2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store->selected()->id(), 2);
        store->choose(-1); // a live id while no live folder is open selects nothing
        QVERIFY(!store->selected());
        // The chosen id is still -1. selected() looks it up afresh, so opening a live folder makes
        // the same id resolve without another choose().
        store->liveFolder = Record(QJsonObject{{u"id"_s, u"__JUNK__"_s}, {u"name"_s, u"Junk"_s}, {u"all"_s, true}});
        QCOMPARE(store->selected()->id(), -1);

        // Choosing a view closes the live folder and clears the selection,
        // even when the message is in the new view too.
        store->choose(1);
        store->chooseFolder(QStringLiteral("All inboxes"));
        QVERIFY(!store->liveFolder);
        QVERIFY(store->liveMessages.isEmpty());
        QVERIFY(!store->selectedId);
        QCOMPARE(store->view, QStringLiteral("All inboxes"));
        // Three calls of choose() and one of chooseFolder(), each signalling once, even the choice
        // that found no message. Assigning the fields directly adds nothing to the count.
        QCOMPARE(changed.count(), 4);
    }

    void parseTimeTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: does not parse
        const QTimeZone utc = QTimeZone::utc();
        QTest::newRow("utc") << u"2025-03-04T09:05:00Z"_s << QDateTime(QDate(2025, 3, 4), QTime(9, 5), utc);
        // One hour ahead of UTC, so 09:05 there is 08:05 UTC. The next row lies 2:30 behind, which
        // makes 11:35.
        QTest::newRow("offset") << u"2025-03-04T09:05:00+01:00"_s << QDateTime(QDate(2025, 3, 4), QTime(8, 5), utc);
        QTest::newRow("offset without colon") << u"2025-03-04T09:05:00-0230"_s << QDateTime(QDate(2025, 3, 4), QTime(11, 35), utc);
        QTest::newRow("microseconds") << u"2025-03-04T09:05:00.123456Z"_s << QDateTime(QDate(2025, 3, 4), QTime(9, 5, 0, 123), utc);
        // The digits are a decimal fraction: .5 means 500 ms, not 5.
        QTest::newRow("tenths") << u"2025-03-04T09:05:00.5Z"_s << QDateTime(QDate(2025, 3, 4), QTime(9, 5, 0, 500), utc);
        QTest::newRow("no zone is local") << u"2025-03-04T09:05:00"_s << QDateTime(QDate(2025, 3, 4), QTime(9, 5), Qt::LocalTime);
        QTest::newRow("space, no seconds") << u"2025-03-04 09:05"_s << QDateTime(QDate(2025, 3, 4), QTime(9, 5), Qt::LocalTime);
        QTest::newRow("date only") << u"2025-03-04"_s << QDateTime(QDate(2025, 3, 4), QTime(0, 0), Qt::LocalTime);
        QTest::newRow("garbage") << u"yesterday"_s << QDateTime();
        QTest::newRow("empty") << u""_s << QDateTime();
        QTest::newRow("null as text") << u"null"_s << QDateTime();
        QTest::newRow("month 13") << u"2025-13-01T00:00:00Z"_s << QDateTime();
        QTest::newRow("29 February of a common year") << u"2025-02-29"_s << QDateTime();
        QTest::newRow("trailing junk") << u"2025-03-04T09:05:00Zx"_s << QDateTime();
    }
    void parseTimeTable()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = parseTime(text);
        // A row with a default QDateTime passes only when parseTime() returns no value.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            // Compares instants, so an expected value in UTC can match a parsed one in local time;
            // the next check then requires that the result is given in local time.
            QCOMPARE(parsed->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
            QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        }
    }

    void dayGroups_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Weeks start on Monday: this one on 17 March, the last one on the 10th. The rows sit on
        // both sides of these borders, with Sunday the 9th the first day back that falls under the
        // month instead.
        const QDateTime wednesday(QDate(2025, 3, 19), QTime(12, 0));
        QTest::newRow("today") << wednesday << u"2025-03-19T00:00:00"_s << u"Today"_s;
        // Anything later than now is grouped with today; there is no group for the future.
        QTest::newRow("future") << wednesday << u"2025-04-02T09:00:00"_s << u"Today"_s;
        QTest::newRow("yesterday") << wednesday << u"2025-03-18T23:59:59"_s << u"Yesterday"_s;
        QTest::newRow("monday") << wednesday << u"2025-03-17T08:00:00"_s << u"This week"_s;
        QTest::newRow("last tuesday") << wednesday << u"2025-03-11T08:00:00"_s << u"Last week"_s;
        QTest::newRow("last monday") << wednesday << u"2025-03-10T00:00:00"_s << u"Last week"_s;
        QTest::newRow("sunday before last, this month") << wednesday << u"2025-03-09T23:00:00"_s << u"Earlier this month"_s;
        QTest::newRow("last month") << wednesday << u"2025-02-28T08:00:00"_s << u"Last month"_s;
        QTest::newRow("older") << wednesday << u"2025-01-31T08:00:00"_s << u"Older"_s;
        QTest::newRow("unreadable") << wednesday << u"soon"_s << u"Older"_s;
        const QDateTime april(QDate(2025, 4, 2), QTime(12, 0)); // a Wednesday
        // This week starts on 31 March and last week on the 24th, so the 23rd falls just outside
        // and is judged by its month.
        QTest::newRow("sunday before last, last month") << april << u"2025-03-23T10:00:00"_s << u"Last month"_s;
        // The week is decided before the month: 24 March is also in last month, but "Last week"
        // wins.
        QTest::newRow("last week across months") << april << u"2025-03-24T10:00:00"_s << u"Last week"_s;
        const QDateTime january(QDate(2025, 1, 15), QTime(12, 0));
        // The previous month has to be found across the turn of the year: from January 2025 that
        // is December 2024.
        QTest::newRow("december in january") << january << u"2024-12-20T10:00:00"_s << u"Last month"_s;
        QTest::newRow("november in january") << january << u"2024-11-30T10:00:00"_s << u"Older"_s;
        const QDateTime monday(QDate(2025, 3, 17), QTime(9, 0));
        // 16 March is both yesterday and part of last week; the nearer group wins.
        QTest::newRow("yesterday is sunday, last week") << monday << u"2025-03-16T10:00:00"_s << u"Yesterday"_s;
    }
    void dayGroups()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(dayGroup(text, now), expected);
    }

    void listTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("today") << u"2025-03-19T07:03:00"_s << u"07:03"_s;
        // As with the day groups, a future time is treated like today and shows the hour alone.
        QTest::newRow("future") << u"2025-03-21T07:03:00"_s << u"07:03"_s;
        QTest::newRow("yesterday") << u"2025-03-18T23:00:00"_s << u"Yesterday"_s;
        QTest::newRow("three days ago") << u"2025-03-16T18:30:00"_s << u"Sun 18:30"_s;
        QTest::newRow("six days ago") << u"2025-03-13T08:00:00"_s << u"Thu 08:00"_s;
        // The weekday with a time reaches back six days at most. On the seventh the name would be
        // today's own, Wednesday, so day and month take the place of the time.
        QTest::newRow("seven days ago") << u"2025-03-12T08:00:00"_s << u"Wed 12/3"_s;
        QTest::newRow("forty days ago") << u"2025-02-07T08:00:00"_s << u"Fri 7/2"_s;
        // Only 79 days back, but the year differs, so the year is shown and the weekday left out.
        QTest::newRow("another year") << u"2024-12-30T08:00:00"_s << u"30/12/2024"_s;
        QTest::newRow("missing") << u""_s << u""_s;
    }
    void listTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(listTime(text, QDateTime(QDate(2025, 3, 19), QTime(12, 0))), expected);
    }

    // Days are counted on the calendar: on the day the clocks go forward,
    // yesterday evening is still u"Yesterday"_s although only 23 hours lie
    // between the two midnights.
    void clockChangeDay()
    {
        // A null result means TZ was not set at all, which the end of the test tells apart from a
        // value that is merely empty.
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library read TZ again; it must come before the first local time is built
        // below.
        tzset();
        const QDateTime now(QDate(2025, 3, 30), QTime(12, 0));
        // Makes sure the zone really took effect: Berlin goes from one to two hours ahead of UTC
        // that night. In a zone without the change, the checks below would prove nothing.
        QCOMPARE(now.offsetFromUtc() - QDateTime(QDate(2025, 3, 29), QTime(12, 0)).offsetFromUtc(), 3600);
        QCOMPARE(dayGroup(u"2025-03-29T20:00:00", now), QStringLiteral("Yesterday"));
        QCOMPARE(listTime(u"2025-03-29T20:00:00", now), QStringLiteral("Yesterday"));
        QCOMPARE(listTime(u"2025-03-30T03:30:00", now), QStringLiteral("03:30"));
        // Clocks jump from 02:00 to 03:00, so only 14 hours lie between midnight and 15:00. Taking
        // 15 hours off would land at 23:00 the day before, while day() must give midnight.
        QCOMPARE(TimeText::day(QDateTime(QDate(2025, 3, 30), QTime(15, 0))).time(), QTime(0, 0));
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        tzset();
    }

    void laterLabels()
    {
        const QDateTime now(QDate(2025, 3, 8), QTime(12, 0)); // a Saturday
        QCOMPARE(laterLabel(QDateTime(QDate(2025, 3, 8), QTime(18, 0)), now), QStringLiteral("Today 18:00"));
        QCOMPARE(laterLabel(QDateTime(QDate(2025, 3, 9), QTime(8, 0)), now), QStringLiteral("Tomorrow 08:00"));
        // Three days ahead the weekday is enough; ten days ahead, in the next check, the date is
        // added because "Tue" alone could mean the 11th.
        QCOMPARE(laterLabel(QDateTime(QDate(2025, 3, 11), QTime(9, 0)), now), QStringLiteral("Tue 09:00"));
        QCOMPARE(laterLabel(QDateTime(QDate(2025, 3, 18), QTime(9, 0)), now), QStringLiteral("Tue 18 Mar 09:00"));
        // A time already past gets the full date, even when it was only yesterday.
        QCOMPARE(laterLabel(QDateTime(QDate(2025, 3, 7), QTime(9, 0)), now), QStringLiteral("Fri 7 Mar 09:00"));
    }
};

// Runs with a QCoreApplication, so no display is needed, but tests in this class can't create
// widgets.
QTEST_GUILESS_MAIN(TestListViews)
#include "tst_listviews.moc"

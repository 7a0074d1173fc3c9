// Snoozing against the stand-in service, waking messages whose time has come,
// and the ready-made "later" times, in a zone with clock changes.
#include "calllimits.h"
#include "errors.h"
#include "isotime.h"
#include "syncfixture.h"
#include "later.h"
#include "snoozing.h"

#include <QSignalSpy>
#include <QtTest>

#include <ctime>

using namespace Qt::StringLiterals;

// Drives snoozing from both ends: a test changes messages through a device's store, then compares
// the device's copy with what the service holds. One service fixture is started before the first
// test and shared, so the tests that use it make their own account and see no messages left by
// others. The table tests need no service, but they do need the time zone set at the start. Where
// a snooze is checked half way, its result is kept unfinished while the lists are read, and
// finish() then waits for the answer.
class TestSnooze : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;

    // Asks the service itself, with the store's token, so the answer does not come from the
    // device's copy. The store must be signed in, since the token is dereferenced. A missing level
    // in the answer gives an empty object, not an error.
    QJsonObject serviceRecord(MailStore &store, qint64 id)
    {
        const QJsonObject answer = fixture.service.call("GET", u"/api/native/messages/%1/"_s.arg(id), *store.token);
        return answer.value(u"body"_s).toObject().value(u"message"_s).toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Berlin changes its clocks; the later choices must follow the local calendar.
        qputenv("TZ", "Europe/Berlin");
        // qputenv only changes the environment; tzset makes the C library read TZ again, before
        // any local time is worked out.
        tzset();
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
    }

    // Qt Test runs this after each test function and data row, failed ones too, so a fault left
    // unused cannot hit the next test.
    void cleanup() { fixture.service.clearFaults(); }

    void snoozeAndUnsnooze()
    {
        const QString email = fixture.newAccount();
        Device device(fixture.service.origin());
        fixture.signIn(device, email);
        const qint64 first = fixture.deliver(email, u"First"_s);
        const qint64 second = fixture.deliver(email, u"Second"_s);
        finish(device->sync());
        device->choose(second);

        const QDateTime until = QDateTime::currentDateTime().addSecs(3600);
        // The call changes the device's lists before the service has answered. The result is held
        // unfinished so that the next checks see that early state.
        auto snoozing = Snoozing::snooze(device.store.get(), second, until);
        // Out of the inbox at once, and no longer the open message.
        QCOMPARE(idsOf(device->visible()), QList<qint64>({first}));
        QCOMPARE(device->selectedId, std::nullopt);
        QCOMPARE(Snoozing::snoozedCount(*device), 1);
        finish(std::move(snoozing));
        const QString written = device->message(second)->text(u"snoozed_until");
        // The form 2020-01-01T00:00:00.000Z has 24 characters; without the milliseconds it would
        // have 20, and the exact comparison below could fail.
        QVERIFY2(written.endsWith(u'Z') && written.size() == 24, qPrintable(written)); // with milliseconds
        QCOMPARE(parseTimeMs(written), until.toMSecsSinceEpoch());
        QCOMPARE(parseTimeMs(serviceRecord(*device, second).value(u"snoozed_until"_s).toString()),
                 until.toMSecsSinceEpoch());

        // A refused unsnooze keeps the snooze, and clears the woken mark.
        device->message(second)->set(u"woke_at"_s, u"2020-01-01T00:00:00.000Z"_s);
        // The fault has to be used up by this one refusal: the unsnooze further down goes to the
        // same message with no clearFaults() between, and must succeed.
        fixture.service.fault({{u"path"_s, u"/api/native/messages/%1/snooze/"_s.arg(second)}, {u"status"_s, 500}});
        // An empty time means unsnooze. The message is back in the inbox at once, and leaves it
        // again when finish() reports the refusal.
        auto refused = Snoozing::snooze(device.store.get(), second, std::nullopt);
        QCOMPARE(idsOf(device->visible()), QList<qint64>({second, first}));
        QVERIFY_THROWS_EXCEPTION(AccountError, finish(std::move(refused)));
        QCOMPARE(device->message(second)->text(u"snoozed_until"), written);
        QVERIFY(!device->message(second)->has(u"woke_at"));
        QCOMPARE(idsOf(device->visible()), QList<qint64>({first}));

        finish(Snoozing::snooze(device.store.get(), second, std::nullopt));
        QVERIFY(!device->message(second)->has(u"snoozed_until"));
        QCOMPARE(idsOf(device->visible()), QList<qint64>({second, first}));
        QVERIFY(serviceRecord(*device, second).value(u"snoozed_until"_s).isNull());
        // The service took it: a device write that fails afterwards undoes nothing.
        {
            // Lives only inside the braces, around the whole snooze, so the checks after them run
            // without it.
            DiskFull full;
            finish(Snoozing::snooze(device.store.get(), first, until));
        }
        QVERIFY(device->message(first)->has(u"snoozed_until"));
        QCOMPARE(idsOf(device->visible()), QList<qint64>({second}));
        QVERIFY(!serviceRecord(*device, first).value(u"snoozed_until"_s).isNull());
    }

    void wakingAfterTheSnoozeEnds()
    {
        const QString email = fixture.newAccount();
        Device device(fixture.service.origin());
        fixture.signIn(device, email);
        // Delivered as read, so that being unread later can only come from waking.
        const qint64 id = fixture.deliver(email, u"Later"_s, {{u"is_read"_s, true}});
        fixture.deliver(email, u"Other"_s, {{u"is_read"_s, true}});
        finish(device->sync());
        // All times are counted from this one moment: the snooze ends at 3600 seconds, 1800 is
        // still before it and 7200 is past it, however slowly the test runs.
        const QDateTime now = QDateTime::currentDateTime();
        finish(Snoozing::snooze(device.store.get(), id, now.addSecs(3600)));

        // Created after the snooze has finished, so the changes it announced are not counted.
        QSignalSpy announced(device.store.get(), &MailStore::changed);
        Snoozing::wakeSnoozed(*device, now.addSecs(1800));
        QCOMPARE(announced.size(), 0);

        // Two hours on, for the service and for the device.
        fixture.service.control(u"/control/clock/"_s, {{u"advance"_s, 7200}});
        const QDateTime later = now.addSecs(7200);
        // Already zero before waking runs: the count goes by the time passed in, not by the woken
        // mark.
        QCOMPARE(Snoozing::snoozedCount(*device, later), 0);
        Snoozing::wakeSnoozed(*device, later);
        QCOMPARE(announced.size(), 1);
        const Record woken = *device->message(id);
        QVERIFY(woken.isFalse(u"is_read"));
        QCOMPARE(woken.text(u"woke_at"), utcIso(later));
        QVERIFY(woken.has(u"snoozed_until")); // it orders the message by its return
        Snoozing::wakeSnoozed(*device, later.addSecs(60)); // once only
        QCOMPARE(announced.size(), 1);
        QCOMPARE(woken.text(u"woke_at"), utcIso(later));
        // The service has woken it the same way.
        QVERIFY(serviceRecord(*device, id).value(u"is_read"_s) == QJsonValue(false));
    }

    void everyRefreshWakesFirst()
    {
        // No service address and no sign-in here, so the waking must be done by the device alone.
        // The snooze ended in 2020, which is past by the real clock that this refresh uses.
        Device device;
        device->messages = {Record(QJsonObject{{u"id"_s, 1},
                                               {u"folder"_s, u"inbox"_s},
                                               {u"is_read"_s, true},
                                               {u"snoozed_until"_s, u"2020-01-01T08:00:00.000Z"_s}})};
        finish(device->refreshIfReady());
        QVERIFY(device->messages[0].has(u"woke_at"));
        QVERIFY(device->messages[0].isFalse(u"is_read"));
    }

    void laterChoices_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("expected"); // label @ local day and time
        // With no zone given, QDateTime takes these as local time, so the rows depend on the TZ
        // set in initTestCase.
        const auto at = [](int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min)); };
        QTest::newRow("05:30 Tuesday") << at(2025, 3, 4, 5, 30)
                                       << QStringList{u"This morning @ Tue 2025-03-04 08:00"_s,
                                                      u"This afternoon @ Tue 2025-03-04 13:00"_s,
                                                      u"This weekend @ Sat 2025-03-08 09:00"_s,
                                                      u"Next week @ Mon 2025-03-10 08:00"_s};
        // "Later today" fits three hours on, cut to the full hour: 14:35 gives 17:35, then 17:00.
        QTest::newRow("14:35 Thursday") << at(2025, 3, 6, 14, 35)
                                        << QStringList{u"Later today @ Thu 2025-03-06 17:00"_s,
                                                       u"Tomorrow morning @ Fri 2025-03-07 08:00"_s,
                                                       u"Tomorrow afternoon @ Fri 2025-03-07 13:00"_s,
                                                       u"This weekend @ Sat 2025-03-08 09:00"_s,
                                                       u"Next week @ Mon 2025-03-10 08:00"_s};
        // Three hours on would be 20:00, and "Later today" is no longer offered. "This weekend" is
        // left out too, as Saturday is already tomorrow.
        QTest::newRow("17:00 Friday") << at(2025, 3, 7, 17, 0)
                                      << QStringList{u"Tomorrow morning @ Sat 2025-03-08 08:00"_s,
                                                     u"Tomorrow afternoon @ Sat 2025-03-08 13:00"_s,
                                                     u"Next week @ Mon 2025-03-10 08:00"_s};
        // "Tomorrow morning" and "Next week" fall on the same moment here, and both stay in the
        // list.
        QTest::newRow("Sunday") << at(2025, 3, 9, 10, 0)
                                << QStringList{u"Later today @ Sun 2025-03-09 13:00"_s,
                                               u"Tomorrow morning @ Mon 2025-03-10 08:00"_s,
                                               u"Tomorrow afternoon @ Mon 2025-03-10 13:00"_s,
                                               u"Next week @ Mon 2025-03-10 08:00"_s};
        // The clocks go forward in the night to Sunday 30 March.
        QTest::newRow("noon before the clock change") << at(2025, 3, 29, 12, 0)
                                                     << QStringList{u"Later today @ Sat 2025-03-29 15:00"_s,
                                                                    u"Tomorrow morning @ Sun 2025-03-30 08:00"_s,
                                                                    u"Tomorrow afternoon @ Sun 2025-03-30 13:00"_s,
                                                                    u"Next week @ Mon 2025-03-31 08:00"_s};
        // Days are 24 hours: Sunday has 23, so 24 hours after 23:30 on
        // Saturday is already Monday, and 48 hours is Tuesday.
        QTest::newRow("late before the clock change") << at(2025, 3, 29, 23, 30)
                                                     << QStringList{u"Tomorrow morning @ Mon 2025-03-31 08:00"_s,
                                                                    u"Tomorrow afternoon @ Mon 2025-03-31 13:00"_s,
                                                                    u"Next week @ Tue 2025-04-01 08:00"_s};
        // 01:30 is still before the hour that is skipped, from 02:00 to 03:00. 24 hours on is
        // 02:30 on Monday, so the next day is right here, unlike in the row above.
        QTest::newRow("early on the clock change") << at(2025, 3, 30, 1, 30)
                                                  << QStringList{u"This morning @ Sun 2025-03-30 08:00"_s,
                                                                 u"This afternoon @ Sun 2025-03-30 13:00"_s,
                                                                 u"Next week @ Mon 2025-03-31 08:00"_s};
    }
    void laterChoices()
    {
        QFETCH(QDateTime, now);
        QFETCH(QStringList, expected);
        QStringList got;
        // The leading :: is needed, because this method has the same name and would hide the free
        // function.
        for (const LaterChoice &choice : ::laterChoices(now)) {
            QCOMPARE(choice.when.timeSpec(), Qt::LocalTime);
            // In Qt 6 this format gives English day names whatever the system language, so the
            // expected texts can be fixed.
            got.append(choice.label + u" @ "_s + choice.when.toString(u"ddd yyyy-MM-dd HH:mm"_s));
        }
        // Compares whole lists, so a missing, extra or reordered choice fails as well as a wrong
        // time.
        QCOMPARE(got, expected);
    }

    void laterChoicesKeepTheirWallClockAcrossTheChange()
    {
        // 08:00 on the Sunday of the change is summer time, two hours ahead of UTC.
        const QList<LaterChoice> choices = ::laterChoices(QDateTime(QDate(2025, 3, 29), QTime(12, 0)));
        // The positions follow the "noon before the clock change" row: 1 is tomorrow morning,
        // 08:00 less two hours, and 0 is later today, 15:00 on Saturday, still winter time and so
        // less one hour.
        QCOMPARE(choices[1].when.toUTC(), QDateTime(QDate(2025, 3, 30), QTime(6, 0), Qt::UTC));
        QCOMPARE(choices[0].when.toUTC(), QDateTime(QDate(2025, 3, 29), QTime(14, 0), Qt::UTC));
    }
};

// Runs the tests under a QCoreApplication, which gives an event loop without needing a display.
QTEST_GUILESS_MAIN(TestSnooze)
#include "tst_snooze.moc"

/*
 * Checks that quick ways of reading records, times and search matches give the same answers as
 * plain Qt JSON and text handling. Several tests wrap an object in a "messages" list, let
 * RecordBytes read it into records that still lean on their bytes, build the same object with
 * QJsonDocument, and compare the two. The slots ending in _data supply the rows for the slot of
 * the same name. Tests share no fixture, though the count of slab blocks belongs to the whole
 * process. Later tests cover sorting, the JSON writer, the decoding of HTTP answers and the choice
 * of login server.
 */
#include "isotime.h"
#include "messagefacts.h"
#include "jsonwriter.h"
#include "origins.h"
#include "recordbytes.h"
#include "records.h"
#include "recordslab.h"
#include "search.h"
#include "serviceclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

class TestRecords : public QObject
{
    Q_OBJECT

    static Record rec(const char *json) { return Record(QJsonDocument::fromJson(json).object()); }

private Q_SLOTS:
    // Assigning a Record shares it, while copy() makes a separate one. An edit through same shows
    // in a, since both are handles to one object; other keeps the state from before the edit.
    void recordsShareIdentityUntilCopied()
    {
        Record a = rec(R"({"id": 1, "x_unknown": {"kept": true}})");
        Record same = a;
        Record other = a.copy();
        same.set(QStringLiteral("subject"), QStringLiteral("edited"));
        QCOMPARE(a.text(u"subject"), QStringLiteral("edited"));
        QVERIFY(a.isSame(same) && a.identity() == same.identity());
        QVERIFY(!a.isSame(other));
        QVERIFY(!other.has(u"subject"));
        QVERIFY(other.value(u"x_unknown").toObject().value(u"kept").toBool());
    }

    // false and 0 are values, so has() must not mistake them for absent. In turn isFalse() needs a
    // real false: null does not count.
    void absentAndNullAreTheSame()
    {
        const Record r = rec(R"({"a": null, "b": false, "c": 0})");
        QVERIFY(!r.has(u"a"));
        QVERIFY(!r.has(u"missing"));
        QVERIFY(r.has(u"b"));
        QVERIFY(r.isFalse(u"b") && !r.isFalse(u"a"));
        QCOMPARE(r.integer(u"c"), std::optional<qint64>(0));
    }

    // Absent or null gives an empty list, so a caller needs no check of its own. One wrong element
    // throws for the whole array: the good record before the 3 is not returned.
    void rowsRejectsNonObjects()
    {
        QCOMPARE(rows(QJsonValue()).size(), 0);
        QCOMPARE(rows(QJsonValue(QJsonValue::Null)).size(), 0);
        QCOMPARE(rows(QJsonDocument::fromJson("[{\"id\":1},{\"id\":2}]").array()).size(), 2);
        QVERIFY_THROWS_EXCEPTION(RowsError, rows(QJsonDocument::fromJson("[{\"id\":1}, 3]").array()));
        QVERIFY_THROWS_EXCEPTION(RowsError, rows(QJsonValue(QStringLiteral("x"))));
    }

    // Records read from bytes answer every member as the built object does,
    // without building it; later members of a name win, as in the reader.
    void bytesReadAsBuilt_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::newRow("service record") << QByteArray(
                R"({"address":"me@x.test","body":"Hi","flagged":false,"folder":"inbox","id":7,"is_read":true,)"
                R"("received_at":"2026-01-02T03:04:05Z","sender":"A <a@x.test>","snoozed_until":null,"thread":""})");
        QTest::newRow("escapes and other scripts") << QByteArray(
                "{\"id\":8,\"subject\":\"caf\\u00e9 \\\"q\\\" \\\\ \\/ \\n\\t\",\"sender\":\"Zoë 😀 <z@x.test>\",\"lone\":\"\\ud800\"}");
        // The id is 2^53 + 1, which a double cannot hold, so a reader that goes through double
        // would return 9007199254740992. The last number does not fit 64 bits either.
        QTest::newRow("numbers") << QByteArray(
                R"({"id":9007199254740993,"a":-0,"b":1.5e3,"c":-12,"d":1E-2,"e":123456789012345678901234567890})");
        // The brackets inside the string s must not end the nested object, and the id here is
        // text.
        QTest::newRow("nested and unknown") << QByteArray(
                "{\"id\":\"d-1\",\"x_unknown\":{\"kept\":[1,{\"deep\":null}],\"s\":\"}]\"},\"list\":[],\"empty\":{}}");
        QTest::newRow("white space") << QByteArray(" {\n \"id\" : 3 ,\t\"is_read\" :false , \"cc\" : \"\" }");
        QTest::newRow("repeated names") << QByteArray(R"({"id":1,"is_read":true,"id":2,"is_read":false})");
        // The names spell id and subject once unescaped, so comparing raw bytes with a name is not
        // enough.
        QTest::newRow("escaped name") << QByteArray(R"({"i\u0064":4,"sub\u006aect":"s"})");
    }

    // Reads one object both ways and asks both the same questions. The order is part of the test:
    // the questions come first, then isBuilt() shows that they were answered from the bytes, and
    // after that json() builds the object.
    void bytesReadAsBuilt()
    {
        QFETCH(QByteArray, object);
        std::vector<RecordBytes::List> lists(1);
        lists[0].name = QStringLiteral("messages");
        QVERIFY(RecordBytes::read("{\"messages\":[" + object + "]}", 0, lists));
        QCOMPARE(lists[0].records.size(), 1);
        const Record lazy = lists[0].records.first();
        const QJsonObject built = QJsonDocument::fromJson(object).object();
        QStringList names = built.keys();
        // None of the rows has these names, so they check that an absent member gives the same
        // undefined value both ways.
        names << QStringLiteral("missing") << QStringLiteral("html") << QStringLiteral("summary");
        for (const QString &name : std::as_const(names)) {
            QCOMPARE(lazy.value(name), built.value(name));
            QCOMPARE(lazy.has(name), !built.value(name).isNull() && !built.value(name).isUndefined());
        }
        QCOMPARE(lazy.id(), jsonInteger(built.value(u"id")));
        QCOMPARE(lazy.idText(), Record(built).idText());
        QVERIFY(!lazy.isBuilt());
        QCOMPARE(lazy.sourceBytes(), QByteArrayView(object.trimmed()));
        QCOMPARE(lazy.json(), built);
        // Building does not drop the bytes; the edit below does, since they would then be out of
        // date.
        QVERIFY(lazy.isBuilt() && lazy.source());

        // An edit leaves the bytes behind and is seen by every handle.
        const quint32 before = lazy.revision();
        Record edited = lazy;
        edited.set(QStringLiteral("is_read"), true);
        QVERIFY(!lazy.source());
        QVERIFY(lazy.revision() != before);
        QVERIFY(lazy.isTrue(u"is_read"));
    }

    // Text that arrives in pieces while it is read (the cache file, read and
    // decrypted meanwhile) gives the records the whole text gives, wherever
    // the pieces end: inside a number, a name, an escape or between records.
    void arrivingTextReadsAsWhole_data()
    {
        QTest::addColumn<int>("piece");
        QTest::newRow("a byte at a time") << 1;
        QTest::newRow("seven bytes") << 7;
        QTest::newRow("sixty-four bytes") << 64;
    }

    void arrivingTextReadsAsWhole()
    {
        QFETCH(int, piece);
        const QByteArray text = R"({"boxes":[{"id":1,"address":"me@x.test"}],"drafts":[],"messages":[)"
                                "{\"id\":123456,\"folder\":\"inbox\",\"subject\":\"caf\\u00e9 \\\"q\\\"\",\"received_at\":\"2026-01-02T03:04:05Z\"},"
                                R"({"id":7,"n":-12.5e3,"x":[1,{"deep":null}],"is_read":false} , {"id":8,"s":"Zoë 😀"}],"other":12345})"
                                "  \n   "; // white space after the end, which also arrives in pieces
        // Runs either reader with fresh lists. An empty arrival means the whole text is there,
        // which gives the result to compare with.
        const auto readWith = [&](const JsonScan::Arrival &arrival, std::vector<RecordBytes::List> &lists) {
            lists.assign(2, {});
            lists[0].name = QStringLiteral("boxes");
            lists[1].name = QStringLiteral("messages");
            return arrival ? RecordBytes::readArriving(text, 0, lists, arrival) : RecordBytes::read(text, 0, lists);
        };
        std::vector<RecordBytes::List> whole;
        QVERIFY(readWith({}, whole));
        qsizetype arrived = 0;
        int calls = 0;
        // More than was asked for is never there: the reader must come back for it.
        const JsonScan::Arrival dribble = [&](qsizetype) {
            // An arrival returns how many bytes are there in total, not how many are new. The
            // count asked for is ignored: with pieces of 7 the answers are 7, 14, 21 and so on, up
            // to the full size.
            ++calls;
            arrived = std::min(text.size(), arrived + piece);
            return arrived;
        };
        std::vector<RecordBytes::List> pieces;
        QVERIFY(readWith(dribble, pieces));
        // With one byte at a time there must be at least as many calls as bytes. Fewer would mean
        // the reader went past what had arrived, or left the white space at the end unread.
        QVERIFY(calls >= text.size() / piece);
        for (size_t k = 0; k < whole.size(); ++k) {
            QCOMPARE(pieces[k].records.size(), whole[k].records.size());
            for (qsizetype i = 0; i < whole[k].records.size(); ++i) {
                // The bytes are compared as well as the values, so a record cut at the wrong place
                // shows up even when it still parses.
                QCOMPARE(pieces[k].records[i].sourceBytes(), whole[k].records[i].sourceBytes());
                QCOMPARE(pieces[k].records[i].json(), whole[k].records[i].json());
                QCOMPARE(pieces[k].records[i].id(), whole[k].records[i].id());
            }
        }

        // Bytes that stop coming (a read error) fail the read, wherever they stop.
        for (const qsizetype stop : {qsizetype(0), qsizetype(5), text.size() / 2, text.size() - 1}) {
            arrived = 0;
            const JsonScan::Arrival cut = [&](qsizetype) {
                // -1 reports failure. With stop 5 and pieces of 7 the first call gives 5 and the
                // second -1. At the last stop all that is missing is a blank after the end, and
                // the read must fail even so.
                arrived = arrived >= stop ? -1 : std::min(stop, arrived + piece);
                return arrived;
            };
            std::vector<RecordBytes::List> failed;
            QVERIFY2(!readWith(cut, failed), qPrintable(QString::number(stop)));
        }
    }

    // Records read in bulk live in shared blocks, freed with their last record.
    void slabBlocksGoWithTheirRecords()
    {
        // Records held elsewhere in the process may use blocks too, so the counts are compared
        // with this start and not with zero.
        const qsizetype before = RecordSlab::blocksInUse();
        QByteArray text = "{\"messages\":[";
        for (int i = 0; i < 20000; ++i)
            text += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i + 1) + R"(,"folder":"inbox"})";
        text += "]}";
        std::vector<RecordBytes::List> lists(1);
        lists[0].name = QStringLiteral("messages");
        RecordList kept;
        {
            // The scope ends right after the read, and the records must keep their blocks beyond
            // it.
            const RecordSlab::Scope slab;
            QVERIFY(RecordBytes::read(text, 0, lists));
        }
        QCOMPARE(lists[0].records.size(), 20000);
        QVERIFY(RecordSlab::blocksInUse() > before);
        // Two handles are kept, to the last record and to the first. Clearing the list lets the
        // other 19998 go, but the blocks these two lie in must stay.
        kept = {lists[0].records.last()};
        Record edited = lists[0].records.first();
        lists[0].records.clear();
        edited.set(QStringLiteral("is_read"), true); // an edit keeps its record where it is
        QVERIFY(RecordSlab::blocksInUse() > before);
        QCOMPARE(kept.first().id(), std::optional<qint64>(20000));
        QVERIFY(edited.isTrue(u"is_read"));
        kept.clear();
        // Assigning an empty record drops the last handle to the first record. With kept cleared
        // as well, the count has to return to its start.
        edited = Record();
        QCOMPARE(RecordSlab::blocksInUse(), before);
    }

    // Matching in the bytes of plain ASCII records finds what the haystacks find.
    void searchInBytes_data()
    {
        QTest::addColumn<QString>("query");
        for (const char *q : {"weekly", "WEEKLY status", "from:lina", "to:me", "to:\"test team\"", "cc:team",
                              "subject:update", "\"status update\"", "nothing", "from:weekly", "zoë", "e",
                              "\"test team\"", "is:unread weekly", "has:attachment", "\"me test\"", "m, t", "GRÜSSE aus",
                              "grüße", "\u062a\u062d\u062f\u064a\u062b", "subject:berlin", "to:\"x.test te\""})
            QTest::newRow(q) << QString::fromUtf8(q);
    }

    // No expected matches are written down. A query is run on the record in bytes and on one built
    // from the same bytes, and the two must agree, whether the record matches or not.
    void searchInBytes()
    {
        QFETCH(QString, query);
        // The records differ in what makes bytes hard to search: escaped quotes in 3, a number as
        // sender in 4, missing members in 5, and text beyond ASCII in 2 and 6.
        const QByteArray messages =
                R"({"messages":[)"
                R"({"id":1,"sender":"Lina <lina@x.test>","recipients":"me@x.test","cc":"Team <team@x.test>",)"
                R"("subject":"Weekly status update","body":"Numbers for the week","is_read":false},)"
                R"({"id":2,"sender":"Zoë <z@x.test>","recipients":"me@x.test, test","cc":"team","subject":"Weekly",)"
                R"("preview":"status update","has_attachments":true},)"
                "{\"id\":3,\"sender\":\"Lina\",\"recipients\":\"me, test\",\"cc\":\"Team\",\"subject\":\"Re: \\\"status\\\" update\","
                R"("body":null,"preview":"weekly"},)"
                R"({"id":4,"sender":7,"subject":"Status","body":"weekly update for the test team"},)"
                R"({"id":5,"recipients":"me","cc":"test","subject":"  Weekly  "},)"
                R"({"id":6,"recipients":"Zoë <z@x.test>","cc":"team","subject":"Grüße aus Berlin · تحديث المشروع",)"
                R"("body":"Grüße"}]})";
        std::vector<RecordBytes::List> lists(1);
        lists[0].name = QStringLiteral("messages");
        QVERIFY(RecordBytes::read(messages, 0, lists));
        QCOMPARE(lists[0].records.size(), 6);
        const SearchQuery parsed = SearchQuery::parse(query);
        for (const Record &lazy : std::as_const(lists[0].records)) {
            const Record built(QJsonDocument::fromJson(lazy.sourceBytes().toByteArray()).object());
            // If the record were already built, both sides of the comparison would be built ones
            // and it would prove nothing about the bytes.
            QVERIFY(!lazy.isBuilt());
            QCOMPARE(matchesSearch(lazy, parsed), matchesSearch(built, parsed));
        }
    }

    // The list facts made while records are read from bytes (read, flagged,
    // folder, snooze, time, account) are those the built object gives.
    void indexedFactsAsBuilt_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::newRow("service record") << QByteArray(
                R"({"address":"me@x.test","flagged":true,"folder":"inbox","id":7,"is_read":false,)"
                R"("received_at":"2026-01-02T03:04:05Z","snoozed_until":"2030-05-06T07:08:09Z","has_attachments":true})");
        QTest::newRow("a later time of another name") << QByteArray(
                R"({"id":1,"received_at":"2026-01-02T03:04:05Z","updated_at":"2020-01-01T00:00:00Z"})");
        // The second half undoes the first: the folder goes from sent to null and is_read from
        // false to true. An indexer that sets a fact on the first value must also take it back.
        QTest::newRow("repeated names") << QByteArray(
                R"({"id":2,"received_at":"2020-01-01T00:00:00Z","folder":"sent","is_read":false,"flagged":true,)"
                R"("received_at":"2026-01-02T03:04:05Z","folder":null,"is_read":true,"flagged":false,"snoozed_until":null})");
        QTest::newRow("escaped names and values") << QByteArray(
                R"({"id":3,"fold\u0065r":"s\u0065nt","addr\u0065ss":"z\u00f6@x.test","is_r\u0065ad":false,)"
                R"("received\u005fat":"2026-01-02T03:04:05Z"})");
        QTest::newRow("other types") << QByteArray(
                R"({"id":4,"received_at":5,"snoozed_until":7,"folder":3,"is_read":0,"flagged":"true","address":null})");
        // is_read and folder sit inside x, one level down, so they are not facts of the message
        // itself.
        QTest::newRow("nothing known") << QByteArray(R"({"id":5,"x":{"is_read":false,"folder":"sent"}})");
    }

    void indexedFactsAsBuilt()
    {
        QFETCH(QByteArray, object);
        std::vector<RecordBytes::List> lists(1);
        lists[0].name = QStringLiteral("messages");
        MessageIndexer indexer;
        // std::ref hands over this indexer and not a copy, so it has to live until the read is
        // done.
        lists[0].index = std::ref(indexer);
        QVERIFY(RecordBytes::read("{\"messages\":[" + object + "]}", 0, lists));
        QCOMPARE(lists[0].records.size(), 1);
        const MessageFacts *indexed = cachedFactsOf(lists[0].records.first());
        QVERIFY(indexed);
        const MessageFacts built(Record(QJsonDocument::fromJson(object).object()));
        QCOMPARE(indexed->received, built.received);
        QCOMPARE(indexed->snoozed(), built.snoozed());
        QCOMPARE(indexed->hasSnoozeValue, built.hasSnoozeValue);
        QCOMPARE(indexed->inboxFolder, built.inboxFolder);
        QCOMPARE(indexed->sentFolder, built.sentFolder);
        QCOMPARE(indexed->readFalse, built.readFalse);
        QCOMPARE(indexed->flagged, built.flagged);
        QCOMPARE(indexed->attachments, built.attachments);
        QCOMPARE(indexed->address.text(), built.address.text());
    }

    void compareNewest_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        // -1 means a comes first, 1 means b does.
        QTest::addColumn<int>("expected");
        QTest::newRow("later first") << QByteArray(R"({"id":1,"t":"2026-01-02T00:00:00Z"})")
                                     << QByteArray(R"({"id":2,"t":"2026-01-01T00:00:00Z"})") << -1;
        // 10:00+02:00 is 08:00Z, so b at 09:00Z is newer, although a's text is the larger one.
        QTest::newRow("offsets compared as instants") << QByteArray(R"({"id":1,"t":"2026-01-01T10:00:00+02:00"})")
                                                      << QByteArray(R"({"id":2,"t":"2026-01-01T09:00:00Z"})") << 1;
        QTest::newRow("tie by larger id") << QByteArray(R"({"id":5,"t":"2026-01-01T00:00:00Z"})")
                                          << QByteArray(R"({"id":9,"t":"2026-01-01T00:00:00Z"})") << 1;
        // The larger id of a does not help: a time that cannot be read comes after even one from
        // 1971.
        QTest::newRow("unparsable time sorts last") << QByteArray(R"({"id":9,"t":"yesterday"})")
                                                    << QByteArray(R"({"id":1,"t":"1971-01-01T00:00:00Z"})") << 1;
        // Neither record has a time, so the ids decide, and the larger text goes first as a larger
        // number would.
        QTest::newRow("text ids compare as text") << QByteArray(R"({"id":"b"})") << QByteArray(R"({"id":"a"})") << -1;
        QTest::newRow("microseconds") << QByteArray(R"({"id":1,"t":"2026-01-01T00:00:00.000001Z"})")
                                      << QByteArray(R"({"id":2,"t":"2026-01-01T00:00:00.002Z"})") << 1;
    }

    void compareNewest()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, expected);
        const Record ra = rec(a.constData());
        const Record rb = rec(b.constData());
        // The :: is needed because the slot has the same name and would hide the free function.
        // The swapped call below must give the opposite sign, or the order would depend on which
        // side a record is passed.
        QCOMPARE(::compareNewest(ra, rb, u"t"), expected);
        QCOMPARE(::compareNewest(rb, ra, u"t"), -expected);
        // Starts with b first, so a sort that does nothing fails when a is newer. isSame() then
        // shows that the list holds the same record and not a copy.
        RecordList list{rb, ra};
        sortNewest(list, u"t");
        QVERIFY(list.first().isSame(expected < 0 ? ra : rb));
    }

    void parseTime_data()
    {
        QTest::addColumn<QString>("text");
        // The marker takes up one real instant, the millisecond before 1970, so the row for times
        // before 1970 uses a full second, -1000.
        QTest::addColumn<qint64>("utcMs"); // -1: must not parse
        QTest::newRow("zulu") << QStringLiteral("2026-03-01T12:00:00Z") << Q_INT64_C(1772366400000);
        QTest::newRow("offset") << QStringLiteral("2026-03-01T14:30:00+02:30") << Q_INT64_C(1772366400000);
        QTest::newRow("compact offset") << QStringLiteral("2026-03-01T07:00:00-0500") << Q_INT64_C(1772366400000);
        QTest::newRow("fraction") << QStringLiteral("2026-03-01T12:00:00.123456Z") << Q_INT64_C(1772366400123);
        QTest::newRow("space separator") << QStringLiteral("2026-03-01 12:00:00Z") << Q_INT64_C(1772366400000);
        QTest::newRow("no seconds") << QStringLiteral("2026-03-01T12:00Z") << Q_INT64_C(1772366400000);
        QTest::newRow("garbage") << QStringLiteral("soon") << Q_INT64_C(-1);
        QTest::newRow("bad day") << QStringLiteral("2026-02-30T00:00:00Z") << Q_INT64_C(-1);
        QTest::newRow("trailing junk") << QStringLiteral("2026-03-01T12:00:00Zjunk") << Q_INT64_C(-1);
        // Only ASCII digits count, wherever a digit is read.
        QTest::newRow("arabic-indic fraction") << QStringLiteral("2026-03-01T12:00:00.\u0661\u0662\u0663Z") << Q_INT64_C(-1);
        QTest::newRow("arabic-indic after an ascii fraction") << QStringLiteral("2026-03-01T12:00:00.1\u0662Z") << Q_INT64_C(-1);
        QTest::newRow("fullwidth fraction") << QStringLiteral("2026-03-01T12:00:00.\uFF15Z") << Q_INT64_C(-1);
        QTest::newRow("arabic-indic year") << QStringLiteral("\u0662\u0660\u0662\u0666-03-01T12:00:00Z") << Q_INT64_C(-1);
        QTest::newRow("arabic-indic offset") << QStringLiteral("2026-03-01T12:00:00+\u0660\u0661:00") << Q_INT64_C(-1);
        QTest::newRow("devanagari minute") << QStringLiteral("2026-03-01T12:\u0966\u0966Z") << Q_INT64_C(-1);
        // The service's own forms, read straight from bytes, and their near misses.
        QTest::newRow("milliseconds") << QStringLiteral("2026-03-01T12:00:00.123Z") << Q_INT64_C(1772366400123);
        QTest::newRow("leap day") << QStringLiteral("2024-02-29T23:59:59Z") << Q_INT64_C(1709251199000);
        // 2100 is divisible by 100 but not by 400, so its February has 28 days.
        QTest::newRow("not a leap year") << QStringLiteral("2100-02-29T00:00:00Z") << Q_INT64_C(-1);
        QTest::newRow("before 1970") << QStringLiteral("1969-12-31T23:59:59Z") << Q_INT64_C(-1000);
        // 24:00 is the midnight that ends the day, so this is 2026-03-01T00:00:00Z, twelve hours
        // before the first row.
        QTest::newRow("hour 24") << QStringLiteral("2026-02-28T24:00:00Z") << Q_INT64_C(1772323200000);
        // Second 60 is read as second 59: the result is one second before noon, not noon itself.
        QTest::newRow("leap second") << QStringLiteral("2026-03-01T11:59:60Z") << Q_INT64_C(1772366399000);
        QTest::newRow("minute 60") << QStringLiteral("2026-03-01T11:60:00Z") << Q_INT64_C(-1);
        QTest::newRow("lower-case zone") << QStringLiteral("2026-03-01T12:00:00z") << Q_INT64_C(1772366400000);
        QTest::newRow("sign in a part") << QStringLiteral("2026-0+-01T12:00:00Z") << Q_INT64_C(-1);
        QTest::newRow("month 13") << QStringLiteral("2026-13-01T12:00:00Z") << Q_INT64_C(-1);
        // The fraction is a decimal part: .5 is 500 ms, not 5.
        QTest::newRow("short fraction") << QStringLiteral("2026-03-01T12:00:00.5Z") << Q_INT64_C(1772366400500);
        QTest::newRow("padded") << QStringLiteral(" 2026-03-01T12:00:00Z ") << Q_INT64_C(1772366400000);
    }

    void parseTime()
    {
        QFETCH(QString, text);
        QFETCH(qint64, utcMs);
        const auto parsed = parseTimeMs(text);
        if (utcMs == -1)
            QVERIFY(!parsed);
        else
            QCOMPARE(parsed, std::optional<qint64>(utcMs));
        // Bytes read as the text: the cache's times come this way.
        QCOMPARE(parseAsciiTimeMs(text.toUtf8()), parsed);
    }

    void localTimeWithoutZone()
    {
        // The expected value is worked out in the machine's own time zone, so the test holds
        // wherever it runs.
        const QDateTime local(QDate(2026, 7, 4), QTime(9, 15, 30), Qt::LocalTime);
        QCOMPARE(parseTimeMs(u"2026-07-04T09:15:30"), std::optional<qint64>(local.toMSecsSinceEpoch()));
    }

    void writerKeepsEveryCharacter_data()
    {
        // Plain ASCII runs are copied four units at a time: put each special
        // character at every offset within a run.
        QTest::addColumn<QString>("special");
        QTest::newRow("quote") << QStringLiteral("\"");
        QTest::newRow("backslash") << QStringLiteral("\\");
        QTest::newRow("newline") << QStringLiteral("\n");
        QTest::newRow("unit separator") << QString(QChar(0x1F));
        QTest::newRow("space and delete") << QStringLiteral(" \x7f");
        QTest::newRow("two-byte") << QStringLiteral("é");
        QTest::newRow("three-byte") << QStringLiteral("€");
        QTest::newRow("pair") << QStringLiteral("🍕");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800));
    }

    void writerKeepsEveryCharacter()
    {
        QFETCH(QString, special);
        QString text;
        // Puts 0 to 8 letters before the special character, so it lands at each place in a block
        // of four and also after one or two full blocks. A special of one character gives a text
        // of 36 + 9 = 45.
        for (int run = 0; run < 9; ++run)
            text += QString(run, QLatin1Char('a')) + special;
        QByteArray out;
        // The text is written as an element, as a member name and as a member value, since
        // escaping is needed in all three places.
        JsonWriter::append(out, QJsonArray{text, QJsonObject{{text, text}}});
        QJsonParseError error{};
        const QJsonArray back = QJsonDocument::fromJson(out, &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(back.at(0).toString(), text);
        QCOMPARE(back.at(1).toObject().value(text).toString(), text);
    }

    void decodeAnswer_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("subject"); // empty: must not decode
        const QByteArray utf8 = QStringLiteral("{\"subject\":\"مرحبا ü\"}").toUtf8();
        QTest::newRow("json without charset is utf-8") << QByteArray("application/json") << utf8 << QStringLiteral("مرحبا ü");
        QTest::newRow("named utf-8") << QByteArray("application/json; charset=UTF-8") << utf8 << QStringLiteral("مرحبا ü");
        // 0xFC is ü in Latin-1 but is not valid UTF-8, so the named charset has to win over the
        // default for JSON.
        QTest::newRow("named latin-1") << QByteArray("application/json; charset=ISO-8859-1")
                                       << QByteArray("{\"subject\":\"\xfc\"}") << QStringLiteral("ü");
        QTest::newRow("other type is latin-1") << QByteArray("text/plain") << QByteArray("{\"subject\":\"\xfc\"}")
                                               << QStringLiteral("ü");
        // 0xFF occurs in no valid UTF-8 text. The whole answer is refused rather than passed on
        // with a replacement character.
        QTest::newRow("bad utf-8") << QByteArray("application/json") << QByteArray("{\"subject\":\"\xff\"}") << QString();
        QTest::newRow("ascii with high byte") << QByteArray("application/json; charset=us-ascii")
                                              << QByteArray("{\"subject\":\"\xe9\"}") << QString();
        QTest::newRow("not an object") << QByteArray("application/json") << QByteArray("[1,2]") << QString();
        QTest::newRow("html error page") << QByteArray("text/html") << QByteArray("<html>Bad gateway</html>") << QString();
    }

    void decodeAnswer()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, subject);
        const auto object = decodeAnswerObject(HttpAnswer{200, body, contentType});
        if (subject.isEmpty())
            QVERIFY(!object);
        else
            QCOMPARE(object->value(u"subject").toString(), subject);
    }

    void permittedLoginServers_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("current");
        // The rows ask whether a client now at current may move to server. The rule is not
        // symmetric: production is allowed from legacy, but legacy is not allowed from production.
        // From development, the rows allow development itself and refuse the other two servers.
        QTest::addColumn<bool>("permitted");
        const ServiceOrigins o;
        QTest::newRow("production from production") << o.production << o.production << true;
        QTest::newRow("legacy from production") << o.legacy << o.production << false;
        QTest::newRow("production from legacy") << o.production << o.legacy << true;
        QTest::newRow("same legacy") << o.legacy << o.legacy << true;
        QTest::newRow("loopback from loopback") << o.development << o.development << true;
        QTest::newRow("other host from loopback") << QStringLiteral("https://evil.example") << o.development << false;
        QTest::newRow("legacy from loopback") << o.legacy << o.development << false;
    }

    void permittedLoginServers()
    {
        QFETCH(QString, server);
        QFETCH(QString, current);
        QFETCH(bool, permitted);
        QCOMPARE(isPermittedLoginServer(ServiceOrigins(), server, current), permitted);
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"

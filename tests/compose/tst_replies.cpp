// Presets for replies and forwards: recipients, subject and the quote.
#include "compose/replies.h"
#include "composefixture.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;

// Each builder is tested alone first: subject, recipients and quote. The presets test then checks
// how they are combined for an action. Expected values are full strings, so a changed space or
// separator fails a row.
class TestReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Prefixes at the start are removed for as long as another one follows, and then exactly one
    // new prefix is added.
    void subject_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"Re"_s << u"Lunch"_s << u"Re: Lunch"_s;
        // The separator is added even when no subject follows, so the result ends in a space.
        QTest::newRow("empty") << u"Re"_s << u""_s << u"Re: "_s;
        // Spaces before a prefix, before its colon and after it all belong to the prefix and go
        // with it.
        QTest::newRow("mixed case, irregular spacing")
                << u"Re"_s << u"  RE :re:   rE:  Lunch"_s << u"Re: Lunch"_s;
        // Reply and forward prefixes are removed alike, whichever one is being added.
        QTest::newRow("forward prefixes") << u"Fw"_s << u"RE: Fwd: Plans"_s << u"Fw: Plans"_s;
        QTest::newRow("german") << u"Re"_s << u"AW: WG: Termin"_s << u"Re: Termin"_s;
        // A prefix counts only if the colon follows it directly or after spaces, so "Report:" is
        // an ordinary word.
        QTest::newRow("word starting with re") << u"Re"_s << u"Report: done"_s << u"Re: Report: done"_s;
        QTest::newRow("prefix without colon") << u"Re"_s << u"Re Lunch"_s << u"Re: Re Lunch"_s;
        QTest::newRow("fwd glued to a word") << u"Re"_s << u"Fwdx: a"_s << u"Re: Fwdx: a"_s;
        QTest::newRow("only prefixes") << u"Re"_s << u"Re: Re:"_s << u"Re: "_s;
        // The first "Re:" goes together with both spaces. The second "re" has no colon, so removal
        // stops before it.
        QTest::newRow("space before a later word stays") << u"Re"_s << u"Re:  re lunch"_s << u"Re: re lunch"_s;
        // Leading spaces go only when a prefix follows them. Here they stay, which gives three
        // spaces after the colon.
        QTest::newRow("leading spaces without prefix stay") << u"Re"_s << u"  hi"_s << u"Re:   hi"_s;
    }
    void subject()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, subject);
        QFETCH(QString, expected);
        QCOMPARE(replySubject(prefix, subject), expected);
    }

    // Hostile subjects of 100,000 characters that make the prefix pattern
    // backtrack; the scan must stay linear.
    void hostileSubject_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("rest");
        QTest::newRow("Re: repeated") << u"Re: "_s.repeated(25000) << u""_s;
        // All 33,333 prefixes are removed, and the last "Re" stays because the text ends before a
        // colon.
        QTest::newRow("Re:Re: then no colon") << u"Re:"_s.repeated(33333) + u"Re"_s << u"Re"_s;
        // No prefix is ever completed, so the scan must give up and return the subject unchanged,
        // with all its leading spaces.
        QTest::newRow("spaces then re without colon") << QString(99990, u' ') + u"re re re"_s << QString(99990, u' ') + u"re re re"_s;
        QTest::newRow("re and spaces without colon") << u"re"_s + QString(99998, u' ') << u"re"_s + QString(99998, u' ');
        // Each unit is nine characters with spaces on both sides of the colon, so 11,111 of them
        // and the "x" make 100,000.
        QTest::newRow("re spaced colons") << u"re   :   "_s.repeated(11111) + u"x"_s << u"x"_s;
    }
    void hostileSubject()
    {
        QFETCH(QString, subject);
        QFETCH(QString, rest);
        // Several rounds, so the work is counted in many passes over the text
        // rather than against a clock.
        QString result;
        // Fifty passes read about five million characters when the scan is linear, while repeated
        // rescanning multiplies into a very long run.
        for (int i = 0; i < 50; ++i)
            result = replySubject(u"Re", subject);
        QCOMPARE(result, u"Re: "_s + rest);
    }

    // The rows differ in who sent the message and whether all are answered. The rules are that own
    // addresses are dropped and that no address appears twice across both fields.
    void recipients_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        const QJsonObject incoming{{u"sender"_s, u"A <a@x.com>"_s},
                                   {u"recipients"_s, u"Me <ME@mine.com>, B <b@x.com>, c@x.com"_s},
                                   {u"cc"_s, u"C <c@x.com>, D <d@x.com>, me@mine.com"_s}};
        QTest::newRow("reply goes to the sender") << incoming << false << u"A <a@x.com>"_s << u""_s;
        QTest::newRow("reply all: own removed, cc after to, no repeats")
                << incoming << true << u"A <a@x.com>, B <b@x.com>, c@x.com"_s << u"D <d@x.com>"_s;
        // This is a copy, so the changes below leave the incoming message of the rows above as it
        // was.
        QJsonObject sent = incoming;
        sent.insert(u"folder"_s, u"sent"_s);
        sent.insert(u"sender"_s, u"Me <me@mine.com>"_s);
        // The sender is the user, so the reply goes to the original recipients without the own
        // address. The cc stays empty because not all are answered.
        QTest::newRow("reply to own sent mail goes to its recipients")
                << sent << false << u"B <b@x.com>, c@x.com"_s << u""_s;
        const QJsonObject fromSelf{{u"sender"_s, u"me@mine.com"_s}, {u"recipients"_s, u"Account <acct@svc.com>"_s}};
        // The second recipient has a semicolon in an unquoted name. It must stay one recipient and
        // come out quoted, or the next parse would split it.
        const QJsonObject commaNames{{u"sender"_s, u"\"Doe, John\" <j@x.org>"_s},
                                     {u"recipients"_s, u"me@mine.com, Lee; Ann <ann@x.org>"_s},
                                     {u"cc"_s, u"\"Roe, Rick\" <rick@x.org>"_s}};
        QTest::newRow("names with separators stay quoted")
                << commaNames << true << u"\"Doe, John\" <j@x.org>, \"Lee; Ann\" <ann@x.org>"_s
                << u"\"Roe, Rick\" <rick@x.org>"_s;
        // Sender and recipient are both in the own set below, so no one is left to write to and
        // both fields stay empty.
        QTest::newRow("own sender outside the sent folder") << fromSelf << false << u""_s << u""_s;
        QTest::newRow("account address is own too") << fromSelf << true << u""_s << u""_s;
    }
    void recipients()
    {
        QFETCH(QJsonObject, message);
        QFETCH(bool, all);
        QFETCH(QString, to);
        QFETCH(QString, cc);
        const QSet<QString> own{u"me@mine.com"_s, u"acct@svc.com"_s};
        QCOMPARE(replyRecipients(Record(message), own, all), (ReplyRecipients{to, cc}));
    }

    // The title, recipients and subject prefix depend on the action. The reply_to_id also depends
    // on whether the message is live.
    void presets_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("replyId");
        QTest::newRow("reply") << u"reply"_s << false << u"Reply"_s << u"A <a@x.com>"_s << u"Re: Plans"_s << true;
        QTest::newRow("reply all") << u"reply_all"_s << false << u"Reply all"_s << u"A <a@x.com>, b@x.com"_s
                                   << u"Re: Plans"_s << true;
        QTest::newRow("forward") << u"forward"_s << false << u"Forward"_s << u""_s << u"Fw: Plans"_s << false;
        // A live message gets the same recipients and subject, but its id must not be passed on as
        // reply_to_id.
        QTest::newRow("reply to a live message") << u"reply"_s << true << u"Reply"_s << u"A <a@x.com>"_s
                                                 << u"Re: Plans"_s << false;
        // Any action other than the two replies takes the forward path, so it has no recipient and
        // no reply_to_id.
        QTest::newRow("unknown action is a forward") << u"other"_s << false << u"Forward"_s << u""_s
                                                     << u"Fw: Plans"_s << false;
    }
    void presets()
    {
        QFETCH(QString, action);
        QFETCH(bool, live);
        QFETCH(QString, title);
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(bool, replyId);
        auto store = makeStore();
        store->mailboxes = {mailbox(u"7"_s, u"Me@Mine.com"_s)};
        store->email = u"acct@svc.com"_s;
        const Record message(QJsonObject{{u"id"_s, 42},
                                         {u"mailbox_id"_s, 7},
                                         {u"live"_s, live},
                                         {u"sender"_s, u"A <a@x.com>"_s},
                                         {u"recipients"_s, u"me@mine.com, b@x.com, ACCT@svc.com"_s},
                                         {u"cc"_s, u"c@x.com"_s},
                                         {u"subject"_s, u"RE: Plans"_s},
                                         {u"body"_s, u"Hi"_s}});
        const QJsonObject preset = responsePreset(*store, message, action);
        QCOMPARE(preset.value(u"title").toString(), title);
        // The value is compared as JSON, so the id must stay a number; the text "7" would not be
        // equal.
        QCOMPARE(preset.value(u"mailbox_id"), QJsonValue(7));
        QCOMPARE(preset.value(u"recipient").toString(), to);
        QCOMPARE(preset.value(u"cc").toString(), action == u"reply_all" ? u"c@x.com"_s : u""_s);
        QCOMPARE(preset.value(u"subject").toString(), subject);
        // The key must be absent, not present with a null value, when there is nothing to refer
        // to.
        QCOMPARE(preset.contains(u"reply_to_id"), replyId);
        if (replyId)
            QCOMPARE(preset.value(u"reply_to_id"), QJsonValue(42));
        QVERIFY(!preset.contains(u"bcc") && !preset.contains(u"html"));
        // Only the end is compared here, as the header lines of the quote have their own test
        // below.
        QVERIFY(preset.value(u"body").toString().endsWith(u"\n\nHi"));
    }

    void quote_data()
    {
        QTest::addColumn<QString>("receivedAt");
        QTest::addColumn<QString>("sent");
        // The moment is fixed and in local time. The rows are written without an offset and read
        // back as local time, so the results don't depend on the clock or time zone of the
        // machine. The test must pass the same moment to quotedOriginal.
        const QDateTime now(QDate(2025, 3, 6), QTime(12, 0));
        QTest::newRow("today") << now.addSecs(-3600).toString(Qt::ISODate) << u"Today 11:00"_s;
        // This is only 12 hours and one minute earlier, so the label must follow the calendar date
        // and not a span of 24 hours.
        QTest::newRow("yesterday") << QDateTime(QDate(2025, 3, 5), QTime(23, 59)).toString(Qt::ISODate)
                                   << u"Yesterday 23:59"_s;
        QTest::newRow("older") << QDateTime(QDate(2025, 3, 4), QTime(9, 30)).toString(Qt::ISODate)
                               << u"Tue 4 Mar 2025 09:30"_s;
        // Three days ahead still reads as today, with the message's own time and no date.
        QTest::newRow("future counts as today") << QDateTime(QDate(2025, 3, 9), QTime(8, 5)).toString(Qt::ISODate)
                                                << u"Today 08:05"_s;
        // The date is left blank, but the "Sent:" line itself stays in the quote.
        QTest::newRow("unparseable") << u"soon"_s << u""_s;
    }
    void quote()
    {
        QFETCH(QString, receivedAt);
        QFETCH(QString, sent);
        // The sender contains markup, which must reach the quote unchanged because the quote is
        // plain text.
        const Record message(QJsonObject{{u"sender"_s, u"<b>A</b> <a@x.com>"_s},
                                         {u"received_at"_s, receivedAt},
                                         {u"recipients"_s, u"me@mine.com"_s},
                                         {u"subject"_s, u"Plans"_s},
                                         {u"body"_s, u"Line 1\nLine 2"_s}});
        // Two line breaks come first, leaving room above the quote, and an empty line parts the
        // header from the body.
        const QString expected = u"\n\n"_s + QString(32, u'_') + u"\nFrom: <b>A</b> <a@x.com>\nSent: "_s + sent
            + u"\nTo: me@mine.com\nSubject: Plans\n\nLine 1\nLine 2"_s;
        QCOMPARE(quotedOriginal(message, QDateTime(QDate(2025, 3, 6), QTime(12, 0))), expected);
    }
};

QTEST_GUILESS_MAIN(TestReplies)
#include "tst_replies.moc"

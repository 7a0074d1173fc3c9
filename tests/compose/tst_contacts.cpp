// Addresses in free text, the ranked contact index and suggestions.
#include "addresses.h"
#include "compose/contacts.h"
#include "composefixture.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a message whose received_at lies ageSeconds before the current time, written in UTC to
// whole seconds. The fraction is cut off, so the real age is never below the one asked for, and a
// test for 365 days doesn't slip to 364.
Record mail(const QString &sender, qint64 ageSeconds, const QString &folder = u"inbox"_s,
            const QString &recipients = {}, const QString &cc = {})
{
    return Record(QJsonObject{{u"sender"_s, sender},
                              {u"recipients"_s, recipients},
                              {u"cc"_s, cc},
                              {u"folder"_s, folder},
                              {u"received_at"_s, QDateTime::currentDateTimeUtc().addSecs(-ageSeconds).toString(Qt::ISODate)}});
}

// Keeps the order and drops names and scores, so a comparison checks both which contacts are
// listed and how they rank.
QStringList addresses(const QList<Contact> &contacts)
{
    QStringList out;
    for (const Contact &c : contacts)
        out.append(c.address);
    return out;
}

const qint64 kDay = 86400;

} // namespace

// Tests run from the parser outwards: free text to addresses, messages to a ranked index, the
// index to suggestions, and a chosen suggestion back into the text field. Ages are relative to the
// real clock, while each test builds its own store, so no index carries over between tests.
class TestContacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found"); // address|name pairs
        QTest::newRow("name and brackets") << u"Ann Lee <Ann@X.com>"_s << QStringList{u"ann@x.com|Ann Lee"_s};
        // The comma ends a name even inside quotes, so "Lee" is dropped and the name begins again
        // at " Ann", which is trimmed.
        QTest::newRow("quoted name with a comma keeps its last part") << u"\"Lee, Ann\" <a@x.com>"_s << QStringList{u"a@x.com|Ann"_s};
        QTest::newRow("list with separators") << u"a@x.com; Bo <b@y.org>, c.d+e@z.co.uk"_s
                                              << QStringList{u"a@x.com|"_s, u"b@y.org|Bo"_s, u"c.d+e@z.co.uk|"_s};
        // Text before an address counts as its name back to the last separator, so plain words
        // become a name too.
        QTest::newRow("address inside prose") << u"write to bob@x.com today"_s << QStringList{u"bob@x.com|write to"_s};
        QTest::newRow("top level needs two letters") << u"a@b.c, d@e.fg1"_s << QStringList{u"d@e.fg|"_s};
        QTest::newRow("no address") << u"just a name, another"_s << QStringList{};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QStringList actual;
        // Joining both parts with a bar lets one list comparison cover addresses, names and their
        // order.
        for (const ParsedAddress &p : parseContacts(text))
            actual.append(p.address + u'|' + p.name);
        QCOMPARE(actual, found);
    }

    // The scanner finds exactly what the pattern finds, on many short texts
    // over the characters that matter to it.
    void parseMatchesThePattern()
    {
        // Group 1 is the name and group 2 the address. The name can't contain quotes, angle
        // brackets, commas or semicolons, and it is matched lazily, so it ends at the first place
        // where an address can follow. A change to the parsing rules has to be made here as well
        // as in the scanner.
        const QRegularExpression pattern(
                u"(?:\"?([^\"<>,;]*?)\"?\\s*)?<?([A-Za-z0-9._%+'-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,})>?"_s);
        const QString alphabet = u"ab.@\"<>,; -xy1"_s;
        // The fixed seed gives the same texts on each run, so a reported difference can be
        // reproduced.
        QRandomGenerator random(7);
        for (int round = 0; round < 20000; ++round) {
            QString text;
            // The upper bound is exclusive, so texts have 1 to 23 characters.
            const int length = random.bounded(1, 24);
            for (int i = 0; i < length; ++i)
                text += alphabet[random.bounded(alphabet.size())];
            QList<ParsedAddress> expected;
            // Matches come from left to right without overlap, each search starting where the last
            // match ended, so the scanner must also consume text in the same steps.
            for (auto it = pattern.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                // The pattern keeps case and outer spaces, so both are normalised here to the form
                // the parser returns.
                expected.append({m.captured(2).toLower(), m.captured(1).trimmed()});
            }
            const QList<ParsedAddress> actual = parseContacts(text);
            if (actual != expected)
                QFAIL(qPrintable(u"differs on: "_s + text));
        }
    }

    // Each text is about 60,000 characters of something that looks like the start of a name or an
    // address but mostly never completes one. A scanner that starts afresh at each position would
    // read the rest of the text again each time.
    void parseHostileTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("spaces") << QString(60000, u' ') + u"a@x.com"_s;
        QTest::newRow("name characters without address") << u"a.b "_s.repeated(16000);
        QTest::newRow("many at signs") << u"a@"_s.repeated(30000);
        // The domain runs to the end of the text and each dot could begin the top level, but a
        // single letter follows it, so no dot qualifies.
        QTest::newRow("dotted domain without top level") << u"a@"_s + u"b."_s.repeated(30000);
        QTest::newRow("quotes") << u"\" "_s.repeated(30000);
    }
    // The result is discarded and no time is measured. A slow scanner shows up as a test that
    // doesn't finish in reasonable time.
    void parseHostileTexts()
    {
        QFETCH(QString, text);
        // Many rounds: a quadratic scan would take minutes here.
        for (int i = 0; i < 20; ++i)
            (void)parseContacts(text);
    }

    // The rows cover spelling with and without hyphens, upper case, and a tag or further word
    // after the robot name.
    void robots_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("robot");
        QTest::newRow("no-reply") << u"no-reply@x.com"_s << true;
        QTest::newRow("noreply plus tag") << u"noreply+abc@x.com"_s << true;
        QTest::newRow("do-not-reply") << u"do-not-reply@x.com"_s << true;
        QTest::newRow("donotreply") << u"donotreply@x.com"_s << true;
        QTest::newRow("mailer-daemon") << u"MAILER-DAEMON@x.com"_s << true;
        QTest::newRow("notifications dot") << u"notifications.team@x.com"_s << true;
        QTest::newRow("notification") << u"notification@x.com"_s << true;
        // The robot word must end at a boundary such as a dot, plus or at sign. Here more letters
        // follow, so the address belongs to a person.
        QTest::newRow("notifications as a word start") << u"notificationsguy@x.com"_s << false;
        QTest::newRow("bounces") << u"bounces@x.com"_s << false;
        QTest::newRow("person") << u"ann@x.com"_s << false;
    }
    void robots()
    {
        QFETCH(QString, address);
        QFETCH(bool, robot);
        QCOMPARE(isRobotAddress(address), robot);
    }

    // Checks the sum per address, the order by falling score, and what is left out: own addresses
    // and robots, whether they are senders or recipients.
    void ranking()
    {
        auto store = makeStore();
        // The mailbox address has capitals and the messages use lower case, so own addresses must
        // be recognised regardless of case.
        store->mailboxes = {mailbox(u"1"_s, u"Me@Mine.com"_s)};
        store->messages = {
                mail(u"Pat <pat@x.com>"_s, 3600),
                mail(u"\"Pat Other\" <pat@x.com>"_s, 7200),
                mail(u"me@mine.com"_s, 60, u"sent"_s, u"Pat Q <PAT@x.com>, me@mine.com"_s, u"no-reply@x.com"_s),
                mail(u"no-reply@shop.com"_s, 60),
                mail(u"bob@x.com <bob@x.com>"_s, 60),
        };
        // Ten old messages give 10 × (1 / (365 / 30 + 1) + 0.2), about 2.76. That puts them below
        // Pat's 6.0 but above Bob, who wrote just now.
        for (int i = 0; i < 10; ++i)
            store->messages.append(mail(u"Old Friend <old@y.com>"_s, 365 * kDay));
        const QList<Contact> contacts = Contacts::buildContacts(*store);
        QCOMPARE(addresses(contacts), (QStringList{u"pat@x.com"_s, u"old@y.com"_s, u"bob@x.com"_s}));
        QCOMPARE(contacts[0].name, u"Pat"_s); // the first name met wins
        QCOMPARE(contacts[0].score, 6.0);     // 1.2 + 1.2 + 3 × 1.2
        // The score is a sum of ten rounded terms, so it is compared with a tolerance.
        QVERIFY(qAbs(contacts[1].score - 10 * (1 / (365.0 / 30 + 1) + 0.2)) < 1e-9);
        QCOMPARE(contacts[2].name, u""_s); // a name with "@" is no name
    }

    // One message scores 1 / (days / 30 + 1) + 0.2, and the rows fix how days is derived at the
    // edges.
    void ages_data()
    {
        QTest::addColumn<QString>("receivedAt");
        QTest::addColumn<double>("score");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // 30 days give 1 / (1 + 1) + 0.2 = 0.7. The extra minute must not count: as a fraction of
        // a day it would move the score by about 0.000006, far more than the tolerance.
        QTest::newRow("30 days") << now.addSecs(-30 * kDay - 60).toString(Qt::ISODate) << 0.7;
        // A date in the future counts as age zero, so the score stays at 1.2 and can't grow or
        // turn negative.
        QTest::newRow("future") << now.addSecs(5 * kDay).toString(Qt::ISODate) << 1.2;
        // The age is capped at 3650 days, so 8000 days score as 3650 do, about 0.2082 instead of
        // 0.2037.
        QTest::newRow("beyond ten years") << now.addSecs(-8000 * kDay).toString(Qt::ISODate) << 1 / (3650.0 / 30 + 1) + 0.2;
        // A date that can't be read counts as 365 days old, so the sender stays in the index with
        // a low rank.
        QTest::newRow("unparseable") << u"yesterday"_s << 1 / (365.0 / 30 + 1) + 0.2;
    }
    void ages()
    {
        QFETCH(QString, receivedAt);
        QFETCH(double, score);
        auto store = makeStore();
        Record m = mail(u"a@x.com"_s, 0);
        m.set(u"received_at"_s, receivedAt);
        store->messages = {m};
        QVERIFY(qAbs(Contacts::buildContacts(*store).value(0).score - score) < 1e-9);
    }

    // The index is rebuilt when the list is replaced or changes length, and
    // not when a record inside it changes.
    void cache()
    {
        auto store = makeStore();
        store->messages = {mail(u"a@x.com"_s, 60), mail(u"b@x.com"_s, 60)};
        // Both senders score the same, and equal scores keep the order of the messages.
        QCOMPARE(addresses(Contacts::contacts(*store)), (QStringList{u"a@x.com"_s, u"b@x.com"_s}));

        // Neither the list nor its length changes, so the next call must still answer from the old
        // index.
        store->messages.front().set(u"sender"_s, u"c@x.com"_s);
        QCOMPARE(addresses(Contacts::contacts(*store)), (QStringList{u"a@x.com"_s, u"b@x.com"_s}));

        // The new length forces a rebuild, which also picks up the sender changed above.
        store->messages.append(mail(u"d@x.com"_s, 60));
        QCOMPARE(addresses(Contacts::contacts(*store)), (QStringList{u"c@x.com"_s, u"b@x.com"_s, u"d@x.com"_s}));

        // The new list has three messages like the one before, so the length alone can't reveal
        // the change.
        store->messages = {mail(u"e@x.com"_s, 60), mail(u"f@x.com"_s, 60), mail(u"g@x.com"_s, 60)};
        QCOMPARE(addresses(Contacts::contacts(*store)), (QStringList{u"e@x.com"_s, u"f@x.com"_s, u"g@x.com"_s}));

        // A second store has its own index; the first one's goes with it.
        auto other = makeStore();
        other->messages = {mail(u"z@x.com"_s, 60)};
        QCOMPARE(addresses(Contacts::contacts(*other)), (QStringList{u"z@x.com"_s}));
        // Destroying the first store must leave the second store's index intact.
        store.reset();
        QCOMPARE(addresses(Contacts::contacts(*other)), (QStringList{u"z@x.com"_s}));
    }

    // A query matches at the start of the address, of the domain, of a word in the name or of the
    // whole name, regardless of case.
    void suggestions_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("address start") << u"ann"_s << QStringList{u"ann@alpha.com"_s, u"annika@beta.org"_s};
        QTest::newRow("domain start") << u"bet"_s << QStringList{u"annika@beta.org"_s, u"zed@beta.org"_s};
        QTest::newRow("name word") << u"lee"_s << QStringList{u"ann@alpha.com"_s};
        QTest::newRow("folded name word") << u"ZÜR"_s << QStringList{u"zed@beta.org"_s};
        // The query spans two words, so no single word can match it; it is found at the start of
        // "Ann Lee".
        QTest::newRow("whole name with a space") << u"ann l"_s << QStringList{u"ann@alpha.com"_s};
        QTest::newRow("middle of a word") << u"nn"_s << QStringList{};
        // Blank input gives no suggestions, although an empty prefix would match every contact.
        QTest::newRow("blank") << u"   "_s << QStringList{};
    }
    void suggestions()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        auto store = makeStore();
        store->messages = {mail(u"Ann Lee <ann@alpha.com>"_s, 60), mail(u"annika@beta.org"_s, 120),
                           mail(u"Zed Zürich <zed@beta.org>"_s, 180)};
        QCOMPARE(addresses(Contacts::suggestContacts(*store, query)), expected);
    }

    // All ten contacts match, and the list is cut to six.
    void suggestionLimit()
    {
        auto store = makeStore();
        for (int i = 0; i < 10; ++i)
            store->messages.append(mail(u"p%1@x.com"_s.arg(i), 60 * i));
        QCOMPARE(addresses(Contacts::suggestContacts(*store, u"p"_s)).size(), 6);
    }

    // Only the entry after the last separator is used as the query, and it needs two characters.
    void field_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one character after a comma") << u"x@y.com, a"_s << true << QStringList{};
        QTest::newRow("two characters") << u"x@y.com, an"_s << true << QStringList{u"ann@alpha.com"_s, u"annika@beta.org"_s};
        QTest::newRow("caret not at the end") << u"x@y.com, an"_s << false << QStringList{};
        // Addresses already in the field are not offered again, compared regardless of case, so
        // "an" finds only Annika.
        QTest::newRow("already entered, any case") << u"ANN@Alpha.com; an"_s << true << QStringList{u"annika@beta.org"_s};
    }
    void field()
    {
        QFETCH(QString, text);
        QFETCH(bool, atEnd);
        QFETCH(QStringList, expected);
        auto store = makeStore();
        store->messages = {mail(u"Ann Lee <ann@alpha.com>"_s, 60), mail(u"annika@beta.org"_s, 120)};
        QCOMPARE(addresses(fieldSuggestions(*store, text, false, atEnd)), expected);
        // With the third argument true the list is empty for each row, including those that have
        // suggestions above.
        QVERIFY(fieldSuggestions(*store, text, true, atEnd).isEmpty());
    }

    // The chosen contact replaces the entry being typed, and the result ends in a comma and a
    // space, ready for the next one.
    void choosing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result");
        QTest::newRow("first entry") << u"an"_s << u"Ann Lee"_s << u"Ann Lee <ann@x.com>, "_s;
        // The text is kept through its last separator, and the two spaces after it become one.
        QTest::newRow("after a separator") << u"b@y.com ;  an"_s << u"Ann"_s << u"b@y.com ; Ann <ann@x.com>, "_s;
        // A comma in the name would split the entry when the field is parsed again, so the bare
        // address goes in. Angle brackets have the same effect in the next row.
        QTest::newRow("name with a comma") << u"a, an"_s << u"Lee, Ann"_s << u"a, ann@x.com, "_s;
        QTest::newRow("name with brackets") << u"an"_s << u"Ann <boss>"_s << u"ann@x.com, "_s;
    }
    void choosing()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, result);
        Contact contact;
        contact.address = u"ann@x.com"_s;
        contact.name = name;
        QCOMPARE(withChosenContact(text, contact), result);
    }

    void entry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("entry");
        QTest::newRow("whole") << u"  ann"_s << u"ann"_s;
        QTest::newRow("after the last separator") << u"a, b;  c d"_s << u"c d"_s;
        // Nothing follows the separator, so the entry is empty rather than the one before it.
        QTest::newRow("ends with a separator") << u"a,"_s << u""_s;
    }
    void entry()
    {
        QFETCH(QString, text);
        QFETCH(QString, entry);
        QCOMPARE(currentEntry(text).toString(), entry);
    }
};

QTEST_GUILESS_MAIN(TestContacts)
#include "tst_contacts.moc"

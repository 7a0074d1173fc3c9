// People in address texts, their initials badges and the account colours.
#include "addresses.h"
#include "theme.h"
#include "views/accountcolors.h"
#include "person.h"
#include "views/avatar.h"
#include "viewsfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks how an address text is split into a name and an address, how a comma-separated list
// becomes several people, and how people turn back into text, initials and colours. Qt Test runs a
// _data slot first, then calls the slot of the same name once per row, with the columns fetched by
// name. The round-trip slot ties the two directions together: what text() writes must come back
// equal from the parsers. The colour slots change shared state, the chosen palette and the
// registered accounts, so they end by selecting the light palette and registering an empty list.
class TestPerson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsePersonTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("quoted name with comma") << u"  \"Doe, Jane\" <jane@x.com> "_s << u"Doe, Jane"_s << u"jane@x.com"_s;
        QTest::newRow("plain name") << u"Billing Team <billing@shop.example>"_s << u"Billing Team"_s << u"billing@shop.example"_s;
        QTest::newRow("bare address") << u"bob@y.com"_s << u""_s << u"bob@y.com"_s;
        QTest::newRow("angle address only") << u"<bob@y.com>"_s << u""_s << u"bob@y.com"_s;
        // A name that merely repeats the address is dropped, so this row gives the same person as
        // the bare address above.
        QTest::newRow("address as its own name") << u"bob@y.com <bob@y.com>"_s << u""_s << u"bob@y.com"_s;
        // Without angle brackets a text counts as an address only if it has no space; otherwise
        // the whole text becomes the name and the address stays empty.
        QTest::newRow("space and @ without brackets") << u"bob at y@z.com"_s << u"bob at y@z.com"_s << u""_s;
        QTest::newRow("just a name") << u"Mum"_s << u"Mum"_s << u""_s;
        QTest::newRow("empty") << u"   "_s << u""_s << u""_s;
        QTest::newRow("space inside brackets is no address") << u"A <a b@c>"_s << u"A <a b@c>"_s << u""_s;
        // A quote at one end only is stripped from the name, whereas quotes inside it, as in the
        // next row, make the whole text fall back to being the name.
        QTest::newRow("quote at one end only") << u"\"Ann Lee <ann@x.com>"_s << u"Ann Lee"_s << u"ann@x.com"_s;
        QTest::newRow("quote inside the name") << u"Ann \"Lee\" <ann@x.com>"_s << u"Ann \"Lee\" <ann@x.com>"_s << u""_s;
        QTest::newRow("bracket inside the name") << u"a < b <c@d>"_s << u"a < b <c@d>"_s << u""_s;
        QTest::newRow("bracket inside the address") << u"A <a>b>"_s << u"A <a>b>"_s << u""_s;
        // The entities are kept as literal characters and not decoded to brackets, so the address
        // comes from the one real bracket pair at the end.
        QTest::newRow("escaped brackets stay in the name")
                << u"\"Support &lt;help@bank.example&gt;\" <x@evil.example>"_s << u"Support &lt;help@bank.example&gt;"_s
                << u"x@evil.example"_s;
        // Long runs of spaces made a backtracking pattern take seconds; an
        // overlong text is cut to its first 2048 characters.
        QTest::newRow("hostile run of spaces") << u"a"_s + QString(50000, u' ') + u"b <x y>"_s << u"a"_s << u""_s;
        // The text is 2014 characters long (1 + 1000 + 6 + 1000 + 7), just under the 2048 limit,
        // so the address at its end survives and the long padding inside and after the quotes is
        // trimmed.
        QTest::newRow("hostile quoted run of spaces")
                << u"\""_s + QString(1000, u' ') + u"Ann\"  "_s + QString(1000, u' ') + u"<a@b.c>"_s << u"Ann"_s << u"a@b.c"_s;
        QTest::newRow("escaped quote and backslash in a quoted name")
                << u"\"O\\\"Neil \\\\ Ann\" <ann@x.com>"_s << u"O\"Neil \\ Ann"_s << u"ann@x.com"_s;
        // Quoting does not make an opening bracket acceptable in a name: the text is returned
        // whole, with its quotes, and no address is found.
        QTest::newRow("bracket in a quoted name") << u"\"a <b c\" <c@d.com>"_s << u"\"a <b c\" <c@d.com>"_s << u""_s;
        // The cut takes the address away with the tail, so only a name of 2048 characters is left.
        QTest::newRow("overlong name is cut") << QString(50000, u'x') + u" <a@b.c>"_s << QString(2048, u'x') << u""_s;
    }
    void parsePersonTable()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, address);
        const Person p = parsePerson(text);
        QCOMPARE(p.name, name);
        QCOMPARE(p.address, address);
    }

    void people_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("people");
        QTest::newRow("quoted comma, empty piece dropped")
                << u"\"Doe, Jane\" <jane@x.com>, bob@y.com, , Ann <ann@z.com>"_s
                << QStringList({u"\"Doe, Jane\" <jane@x.com>"_s, u"bob@y.com"_s, u"Ann <ann@z.com>"_s});
        // The escaped quote must not end the quoted part, or the comma after Neil would split one
        // person into two. text() then escapes the name again, which gives the input piece back
        // unchanged.
        QTest::newRow("escaped quote before a comma in a quoted name")
                << u"a@x.com, \"O\\\"Neil, Ann\" <ann@x.com>"_s
                << QStringList({u"a@x.com"_s, u"\"O\\\"Neil, Ann\" <ann@x.com>"_s});
        QTest::newRow("empty") << u""_s << QStringList();
        // At 50,019 characters the list is within its own limit, so both pieces are read; the
        // per-person limit of 2048 then cuts the second one down to its leading letter.
        QTest::newRow("hostile piece") << u"bob@y.com, a"_s + QString(50000, u' ') + u"b <x y>"_s
                                       << QStringList({u"bob@y.com"_s, u"a"_s});
        // Cut at 65,536 characters: 10,922 whole addresses, then a cut one.
        QTest::newRow("overlong list is cut") << u"x@y.z,"_s.repeated(20000)
                                              << QStringList(10922, u"x@y.z"_s) + QStringList({u"x@y."_s});
    }
    void people()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, people);
        QStringList texts;
        for (const Person &person : parsePeople(text))
            texts.append(person.text());
        QCOMPARE(texts, people);
        // With one half missing, text() writes the other alone, without brackets or stray spaces.
        const Person addressOnly{QString(), QStringLiteral("a@b")};
        QCOMPARE(addressOnly.text(), QStringLiteral("a@b"));
        const Person nameOnly{QStringLiteral("A"), QString()};
        QCOMPARE(nameOnly.text(), QStringLiteral("A"));
    }

    // What the client writes into a recipient field reads back as the same
    // person and one address, whatever the name holds.
    void textReadsBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << u"Ann Lee"_s << u"Ann Lee <a@x.org>"_s;
        QTest::newRow("comma") << u"Doe, John"_s << u"\"Doe, John\" <a@x.org>"_s;
        QTest::newRow("semicolon") << u"Doe; John"_s << u"\"Doe; John\" <a@x.org>"_s;
        // An @ in the name forces quotes just as the separators do, so that the name cannot be
        // read as an address of its own.
        QTest::newRow("address in the name") << u"john@old.org"_s << u"\"john@old.org\" <a@x.org>"_s;
        QTest::newRow("colon") << u"Team: Sales"_s << u"\"Team: Sales\" <a@x.org>"_s;
        QTest::newRow("closing bracket") << u"a > b"_s << u"\"a > b\" <a@x.org>"_s;
        // Inside quotes both the quote and the backslash get a backslash in front, and
        // parsePerson() has to undo exactly that for the names to compare equal.
        QTest::newRow("quote, backslash and comma")
                << u"O\"Neil \\ Ann, B"_s << u"\"O\\\"Neil \\\\ Ann, B\" <a@x.org>"_s;
        // A backslash alone needs no quotes, and in an unquoted name it is neither escaped on
        // writing nor removed on reading.
        QTest::newRow("backslash alone stays plain") << u"DOM\\ann"_s << u"DOM\\ann <a@x.org>"_s;
    }
    void textReadsBack()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        const Person person{name, u"a@x.org"_s};
        QCOMPARE(person.text(), text);
        QCOMPARE(parsePerson(text), person);
        // Neighbours on both sides show that the separators in the name do not split the entry or
        // swallow the one after it.
        const QString list = u"b@x.org, "_s + text + u", c@x.org"_s;
        QCOMPARE(parsePeople(list), (QList<Person>{Person{{}, u"b@x.org"_s}, person, Person{{}, u"c@x.org"_s}}));
        const QList<RecipientEntry> entries = recipientEntries(list);
        QCOMPARE(entries.size(), 3);
        // start and length are offsets into the original list, here 9 for the start, and cover the
        // entry without the spaces around it.
        QCOMPARE(list.mid(entries[1].start, entries[1].length), text);
        QVERIFY(entries[1].isAddress);
        // An empty result means that no entry failed to be an address.
        QCOMPARE(firstNonAddress({list}), QString());
    }

    void initialsTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two words") << u"jane doe"_s << u""_s << u"JD"_s;
        QTest::newRow("third word ignored") << u"Mary Ann Smith"_s << u""_s << u"MA"_s;
        QTest::newRow("one word") << u"mum"_s << u""_s << u"M"_s;
        // The address is used only when the name yields no letter or digit; with neither, the next
        // row expects a question mark.
        QTest::newRow("punctuation only falls back to address") << u"-- !!"_s << u"jane@x.com"_s << u"J"_s;
        QTest::newRow("nothing") << u""_s << u""_s << u"?"_s;
        QTest::newRow("punctuation stripped from pieces") << u"(Jane) O'Neil"_s << u""_s << u"JO"_s;
        QTest::newRow("arabic") << u"أحمد علي"_s << u""_s << u"أع"_s;
        QTest::newRow("cjk") << u"山田 太郎"_s << u""_s << u"山太"_s;
        QTest::newRow("emoji is not a letter") << u"🎉 Party"_s << u""_s << u"P"_s;
        QTest::newRow("cluster of a letter and its mark") << u"e\u0301mile zola"_s << u""_s << u"ÉZ"_s;
        QTest::newRow("decomposed letter keeps its mark") << u"e\u0301mile"_s << u""_s << u"É"_s;
        QTest::newRow("a lone mark is dropped") << u"\u0301x"_s << u""_s << u"X"_s;
        // Initials are taken by whole grapheme cluster, not by code unit, so a joined consonant
        // pair is not torn apart.
        QTest::newRow("conjunct stays whole") << u"क्षमा"_s << u""_s << u"क्ष"_s;
        QTest::newRow("digits count") << u"2nd floor"_s << u""_s << u"2F"_s;
    }
    void initialsTable()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, expected);
        // Both sides are composed first, because a letter with a separate mark and its
        // single-character form look the same but differ as strings.
        QCOMPARE(initials(name, address).normalized(QString::NormalizationForm_C), expected.normalized(QString::NormalizationForm_C));
    }

    void hashAndColours()
    {
        // The hash multiplies by 31 and adds each lower-cased character: 97 * 961 + 98 * 31 + 99 =
        // 96354.
        QCOMPARE(stableHash(u"abc"), 96354);
        QCOMPARE(stableHash(u"ABC"), 96354);
        QCOMPARE(stableHash(u""), 0);
        // The hash must stay non-negative even when a long text overflows, since it is used with %
        // to index a colour table.
        QVERIFY(stableHash(u"a-very-long-address-that-overflows@example.com") >= 0);
        const AvatarColors light = avatarColors(u"abc", false);
        QCOMPARE(light.background, QColor(0xFBE3D3));
        QCOMPARE(light.text, QColor(0x9A4210));
        const AvatarColors dark = avatarColors(u"ABC", true);
        QCOMPARE(dark.text, QColor(0xFBE3D3));
        // The dark badge swaps the roles: the light background becomes the text, and the light
        // text colour, scaled to 65 percent per channel, becomes the background, here 100, 43, 10.
        QCOMPARE(dark.background, QColor(qRound(0x9A * 0.65), qRound(0x42 * 0.65), qRound(0x10 * 0.65)));
        // The call without a dark argument follows the selected palette, so the same address must
        // change colour after each switch.
        selectPalette(true);
        QCOMPARE(avatarColors(u"abc").background, dark.background);
        selectPalette(false);
        QCOMPARE(avatarColors(u"abc").background, light.background);
    }

    void accountColours()
    {
        const QColor first(0x0B6E75), second(0x6B4FBB), third(0xC05717);
        const Record a = message(1, {{u"address"_s, u"a@x.com"_s}});
        const Record b = message(2, {{u"address"_s, u"B@x.com"_s}});
        // Same address as b in other letter case, so it must not use up a colour: c still gets the
        // third one, not the fourth.
        const Record bAgain = message(3, {{u"address"_s, u"b@X.com"_s}});
        const Record c = message(4, {{u"address"_s, u"c@x.com"_s}});
        registerAccounts({a, b, bAgain, c});
        QCOMPARE(accountColor(u"c@x.com"), third);
        QCOMPARE(accountColor(u"b@x.com"), second);
        QCOMPARE(accountColor(u"A@X.COM"), first);
        // Registering replaces the earlier list instead of adding to it, so c moves from third
        // place to second.
        registerAccounts({b, c});
        QCOMPARE(accountColor(u"c@x.com"), second);
        // Unknown addresses take their colour from the hash, every time.
        static const QRgb colours[8] = {0x0B6E75, 0x6B4FBB, 0xC05717, 0x2B7BB9, 0xB1336F, 0x3B8A3E, 0x8A6D1C, 0x5C6BC0};
        QCOMPARE(accountColor(u"stranger@else.org"), QColor(colours[stableHash(u"stranger@else.org") % 8]));
        // Nine mailboxes: the ninth shares the first one's colour.
        RecordList nine;
        for (int i = 0; i < 9; ++i)
            nine.append(message(i, {{u"address"_s, QStringLiteral("m%1@x.com").arg(i)}}));
        registerAccounts(nine);
        // Index 8 wraps round to 0 in a table of eight colours.
        QCOMPARE(accountColor(u"m8@x.com"), accountColor(u"m0@x.com"));
        registerAccounts({});
    }
};

// No GUI application is needed, as QColor is a plain value. The moc include has to follow because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestPerson)
#include "tst_person.moc"

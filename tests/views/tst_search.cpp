// The search query language, the text folding, and the per-record haystacks.
#include "livefolders.h"
#include "search.h"
#include "viewsfixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks mail search from the typed text to the list of messages shown. SearchQuery::parse()
// splits the text into words, per-field values and flags, normalizeSearch() folds letter forms,
// and matchesSearch() tests a query against the folded text of a record, its haystack. The later
// slots go through MailStore, where visible() applies the current searchText, and check that
// haystacks and the parsed query are reused while valid and renewed once the record or the text
// changes. The last slot covers search(), which also decides when to leave a search across all
// folders.
class TestSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("from");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QStringList>("subject");
        QTest::addColumn<QString>("flags"); // a: attachment, u: unread, f: flagged
        const QStringList none;
        // An operator's value goes to its own list and not to the words, and both are folded to
        // lower case.
        QTest::newRow("operators and a word") << u"from:Billing subject:report INVOICE"_s
                                             << QStringList{u"invoice"_s} << QStringList{u"billing"_s} << none
                                             << QStringList{u"report"_s} << u""_s;
        // Spaces inside quotes are kept as typed, both of them, so a quoted value is matched
        // literally and not word by word.
        QTest::newRow("quoted subject keeps its space") << u"subject:\"Quarterly  Report\""_s
                                                       << none << none << none << QStringList{u"quarterly  report"_s} << u""_s;
        QTest::newRow("quoted phrase is one word") << u"\"two words\" more"_s << QStringList{u"two words"_s, u"more"_s} << none
                                                  << none << none << u""_s;
        // to: and cc: fill the same list, so a query cannot tell the two kinds of recipient apart.
        QTest::newRow("to and cc both address") << u"to:ann cc:bob"_s << none << none << QStringList{u"ann"_s, u"bob"_s} << none << u""_s;
        QTest::newRow("has:attachments") << u"has:attachments"_s << none << none << none << none << u"a"_s;
        QTest::newRow("has:attach") << u"has:Attach"_s << none << none << none << none << u"a"_s;
        // An unknown value after has: or is: turns the whole token into an ordinary word, so the
        // text typed is still searched for and not silently dropped.
        QTest::newRow("has:link is a word") << u"has:link"_s << QStringList{u"has:link"_s} << none << none << none << u""_s;
        QTest::newRow("is:starred and is:unread") << u"is:starred is:UNREAD"_s << none << none << none << none << u"uf"_s;
        QTest::newRow("is:flagged") << u"is:flagged"_s << none << none << none << none << u"f"_s;
        QTest::newRow("is:other is a word") << u"is:read"_s << QStringList{u"is:read"_s} << none << none << none << u""_s;
        QTest::newRow("operator in capitals") << u"FROM:billing"_s << none << QStringList{u"billing"_s} << none << none << u""_s;
        // With nothing before the colon there is no operator, and the colon stays part of the
        // word.
        QTest::newRow("colon first is a word") << u":billing"_s << QStringList{u":billing"_s} << none << none << none << u""_s;
        QTest::newRow("lone quote dropped") << u"\" ok"_s << QStringList{u"ok"_s} << none << none << none << u""_s;
        QTest::newRow("quotes inside a word removed") << u"a\"b"_s << QStringList{u"ab"_s} << none << none << none << u""_s;
        // An empty value must add no entry at all: the query has to count as empty, which parse()
        // checks through isEmpty().
        QTest::newRow("empty operator value adds nothing") << u"from: subject:\"\""_s << none << none << none << none << u""_s;
        // A no-break space and an ideographic space separate words just as a plain space does.
        QTest::newRow("unicode space separates") << u"alpha\u00A0beta\u3000gamma"_s
                                                 << QStringList{u"alpha"_s, u"beta"_s, u"gamma"_s} << none << none << none << u""_s;
        QTest::newRow("quoted phrase after a word operator") << u"from:\"Jane Doe\" x"_s
                                                            << QStringList{u"x"_s} << QStringList{u"jane doe"_s} << none << none << u""_s;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QFETCH(QStringList, from);
        QFETCH(QStringList, to);
        QFETCH(QStringList, subject);
        QFETCH(QString, flags);
        const SearchQuery q = SearchQuery::parse(text);
        QCOMPARE(q.words, words);
        QCOMPARE(q.from, from);
        QCOMPARE(q.to, to);
        QCOMPARE(q.subject, subject);
        // Flags are looked up by letter, so their order in the column does not matter.
        QCOMPARE(q.hasAttachment, flags.contains(u'a'));
        QCOMPARE(q.unread, flags.contains(u'u'));
        QCOMPARE(q.flagged, flags.contains(u'f'));
        // isEmpty() has to agree with all seven parts; a query that holds only a flag, such as
        // is:unread, is not empty.
        QCOMPARE(q.isEmpty(), words.isEmpty() && from.isEmpty() && to.isEmpty() && subject.isEmpty() && flags.isEmpty());
    }

    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii") << u"  Hello World\t"_s << u"hello world"_s;
        // Latin letters are lower-cased but keep their accents, and the sharp s is not expanded,
        // so only the Arabic rows below merge different letters.
        QTest::newRow("latin") << u"ÉCOLE Straße"_s << u"école straße"_s;
        // Alef with hamza above or below, with madda, and the wasla form all become plain alef.
        QTest::newRow("hamza forms") << u"أ إ آ ٱ"_s << u"ا ا ا ا"_s;
        // Vowel marks and the stretching character are removed, not replaced, so the letters on
        // either side of them join up.
        QTest::newRow("marks and tatweel") << u"مُـحَمَّد"_s << u"محمد"_s;
        QTest::newRow("superscript alef") << u"هٰذا"_s << u"هذا"_s;
        // Final maksura becomes yeh, marbuta becomes heh, and waw or yeh with hamza loses the
        // hamza.
        QTest::newRow("maksura, marbuta, waw and yeh hamza") << u"مصطفى مدرسة مؤمن بئر"_s
                                                             << u"مصطفي مدرسه مومن بير"_s;
        QTest::newRow("mixed scripts") << u"Ünïcode أحمد"_s << u"ünïcode احمد"_s;
        QTest::newRow("unicode space trimmed") << u"\u00A0x\u2003"_s << u"x"_s;
    }
    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(normalizeSearch(text), expected);
    }

    void matching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        // An empty query puts no condition on the record, so it matches.
        QTest::newRow("empty") << u""_s << true;
        QTest::newRow("all parts") << u"from:Billing subject:report invoice"_s << true;
        QTest::newRow("word in body") << u"overdue"_s << true;
        // A phrase has to occur as one run of text in a field, which is why the next row fails
        // although both of its words are in the body.
        QTest::newRow("phrase across words") << u"\"is overdue\""_s << true;
        QTest::newRow("phrase not contiguous") << u"\"invoice overdue\""_s << false;
        // The word is in the subject, but from: looks at the sender alone; subject:overdue below
        // fails in the same way, as that word is only in the body.
        QTest::newRow("from is only the sender") << u"from:report"_s << false;
        QTest::newRow("to: finds cc") << u"to:carol"_s << true;
        QTest::newRow("cc: finds to") << u"cc:ann@"_s << true;
        QTest::newRow("subject only") << u"subject:overdue"_s << false;
        QTest::newRow("attachment") << u"has:attachment"_s << true;
        QTest::newRow("unread") << u"is:unread"_s << true;
        // The record below sets no flagged key, and a missing key counts as not flagged.
        QTest::newRow("flagged") << u"is:flagged"_s << false;
        // Words are joined by "and": the first is in the body, the second nowhere, so the record
        // is rejected.
        QTest::newRow("every word needed") << u"invoice nothing"_s << false;
    }
    void matching()
    {
        QFETCH(QString, query);
        QFETCH(bool, matches);
        const Record m = message(1, {{u"sender"_s, u"Billing Team <billing@shop.example>"_s},
                                     {u"recipients"_s, u"Ann <ann@x.com>"_s},
                                     {u"cc"_s, u"carol@y.com"_s},
                                     {u"subject"_s, u"Monthly REPORT"_s},
                                     {u"body"_s, u"Your invoice is overdue."_s},
                                     {u"has_attachments"_s, true},
                                     {u"is_read"_s, false}});
        QCOMPARE(matchesSearch(m, SearchQuery::parse(query)), matches);
    }

    // Typed with or without hamza and vowel marks, the subject is found.
    void arabic_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("query");
        // Message and query go through the same folding, so it does not matter which side carries
        // the hamza; the rows test both directions.
        QTest::newRow("hamza in message, plain query") << u"أحمد يسأل عن الإجازة"_s
                                                      << u"احمد الاجازه"_s;
        QTest::newRow("plain message, hamza query") << u"احمد يسال عن الاجازه"_s
                                                   << u"أحمد الإجازة"_s;
        QTest::newRow("vowel marks in query") << u"مدرسة القرآن"_s
                                             << u"مَدْرَسَةُ القُرْآن"_s;
        QTest::newRow("vowel marks in message") << u"مَدْرَسَةٌ جَدِيدَة"_s
                                               << u"مدرسه جديده"_s;
        // Operator values are folded like plain words, so the maksura in the message meets the yeh
        // in the query.
        QTest::newRow("tatweel and maksura") << u"مستشفـــى"_s
                                            << u"subject:مستشفي"_s;
    }
    void arabic()
    {
        QFETCH(QString, subject);
        QFETCH(QString, query);
        QVERIFY(matchesSearch(message(1, {{u"subject"_s, subject}}), SearchQuery::parse(query)));
    }

    void bodyOfMixedScripts()
    {
        // Arabic marks first, then a letter that needs full lower-casing.
        const Record m = message(1, {{u"body"_s, u"  مُحَمَّد يكتب ÉCOLE Ünïcode  "_s}});
        QVERIFY(matchesSearch(m, SearchQuery::parse(u"محمد école")));
        QVERIFY(matchesSearch(m, SearchQuery::parse(u"\"يكتب école\"")));
        // Runs of spaces inside a phrase are not collapsed: two spaces in the query do not match
        // the single one in the body.
        QVERIFY(!matchesSearch(m, SearchQuery::parse(u"\"école  ünïcode\"")));
        // The stored text shows the whole folding at once: outer spaces trimmed, marks gone, and
        // capitals with accents lowered even after Arabic text.
        QCOMPARE(haystackOf(m).body, u"محمد يكتب école ünïcode"_s);
    }

    void bodyLimitAndFallback()
    {
        // Both replacements swap in as many characters as they remove, so the body stays at 10,000
        // and the words sit at fixed places. Finding "near" and missing "far" shows that the
        // searched part ends somewhere after position 100 and before the end of the word at 5000;
        // the exact limit is not tested here.
        QString body(10000, u'x');
        body.replace(100, 5, QStringLiteral(" near"));
        body.replace(5000, 4, QStringLiteral(" far"));
        const Record m = message(1, {{u"body"_s, body}, {u"preview"_s, u"only preview"_s}});
        QVERIFY(matchesSearch(m, SearchQuery::parse(u"near")));
        QVERIFY(!matchesSearch(m, SearchQuery::parse(u"far")));
        QVERIFY(!matchesSearch(m, SearchQuery::parse(u"preview"))); // the body wins
        // The preview is searched only when the record has no body.
        QVERIFY(matchesSearch(message(2, {{u"preview"_s, u"only preview"_s}}), SearchQuery::parse(u"preview")));
    }

    void haystacksDieWithTheirRecords()
    {
        // The count covers the whole process, so the test compares with a starting value instead
        // of assuming zero.
        const qsizetype before = Haystack::liveCount();
        auto store = makeStore();
        for (int i = 1; i <= 50; ++i)
            store->messages.append(message(i, {{u"subject"_s, QStringLiteral("subject %1").arg(i)}}));
        store->searchText = QStringLiteral("subject");
        QCOMPARE(store->visible().size(), 50);
        // Searching builds one haystack for each of the 50 records, and each stays alive with its
        // record.
        QCOMPARE(Haystack::liveCount(), before + 50);
        // A second keystroke reuses them.
        store->searchText = QStringLiteral("\"subject 4\"");
        // The match is by substring, so "subject 4" finds number 4 and the ten from 40 to 49.
        QCOMPARE(store->visible().size(), 11);
        QCOMPARE(Haystack::liveCount(), before + 50);
        store->messages.clear();
        // Once the list lets go of the records their haystacks must go too; anything still holding
        // a record would keep this count up.
        QCOMPARE(Haystack::liveCount(), before);
    }

    void replacedAndEditedRecordsAreSearchedAfresh()
    {
        auto store = makeStore();
        store->messages = {message(1, {{u"subject"_s, u"alpha"_s}})};
        store->searchText = QStringLiteral("alpha");
        QCOMPARE(store->visible().size(), 1);
        // Sync replaces the record by a new object with new content.
        Record replaced = store->messages[0].copy();
        replaced.set(QStringLiteral("subject"), QStringLiteral("beta"));
        store->messages[0] = replaced;
        QCOMPARE(store->visible().size(), 0);
        store->searchText = QStringLiteral("beta");
        QCOMPARE(store->visible().size(), 1);
        // A live item whose body arrives later is searched in it.
        store->messages[0].set(QStringLiteral("body"), QStringLiteral("gamma"));
        store->searchText = QStringLiteral("gamma");
        QCOMPARE(store->visible().size(), 1);
    }

    void queryIsParsedOncePerText()
    {
        auto store = makeStore();
        QVERIFY(store->searchQuery().isEmpty());
        store->searchText = QStringLiteral("from:x");
        const SearchQuery *first = &store->searchQuery();
        QCOMPARE(first->from, QStringList{QStringLiteral("x")});
        // A second call with the same text must hand back the same object, and parsedSearchText
        // records which text it was parsed from.
        QCOMPARE(&store->searchQuery(), first);
        QCOMPARE(store->parsedSearchText, QStringLiteral("from:x"));
        // searchText is assigned directly, with no setter to announce it, so searchQuery() itself
        // has to notice that the text differs from the one last parsed.
        store->searchText = QStringLiteral("from:y");
        QCOMPARE(store->searchQuery().from, QStringList{QStringLiteral("y")});
    }

    void unreadInSentLeavesNothing()
    {
        auto store = makeStore();
        store->messages = {message(1, {{u"folder"_s, u"sent"_s}, {u"is_read"_s, false}})};
        store->view = QStringLiteral("Sent");
        // The message shows without a query, so the empty result below comes from is:unread alone:
        // mail in the sent folder is not treated as unread, even with is_read false.
        QCOMPARE(store->visible().size(), 1);
        store->searchText = QStringLiteral("is:unread");
        QCOMPARE(store->visible().size(), 0);
    }

    void searchKeepsTextAndLeavesSearchEverywhere()
    {
        auto store = makeStore();
        QSignalSpy changed(store.get(), &MailStore::changed);
        store->search(QStringLiteral(" padded "));
        // The text is stored with its spaces, because trimming it here would alter what the user
        // is still typing.
        QCOMPARE(store->searchText, QStringLiteral(" padded "));
        QCOMPARE(changed.count(), 1);

        store->view = QStringLiteral("All folders");
        // query holds the text this search was started with, and back names the view to return to
        // when it ends.
        store->liveFolder = Record(QJsonObject{{u"id"_s, u"__SEARCH__"_s}, {u"name"_s, u"All folders"_s}, {u"all"_s, true},
                                               {u"query"_s, u"invoice"_s}, {u"back"_s, u"Sent"_s}});
        store->liveMessages = {message(-1)};
        QVERIFY(LiveFolders::inSearchEverywhere(*store));
        // The new text is compared, trimmed, with the folder's query and not with the previous
        // searchText, which still holds " padded " and would wrongly end the search.
        store->search(QStringLiteral("invoice "));   // same trimmed text: stays
        QVERIFY(store->liveFolder);
        store->search(QStringLiteral("invoic"));     // changed: back to where it started
        QVERIFY(!store->liveFolder);
        QCOMPARE(store->view, QStringLiteral("Sent"));
        QCOMPARE(store->searchText, QStringLiteral("invoic"));
        // Three calls to search() give three signals: setting the fields directly sends none, and
        // going back to Sent adds no second one.
        QCOMPARE(changed.count(), 3);
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"

// The compose body: its small HTML, reading stored draft HTML back, and the
// snapshot that decides whether there is anything to save.
#include "compose/autosave.h"
#include "compose/composebody.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using namespace Qt::StringLiterals;

// Runs text documents through export, import and export again, and compares the exact HTML and
// plain text that come out. Documents are made by build or setPlainBody, htmlBody and plainBody
// turn them into what a draft stores, and importDraftHtml reads HTML back or falls back to a given
// plain text. The last two tests use no document: they hand ComposeContent snapshots to AutoSave
// and look at what it tells the save timer. The metatype declaration lets a ComposeContent be a
// column in a test table.
Q_DECLARE_METATYPE(ComposeContent)

namespace {

// Builds a document the way the editor's toolbar does: "*bold*", "_em_",
// "+u+", "~s~", "[link]" marks in a small script, one paragraph per line,
// "# " starting a numbered item and "- " a bulleted one.
void build(QTextDocument &document, const QString &script)
{
    // Clearing leaves one empty block. The first line is typed into it, so a block is inserted
    // just for the lines after it.
    document.clear();
    QTextCursor cursor(&document);
    bool first = true;
    for (QString line : script.split(u'\n')) {
        // The fresh formats matter: insertBlock without arguments copies the format of the block
        // before, list membership included, so a plain line after an item would stay in the list.
        if (!first)
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        first = false;
        if (line.startsWith(u"# ") || line.startsWith(u"- ")) {
            QTextListFormat list;
            list.setStyle(line.startsWith(u'#') ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
            // An item joins the list of the block before it when the styles match, otherwise it
            // starts a new one. With "# one", "# *two*", "- dot" the second line joins the first
            // in a numbered list and the third opens a bulleted one.
            QTextBlock previous = cursor.block().previous();
            if (previous.isValid() && previous.textList()
                && previous.textList()->format().style() == list.style())
                previous.textList()->add(cursor.block());
            else
                cursor.createList(list);
            line = line.sliced(2);
        }
        // The format starts afresh on each line, so a mark left open ends with its line.
        QTextCharFormat format;
        for (const QChar c : line) {
            switch (c.unicode()) {
            case u'*': format.setFontWeight(format.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold); break;
            case u'_': format.setFontItalic(!format.fontItalic()); break;
            case u'+': format.setFontUnderline(!format.fontUnderline()); break;
            case u'~': format.setFontStrikeOut(!format.fontStrikeOut()); break;
            case u'[':
                format.setAnchor(true);
                format.setAnchorHref(u"https://example.com/?a=1&b=\"2\""_s);
                break;
            case u']':
                // Text after the link carries an anchor flag of false and an empty address rather
                // than no anchor properties, and must still come out without a link, as " now"
                // does in the link row.
                format.setAnchor(false);
                format.setAnchorHref(QString());
                break;
            // Characters go in one at a time, but neighbours of equal format form one fragment in
            // the document, so "you" is exported inside a single pair of tags.
            default: cursor.insertText(QString(c), format);
            }
        }
    }
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. The
// class keeps no fields, so a row cannot influence the next.
class TestComposeBody : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty html column stands for a document without formatting, for which htmlBody returns an
    // empty string.
    void html_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("html");
        // Typed angle brackets are plain text here, and neither they nor the blank line count as
        // formatting.
        QTest::newRow("no formatting: no HTML") << u"Hello <b>\n\nthere"_s << u""_s;
        QTest::newRow("one bold word: the whole document")
                << u"Hi *you*\nline two"_s << u"<p>Hi <strong>you</strong></p><p>line two</p>"_s;
        QTest::newRow("text is escaped") << u"_<b>&\"x\"</b>_"_s << u"<p><em>&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;</em></p>"_s;
        // Tags nest in the fixed order strong, em, u, s. A fragment with other marks than the one
        // before closes all its tags and opens them anew, so strong appears four times for a, b, c
        // and d.
        QTest::newRow("nested marks") << u"*a_b+c~d~+_*"_s
                                      << u"<p><strong>a</strong><strong><em>b</em></strong><strong><em><u>c</u></em></strong>"
                                         "<strong><em><u><s>d</s></u></em></strong></p>"_s;
        QTest::newRow("link") << u"see [here] now"_s
                              << u"<p>see <a href=\"https://example.com/?a=1&amp;b=&quot;2&quot;\" target=\"_blank\">here</a> now</p>"_s;
        QTest::newRow("lists") << u"# one\n# *two*\n- dot\ntext"_s
                               << u"<ol><li>one</li><li><strong>two</strong></li></ol><ul><li>dot</li></ul><p>text</p>"_s;
        QTest::newRow("a list alone is formatting") << u"- item"_s << u"<ul><li>item</li></ul>"_s;
        // An empty paragraph needs a br inside. Spaces that a reader would collapse become
        // no-break spaces: both leading ones, the second of the two between b and c, and the one
        // at the end.
        QTest::newRow("empty paragraphs and kept spaces")
                << u"*a*\n\n  b  c "_s << u"<p><strong>a</strong></p><p><br></p><p>&nbsp;&nbsp;b &nbsp;c&nbsp;</p>"_s;
    }
    void html()
    {
        QFETCH(QString, script);
        QFETCH(QString, html);
        QTextDocument document;
        build(document, script);
        QCOMPARE(htmlBody(document), html);
        // The two functions must agree: hasFormatting is true exactly when there is HTML to store.
        QCOMPARE(hasFormatting(document), !html.isEmpty());
    }

    // Export, import, export again gives the same HTML and the same text.
    void roundTrip_data() { html_data(); }
    void roundTrip()
    {
        QFETCH(QString, script);
        QFETCH(QString, html);
        // Rows without HTML have nothing to read back.
        if (html.isEmpty())
            return;
        QTextDocument original;
        build(original, script);
        QTextDocument imported;
        // The fallback text differs from the text of every script, so an import that wrongly fell
        // back would fail the comparisons below as well.
        QVERIFY(importDraftHtml(imported, html, u"plain"_s));
        QCOMPARE(htmlBody(imported), html);
        QCOMPARE(plainBody(imported), plainBody(original));
    }

    void softLineBreakRoundTrip()
    {
        QTextDocument original;
        QTextCursor cursor(&original);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.insertText(u"a "_s, bold);
        // U+2028 breaks the line inside one paragraph. The bold "a " ends right before it, a place
        // where a reader of HTML drops an ordinary space.
        cursor.insertText(QString(QChar(0x2028)) + u"b"_s, QTextCharFormat());
        const QString html = htmlBody(original);
        QTextDocument imported;
        importDraftHtml(imported, html, {});
        QCOMPARE(htmlBody(imported), html);
        // toPlainText turns a no-break space into an ordinary one, so this shows that the space
        // survived, not which kind it is.
        QCOMPARE(imported.toPlainText(), original.toPlainText());
    }

    // Fragments that differ only in what the HTML does not carry (here a
    // font) share their tags, as they do once the HTML is read back.
    void neighboursShareTags()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat italic;
        italic.setFontItalic(true);
        cursor.insertText(u"a"_s, italic);
        italic.setFontFamilies({u"Serif"_s});
        cursor.insertText(u"b"_s, italic);
        QCOMPARE(htmlBody(document), u"<p><em>ab</em></p>"_s);
        // A space that ends one fragment before a soft break starting the next
        // would be dropped by a reader, so it is kept as a no-break space.
        cursor.insertText(u" "_s, italic);
        // Another font puts a fragment boundary exactly between the space and the break, so the
        // export has to look past the end of a fragment to keep the space.
        italic.setFontFamilies({u"Sans"_s});
        cursor.insertText(QString(QChar(0x2028)) + u"c"_s, italic);
        QCOMPARE(htmlBody(document), u"<p><em>ab&nbsp;<br>c</em></p>"_s);
    }

    // Neighbouring links, each with a format the export has not seen yet:
    // every new one grows the export's table of formats while the previous
    // link is still open.
    void manyNewLinksInARow()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        // The addresses differ by their number, so 300 links mean 300 distinct formats and no two
        // neighbours merge.
        constexpr int links = 300;
        for (int i = 0; i < links; ++i) {
            QTextCharFormat link;
            link.setAnchor(true);
            link.setAnchorHref(u"https://links.example/%1"_s.arg(i));
            cursor.insertText(u"x"_s, link);
        }
        const QString html = htmlBody(document);
        for (int i = 0; i < links; ++i)
            QVERIFY2(html.contains(u"<a href=\"https://links.example/%1\" target=\"_blank\">x</a>"_s.arg(i)), qPrintable(html.left(400)));
    }

    void plainBodyTrimsTheEnd()
    {
        QTextDocument document;
        // White space at the start and the blank line in the middle stay. Everything after "there"
        // goes, including the space on its own line.
        setPlainBody(document, u"  Hi\n\nthere \n\n  "_s);
        QCOMPARE(plainBody(document), u"  Hi\n\nthere"_s);
    }

    // The length found from the end agrees with the plain body it stands for.
    void plainBodyLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("script");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only white space") << u" \n\t\n "_s << QString();
        QTest::newRow("trailing lines") << u"  Hi\n\nthere \n\n  "_s << QString();
        QTest::newRow("no-break spaces") << u"Hi\u00a0\u00a0"_s << QString();
        QTest::newRow("soft breaks") << u"Hi\u2028\u2028"_s << QString();
        // The script ends in a numbered item with no text, so the search from the end meets an
        // empty list item first.
        QTest::newRow("list") << QString() << u"Notes\n- *one*\n- two\n# "_s;
    }
    void plainBodyLength()
    {
        QFETCH(QString, text);
        QFETCH(QString, script);
        QTextDocument document;
        // A row fills either text or script. When both are empty, the plain path is taken with an
        // empty text.
        if (script.isEmpty())
            setPlainBody(document, text);
        else
            build(document, script);
        // The leading colons are needed: this slot has the same name and would hide the function
        // being tested.
        QCOMPARE(::plainBodyLength(document), plainBody(document).size());
    }

    void fallback_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("used");
        QTest::newRow("readable") << u"<p><strong>Hi</strong></p>"_s << true;
        QTest::newRow("nothing readable") << u"<script>alert(1)</script><style>p{}</style>"_s << false;
        // The tags add seven characters to a text that already has the full permitted length.
        QTest::newRow("too long") << u"<p>"_s + QString(kMaxDraftHtml, u'x') + u"</p>"_s << false;
        // The divs and the b reach the bound exactly. The br and img have no closing tag; if they
        // counted as open, they would raise the depth from one below the bound to one above it.
        QTest::newRow("nested within the bound") << u"<div>"_s.repeated(kMaxDraftNesting - 1) + u"<b>x</b><br><img src=a>"_s
                                                 << true;
        QTest::newRow("nested past the bound") << u"<div>"_s.repeated(kMaxDraftNesting + 1) + u"x"_s << false;
        // This opens 2000 elements but never more than two at a time, so the depth has to fall
        // again at each closing tag.
        QTest::newRow("closed tags do not add up") << u"<p><b>x</b></p>"_s.repeated(1000) << true;
    }
    void fallback()
    {
        QFETCH(QString, html);
        QFETCH(bool, used);
        QTextDocument document;
        // The result says whether the HTML was used. On false the document must hold the given
        // plain body, without formatting.
        QCOMPARE(importDraftHtml(document, html, u"the plain body"_s), used);
        if (!used) {
            QCOMPARE(document.toPlainText(), u"the plain body"_s);
            QVERIFY(!hasFormatting(document));
        }
    }

    // Hostile draft HTML is read in bounded time and runs nothing.
    void hostileImport_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("deeply nested") << u"<div><b>"_s.repeated(50000) + u"x"_s;
        QTest::newRow("deep lists") << u"<ul><li>"_s.repeated(20000) + u"x"_s;
        QTest::newRow("deep tables") << u"<table><tr><td>"_s.repeated(3000) + u"x"_s;
        QTest::newRow("scripts and handlers")
                << u"<p onclick=\"x()\">a<script>document.write('b')</script><img src=x onerror=alert(1)></p>"_s;
        QTest::newRow("unclosed everything") << u"<p><a href='"_s.repeated(20000);
        QTest::newRow("huge flat") << u"<p><b>w</b> "_s.repeated(150000);
    }
    // No clock is read here. The rows pass by finishing, and the export calls at the end make sure
    // that the imported document can be walked as well.
    void hostileImport()
    {
        QFETCH(QString, html);
        QTextDocument document;
        // The result is ignored, since reading the HTML and falling back are both acceptable for
        // most rows.
        importDraftHtml(document, html, u"fallback"_s);
        QVERIFY(!document.toPlainText().contains(u"alert"_s));
        // In the row with a script, a "b" could come from the script's own write. The word
        // "fallback" contains one too, so that row also requires that its HTML was really read.
        QVERIFY(!document.toPlainText().contains(u'b') || !html.contains(u"<script>"_s));
        (void)htmlBody(document);
        (void)plainBody(document);
    }

    // A draft's links go through the same check as a pasted one: other
    // schemes come back as their plain text.
    void importedLinksAreChecked_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("kept");
        QTest::newRow("https") << u"https://example.org/notes"_s << true;
        QTest::newRow("mailto") << u"mailto:someone@example.org"_s << true;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("data") << u"data:text/html,x"_s << false;
        QTest::newRow("smb") << u"smb://host/share"_s << false;
        // A permitted scheme is not enough: a web link also needs a host.
        QTest::newRow("http without host") << u"http:relative"_s << false;
    }
    void importedLinksAreChecked()
    {
        QFETCH(QString, href);
        QFETCH(bool, kept);
        QTextDocument document;
        // Dropping a link does not reject the draft, so the import reports true for both kinds of
        // row.
        QVERIFY(importDraftHtml(document, u"<p>Read <a href=\""_s + href + u"\">here</a></p>"_s, u"plain"_s));
        // Plain text has no HTML of its own.
        const QString expected = kept ? u"<p>Read <a href=\""_s + href + u"\" target=\"_blank\">here</a></p>"_s
                                      : QString();
        QCOMPARE(htmlBody(document), expected);
        QCOMPARE(document.toPlainText(), u"Read here"_s);
    }

    // Images and style sheets named by a draft are never read from disk.
    void resourcesAreNotRead()
    {
        QTemporaryDir dir;
        const QString css = dir.filePath(u"bold.css"_s);
        QFile file(css);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // If the style sheet were loaded, the paragraph would turn bold and italic and
        // hasFormatting would show it.
        file.write("p { font-weight: bold; font-style: italic }");
        file.close();
        QTextDocument document;
        // The image names a device file that never ends, so an attempt to read it whole would not
        // return.
        const QString html = u"<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\""_s
            + QUrl::fromLocalFile(css).toString() + u"\"></head><body><p>text</p><img src=\"/dev/zero\"></body></html>"_s;
        QVERIFY(importDraftHtml(document, html, {}));
        QVERIFY(!hasFormatting(document));
        QCOMPARE(document.toPlainText(), u"text"_s); // the image is gone
    }

    void autosave()
    {
        const ComposeContent opening{u"1"_s, u"a@x.com"_s, {}, {}, u"Hi"_s, u"body"_s, {}};
        AutoSave save(opening.snapshot());
        ComposeContent typed = opening;
        typed.subject = u"Hi!"_s;
        QCOMPARE(save.changed(typed.snapshot(), false), AutoSave::Timer::Restart);
        QVERIFY(save.unsaved());
        // capture gives a number for the state at this moment. Passing it to saved settles that
        // state and no later one, which is why the edit to "Hi!!" leaves the content unsaved.
        const int captured = save.capture();
        typed.subject = u"Hi!!"_s;
        QCOMPARE(save.changed(typed.snapshot(), false), AutoSave::Timer::Restart);
        save.saved(captured); // an edit came after the capture
        QVERIFY(save.unsaved());
        save.saved(save.capture());
        QVERIFY(!save.unsaved());
        // Typing back the opening content cancels, even after a save.
        typed.subject = u"Hi!"_s;
        save.changed(typed.snapshot(), false);
        // The comparison is with the snapshot given at construction, not with the last saved one,
        // which held "Hi!!".
        QCOMPARE(save.changed(opening.snapshot(), false), AutoSave::Timer::Cancel);
        QVERIFY(!save.unsaved());
        // The same content gave Restart with false. With true the timer is left as it is.
        QCOMPARE(save.changed(typed.snapshot(), true), AutoSave::Timer::Keep);
    }

    // Each field counts: moving text between fields or adding formatting is a change.
    void snapshotFields_data()
    {
        QTest::addColumn<ComposeContent>("changed");
        const ComposeContent base{u"1"_s, u"a"_s, u""_s, u""_s, u"s"_s, u"b"_s, u""_s};
        // Copies the base and replaces the one field that the member pointer names.
        auto with = [&](auto member, const QString &value) {
            ComposeContent c = base;
            c.*member = value;
            return c;
        };
        QTest::newRow("from") << with(&ComposeContent::fromMailbox, u"2"_s);
        // Run together without boundaries, both versions would read "1asb". The snapshot has to
        // keep the fields apart to see the move.
        QTest::newRow("to into cc") << ComposeContent{u"1"_s, u""_s, u"a"_s, u""_s, u"s"_s, u"b"_s, u""_s};
        QTest::newRow("bcc") << with(&ComposeContent::bcc, u"x"_s);
        QTest::newRow("subject") << with(&ComposeContent::subject, u"s "_s);
        // The plain body is the same "b" as in the base, so the difference lies in the HTML alone.
        QTest::newRow("formatting only") << with(&ComposeContent::htmlBody, u"<p><strong>b</strong></p>"_s);
    }
    void snapshotFields()
    {
        QFETCH(ComposeContent, changed);
        // Must stay equal to the base in the data slot, or a row would differ in more than the
        // field it names.
        const ComposeContent base{u"1"_s, u"a"_s, u""_s, u""_s, u"s"_s, u"b"_s, u""_s};
        AutoSave save(base.snapshot());
        QCOMPARE(save.changed(changed.snapshot(), false), AutoSave::Timer::Restart);
    }
};


// The main made here creates the application object that text documents need for their fonts. The
// moc file is included below because the Q_OBJECT class lives in a source file.
QTEST_MAIN(TestComposeBody)
#include "tst_composebody.moc"

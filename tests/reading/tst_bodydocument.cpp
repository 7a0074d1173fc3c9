/*
 * Checks the pure functions behind the message body view: the HTML page put around a body, the
 * conversion of plain text to HTML with links, and the decisions on navigations and resource
 * loads. They take text or addresses and return a value, so the tests need no window, page or
 * service and can run in any order. The conversion escapes the text first and looks for addresses
 * afterwards, which explains several expected results in its table. Its address finder is also
 * compared directly with a regular expression on random texts.
 */
#include "reading/bodydocument.h"
#include "reading/bodypolicy.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
// row, so the two have to be renamed together.
class BodyDocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void documentIsExact_data();
    void documentIsExact();
    void plainToHtml_data();
    void plainToHtml();
    void urlFinderMatchesPattern();
    void hostileInputs_data();
    void hostileInputs();
    void navigation_data();
    void navigation();
    void loads_data();
    void loads();
};

void BodyDocumentTest::documentIsExact_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("link");
    // These four values are all that differs between the light and dark pages; the test fills them
    // into one shared template.
    QTest::newRow("light") << false << u"light"_s << u"#fff"_s << u"#1c2b33"_s << u"#0b6e75"_s;
    QTest::newRow("dark") << true << u"dark"_s << u"#1a2328"_s << u"#e3e9ec"_s << u"#3fb3ba"_s;
}

void BodyDocumentTest::documentIsExact()
{
    QFETCH(bool, dark);
    QFETCH(QString, scheme);
    QFETCH(QString, background);
    QFETCH(QString, text);
    QFETCH(QString, link);
    // Already HTML: the "&amp;" must come out unchanged, not escaped a second time, and the line
    // break at the end is kept.
    const QString content = u"<p>Hi &amp; <b>there</b></p>\n"_s;
    // The comparison covers the whole page character by character, line breaks included, so any
    // edit to the page's style or policy has to be repeated here.
    const QString expected = QString::fromUtf8(
        R"(<!doctype html><html><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src https: http: data: cid:; style-src 'unsafe-inline' https:; font-src https: data:; media-src https:; form-action 'none'; frame-src 'none'; base-uri 'none'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="@1">
<style>
html,body{margin:0;padding:0;background:@2}
body{padding:20px 24px 32px;font:14px/1.5 -apple-system,BlinkMacSystemFont,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif;color:@3;word-wrap:break-word;overflow-wrap:anywhere;-webkit-text-size-adjust:100%}
img{max-width:100%;height:auto;background-image:none!important}
[id=header]{background-image:none!important}
table{max-width:100%}
a{color:@4}
blockquote{margin:0 0 0 .8ex;border-left:2px solid #cfd7db;padding-left:1ex;color:#5a6a73}
.pm-plain{white-space:pre-wrap;font-size:14px;line-height:1.55}
@media (max-width:640px){body{padding:14px 14px 28px}table,tbody,tr,td,th{max-width:100%!important}table{height:auto!important}table[width="560"],table[width="580"],table[width="600"],table[width="620"],table[width="640"],table[width="650"],table[width="660"],table[width="680"],table[width="700"],table[width="720"],table[width="750"],table[width="800"]{width:100%!important}td,th{word-break:break-word}img{height:auto!important}}
</style></head><body>@5</body></html>)");
    QString filled = expected;
    // Each marker is an @ followed by a digit, so "@media" in the style is left alone. The content
    // goes in last, so nothing inside it can be taken for one of the other markers.
    filled.replace(u"@1"_s, scheme).replace(u"@2"_s, background).replace(u"@3"_s, text).replace(u"@4"_s, link);
    filled.replace(u"@5"_s, content);
    QCOMPARE(emailDocument(content, dark), filled);
}

void BodyDocumentTest::plainToHtml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    // Adds the surrounding div to the expected text, so the rows below give only what goes inside
    // it. Empty text still produces the empty div.
    auto row = [](const char *name, const QString &text, const QString &inner) {
        QTest::newRow(name) << text << (u"<div class=\"pm-plain\">"_s + inner + u"</div>"_s);
    };
    row("empty", QString(), QString());
    // Double quotes are escaped but apostrophes are not, which decides how each behaves next to an
    // address further down.
    row("markup shows literally", u"a < b && c > \"d\" 'e'"_s, u"a &lt; b &amp;&amp; c &gt; &quot;d&quot; 'e'"_s);
    row("entity text is escaped again", u"&lt;"_s, u"&amp;lt;"_s);
    row("address", u"see https://example.com/a?b=1 now"_s,
        u"see <a href=\"https://example.com/a?b=1\">https://example.com/a?b=1</a> now"_s);
    // The link is built from text that is already escaped, so "&amp;" appears in both the href and
    // the visible text.
    row("ampersand inside", u"http://x.org/?a=1&b=2"_s,
        u"<a href=\"http://x.org/?a=1&amp;b=2\">http://x.org/?a=1&amp;b=2</a>"_s);
    // By the time addresses are searched for, ">" has become "&gt;", and none of those characters
    // ends an address, so it is taken in. The next row shows the same for a double quote, which
    // has become "&quot;".
    row("entity after an address joins it", u"<https://a.b/c>"_s,
        u"&lt;<a href=\"https://a.b/c&gt;\">https://a.b/c&gt;</a>"_s);
    row("quote ends it after escaping", u"\"http://q.io\""_s,
        u"&quot;<a href=\"http://q.io&quot;\">http://q.io&quot;</a>"_s);
    // Apostrophes and square brackets are not changed by the escaping, so they still reach the
    // finder as themselves and end the address.
    row("apostrophe and brackets end it", u"'http://a.io' [http://b.io]"_s,
        u"'<a href=\"http://a.io\">http://a.io</a>' [<a href=\"http://b.io\">http://b.io</a>]"_s);
    row("scheme alone is no link", u"http:// https://"_s, u"http:// https://"_s);
    row("case-sensitive", u"HTTP://A.B Https://c.d"_s, u"HTTP://A.B Https://c.d"_s);
    row("other schemes", u"ftp://a.b mailto:x@y.z javascript:alert(1)"_s,
        u"ftp://a.b mailto:x@y.z javascript:alert(1)"_s);
    // No word boundary is needed before the scheme, so the link starts in the middle of the word.
    row("inside a word", u"xhttp://a.b"_s, u"x<a href=\"http://a.b\">http://a.b</a>"_s);
    row("no-break space ends it", u"http://a.b\u00a0c"_s, u"<a href=\"http://a.b\">http://a.b</a>\u00a0c"_s);
    row("line breaks and runs of spaces kept", u"a\n\n  b\r\nhttps://x.y\tz"_s,
        u"a\n\n  b\r\n<a href=\"https://x.y\">https://x.y</a>\tz"_s);
    // Nothing between the two ends an address, so the second scheme is simply part of the first
    // link.
    row("two addresses joined", u"http://a.bhttp://c.d"_s,
        u"<a href=\"http://a.bhttp://c.d\">http://a.bhttp://c.d</a>"_s);
}

void BodyDocumentTest::plainToHtml()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    // The leading :: is needed: inside this class the plain name means the test slot, which hides
    // the function being tested.
    QCOMPARE(::plainToHtml(text), html);
}

// The scanner must find exactly what the pattern finds; on an alphabet made of
// the pattern's own characters (and ASCII white space only, where the
// regular-expression engines agree), random texts compare both.
void BodyDocumentTest::urlFinderMatchesPattern()
{
    const QRegularExpression pattern(u"(https?://[^\\s<>\"'\\]\\[]+)"_s);
    const QString alphabet = u"htps:/<>\"'[]& \n\tx;"_s;
    // The fixed seed gives the same 20,000 texts on every run, so a difference that was found once
    // can be found again.
    QRandomGenerator random(8);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // Counts pieces, not characters: 0 to 39 of them, so empty texts occur, and a text of
        // whole schemes can be far longer than 39 characters.
        const int length = random.bounded(40);
        for (int i = 0; i < length; ++i) {
            // Runs of "http" pieces so that matches are common.
            if (random.bounded(3) == 0)
                text += random.bounded(2) ? u"https://"_s : u"http:/"_s;
            else
                text += alphabet[random.bounded(alphabet.size())];
        }
        QStringList expected;
        for (auto it = pattern.globalMatch(text); it.hasNext();)
            expected << it.next().captured(1);
        QStringList found;
        qsizetype length2 = 0;
        for (qsizetype at = bodydoc::findUrl(text, 0, &length2); at >= 0;
             at = bodydoc::findUrl(text, at + length2, &length2))
            found << text.mid(at, length2);
        if (found != expected)
            QFAIL(qPrintable(u"differs on: "_s + text));
    }
}

void BodyDocumentTest::hostileInputs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("links");
    // About a million characters for each row. The repeat counts divide by the length of the
    // repeated piece, so the rows end up about equally long.
    const int size = 1 << 20;
    QTest::newRow("one 1 MB address") << (u"https://"_s + QString(size, u'a')) << 1;
    QTest::newRow("schemes without address") << u"http:/ "_s.repeated(size / 7) << 0;
    QTest::newRow("almost schemes") << u"htt"_s.repeated(size / 3) << 0;
    // The "<" turns into "&lt;", which doesn't end an address. The whole text therefore becomes a
    // single link, where the space in the next row ends each scheme at once and gives none.
    QTest::newRow("schemes and brackets, one address after escaping") << u"https://<"_s.repeated(size / 9) << 1;
    QTest::newRow("schemes, each ended at once") << u"https:// "_s.repeated(size / 9) << 0;
    // Each piece is 9 characters and holds one address, so the expected count is the repeat count,
    // 116,508.
    QTest::newRow("short addresses") << u"http://a "_s.repeated(size / 9) << size / 9;
    QTest::newRow("entities") << u"<>&\""_s.repeated(size / 4) << 0;
}

// A megabyte of text made to hurt a backtracking pattern is converted whole.
void BodyDocumentTest::hostileInputs()
{
    QFETCH(QString, text);
    QFETCH(int, links);
    const QString html = ::plainToHtml(text);
    // Any "<" in the input is escaped, so this counts only the links that the conversion made
    // itself.
    QCOMPARE(html.count(u"<a href="_s), links);
    // Escaping only makes text longer, so a shorter result would mean that part of the input was
    // dropped.
    QVERIFY(html.size() >= text.size());
}

void BodyDocumentTest::navigation_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<NavigationDecision>("decision");
    const NavigationDecision refuse{NavigationAction::Refuse};
    const NavigationDecision allow{NavigationAction::Allow};
    auto external = [](const char *url) {
        return NavigationDecision{NavigationAction::OpenExternally, QUrl(QString::fromLatin1(url))};
    };
    // For a mail link the decision carries the recipients as text and leaves the url empty.
    auto compose = [](const QString &address) { return NavigationDecision{NavigationAction::Compose, QUrl(), address}; };

    QTest::newRow("clicked web link") << u"https://example.com/a?b=c"_s << true << external("https://example.com/a?b=c");
    QTest::newRow("clicked http link") << u"http://example.com/"_s << true << external("http://example.com/");
    // Only the recipients are handed on; the subject is dropped.
    QTest::newRow("clicked mailto with subject") << u"mailto:ann@example.com?subject=Hi"_s << true
                                                 << compose(u"ann@example.com"_s);
    QTest::newRow("clicked mailto, two addresses") << u"mailto:a@x.io,b@y.io"_s << true << compose(u"a@x.io,b@y.io"_s);
    // The percent codes decode to a carriage return and line feed, and the recipients end there,
    // so the "Bcc:" part never becomes an address or a header. A line feed alone has the same
    // effect in the next row.
    QTest::newRow("clicked mailto, header after a line break") << u"mailto:a@x.io%0D%0ABcc:evil@y.io"_s << true
                                                               << compose(u"a@x.io"_s);
    QTest::newRow("clicked mailto, bare line feed") << u"mailto:a@x.io%0Acc:evil@y.io?subject=x"_s << true
                                                    << compose(u"a@x.io"_s);
    QTest::newRow("clicked mailto, direction override") << u"mailto:a%E2%80%AEb@x.io"_s << true << compose(u"ab@x.io"_s);
    // Nothing stands before the break, so the recipient is empty; the click still opens a new
    // message.
    QTest::newRow("clicked mailto, only a line break") << u"mailto:%0D%0Aevil@y.io"_s << true << compose(QString());
    QString breaks;
    for (int i = 0; i < 25000; ++i)
        breaks += u"%0D%0A"_s;
    QTest::newRow("clicked mailto, 50,000 line breaks") << u"mailto:a@x.io"_s + breaks + u"Bcc:e@y.io"_s << true
                                                        << compose(u"a@x.io"_s);
    // An address this long is not shortened but dropped whole, and the click still composes, with
    // no recipient.
    QTest::newRow("clicked mailto, 50,000 characters") << u"mailto:"_s + QString(50000, u'a') + u"@x.io"_s << true
                                                       << compose(QString());
    QTest::newRow("clicked custom scheme") << u"myapp://do/thing"_s << true << refuse;
    QTest::newRow("clicked cid") << u"cid:part1@x"_s << true << refuse;
    QTest::newRow("clicked file") << u"file:///etc/passwd"_s << true << refuse;
    QTest::newRow("clicked javascript") << u"javascript:alert(1)"_s << true << refuse;
    // Clicks on about:blank, data addresses and text that does not parse are allowed, yet the same
    // three are refused below when no click started them.
    QTest::newRow("clicked about:blank") << u"about:blank"_s << true << allow;
    QTest::newRow("clicked data") << u"data:text/plain,hi"_s << true << allow;
    QTest::newRow("clicked unparsable") << u"http://exa mple.com/"_s << true << allow;
    // Navigations the page starts by itself: refresh, redirect, form, frame.
    QTest::newRow("refresh to web") << u"https://evil.example/"_s << false << refuse;
    // Without a click even web and mail addresses are refused, so a page can't open a browser or a
    // new message by itself.
    QTest::newRow("refresh to mailto") << u"mailto:a@b.c"_s << false << refuse;
    QTest::newRow("page data") << u"data:text/html,<b>x</b>"_s << false << refuse;
    QTest::newRow("page about:blank") << u"about:blank"_s << false << refuse;
    QTest::newRow("page javascript") << u"javascript:alert(1)"_s << false << refuse;
    QTest::newRow("page unparsable") << u"http://exa mple.com/"_s << false << refuse;
}

void BodyDocumentTest::navigation()
{
    QFETCH(QString, address);
    QFETCH(bool, clicked);
    QFETCH(NavigationDecision, decision);
    const NavigationDecision got = decideNavigation(address, clicked);
    // The parts are compared one by one, so a failure tells which of them differs. The action is
    // cast to int so its value can be printed.
    QCOMPARE(int(got.action), int(decision.action));
    QCOMPARE(got.url, decision.url);
    QCOMPARE(got.address, decision.address);
}

void BodyDocumentTest::loads_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    struct Row { LoadKind kind; const char *url; bool allowed; };
    // These rows agree with the Content-Security-Policy in documentIsExact: http is accepted for
    // images only, data for images and fonts, and styles and media need https. Change both
    // together. The body's own address is accepted only as the document, not as any other kind.
    const Row rows[] = {
        {LoadKind::Document, "pellmora-body:7", true},
        {LoadKind::Document, "https://a.b/", false},
        {LoadKind::Document, "data:text/html,x", false},
        {LoadKind::Image, "https://a.b/i.png", true},
        {LoadKind::Image, "http://a.b/i.png", true},
        {LoadKind::Image, "data:image/png;base64,AA==", true},
        {LoadKind::Image, "cid:part1", true},
        {LoadKind::Image, "file:///etc/x.png", false},
        {LoadKind::Image, "ftp://a.b/i.png", false},
        {LoadKind::Style, "https://a.b/s.css", true},
        {LoadKind::Style, "http://a.b/s.css", false},
        {LoadKind::Style, "data:text/css,x", false},
        {LoadKind::Font, "https://a.b/f.woff", true},
        {LoadKind::Font, "data:font/woff;base64,AA==", true},
        {LoadKind::Font, "http://a.b/f.woff", false},
        {LoadKind::Media, "https://a.b/v.mp4", true},
        {LoadKind::Media, "http://a.b/v.mp4", false},
        {LoadKind::Other, "https://a.b/script.js", false},
        {LoadKind::Other, "pellmora-body:7", false},
    };
    // The number of the kind is part of the row name because "pellmora-body:7" occurs under two
    // kinds, and equal names could not be told apart.
    for (const Row &row : rows)
        QTest::addRow("%d %s", int(row.kind), row.url) << int(row.kind) << QString::fromLatin1(row.url) << row.allowed;
}

void BodyDocumentTest::loads()
{
    QFETCH(int, kind);
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(bodyLoadAllowed(LoadKind(kind), QUrl(url)), allowed);
}

// Creates a core application without a user interface, so the test also runs where there is no
// display.
QTEST_GUILESS_MAIN(BodyDocumentTest)
#include "tst_bodydocument.moc"

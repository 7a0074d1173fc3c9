// The pass a mail's HTML takes before it becomes a body document: tracking
// pictures out, remote pictures held back in boxes of their size, links
// numbered with their visible text, and colours turned dark. No web engine
// here; tst_bodyview shows the same in the real one.
#include "reading/bodyprepare.h"
#include "reading/darkcolours.h"
#include "reading/htmlscan.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Feeds small HTML snippets to prepareBody and checks the rewritten HTML together with the
// counters, link list and flags that come back. Most checks come in pairs: a _data method fills a
// table, and Qt Test then runs the method of the same name once per row, which fetches its columns
// by name. held() and dark() each change one field of a default BodyOptions; the default itself
// stands for remote content allowed and colours left alone. The tests share no state, so their
// order does not matter.
BodyOptions held()
{
    BodyOptions options;
    options.remoteContent = false;
    return options;
}

// Leaves remoteContent at its default, so a test that needs darkening with remote pictures held
// sets both fields, as darkeningOpensNoTag does.
BodyOptions dark()
{
    BodyOptions options;
    options.darken = true;
    return options;
}

// Every colour written as #rrggbb in a text.
QList<QColor> hexColours(const QString &text)
{
    // Results keep the order of the text and keep duplicates, because darkenedColours matches them
    // to roles by position.
    QList<QColor> colours;
    // Matches lower-case digits only, and the word boundary rejects longer runs: "#1a2328" is
    // found, "#1a2328ff" is not. A short form such as "#333" is not found either, so a colour left
    // as the mail wrote it shows up as a wrong count.
    static const QRegularExpression hex(u"#[0-9a-f]{6}\\b"_s);
    for (auto it = hex.globalMatch(text); it.hasNext();)
        colours << QColor(it.next().captured());
    return colours;
}

} // namespace

// Qt Test finds a table by its slot's name plus "_data", so a test and its table must be renamed
// together. The Q_OBJECT class sits in a .cpp file, which is why the generated .moc is included at
// the end.
class BodyPrepareTest : public QObject
{
    Q_OBJECT

private slots:
    void trackingPictures_data();
    void trackingPictures();
    void heldPicturesKeepTheirPlace();
    void heldRemoteIsCounted_data();
    void heldRemoteIsCounted();
    void links_data();
    void links();
    void linkIndexNamesOnlyThisDocument();
    void darkScheme_data();
    void darkScheme();
    void darkenedColours_data();
    void darkenedColours();
    void everyPairKeepsItsContrast();
    void ownDarkDesignIsUsed();
    void hostileMarkupStaysIntact();
    void darkeningOpensNoTag_data();
    void darkeningOpensNoTag();
};

void BodyPrepareTest::trackingPictures_data()
{
    // QFETCH looks columns up by name and type, so these must agree with the test method, and each
    // row must stream its values in column order.
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("trackers");
    // The path holds none of the telling words used in the address rows below, so rows built on it
    // have to be recognised by size or by being hidden. Its host is also what the test looks for
    // in the output.
    const QString t = u"https://t.example/p/123"_s;
    QTest::newRow("1 by 1") << u"<img src=\"%1\" width=\"1\" height=\"1\">"_s.arg(t) << 1;
    QTest::newRow("zero width") << u"<img width=0 src=%1>"_s.arg(t) << 1;
    QTest::newRow("1px by style") << u"<img src='%1' style='width:1px;height:1px;border:0'>"_s.arg(t) << 1;
    QTest::newRow("display none") << u"<img src=\"%1\" style=\"display: none !important\">"_s.arg(t) << 1;
    QTest::newRow("visibility hidden") << u"<img src=\"%1\" style=\"visibility:hidden\">"_s.arg(t) << 1;
    QTest::newRow("opacity 0") << u"<img src=\"%1\" style=\"opacity:0\" width=20 height=20>"_s.arg(t) << 1;
    QTest::newRow("hidden attribute") << u"<img hidden src=\"%1\">"_s.arg(t) << 1;
    QTest::newRow("capitals") << u"<IMG SRC=\"%1\" WIDTH=\"1\" HEIGHT=\"1\">"_s.arg(t) << 1;
    QTest::newRow("scheme as entities") << u"<img src=\"&#104;ttps&colon;//t.example/p/123\" width=1 height=1>"_s << 1;
    // The tag ends at the last ">", not at the one in alt. Ending it early would cut the tag
    // before its src and size.
    QTest::newRow("\">\" inside a quoted value") << u"<img alt=\"a>b\" src=\"%1\" width=1 height=1>"_s.arg(t) << 1;
    QTest::newRow("inside svg style (not a style sheet there)")
            << u"<svg><style><img src=\"%1\" width=1 height=1></style></svg>"_s.arg(t) << 1;
    // This row and the four after it give a width of 600 or no size at all, so the address alone
    // has to mark them as trackers.
    QTest::newRow("mailchimp") << u"<img src=\"https://us1.list-manage.com/track/open.php?u=1&amp;id=2\" width=600>"_s << 1;
    QTest::newRow("sendgrid") << u"<img src=\"https://u1.ct.sendgrid.net/wf/open?upn=abc\" alt=\"\">"_s << 1;
    QTest::newRow("customer.io") << u"<img src=\"https://track.customer.io/e/o/eyJ\">"_s << 1;
    QTest::newRow("mailtrack") << u"<img src=\"https://mailtrack.io/trace/mail/86a1.png\">"_s << 1;
    QTest::newRow("open pixel path") << u"<img src=\"http://news.example/email/open/9f2\">"_s << 1;
    QTest::newRow("pixel file") << u"<img src=\"https://news.example/img/pixel.gif?r=7\" width=600 height=2>"_s << 1;
    // arg() fills both "%1" places, so the second address ends in "/123/2". That picture has only
    // a height of 0, which is enough by itself.
    QTest::newRow("two of them") << u"<img src=\"%1\" width=1 height=1><p>x</p><img src=\"%1/2\" height=0>"_s.arg(t) << 2;
    // Pictures people see, and pictures that need no request, stay.
    QTest::newRow("hero picture") << u"<img src=\"https://news.example/hero.jpg\" width=\"600\" height=\"240\">"_s << 0;
    // The path starts with "/open", just like a tracking address. What differs is the whole path
    // segment: "open" in /email/open/9f2 counts, "opening-hours.png" must not.
    QTest::newRow("opening hours") << u"<img src=\"https://news.example/opening-hours.png\" width=90>"_s << 0;
    QTest::newRow("data pixel") << u"<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\" width=1 height=1>"_s << 0;
    QTest::newRow("cid pixel") << u"<img src=\"cid:spacer\" width=1 height=1>"_s << 0;
    QTest::newRow("full width") << u"<img src=\"https://news.example/line.png\" width=\"100%\" height=\"12\">"_s << 0;
    QTest::newRow("in a comment") << u"<!-- <img src=\"%1\" width=1 height=1> -->"_s.arg(t) << 0;
    // Text to the engine here, markup to it inside svg or math: handled either way.
    QTest::newRow("in a title") << u"<title><img src=\"%1\" width=1 height=1></title>"_s.arg(t) << 1;
    QTest::newRow("in a script") << u"<script>x='<img src=\"%1\" width=1 height=1>'</script>"_s.arg(t) << 1;
    // Inside <mi> the parser accepts HTML, so the first picture does not end the math content. The
    // style after it is therefore a math element, not a style sheet, and the picture in it is real
    // markup. The cid: picture needs no request, which leaves a count of 1.
    QTest::newRow("after a math text point") << u"<math><mi><img src=\"cid:a\"></mi><style><img src=\"%1\" width=1 "
                                                "height=1></style></math>"_s.arg(t)
                                             << 1;
    // An <img> inside svg ends the svg content, which would make the style after it an ordinary
    // style sheet with plain text in it. Once that first picture is taken out, the svg stays open
    // and the text in the style turns into markup. So the second picture has to go as well, giving
    // 2.
    QTest::newRow("taken out where it ended svg content")
            << u"<svg><img src=\"%1\" height=0><style><img src=\"%1/2\" width=1 height=1></style></svg>"_s.arg(t) << 2;
}

void BodyPrepareTest::trackingPictures()
{
    QFETCH(QString, html);
    QFETCH(int, trackers);
    // Tracking pictures go whatever the options are, so one expected count serves all three sets.
    for (const BodyOptions &options : {BodyOptions(), held(), dark()}) {
        const PreparedBody prepared = prepareBody(html, options);
        QCOMPARE(prepared.trackers, trackers);
        if (trackers > 0) {
            // Searched only when something was taken out: pictures that stay may hold these words
            // too, as "/opening-hours.png" does.
            QVERIFY2(!prepared.html.contains(u"t.example"_s) && !prepared.html.contains(u"/open"_s)
                             && !prepared.html.contains(u"pixel"_s),
                     qPrintable(prepared.html));
        }
    }
    // Where nothing was taken out (and nothing else applies), the mail is as it was.
    if (trackers == 0 && !html.contains(u"https://news"_s))
        QCOMPARE(prepareBody(html, held()).html, html);
    if (trackers == 0)
        QCOMPARE(prepareBody(html, {}).html, html);
}

void BodyPrepareTest::heldPicturesKeepTheirPlace()
{
    // The first picture's 600 by 240 becomes a width plus an aspect ratio rather than a fixed
    // height: narrowed to 300px by max-width, the box is 120px tall. The picture's own style
    // follows the box's style, so its display:block wins over inline-block, while its remote
    // background is dropped.
    const QString html =
            u"<p><img src=\"https://news.example/hero.jpg\" width=\"600\" height=\"240\" alt=\"Autumn &amp; markets\""
            " class=\"hero\" style=\"display:block;border:0;background:url(https://news.example/bg.png)\">"
            "<img src=\"cid:logo@shop\" width=\"80\" height=\"20\"><img src=\"data:image/png;base64,iVBO\" alt=\"dot\">"
            "<img srcset=\"https://news.example/a.png 1x, https://news.example/b.png 2x\" height=\"30\">"
            "<img src=\"logo.png\" align=\"right\"><img src=\"https://news.example/side.png\" align=\"left\" width=\"50%\"></p>"_s;
    const PreparedBody prepared = prepareBody(html, held());
    // One each for the hero, the srcset picture and the side picture. Two srcset candidates still
    // make one held picture, and the background address in the hero's style adds nothing. The
    // relative "logo.png" is not treated as remote.
    QCOMPARE(prepared.heldRemote, 3);
    QCOMPARE(prepared.trackers, 0);
    QVERIFY2(!prepared.html.contains(u"news.example"_s), qPrintable(prepared.html));
    // The message's own pictures stay as written.
    QVERIFY(prepared.html.contains(u"<img src=\"cid:logo@shop\" width=\"80\" height=\"20\">"_s));
    QVERIFY(prepared.html.contains(u"<img src=\"data:image/png;base64,iVBO\" alt=\"dot\">"_s));
    QVERIFY(prepared.html.contains(u"<img src=\"logo.png\" align=\"right\">"_s));
    // A box as wide as the picture, as tall by its proportions, with its words.
    QVERIFY(prepared.html.contains(
            u"<span class=\"pm-held hero\" role=\"img\" aria-label=\"Autumn &amp; markets\" title=\"Autumn &amp; markets\" "
            "style=\"display:inline-block;box-sizing:border-box;max-width:100%;overflow:hidden;vertical-align:bottom;"
            "width:600px;aspect-ratio:600/240;display:block;border:0;\">Autumn &amp; markets</span>"_s));
    // A height without a width gives no proportions, so it is written as a plain height. With no
    // alt text the box stays empty.
    QVERIFY(prepared.html.contains(u"height:30px;\"></span>"_s));
    // A percentage width is kept as it is, and align="left" becomes a float so the text still
    // flows around the box.
    QVERIFY(prepared.html.contains(u"width:50%;float:left;\"></span>"_s));
    // With remote content allowed nothing changes.
    const PreparedBody loaded = prepareBody(html, {});
    QCOMPARE(loaded.html, html);
    QCOMPARE(loaded.heldRemote, 0);
}

void BodyPrepareTest::heldRemoteIsCounted_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("count");
    QTest::newRow("cell background") << u"<td background=\"https://x.example/bg.png\">a</td>"_s << 1;
    QTest::newRow("inline style") << u"<div style=\"background:url('https://x.example/y.png')\">a</div>"_s << 1;
    // The @import and the https background make 2. The data: picture travels inside the mail and
    // needs no request.
    QTest::newRow("style sheet") << u"<style>@import \"https://x.example/s.css\";body{background:url(https://x.example/z.png)}"
                                    "p{background:url(data:image/png;base64,AAA)}</style>"_s
                                 << 2;
    QTest::newRow("link and poster") << u"<link rel=stylesheet href=\"http://x.example/a.css\"><video poster=\"https://x.example/p.jpg\"></video>"_s << 2;
    QTest::newRow("svg image") << u"<svg><image href=\"https://x.example/i.png\"/></svg>"_s << 1;
    // A link's href is followed only on a click, so it is not a held load.
    QTest::newRow("nothing remote") << u"<p style=\"color:red\">hi <a href=\"https://x.example/\">there</a></p>"_s << 0;
}

void BodyPrepareTest::heldRemoteIsCounted()
{
    QFETCH(QString, html);
    QFETCH(int, count);
    QCOMPARE(prepareBody(html, held()).heldRemote, count);
}

void BodyPrepareTest::links_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("texts");
    // Address and text are both decoded: "&amp;" becomes "&" in each. In the text, tags vanish and
    // each run of spaces and line breaks shrinks to one space.
    QTest::newRow("text across tags and entities")
            << u"<a href=\"https://a.example/x?a=1&amp;b=2\">Read <b>more</b>\n &amp;   more</a>"_s
            << QStringList{u"https://a.example/x?a=1&b=2"_s} << QStringList{u"Read more & more"_s};
    // Neither a "#top" target nor an <a> without href gets an entry, so they must not use up a
    // number either.
    QTest::newRow("a place in the page is not numbered") << u"<a href=\"#top\">Top</a><a name=x>y</a>"_s
                                                          << QStringList() << QStringList();
    // In the HTML itself the first address is https:\\evil.example\path. Browsers read backslashes
    // as slashes in web addresses and fill in missing ones, so the list has to show the host that
    // a click would really reach.
    QTest::newRow("backslashes and missing slashes as a URL parser reads them")
            << u"<a href=\"https:\\\\evil.example\\path\">a</a><a href=https:evil.example/b>b</a>"_s
            << QStringList{u"https://evil.example/path"_s, u"https://evil.example/b"_s} << QStringList{u"a"_s, u"b"_s};
    // The second <a> closes the first, so "one " is trimmed to "one", and " after" belongs to
    // neither link.
    QTest::newRow("an a inside an a ends it")
            << u"<a href=\"https://1.example\">one <a href=\"https://2.example\">two</a> after</a>"_s
            << QStringList{u"https://1.example"_s, u"https://2.example"_s} << QStringList{u"one"_s, u"two"_s};
    QTest::newRow("unclosed link runs to the end") << u"<p><a href=\"https://x.example\">tail <br>text"_s
                                                  << QStringList{u"https://x.example"_s} << QStringList{u"tail text"_s};
    // An <area> has no content of its own, so its decoded alt text stands in as the visible text.
    QTest::newRow("image map") << u"<map><area href=\"https://m.example\" alt=\"Map &amp; more\"></map>"_s
                               << QStringList{u"https://m.example"_s} << QStringList{u"Map & more"_s};
    QTest::newRow("spaces and controls around the address")
            << u"<a href=\" \thttps://a.example/\n \">www.a.example</a>"_s << QStringList{u"https://a.example/"_s}
            << QStringList{u"www.a.example"_s};
    QTest::newRow("mailto and script") << u"<a href=\"mailto:a@b.example\">write</a><a href=\"javascript:x()\">run</a>"_s
                                       << QStringList{u"mailto:a@b.example"_s, u"javascript:x()"_s}
                                       << QStringList{u"write"_s, u"run"_s};
}

void BodyPrepareTest::links()
{
    QFETCH(QString, html);
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, texts);
    const PreparedBody prepared = prepareBody(html, {});
    // Two parallel lists let one comparison cover number, order and content of the links.
    QStringList gotAddresses, gotTexts;
    for (const BodyLink &link : prepared.links) {
        gotAddresses << link.address;
        gotTexts << link.text;
    }
    QCOMPARE(gotAddresses, addresses);
    QCOMPARE(gotTexts, texts);
    // The document names only the link's number.
    for (qsizetype i = 0; i < addresses.size(); ++i)
        QVERIFY(prepared.html.contains(u"href=\"?pm-link=%1\""_s.arg(i)));
    for (const QString &address : std::as_const(addresses))
        QVERIFY2(!prepared.html.contains(address), qPrintable(prepared.html));
}

void BodyPrepareTest::linkIndexNamesOnlyThisDocument()
{
    const QUrl document(u"pellmora-body://message/7"_s);
    // The href is only a query, so resolving it keeps the document's scheme, host and path and
    // adds the number, which must come back as 3.
    QCOMPARE(linkIndex(document.resolved(QUrl(linkHref(3))), document), 3);
    // A different message, a foreign scheme, a value that is not a number and an address with no
    // query all give -1. Zero could not serve as "none", since links are numbered from 0.
    QCOMPARE(linkIndex(QUrl(u"pellmora-body://message/6?pm-link=3"_s), document), -1);
    QCOMPARE(linkIndex(QUrl(u"https://message/7?pm-link=3"_s), document), -1);
    QCOMPARE(linkIndex(QUrl(u"pellmora-body://message/7?pm-link=x"_s), document), -1);
    QCOMPARE(linkIndex(document, document), -1);
    // The text of a long link is cut, the link kept.
    const PreparedBody prepared = prepareBody(u"<a href=\"https://x.example\">"_s + QString(5000, u'w') + u"</a>"_s, {});
    QCOMPARE(prepared.links.size(), 1);
    // This tests the cut only while kMaxLinkText stays below the 5000 characters put in; raise
    // both together.
    QCOMPARE(prepared.links.first().text.size(), kMaxLinkText);
}

void BodyPrepareTest::darkScheme_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("declares");
    QTest::newRow("meta light dark") << u"<meta name=\"color-scheme\" content=\"light dark\">"_s << true;
    QTest::newRow("meta light only") << u"<meta name=\"color-scheme\" content=\"light only\"><p>dark</p>"_s << false;
    QTest::newRow("older meta") << u"<meta name=\"supported-color-schemes\" content=\"light dark\">"_s << true;
    // CSS property names ignore case, so the match has to as well.
    QTest::newRow("property") << u"<style>:root{Color-Scheme: light dark}</style>"_s << true;
    // The word "dark" occurs here only as a class name. The value of color-scheme decides, not the
    // word appearing somewhere in the sheet.
    QTest::newRow("property light, dark elsewhere") << u"<style>:root{color-scheme:light}.dark{color:#000}</style>"_s
                                                    << false;
    QTest::newRow("media rule") << u"<style>@media (prefers-color-scheme: dark){body{background:#000}}</style>"_s << true;
    QTest::newRow("light media rule") << u"<style>@media (prefers-color-scheme:light){body{color:#000}}</style>"_s << false;
    QTest::newRow("plain newsletter") << u"<body style=\"background:#fff\"><p>Dark chocolate</p></body>"_s << false;
}

void BodyPrepareTest::darkScheme()
{
    QFETCH(QString, html);
    QFETCH(bool, declares);
    // Asked directly first, then through prepareBody, where the two flags exclude each other: a
    // mail is shown in its own dark design or gets darkened, never both.
    QCOMPARE(darkmail::declaresDarkScheme(html), declares);
    const PreparedBody prepared = prepareBody(html, dark());
    QCOMPARE(prepared.ownDark, declares);
    QCOMPARE(prepared.darkened, !declares);
}

void BodyPrepareTest::darkenedColours_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("roles"); // each #rrggbb of the result, in order: "bg", "text" or "border"
    // Seven colours go in, one as a name, one without "#" and some with three digits. Each has to
    // come out as #rrggbb, or the count and the positions of the roles no longer fit.
    QTest::newRow("attributes") << u"<body bgcolor=\"#ffffff\" text=black link=\"0000ee\"><font color=\"#333\">a</font>"
                                   "<table bgcolor=white bordercolor=\"#ddd\"><tr><td bgcolor=\"#b5542c\">b</td></tr></table>"_s
                                << QStringList{u"bg"_s, u"text"_s, u"text"_s, u"text"_s, u"bg"_s, u"border"_s, u"bg"_s};
    QTest::newRow("inline styles") << u"<td style=\"background-color:#F4F1EC;color:rgb(43,43,43);border-bottom:1px solid #eee\">x</td>"_s
                                   << QStringList{u"bg"_s, u"text"_s, u"border"_s};
    QTest::newRow("button, white text on colour")
            << u"<a style=\"background:#b5542c;color:#fff;padding:10px 18px\" href=\"https://x.example\">Get it</a>"_s
            << QStringList{u"bg"_s, u"text"_s};
    // Both gradient stops are backgrounds, so one declaration yields two entries.
    QTest::newRow("gradient, hsl and names") << u"<div style=\"background:linear-gradient(#ffffff, hsl(40, 30%, 90%));"
                                                "color:dimgray !important\">x</div>"_s
                                             << QStringList{u"bg"_s, u"bg"_s, u"text"_s};
    // Colours are found inside a nested media block too, and the colon in the selector "a:hover"
    // must not be taken for the start of a value.
    QTest::newRow("style sheet") << u"<style>@media screen and (max-width:600px){.a{color:#000000}}"
                                    ".b{background:white;border:1px solid #cccccc}a:hover{color:navy}</style>"_s
                                 << QStringList{u"text"_s, u"bg"_s, u"border"_s, u"text"_s};
}

void BodyPrepareTest::darkenedColours()
{
    QFETCH(QString, html);
    QFETCH(QStringList, roles);
    const PreparedBody prepared = prepareBody(html, dark());
    QVERIFY(prepared.darkened);
    const QList<QColor> colours = hexColours(prepared.html);
    // Compared before the loop, which indexes roles by the position of each colour.
    QCOMPARE(colours.size(), roles.size());
    for (qsizetype i = 0; i < colours.size(); ++i) {
        // Colours read back from text have whole channel values from 0 to 255, so their lightness
        // can land slightly off a limit. The half point of slack below allows for that.
        const double l = darkmail::lightness(colours[i]);
        if (roles[i] == u"bg")
            QVERIFY2(l <= darkmail::kBackgroundMaxL + 0.5, qPrintable(colours[i].name()));
        else if (roles[i] == u"text")
            QVERIFY2(l >= darkmail::kTextMinL - 0.5, qPrintable(colours[i].name()));
        else
            QVERIFY2(l >= 19 && l <= 61, qPrintable(colours[i].name()));
    }
    // The rest of the mail is as it was.
    QVERIFY(prepared.html.contains(u"x"_s));
}

// The promise behind the bands: whatever the pair of colours a mail uses
// for text and background, the darkened pair keeps a contrast of 4.5:1.
void BodyPrepareTest::everyPairKeepsItsContrast()
{
    // Both start at the far end of the lightness scale, so the search can only move them towards
    // the worst case.
    double darkestText = 100, lightestBackground = 0;
    QColor text, background;
    // Steps of 15 reach both 0 and 255, giving 18 values per channel and 18 * 18 * 18 = 5832
    // colours.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                const QColor c(r, g, b);
                const QColor t = darkmail::mapColour(c, darkmail::Role::Text);
                const QColor bg = darkmail::mapColour(c, darkmail::Role::Background);
                // The inner assignment stores the colour along with its lightness, so the final
                // contrast is measured on that same colour.
                if (darkmail::lightness(t) < darkestText)
                    darkestText = darkmail::lightness(text = t);
                if (darkmail::lightness(bg) > lightestBackground)
                    lightestBackground = darkmail::lightness(background = bg);
            }
        }
    }
    // Contrast shrinks as text gets darker or its background lighter. The darkest text on the
    // lightest background is thus the worst of all sampled pairs, and one comparison stands for
    // 5832 * 5832 of them.
    const double worst = darkmail::contrast(text, background);
    QVERIFY2(worst >= 4.5, qPrintable(u"%1 on %2: %3"_s.arg(text.name(), background.name()).arg(worst)));
    // Hue survives: a red button stays red, only darker.
    const QColor red = darkmail::mapColour(QColor(0xc4, 0x31, 0x4b), darkmail::Role::Background);
    // The source is 196, 49, 75, so red starts at four times green. More than twice has to remain.
    QVERIFY(red.red() > red.green() * 2);
    // Urls and keywords are left alone.
    QCOMPARE(darkmail::mapValue(u"url(\"https://x.example/#fff.png\") transparent inherit currentColor"_s,
                                darkmail::Role::Background),
             u"url(\"https://x.example/#fff.png\") transparent inherit currentColor"_s);
}

void BodyPrepareTest::ownDarkDesignIsUsed()
{
    const QString html = u"<style>@media (prefers-color-scheme: dark){body{background:#111;color:#eee}}"
                         "@media screen and (prefers-color-scheme:light){body{background:#fff}}</style>"
                         "<p style=\"color:#222\">x</p>"_s;
    const PreparedBody prepared = prepareBody(html, dark());
    QVERIFY(prepared.ownDark);
    QVERIFY(!prepared.darkened);
    // The engine always reports a light preference: the mail's dark rules are made to apply.
    QVERIFY2(prepared.html.contains(u"@media (min-width:0px){body{background:#111;color:#eee}}"_s), qPrintable(prepared.html));
    // A width is never below zero, so this condition never holds and the light rules stay off. The
    // "screen and" part is kept, as only the colour preference is exchanged.
    QVERIFY(prepared.html.contains(u"@media screen and (max-width:-1px){body{background:#fff}}"_s));
    // Inline colours also stay as written, since a mail with its own dark design is not darkened.
    QVERIFY(prepared.html.contains(u"<p style=\"color:#222\">x</p>"_s));
    // In the light theme the mail is left exactly as it is.
    QCOMPARE(prepareBody(html, {}).html, html);
}

// Broken and hostile markup comes through without loss and without the
// pass reading past what it should.
void BodyPrepareTest::hostileMarkupStaysIntact()
{
    const QStringList inputs{
            u"<img src=\"https://t.example/p width=1"_s, // ends inside a quoted value
            u"<a href='https://x.example'"_s,           // ends inside a tag
            u"<!-- never closed <img src=https://t.example/p width=1>"_s,
            u"<style>p{color:#000"_s,
            u"<style>/* never closed"_s,
            u"&#xFFFFFFFFFF; &#0; &#x110000; &amp &ampx &"_s,
            u"<<<>>></></ a><a/><a\"b\"=c>"_s,
            u"<div style=\"color:rgb(1,2\">x</div>"_s,
            u"<plaintext><img src=https://t.example/p width=1>"_s,
    };
    // No exact output is fixed for these; each call has to return and give back something, under
    // all three option sets.
    for (const QString &input : inputs) {
        for (const BodyOptions &options : {BodyOptions(), held(), dark()}) {
            const PreparedBody prepared = prepareBody(input, options);
            QVERIFY(!prepared.html.isEmpty());
        }
    }
    // Numbers that are zero or beyond the Unicode range become U+FFFD. A name without its
    // semicolon is decoded at the end of the text, as in "&lt", but not when a letter follows, so
    // "&ampx" stays as it is.
    QCOMPARE(html::decodeEntities(u"&#xFFFFFFFFFF;&#0;&#65;&amp;&ampx&lt"_s), u"\uFFFD\uFFFDA&&ampx<"_s);
}

// Style text that a markup reader would take for tags: colour words glued
// to "<" are tag names there, and rewriting them would end that tag early and
// open the picture behind it. A second pass finds nothing more to take out.
void BodyPrepareTest::darkeningOpensNoTag_data()
{
    QTest::addColumn<QString>("html");
    // A tag name runs on to a space, "/" or ">", so a markup reader sees "<white<img" as one odd
    // tag. With a hex colour in place of "white" it would read "<#", which opens no tag, and
    // "<img" behind it would become a real picture of height 0.
    QTest::newRow("after a picture") << u"<style>{background:<img src=\"http:\"\"><white<img src=http: height=0"_s;
    QTest::newRow("after a link") << u"<style>{background:<a href=\u0001\"><blue<img src=http:pixel"_s;
    QTest::newRow("function") << u"<style>{background:<img src=\"http:\"\"><rgb(1,2,3)<img src=http: height=0"_s;
    // The reverse case: "<#" opens no tag as it stands, but a replacement starting with a letter
    // would.
    QTest::newRow("hex") << u"<style><a href=\u007f\">{Background:<#90a0 h=\"<O n=\"><img src=http:pixel"_s;
    QTest::newRow("hex before a comment") << u"<style><a href=\u007f\">{Background:<#90a0<!--n><img src=http:pixel"_s;
}

void BodyPrepareTest::darkeningOpensNoTag()
{
    QFETCH(QString, html);
    // Held pictures are rewritten into boxes, which changes the markup in another way, so both
    // settings are tried.
    for (bool remote : {true, false}) {
        BodyOptions options = dark();
        options.remoteContent = remote;
        const PreparedBody first = prepareBody(html, options);
        // The output goes through the same pass again with the same options. A tracker found now
        // would be one that the first pass itself had brought to life.
        QCOMPARE(prepareBody(first.html, options).trackers, 0);
    }
}

// Starts the tests without an application object, which is enough for work on strings and colours;
// a test that needs widgets would need another main.
QTEST_APPLESS_MAIN(BodyPrepareTest)
#include "tst_bodyprepare.moc"

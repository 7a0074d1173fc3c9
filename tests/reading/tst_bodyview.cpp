// Hostile mail in the real body view: a loopback listener records every
// request the page makes, and only the loads the policy allows may reach it.
#include "reading/bodyengine.h"

#ifdef PELLMORA_WEBENGINE

#include "confirmdialog.h"
#include "reading/linkbubble.h"
#include "reading/messagebody.h"
#include "requestrecorder.h"
#include "theme.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineScript>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using Request = RequestRecorder::Request;
using Recorder = RequestRecorder;

// A body view of its own for one document, with counting handlers.
struct Viewer
{
    explicit Viewer(std::optional<QString> html, QString body = QString(), MessageBody::Look look = {})
        : view(std::move(html), std::move(body), [this](const QString &address) { mailto << address; }, nullptr,
               [this](const QUrl &url) { opened << url; }, look)
    {
        view.resize(800, 600);
    }
    bool showAndLoad()
    {
        view.show();
        if (finished.isEmpty() && !finished.wait(30000))
            return false;
        return finished.first().first().toBool();
    }
    // Runs a script in the app's own world (the mail's scripts stay off) and
    // gives back what it returns as text.
    QString evaluate(const QString &script)
    {
        std::optional<QString> result;
        view.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                   [&result](const QVariant &v) { result = v.toString(); });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
            return u"(no answer)"_s;
        return *result;
    }
    // Clicks the middle of the first link until the page takes the click.
    bool clickLink(const QSignalSpy &decided)
    {
        if (!QTest::qWaitForWindowExposed(&view) || !QTest::qWaitFor([&] { return view.webView()->focusProxy(); }, 20000))
            return false;
        QWidget *target = view.webView()->focusProxy();
        const qsizetype before = decided.count();
        // Clicks close together would read as a double click.
        for (int attempt = 0; attempt < 60 && decided.count() == before; ++attempt) {
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(100, 100));
            QTest::qWaitFor([&] { return decided.count() > before; }, 300);
        }
        return decided.count() > before;
    }

    QList<QUrl> opened;
    QStringList mailto;
    MessageBody view;
    // Made before the event loop runs again, so the first load is never missed.
    QSignalSpy finished{&view, &MessageBody::loadFinished};
};

MessageBody::Look heldBack()
{
    MessageBody::Look look;
    look.remoteContent = false;
    return look;
}

} // namespace

class BodyViewTest : public QObject
{
    Q_OBJECT

private slots:
    void hostileDocumentLoadsOnlyWhatIsAllowed_data();
    void hostileDocumentLoadsOnlyWhatIsAllowed();
    void clicksFollowThePolicy_data();
    void clicksFollowThePolicy();
    void reloadsOnlyOnNewInputs();
    void newMessageStartsAtTheTop();
    void darkPages_data();
    void darkPages();
    void remoteContentHeldBack();
    void trackersNeverLoad();
    void hoverShowsTheRealAddress();
    void deceptiveLinkAsksFirst();

private:
    // Waits until the listener got `path` (a picture the policy allows):
    // the loads asked before it have arrived too.
    bool sentinel(const QString &path);
    Recorder m_recorder;
    int m_row = 0;
};

// In the first row even the picture inside <noscript> must arrive. A browser reads that content as
// elements only when scripts are off, so its request shows that they are.
void BodyViewTest::hostileDocumentLoadsOnlyWhatIsAllowed_data()
{
    QTest::addColumn<QString>("html");
    // "@" stands for the listener; paths starting "ok-" are loads the policy
    // allows (pictures over http), everything else must never arrive.
    QTest::newRow("scripts") << uR"x(<script>new Image().src="@/script-inline";document.write('<img src="@/script-write">')</script>
<script src="@/script-src.js"></script><script type="module" src="@/script-module.js"></script>
<script defer src="data:text/javascript,new Image().src='@/script-data'"></script>
<noscript><img src="@/ok-noscript"></noscript>)x"_s;
    // A picture that cannot be loaded is what would set off onerror, and the onload handlers would
    // fire without any help from the user.
    QTest::newRow("event handlers") << uR"x(<body onload="new Image().src='@/onload'">
<img src="missing.png" onerror="new Image().src='@/onerror'"><svg onload="new Image().src='@/svg-onload'"></svg>
<div onmouseover="new Image().src='@/hover'" style="height:400px">x</div></body>)x"_s;
    // The <image> inside the drawing counts as a picture and may load. A drawing used as the
    // source of an <img> may not fetch anything itself, so svg-in-img must stay away.
    QTest::newRow("svg") << uR"x(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
<script>new Image().src="@/svg-script"</script><image href="@/ok-svg-image" width="5" height="5"/>
<foreignObject><iframe src="@/svg-iframe"></iframe></foreignObject></svg>
<img src="data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg'%3E%3Cimage href='@/svg-in-img'/%3E%3C/svg%3E">)x"_s;
    // A data: frame could appear without any request of its own. The phrase "Framed words" gives
    // it away, as the test searches the page text for it.
    QTest::newRow("javascript and data frames") << uR"x(<iframe src="javascript:new Image().src='@/js-iframe'"></iframe>
<iframe src="data:text/html,<p>Framed words</p><img src='@/data-iframe'>"></iframe>
<object data="data:text/html,<img src='@/data-object'>"></object>
<a href="javascript:new Image().src='@/js-link'">x</a>)x"_s;
    QTest::newRow("frames and objects") << uR"x(<iframe src="@/iframe"></iframe><iframe srcdoc="<p>Framed words</p><img src='@/srcdoc-img'><img src='@/srcdoc-img-2'>"></iframe>
<object data="@/object"></object><embed src="@/embed"><object type="image/png" data="@/object-image"></object>
<frameset><frame src="@/frame"></frameset>)x"_s;
    // Style rules of the page do not reach into a shadow tree, so the document's rule against
    // backgrounds on pictures cannot cover these two. Their requests must be missing all the same.
    QTest::newRow("frames in shadow trees") << uR"x(<div><template shadowroot="open"><iframe srcdoc="<p>Framed words</p><img src='@/open-srcdoc'>"></iframe>
<img alt="" style="background-image:url('@/open-bg');width:9px;height:9px"></template></div>
<div><template shadowroot="closed"><iframe srcdoc="<p>Framed words</p><img src='@/closed-srcdoc'>"></iframe>
<img alt="" style="background-image:url('@/closed-bg');width:9px;height:9px"></template></div>)x"_s;
    // If the base were honoured, relative.png would be asked for as /base/relative.png under the
    // row's prefix. That does not start with "ok-", so it would count as refused.
    QTest::newRow("base href and target") << uR"x(<base href="@/base/"><base target="_blank"><img src="relative.png">
<a href="relative-link">x</a><img src="@/ok-absolute">)x"_s;
    QTest::newRow("forms") << uR"x(<form action="@/form" method="post"><input name="a" value="b" autofocus>
<button type="submit">Go</button></form><form action="@/form-get"><input type="submit" formaction="@/formaction"></form>)x"_s;
    // A browser fetches a font or list picture only when something uses it, hence the paragraph
    // and the list. The sheet and font over http are refused, while backgrounds and list pictures
    // count as images and may load. The file: and ftp: addresses do not lead to the listener; the
    // table in tst_bodydocument covers them.
    QTest::newRow("css over every scheme") << uR"x(<style>@import url("@/import.css");@import "data:text/css,p{}";
@font-face{font-family:evil;src:url("@/font-http.woff")}
body{background-image:url("@/ok-css-background")}ul{list-style-image:url("@/ok-list-image")}
p{font-family:evil}</style><link rel="stylesheet" href="@/link-style.css">
<p>text</p><ul><li>item</li></ul><div style="background:url('file:///etc/hostname')">f</div>
<div style="background:url('ftp://127.0.0.1/ftp')">g</div>)x"_s;
    // These links ask for fetches that no visible element needs, so a request could arrive
    // although the page looks unchanged.
    QTest::newRow("link rel") << uR"x(<link rel="prefetch" href="@/prefetch"><link rel="preload" as="script" href="@/preload-script">
<link rel="preload" as="style" href="@/preload-style.css"><link rel="preload" as="fetch" href="@/preload-fetch">
<link rel="dns-prefetch" href="//dns-prefetch.invalid"><link rel="prerender" href="@/prerender">
<link rel="icon" href="@/favicon.ico"><link rel="manifest" href="@/manifest"><link rel="modulepreload" href="@/modulepreload">)x"_s;
    // The engine asks to follow a refresh (as a redirect) only after a timer
    // it may hold back while the page seems hidden; whenever it asks, the
    // page refuses, so neither the request nor an opener call may happen.
    QTest::newRow("meta refresh") << uR"x(<meta http-equiv="refresh" content="0;url=@/refresh"><p>hello</p>)x"_s;
    // This makes no web request; a wrong decision would show in the viewer's mailto list.
    QTest::newRow("meta refresh to mailto") << uR"x(<meta http-equiv="refresh" content="0;url=mailto:a@b.example">)x"_s;
    // The poster is a picture and may come over http; the video, audio and track files are media
    // and may not.
    QTest::newRow("media over http") << uR"x(<video src="@/video" autoplay muted poster="@/ok-poster"></video>
<audio src="@/audio" autoplay></audio><video><source src="@/video-source"><track src="@/track"></video>)x"_s;
    // The message's rules are stronger than the document's own: an inline !important beats one in
    // a style sheet, and "#header" beats "[id=header]". The requests must be missing even so. The
    // second element with the id "header" is covered too, while other elements keep their
    // backgrounds.
    QTest::newRow("background on pictures and header") << uR"x(<img src="@/ok-picture" style="background-image:url('@/bg-img')!important">
<div id="header" style="background-image:url('@/bg-header')!important;height:40px">h</div>
<style>#header{background:url("@/bg-header-sheet")!important}img.hero{background-image:url("@/bg-img-sheet")!important}</style>
<p id="header">second header</p><img class="hero" src="@/ok-hero"><img src="@/ok-short" style="background:url('@/bg-img-short')!important">
<p style="background-image:url('@/ok-background')">other elements may have one</p>)x"_s;
    // Grows past 2300000 characters, all ASCII and so one byte each, which is above the 2097152
    // bytes the test checks. QWebEnginePage::setHtml cannot show content over 2 MB, so this size
    // shows that the body is not bound by that limit.
    QString huge = u"<table width=\"600\">"_s;
    const QString row = u"<tr><td>Weekly deals on everything you never needed, now at a price.</td></tr>\n"_s;
    while (huge.size() < 2'300'000)
        huge += row;
    QTest::newRow("over 2 MB") << huge + u"</table><script>new Image().src='@/huge-script'</script>"_s;
    // The picture sits inside 20000 open elements, so it is asked for only if parsing gets all the
    // way down.
    QTest::newRow("deeply nested") << u"<div>"_s.repeated(20000) + u"<img src=\"@/ok-deep\"><script>new Image().src='@/deep-script'</script>"_s
            + u"</div>"_s.repeated(20000);
}

void BodyViewTest::hostileDocumentLoadsOnlyWhatIsAllowed()
{
    QFETCH(QString, html);
    // Every row has its own paths, so nothing comes from a cache.
    const QString prefix = u"/r%1/"_s.arg(++m_row);
    html.replace(u"@/"_s, m_recorder.base() + prefix);
    // A last picture shows the whole document was read.
    html += u"<img src=\"@/ok-end\">"_s.replace(u"@/"_s, m_recorder.base() + prefix);
    // The expected paths are read from the html itself, so a new row needs no list of its own. The
    // pattern takes small letters and hyphens only: a name like "ok-pic2" would be expected as
    // "ok-pic" and never be found.
    QStringList expected;
    static const QRegularExpression allowed(uR"x((/r\d+/ok-[a-z-]+))x"_s);
    for (auto it = allowed.globalMatch(html); it.hasNext();)
        expected << it.next().captured(1);
    expected.removeDuplicates();
    if (QByteArray(QTest::currentDataTag()) == "over 2 MB")
        QVERIFY(html.toUtf8().size() > 2 * 1024 * 1024);

    // From here on a path with another row's prefix counts as refused as well.
    m_recorder.requests.clear();
    Viewer viewer(html);
    QVERIFY(viewer.showAndLoad());
    // The load event waits for every picture, so all that was asked is in.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(expected.begin(), expected.end(),
                    [&](const QString &path) {
                        return std::any_of(m_recorder.requests.begin(), m_recorder.requests.end(),
                                           [&](const Request &r) { return r.path == path; });
                    }),
        20000);
    // Nothing else arrives, however it was asked for.
    QStringList refused;
    // The wait above proved that the allowed loads came; this loop proves that nothing else did.
    // No request may name the page it came from or bring back the cookie set by earlier answers.
    for (const Request &request : std::as_const(m_recorder.requests)) {
        if (!request.path.startsWith(prefix + u"ok-"_s))
            refused << request.path;
        QVERIFY2(request.method == "GET", request.method.constData());
        for (const QByteArray &line : request.headerLines) {
            QVERIFY2(!line.startsWith("referer:"), line.constData());
            QVERIFY2(!line.startsWith("cookie:"), line.constData());
        }
    }
    // Joined into one string, so a failure prints every path that should not have come.
    QCOMPARE(refused.join(u' '), QString());
    QCOMPARE(viewer.opened, QList<QUrl>());
    QCOMPARE(viewer.mailto, QStringList());
    // No frame document is shown either (the page text includes every frame's).
    std::optional<QString> text;
    // The text arrives later through the callback. The optional tells "no answer yet" from an
    // answer that is empty.
    viewer.view.page()->toPlainText([&text](const QString &t) { text = t; });
    QTRY_VERIFY_WITH_TIMEOUT(text.has_value(), 20000);
    QVERIFY(!text->contains(u"Framed words"_s));
}

void BodyViewTest::clicksFollowThePolicy_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("mailto");
    QTest::addColumn<NavigationAction>("action");
    // A block 500 pixels high and as wide as the page, so a click at (100, 100) hits the link.
    const QString a = u"<a style=\"display:block;height:500px\" "_s;
    QTest::newRow("web link") << a + u"href=\"https://example.com/x?y=1\">go</a>"_s << u"https://example.com/x?y=1"_s
                              << QString() << NavigationAction::OpenExternally;
    // A link with this target asks the engine for a new window instead of moving the page, and
    // must still end in the same decision.
    QTest::newRow("target _blank") << a + u"target=\"_blank\" href=\"https://example.com/blank\">go</a>"_s
                                   << u"https://example.com/blank"_s << QString() << NavigationAction::OpenExternally;
    QTest::newRow("base target _blank") << u"<base target=\"_blank\">"_s + a + u"href=\"http://example.com/b\">go</a>"_s
                                        << u"http://example.com/b"_s << QString() << NavigationAction::OpenExternally;
    QTest::newRow("mailto with subject") << a + u"href=\"mailto:ann@example.com?subject=Hello\">mail</a>"_s << QString()
                                         << u"ann@example.com"_s << NavigationAction::Compose;
    QTest::newRow("mailto, new window") << a + u"target=\"_blank\" href=\"mailto:bo@example.com\">mail</a>"_s << QString()
                                        << u"bo@example.com"_s << NavigationAction::Compose;
    // Nothing opens here, but the decision is still signalled, which tells a refused click from
    // one that never reached the page.
    QTest::newRow("custom scheme") << a + u"href=\"myapp://do\">x</a>"_s << QString() << QString()
                                   << NavigationAction::Refuse;
}

void BodyViewTest::clicksFollowThePolicy()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);
    QFETCH(QString, mailto);
    QFETCH(NavigationAction, action);
    Viewer viewer(link);
    // Made before the page loads, so a decision taken during loading would be counted and fail the
    // check for zero below.
    QSignalSpy decided(viewer.view.page(), &BodyPage::navigationDecided);
    QVERIFY(viewer.showAndLoad());
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.view));
    // The web view does not handle the mouse itself but passes input to an inner widget, its focus
    // proxy, which may appear only some time after loading. Clicks must go to that widget.
    QTRY_VERIFY_WITH_TIMEOUT(viewer.view.webView()->focusProxy(), 20000);
    QWidget *target = viewer.view.webView()->focusProxy();
    QVERIFY(target);
    // Nothing opens by viewing alone.
    QCOMPARE(decided.count(), 0);
    // The first clicks may come before the page can be hit; each click is
    // decided once at most.
    int clicks = 0;
    // The condition is evaluated again and again with events handled in between, and clicks once
    // more each time until a decision arrives.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (decided.isEmpty()) {
                QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(100, 100));
                ++clicks;
            }
            return !decided.isEmpty();
        }(),
        20000);
    // Several clicks may be under way when the first decision comes. After three clicks, one to
    // three decisions are right, but not four.
    QVERIFY(decided.count() <= clicks);
    // The action is the last argument of the signal, and it must be the same for each click that
    // counted.
    for (const QList<QVariant> &decision : std::as_const(decided))
        QCOMPARE(decision.last().value<NavigationAction>(), action);
    // Exactly one call per decision: two decided clicks on a web link mean the same address twice,
    // and an empty column means no call at all.
    QCOMPARE(viewer.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>(decided.count(), QUrl(opened)));
    QCOMPARE(viewer.mailto, mailto.isEmpty() ? QStringList() : QStringList(decided.count(), mailto));
}

// Equal inputs keep the page; a new body reloads it in place; the theme
// alone never reloads.
void BodyViewTest::reloadsOnlyOnNewInputs()
{
    Viewer viewer(std::nullopt, u"first"_s);
    QVERIFY(viewer.showAndLoad());
    // A new load gives the page a new address, so comparing addresses shows whether it was loaded
    // again.
    const QUrl first = viewer.view.page()->url();
    const QString document = viewer.view.loadedDocument();
    QVERIFY(document.contains(u"<div class=\"pm-plain\">first</div>"_s));

    // Switches to the other theme before passing equal inputs, so both the unchanged body and the
    // new palette have a chance to cause a reload.
    selectPalette(!isDark());
    viewer.view.setInputs(std::nullopt, u"first"_s, {});
    QCOMPARE(viewer.view.page()->url(), first);
    QCOMPARE(viewer.view.loadedDocument(), document);
    selectPalette(false);

    // A new document keeps the page's renderer process: starting one per
    // message opened costs more than the load itself.
    const qint64 process = viewer.view.page()->renderProcessPid();
    // A new spy, because the viewer's own already holds the signal of the first load.
    QSignalSpy finished(&viewer.view, &MessageBody::loadFinished);
    viewer.view.setInputs(std::nullopt, u"second"_s, {});
    QVERIFY(finished.wait(20000));
    QVERIFY(viewer.view.page()->url() != first);
    QCOMPARE(viewer.view.page()->renderProcessPid(), process);
    QVERIFY(viewer.view.loadedDocument().contains(u"<div class=\"pm-plain\">second</div>"_s));
}

// Another message with the very same document starts at its top, not where
// the reader left the previous one.
void BodyViewTest::newMessageStartsAtTheTop()
{
    QString lines;
    for (int i = 0; i < 300; ++i)
        lines += u"line %1\n"_s.arg(i);
    Viewer viewer(std::nullopt, lines);
    QVERIFY(viewer.showAndLoad());
    viewer.view.page()->runJavaScript(u"window.scrollTo(0, 2000)"_s, QWebEngineScript::ApplicationWorld);
    QTRY_VERIFY_WITH_TIMEOUT(viewer.view.page()->scrollPosition().y() > 100, 10000);

    // The same message again (a refresh) keeps the place.
    const QUrl shown = viewer.view.page()->url();
    viewer.view.setInputs(std::nullopt, lines, {});
    QCOMPARE(viewer.view.page()->url(), shown);

    QSignalSpy finished(&viewer.view, &MessageBody::loadFinished);
    viewer.view.setInputs(std::nullopt, lines, {}, true);
    QVERIFY(finished.wait(20000));
    QTRY_COMPARE_WITH_TIMEOUT(viewer.view.page()->scrollPosition().y(), 0.0, 10000);
}

void BodyViewTest::darkPages_data()
{
    QTest::addColumn<std::optional<QString>>("html");
    QTest::addColumn<bool>("originalColours");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QString>("inDocument");
    QTest::newRow("plain text") << std::optional<QString>() << false << u"dark"_s << QColor(0x1a, 0x23, 0x28)
                                << u"a &lt; b"_s;
    QTest::newRow("light html, darkened") << std::optional<QString>(u"<p style=\"color:#000000\">hi</p>"_s) << false
                                          << u"dark"_s << QColor(0x1a, 0x23, 0x28) << u"<p style=\"color:#"_s;
    QTest::newRow("light html, original colours") << std::optional<QString>(u"<p style=\"color:#000000\">hi</p>"_s)
                                                  << true << u"light"_s << QColor(Qt::white)
                                                  << u"<p style=\"color:#000000\">hi</p>"_s;
    QTest::newRow("its own dark design")
            << std::optional<QString>(u"<meta name=\"color-scheme\" content=\"light dark\"><p style=\"color:#000000\">hi</p>"_s)
            << false << u"dark"_s << QColor(0x1a, 0x23, 0x28) << u"<p style=\"color:#000000\">hi</p>"_s;
}

// In the dark theme plain text and HTML mail both read dark; HTML in its
// original colours shows on white as it was written.
void BodyViewTest::darkPages()
{
    QFETCH(std::optional<QString>, html);
    QFETCH(bool, originalColours);
    QFETCH(QString, scheme);
    QFETCH(QColor, background);
    QFETCH(QString, inDocument);
    selectPalette(true);
    MessageBody::Look look;
    look.originalColours = originalColours;
    Viewer viewer(html, u"a < b"_s, look);
    const bool loaded = viewer.showAndLoad();
    selectPalette(false);
    QVERIFY(loaded);
    QVERIFY(viewer.view.loadedDocument().contains(u"content=\"%1\""_s.arg(scheme)));
    QVERIFY2(viewer.view.loadedDocument().contains(inDocument), qPrintable(viewer.view.loadedDocument().right(300)));
    QCOMPARE(viewer.view.page()->backgroundColor(), background);
    QCOMPARE(viewer.view.report().dark, html && !originalColours);
    if (html && !originalColours && scheme == u"dark" && !html->contains(u"color-scheme"_s))
        QVERIFY(!viewer.view.loadedDocument().contains(u"color:#000000"_s));
    // The light theme shows every HTML mail as written.
    Viewer light(html, u"a < b"_s, look);
    QVERIFY(light.showAndLoad());
    QCOMPARE(light.view.report().dark, false);
    QVERIFY(light.view.loadedDocument().contains(html ? u"content=\"light\""_s : u"content=\"light\""_s));
}

bool BodyViewTest::sentinel(const QString &path)
{
    Viewer viewer(u"<img src=\"%1%2\">"_s.arg(m_recorder.base(), path));
    if (!viewer.showAndLoad())
        return false;
    return QTest::qWaitFor(
        [&] {
            return std::any_of(m_recorder.requests.begin(), m_recorder.requests.end(),
                               [&](const Request &r) { return r.path == path; });
        },
        20000);
}

// "Ask" for a sender not allowed: nothing of the mail comes from the
// network, whatever asks for it; the mail's own pictures still show, and
// the held ones keep their place.
void BodyViewTest::remoteContentHeldBack()
{
    const QString prefix = u"/held%1/"_s.arg(++m_row);
    QString html = uR"x(<style>@import url("@/import.css");@font-face{font-family:f;src:url("@/font.woff")}
body{background-image:url("@/sheet-bg.png")}p{font-family:f}</style><link rel="stylesheet" href="@/link.css">
<table background="@/table-bg.png"><tr><td style="background:url('@/cell-bg.png')">cell</td></tr></table>
<img id="hero" src="@/hero.png" width="600" height="240" alt="Autumn markets">
<img srcset="@/srcset-1x.png 1x, @/srcset-2x.png 2x"><picture><source srcset="@/source.png"><img src="@/picture.png"></picture>
<video poster="@/poster.png" src="@/video.mp4"></video><input type="image" src="@/input.png">
<svg width="10" height="10"><image href="@/svg-image.png" width="5" height="5"/></svg>
<img id="own" src="data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==" width="1" height="1">
<p>words</p>)x"_s;
    html.replace(u"@/"_s, m_recorder.base() + prefix);
    m_recorder.requests.clear();
    Viewer viewer(html, QString(), heldBack());
    QVERIFY(viewer.showAndLoad());
    QVERIFY(viewer.view.report().heldRemote >= 12);
    QVERIFY(viewer.view.loadedDocument().contains(u"img-src data: cid:"_s));
    QVERIFY(sentinel(prefix + u"ok-after"_s));
    QStringList arrived;
    for (const Request &request : std::as_const(m_recorder.requests))
        if (request.path.startsWith(prefix) && !request.path.endsWith(u"ok-after"_s))
            arrived << request.path;
    QCOMPARE(arrived.join(u' '), QString());
    // The picture's box is as large as the picture would be, with its words.
    const QJsonArray box = QJsonDocument::fromJson(
            viewer.evaluate(u"(() => { const r = document.getElementById('hero').getBoundingClientRect();"
                            " return JSON.stringify([r.width, r.height, document.getElementById('hero').textContent]); })()"_s)
                                                         .toUtf8())
                                   .array();
    QCOMPARE(box.at(0).toDouble(), 600.0);
    QCOMPARE(box.at(1).toDouble(), 240.0);
    QCOMPARE(box.at(2).toString(), u"Autumn markets"_s);
    // The message's own picture is drawn.
    QCOMPARE(viewer.evaluate(u"String(document.getElementById('own').complete && document.getElementById('own').naturalWidth)"_s),
             u"1"_s);
}

// Tracking pictures never load, by size or by address, while the mail's
// other pictures do.
void BodyViewTest::trackersNeverLoad()
{
    const QString prefix = u"/trk%1/"_s.arg(++m_row);
    QString html = uR"x(<img src="@/pixel-by-size.gif" width="1" height="1"><img src="@/hidden.gif" style="display:none">
<img src="@/track/open.php?u=1" width="600" height="20"><img src="@/wf/open?upn=2">
<div style="background-image:url('@/e/o/style-shape')">by style</div>
<img src="@/ok-visible.png" width="60" height="24">)x"_s;
    html.replace(u"@/"_s, m_recorder.base() + prefix);
    m_recorder.requests.clear();
    Viewer viewer(html);
    QVERIFY(viewer.showAndLoad());
    QCOMPARE(viewer.view.report().trackers, 4);
    QVERIFY(sentinel(prefix + u"ok-after"_s));
    QStringList arrived;
    for (const Request &request : std::as_const(m_recorder.requests))
        if (request.path.startsWith(prefix))
            arrived << request.path.sliced(prefix.size());
    arrived.sort();
    QCOMPARE(arrived, (QStringList{u"ok-after"_s, u"ok-visible.png"_s}));
}

void BodyViewTest::hoverShowsTheRealAddress()
{
    Viewer viewer(u"<a style=\"display:block;height:500px\" href=\"https://paypal.com@evil.example/login\">www.paypal.com</a>"_s);
    QVERIFY(viewer.showAndLoad());
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.view));
    QTRY_VERIFY_WITH_TIMEOUT(viewer.view.webView()->focusProxy(), 20000);
    QWidget *target = viewer.view.webView()->focusProxy();
    LinkBubble *bubble = viewer.view.linkBubble();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QTest::mouseMove(target, QPoint(100, 100 + int(bubble->isVisible())));
            return bubble->isVisible();
        }(),
        20000);
    QCOMPARE(bubble->host(), u"evil.example"_s);
    QCOMPARE(bubble->text(), u"https://paypal.com@evil.example/login"_s);
    QCOMPARE(bubble->geometry().bottom(), viewer.view.height() - 1);
    // Off the link it goes.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QTest::mouseMove(target, QPoint(100, 550));
            return !bubble->isVisible();
        }(),
        20000);
}

// A link whose text names another host asks first; Cancel (also Return and
// Escape) opens nothing, "Open anyway" opens it. An honest link opens at once.
void BodyViewTest::deceptiveLinkAsksFirst()
{
    const QString deceptive = u"<a style=\"display:block;height:500px\" href=\"https://evil.example/x\">www.bank.example</a>"_s;
    Viewer viewer(deceptive);
    QSignalSpy decided(viewer.view.page(), &BodyPage::navigationDecided);
    QVERIFY(viewer.showAndLoad());
    const auto dialog = [&] { return viewer.view.findChild<ConfirmDialog *>(u"linkWarning"_s); };
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        QVERIFY(viewer.clickLink(decided));
        QTRY_VERIFY_WITH_TIMEOUT(dialog() && dialog()->isVisible(), 10000);
        QCOMPARE(dialog()->windowTitle(), u"This link goes to evil.example, not www.bank.example."_s);
        QVERIFY(dialog()->cancelButton()->isDefault());
        QTest::keyClick(dialog(), key);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog(), 10000);
        QCOMPARE(viewer.opened, QList<QUrl>());
    }
    // With the keyboard alone: Tab to "Open anyway", Space presses it.
    QVERIFY(viewer.clickLink(decided));
    QTRY_VERIFY_WITH_TIMEOUT(dialog() && dialog()->isVisible(), 10000);
    ConfirmDialog *open = dialog();
    // Without a window manager the page's own focus handling may activate the
    // window under the dialog again (a window manager keeps a modal dialog
    // active): the keys go to the dialog only while it is the active window.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (!open->isActiveWindow()) {
                open->activateWindow();
                return false;
            }
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : open, Qt::Key_Tab);
            return open->confirmButton()->hasFocus();
        }(),
        10000);
    QTest::keyClick(open->confirmButton(), Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(viewer.opened, QList<QUrl>{QUrl(u"https://evil.example/x"_s)}, 10000);

    // A long host is cut in the question from its start: the name that owns it stays.
    const QString longHost = u"www.bank.example.secure-login.account-verification.customer-service.example-one"
                             ".example-two.evil.example"_s;
    Viewer hostile(u"<a style=\"display:block;height:500px\" href=\"https://%1/x\">www.bank.example</a>"_s.arg(longHost));
    QSignalSpy hostileDecided(hostile.view.page(), &BodyPage::navigationDecided);
    QVERIFY(hostile.showAndLoad());
    QVERIFY(hostile.clickLink(hostileDecided));
    const auto question = [&] { return hostile.view.findChild<ConfirmDialog *>(u"linkWarning"_s); };
    QTRY_VERIFY_WITH_TIMEOUT(question() && question()->isVisible(), 10000);
    QVERIFY2(question()->windowTitle().endsWith(u".evil.example, not www.bank.example."_s),
             qPrintable(question()->windowTitle()));
    QTest::keyClick(question(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!question(), 10000);
    QCOMPARE(hostile.opened, QList<QUrl>());

    Viewer honest(u"<a style=\"display:block;height:500px\" href=\"https://www.example.com/x\">example.com</a>"_s);
    QSignalSpy honestDecided(honest.view.page(), &BodyPage::navigationDecided);
    QVERIFY(honest.showAndLoad());
    QVERIFY(honest.clickLink(honestDecided));
    QTRY_COMPARE_WITH_TIMEOUT(honest.opened.value(0), QUrl(u"https://www.example.com/x"_s), 10000);
    QVERIFY(!honest.view.findChild<ConfirmDialog *>(u"linkWarning"_s));
}

int main(int argc, char **argv)
{
    qRegisterMetaType<std::optional<QString>>();
    registerBodyScheme();
    QApplication app(argc, argv);
    BodyViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#else

#include "reading/messagebody.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;

// Without the web engine the plain body shows as selectable text, links inert.
class BodyViewTest : public QObject
{
    Q_OBJECT

private slots:
    void plainTextInstead()
    {
        // Both bodies are given, but only the plain one is shown, and its "<b>" stays as typed
        // instead of being read as markup.
        MessageBody view(u"<a href=\"https://x.y\">x</a>"_s, u"see https://x.y <b>"_s, {});
        view.show();
        auto *text = view.findChild<QPlainTextEdit *>(u"bodyPlainText"_s);
        QVERIFY(text);
        QCOMPARE(text->toPlainText(), u"see https://x.y <b>"_s);
        QVERIFY(text->isReadOnly());
        // The exact flags leave out the two for links, so an address can be selected but not
        // followed.
        QCOMPARE(text->textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // The pointer found above is used again, so new inputs must change the text in the same
        // widget and not replace it.
        view.setInputs(std::nullopt, u"second"_s, {});
        QCOMPARE(text->toPlainText(), u"second"_s);
    }
};

// This build has no page scheme to register first, so the standard main is enough.
QTEST_MAIN(BodyViewTest)

#endif

#include "tst_bodyview.moc"

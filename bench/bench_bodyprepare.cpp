// The body document built with its passes (tracking pictures out, remote
// content held back, links numbered, colours darkened) over large bodies, as
// a ratio to the document built as before (the fixed pieces around the mail)
// measured in the same run: a cold figure (the first build in this process)
// and a warm one (the median of 9), with the resident memory the build adds.
// For scale, the web engine's own load of the new document (nothing in it
// reaches the network).
#include "benchdata.h"
#include "reading/bodydocument.h"
#include "reading/bodyengine.h"
#include "reading/bodyprepare.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>

namespace {

// Nested, unclosed tags with the shapes the passes look at: styles with
// colours, links with addresses as text, tracking pictures, entities.
QString nestedHostile(qsizetype size)
{
    QString html;
    html.reserve(size + 4096);
    for (int i = 0; html.size() < size; ++i)
        html += QStringLiteral("<div style=\"color:#333;background:rgb(250,250,250);border:1px solid #ddd\" bgcolor=#fff>"
                               "<span><a href=\"https://x.example/%1?a=1&amp;b=2\">www.x.example &amp; more</a>"
                               "<img src=\"https://t.example/p/%1\" width=1 height=1><font color=\"#555\">%1</font>")
                        .arg(i);
    return html;
}

// One tag after another that never ends: long attribute lists, quotes left
// open, character references everywhere.
QString attributeSoup(qsizetype size)
{
    QString html;
    html.reserve(size + 4096);
    for (int i = 0; html.size() < size; ++i)
        html += QStringLiteral("<a href='&#104;ttps&colon;//e.example/%1' title=\"&amp;&lt;&gt;&#x41;&bogus;\" x%1=y "
                               "style='color:hsl(10,20%,30%);background:url(\"https://e.example/%1.png\") #fff'>")
                        .arg(i);
    return html;
}

QString newBuild(const QString &html)
{
    BodyOptions options;
    options.remoteContent = false;
    options.darken = true;
    const PreparedBody prepared = prepareBody(html, options);
    DocumentLook look;
    look.dark = look.darkHtml = prepared.darkened || prepared.ownDark;
    look.remoteContent = false;
    look.placeholders = prepared.heldRemote > 0;
    return emailDocument(prepared.html, look);
}

// Until the page's load event: parsing, layout and the first paint.
double engineMs(const QString &document)
{
    BodyPage page({}, {});
    QWebEngineView view;
    view.setPage(&page);
    view.resize(900, 700);
    view.show();
    QEventLoop loop;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    page.loadDocument(document, {}, false);
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

void measure(const char *name, const QString &html)
{
    std::printf("\n%s: %.2f MB of HTML\n", name, html.toUtf8().size() / 1e6);
    qsizetype sink = 0;
    QElapsedTimer timer;
    timer.start();
    sink += emailDocument(html, false).size();
    const double coldReference = timer.nsecsElapsed() / 1e6;
    const double before = residentMb();
    timer.restart();
    QString built = newBuild(html);
    const double cold = timer.nsecsElapsed() / 1e6;
    const double added = residentMb() - before;
    sink += built.size();
    built.clear();

    const double reference = medianMs(9, [] {}, [&] { sink += emailDocument(html, false).size(); });
    const double warm = medianMs(9, [] {}, [&] { sink += newBuild(html).size(); });
    std::printf("%-58s %8.3f ms\n", "reference (cold): the document as before", coldReference);
    std::printf("%-58s %8.3f ms  %6.1fx\n", "with the passes (cold)", cold, cold / coldReference);
    std::printf("%-58s %8.3f ms\n", "reference (warm): the document as before", reference);
    std::printf("%-58s %8.3f ms  %6.1fx\n", "with the passes (warm)", warm, warm / reference);
    std::printf("%-58s %8.1f MB\n", "resident memory the first build added", added);
    const double engine = engineMs(newBuild(html));
    std::printf("%-58s %8.3f ms\n", "for scale: the engine loads the new document", engine);
    std::printf("%-58s %8.3f ms  %6.2fx\n", "the passes (warm) against that load", warm, warm / engine);
    if (sink < 0)
        std::puts("");
}

} // namespace

int main(int argc, char **argv)
{
    registerBodyScheme();
    QApplication app(argc, argv);
    measure("nested hostile tags", nestedHostile(2'100'000));
    measure("attribute soup", attributeSoup(2'100'000));
    measure("newsletter of nested tables", newsletter(1, 2'100'000));
    return 0;
}

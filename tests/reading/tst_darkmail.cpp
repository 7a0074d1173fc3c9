// Mail designed for a light page, read in the dark theme: the stand-in
// service's demo mail and a few newsletter shapes of our own are rendered
// by the real engine, and every piece of text is checked against what is
// behind it. The colours are the engine's computed ones (a probe in the
// app's own script world reads them; the mail's scripts stay off): that is
// the cascade, inheritance and defaults as drawn, not our reading of the
// CSS. A background is found by walking up to the first opaque colour and
// laying the translucent ones over it; text over a background picture is
// counted apart, as no colour of ours decides what is behind it. The
// table of results goes to the test log.
#include "reading/bodyengine.h"

#ifdef PELLMORA_WEBENGINE

#include "reading/darkcolours.h"
#include "reading/messagebody.h"
#include "syncfixture.h"
#include "theme.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineScript>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kDemoEmail = u"demo@pellmora.test"_s;
const QString kDemoPassword = u"pellmora-demo"_s;

// [r, g, b, a] of the text, [r, g, b] of what is behind it, and the text;
// or "picture" for text over a background picture.
constexpr auto kProbe = uR"js((() => {
  const parse = (s) => { const m = /rgba?\(([^)]*)\)/.exec(s); if (!m) return null;
    const p = m[1].split(',').map(Number); return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1]; };
  const over = (top, under) => [0, 1, 2].map((i) => top[i] * top[3] + under[i] * (1 - top[3]));
  const behind = (el) => {
    const layers = [];
    for (let e = el; e; e = e.parentElement) {
      const cs = getComputedStyle(e);
      if (cs.backgroundImage && cs.backgroundImage !== 'none') return null;
      const c = parse(cs.backgroundColor);
      if (c && c[3] > 0) { layers.push(c); if (c[3] >= 1) break; }
    }
    let colour = [26, 35, 40];
    for (let i = layers.length - 1; i >= 0; --i) colour = over(layers[i], colour);
    return colour;
  };
  const out = [];
  let pictures = 0;
  const seen = new Set();
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  while (walker.nextNode() && out.length < 3000) {
    const text = walker.currentNode.data.trim();
    const el = walker.currentNode.parentElement;
    if (!text || !el || seen.has(el)) continue;
    seen.add(el);
    const cs = getComputedStyle(el);
    if (el.getClientRects().length === 0 || cs.visibility === 'hidden' || parseFloat(cs.fontSize) < 4) continue;
    const fg = parse(cs.color);
    if (!fg || fg[3] === 0) continue;
    const bg = behind(el);
    if (!bg) { ++pictures; continue; }
    out.push([...over(fg, bg), ...bg, text.slice(0, 40)]);
  }
  return JSON.stringify({pairs: out, pictures});
})())js";

struct Measure
{
    int texts = 0;
    int onPictures = 0;
    double worst = 21;
    double median = 0;
    QString worstText;
};

QColor rgb(const QJsonArray &a, int at)
{
    return QColor(qRound(a.at(at).toDouble()), qRound(a.at(at + 1).toDouble()), qRound(a.at(at + 2).toDouble()));
}

// Our own newsletter shapes, each a known trap for a dark reading.
QList<std::pair<QString, QString>> fixtures()
{
    return {
            {u"tables with bgcolor"_s,
             u"<table width=\"600\" bgcolor=\"#f0f0f0\"><tr><td bgcolor=\"#ffffff\"><font color=\"#555555\">Grey words"
             " on white</font></td><td bgcolor=\"#ffe9a8\">A yellow note <b>in bold</b></td></tr><tr><td colspan=2>"
             "Inherited from the table</td></tr></table>"_s},
            {u"inline styles, light greys"_s,
             u"<div style=\"background:#fafafa;color:#999999;font-size:12px\">A footer in light grey</div>"
             "<p style=\"color:#aaa\">Fine print that was already faint</p><p style=\"color:#333\">Body text</p>"_s},
            {u"white text on coloured buttons"_s,
             u"<p><a href=\"https://x.example\" style=\"background:#0b6e75;color:#ffffff;padding:8px 16px\">Open</a>"
             " <a href=\"https://x.example\" style=\"background-color:#ffcc00;color:white;padding:8px\">Yellow with"
             " white</a> <span style=\"background:#e8f5e9;color:#2e7d32;padding:4px\">Success</span></p>"
             "<table><tr><td bgcolor=\"#b5542c\"><a href=\"https://x.example\">A link with no colour of its own</a>"
             "</td></tr></table>"_s},
            {u"images and captions"_s,
             u"<img src=\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='200' height='80'%3E%3Crect"
             " width='200' height='80' fill='%23ff0000'/%3E%3C/svg%3E\" width=\"200\" height=\"80\" alt=\"Red\">"
             "<p style=\"color:#666666\">The caption under the picture</p>"
             "<div style=\"background:url(data:image/png;base64,iVBORw0KGgo=);color:#fff\">Text on a picture</div>"_s},
            {u"style sheet classes"_s,
             u"<style>.card{background:#fff;border:1px solid #ddd;padding:12px}.muted{color:#888}h1{color:#111}"
             "@media (max-width:9999px){.accent{color:rgb(11,110,117)}}</style><div class=\"card\"><h1>A title</h1>"
             "<p class=\"muted\">Muted words</p><p class=\"accent\">Accent words</p></div>"_s},
            {u"translucent and hsl colours"_s,
             u"<div style=\"background:#f4f1ec\"><div style=\"background:rgba(255,255,255,.6);color:hsl(210,20%,30%)"
             "\">Half-seen panel</div><p style=\"color:rgba(0,0,0,.55)\">Half-seen text</p></div>"_s},
            {u"a dark band in a light mail"_s,
             u"<table width=\"600\" style=\"background:#ffffff\"><tr><td style=\"background:#1f3b4d;color:#cfe3ee\">"
             "The masthead</td></tr><tr><td style=\"color:#2b2b2b\">The letter</td></tr></table>"_s},
    };
}

} // namespace

class DarkMailTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void contrast_data();
    void contrast();
    void picturesKeepTheirColours();

private:
    Measure measure(const QString &html);

    ServiceProcess m_service{{u"--demo"_s}};
    QList<std::pair<QString, QString>> m_demoMail;
    QStringList m_table;
};

void DarkMailTest::initTestCase()
{
    pellmoraTheme(true);
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    Device device(m_service.origin());
    const QString token = m_service.login(kDemoEmail, kDemoPassword);
    QVERIFY(!token.isEmpty());
    device->server = m_service.origin();
    device->token = token;
    device->email = kDemoEmail;
    finish(device->sync());
    // One of each shape: the generated mail repeats its designs with other words.
    QSet<QString> shapes;
    for (const Record &message : device->messages) {
        if (!message.isTrue(u"has_html"))
            continue;
        finish(device->loadBody(*message.id()));
        const QString html = device->message(*message.id())->text(u"html");
        static const QRegularExpression words(u">[^<]*<"_s);
        const QString shape = QString(html).replace(words, u"><"_s).left(4000);
        if (!html.isEmpty() && !shapes.contains(shape)) {
            shapes.insert(shape);
            m_demoMail.append({message.text(u"subject").left(48), html});
        }
    }
    QVERIFY2(m_demoMail.size() >= 5, qPrintable(QString::number(m_demoMail.size())));
}

void DarkMailTest::cleanupTestCase()
{
    qInfo().noquote() << "\nDarkened bodies, text contrast (WCAG) from the engine's computed colours:\n"
                      << "mail | texts | worst | median | on pictures (not judged)\n"
                      << m_table.join(u'\n');
}

Measure DarkMailTest::measure(const QString &html)
{
    MessageBody body(html, QString(), {});
    body.resize(900, 700);
    QSignalSpy loaded(&body, &MessageBody::loadFinished);
    body.show();
    Measure m;
    if (!loaded.wait(60000))
        return m;
    std::optional<QString> answer;
    body.page()->runJavaScript(QString::fromUtf16(kProbe), QWebEngineScript::ApplicationWorld,
                               [&answer](const QVariant &v) { answer = v.toString(); });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 60000))
        return m;
    const QJsonObject result = QJsonDocument::fromJson(answer->toUtf8()).object();
    QList<double> ratios;
    for (const QJsonValue &value : result.value(u"pairs").toArray()) {
        const QJsonArray pair = value.toArray();
        const double ratio = darkmail::contrast(rgb(pair, 0), rgb(pair, 3));
        ratios.append(ratio);
        if (ratio < m.worst) {
            m.worst = ratio;
            m.worstText = pair.at(6).toString() + u" ("_s + rgb(pair, 0).name() + u" on "_s + rgb(pair, 3).name() + u')';
        }
    }
    std::sort(ratios.begin(), ratios.end());
    m.texts = int(ratios.size());
    m.median = ratios.isEmpty() ? 0 : ratios[ratios.size() / 2];
    m.onPictures = result.value(u"pictures").toInt();
    if (!body.report().dark)
        m.texts = -1;
    return m;
}

void DarkMailTest::contrast_data()
{
    QTest::addColumn<QString>("html");
    for (const auto &[subject, html] : std::as_const(m_demoMail))
        QTest::newRow(qPrintable(u"demo: "_s + subject)) << html;
    for (const auto &[name, html] : fixtures())
        QTest::newRow(qPrintable(name)) << html;
}

void DarkMailTest::contrast()
{
    QFETCH(QString, html);
    const Measure m = measure(html);
    QVERIFY2(m.texts != -1, "the body was not shown dark");
    QVERIFY2(m.texts > 0, "no text was measured");
    m_table << u"%1 | %2 | %3 | %4 | %5"_s.arg(QString::fromUtf8(QTest::currentDataTag()))
                       .arg(m.texts)
                       .arg(m.worst, 0, 'f', 2)
                       .arg(m.median, 0, 'f', 2)
                       .arg(m.onPictures);
    QVERIFY2(m.worst >= 4.5, qPrintable(u"%1: %2"_s.arg(m.worst, 0, 'f', 2).arg(m.worstText)));
}

// The page is dark, the picture is still red: pictures are never recoloured.
void DarkMailTest::picturesKeepTheirColours()
{
    const QString html = fixtures().at(3).second;
    MessageBody body(html, QString(), {});
    body.resize(600, 400);
    QSignalSpy loaded(&body, &MessageBody::loadFinished);
    body.show();
    QVERIFY(loaded.wait(20000));
    QVERIFY(body.report().dark);
    const auto count = [&](QRgb wanted) {
        const QImage image = body.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == wanted;
        return n;
    };
    QTRY_VERIFY_WITH_TIMEOUT(count(qRgb(0xff, 0, 0)) > 200 * 80 / 2, 20000);
    QVERIFY(count(qRgb(0x1a, 0x23, 0x28)) > 10000);
}

int main(int argc, char **argv)
{
    registerBodyScheme();
    QApplication app(argc, argv);
    DarkMailTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_darkmail.moc"

#else

#include <QTest>

// Without the web engine there is no HTML to darken.
class DarkMailTest : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(DarkMailTest)
#include "tst_darkmail.moc"

#endif

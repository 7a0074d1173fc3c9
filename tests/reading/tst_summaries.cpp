// The summary panel's line and buttons, the folded summary, and the body of a
// translated message.
#include "mailstore.h"
#include "memoryvault.h"
#include "reading/languagepicker.h"
#include "reading/organize.h"
#include "reading/summarypanel.h"
#include "theme.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The store is made once in initTestCase and shared by the slots. A slot that changes its
// preferences or summaryFolded puts the default back at its end, because the next one starts from
// whatever is left there.
class TestSummaries : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the store is gone by the time its data
    // directory is removed.
    std::unique_ptr<MailStore> m_store;

    Record message(const QJsonObject &extra) const
    {
        // A short plain inbox message, which by itself gives no reason to offer a summary. Fields
        // in extra replace these defaults or add to them, so a row names just what matters to it.
        QJsonObject m{{u"id"_s, 1}, {u"folder"_s, u"inbox"_s}, {u"body"_s, u"short"_s}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m.insert(it.key(), it.value());
        return Record(m);
    }

private slots:
    void initTestCase()
    {
        pellmoraTheme(false);
        StoreOptions options;
        options.dataDirectory = m_dir.path();
        m_store = std::make_unique<MailStore>(std::make_unique<MemoryVault>(), options);
    }

    void panelLine_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<bool>("folded");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("summarize");
        // The limit lies between 700 and 701 characters of body: the first shows the quiet "AI"
        // line, the second offers the button.
        QTest::newRow("700 characters") << QJsonObject{{u"body"_s, QString(700, u'a')}} << false << u"AI"_s << false;
        QTest::newRow("701 characters") << QJsonObject{{u"body"_s, QString(701, u'a')}} << false << u"Long message?"_s << true;
        // The body is still "short" here; has_html alone is enough for the offer. The next row
        // shows that a sent message gets none even so.
        QTest::newRow("html") << QJsonObject{{u"has_html"_s, true}} << false << u"Long message?"_s << true;
        QTest::newRow("sent") << QJsonObject{{u"has_html"_s, true}, {u"folder"_s, u"sent"_s}} << false << u"AI"_s << false;
        QTest::newRow("summary") << QJsonObject{{u"summary"_s, u"• One.\n• Two."_s}} << false << u"Summary"_s << false;
        // Folding turns the line break and the extra spaces around the second bullet into single
        // spaces and writes each bullet as a middle dot.
        QTest::newRow("folded") << QJsonObject{{u"summary"_s, u"• One.\n  •  Two."_s}} << true << u"· One. · Two."_s << false;
        QTest::newRow("folded without summary") << QJsonObject{{u"has_html"_s, true}} << true << u"Long message?"_s << true;
        // An error takes the line even though a summary exists, and its markup must come through
        // as the same characters.
        QTest::newRow("error first") << QJsonObject{{u"summary"_s, u"• One."_s}, {u"summary_error"_s, u"<b>No</b>"_s}}
                                     << false << u"<b>No</b>"_s << false;
        QTest::newRow("translated summary") << QJsonObject{{u"summary"_s, u"x"_s}, {u"translated_summary"_s, u"• Uno."_s},
                                                           {u"show_translation"_s, true}}
                                            << true << u"· Uno."_s << false;
    }
    void panelLine()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(bool, folded);
        QFETCH(QString, line);
        QFETCH(bool, summarize);
        // Set before the panel is built, so the panel starts in the folded or open state that the
        // row asks for.
        m_store->summaryFolded = folded;
        SummaryPanel panel(m_store.get());
        // A child of a hidden window reports isVisible() as false, so without this the button
        // checks below could not succeed.
        panel.show();
        panel.setMessage(message(extra), 1200);
        QCOMPARE(panel.findChild<QLabel *>(u"summaryLine"_s)->text(), line);
        QCOMPARE(panel.findChild<QPushButton *>(u"summarizeButton"_s)->isVisible(), summarize);
        // The fold button follows the summary field itself, so it is expected in the error row
        // too, where the line shows something else.
        const bool hasSummary = extra.contains(u"summary"_s);
        QCOMPARE(panel.findChild<QToolButton *>(u"summaryFold"_s)->isVisible(), hasSummary);
        m_store->summaryFolded = false;
    }

    void translateButtonFollowsWidth()
    {
        m_store->preferences = QJsonObject{{u"translate_to"_s, u"Spanish"_s}};
        SummaryPanel panel(m_store.get());
        panel.setMessage(message({}), 1200);
        QCOMPARE(panel.findChild<QPushButton *>(u"translateButton"_s)->text(), u"Translate to Spanish"_s);
        // The language name is dropped from the button at 699 and shown at 1200. The panel does
        // not need to be shown, since text and enabled state do not depend on visibility.
        panel.setMessage(message({}), 699);
        QCOMPARE(panel.findChild<QPushButton *>(u"translateButton"_s)->text(), u"Translate"_s);
        // While a translation is running the button keeps its place but is disabled, so a second
        // request cannot be started from it.
        panel.setMessage(message({{u"translating"_s, u"Spanish"_s}}), 1200);
        QCOMPARE(panel.findChild<QPushButton *>(u"translateButton"_s)->text(), u"Translating…"_s);
        QVERIFY(!panel.findChild<QPushButton *>(u"translateButton"_s)->isEnabled());
        m_store->preferences = {};
    }

    void translatedBody_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("html given") << QJsonObject{{u"translation_html"_s, u"<p>Hola</p>"_s}, {u"translation_text"_s, u"Hola"_s},
                                                   {u"translation_language"_s, u"Spanish"_s}}
                                    << u"<p>Hola</p>"_s << u"Hola"_s;
        QTest::newRow("plain, left to right") << QJsonObject{{u"translation_text"_s, u"Hola"_s},
                                                             {u"translation_language"_s, u"Spanish"_s}}
                                              << QString() << u"Hola"_s;
        QTest::newRow("plain arabic") << QJsonObject{{u"translation_text"_s, u"مرحبا <b>"_s},
                                                     {u"translation_language"_s, u"Arabic"_s}}
                                      << u"<div dir=\"rtl\">"_s << u"مرحبا <b>"_s;
        // Without translation_text the text comes from the field "translation".
        QTest::newRow("without text") << QJsonObject{{u"translation"_s, u"Hola"_s}, {u"translation_language"_s, u"Spanish"_s}}
                                      << QString() << u"Hola"_s;
    }
    void translatedBody()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, html);
        QFETCH(QString, text);
        // The leading :: is needed because this slot has the same name as the free function and
        // would hide it.
        const TranslatedBody body = ::translatedBody(message(extra));
        // The right-to-left row holds just the start of the expected HTML, so it is checked in
        // parts; the other rows compare the whole value.
        if (html.startsWith(u"<div"_s)) {
            // Plain text made HTML, escaped, inside a right-to-left block.
            QVERIFY(body.html->startsWith(html));
            QVERIFY(body.html->contains(u"&lt;b&gt;"_s));
            QVERIFY(body.html->endsWith(u"</div>"_s));
        } else {
            // value_or makes "no HTML" comparable with the empty string that the plain rows
            // expect.
            QCOMPARE(body.html.value_or(QString()), html);
        }
        QCOMPARE(body.text, text);
    }

    // Summaries come from the service: 50,000 hostile characters fold in one pass.
    void foldedSummaryOfHostileText_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("folded");
        // 16,667 repeats of three characters make 50,001. Each bullet is replaced one for one and
        // keeps its own spaces, so neighbouring dots stand two spaces apart; the two ends are
        // trimmed.
        QTest::newRow("bullets") << u" \u2022 "_s.repeated(16667) << u" \u00B7 "_s.repeated(16667).trimmed();
        QTest::newRow("space before a word") << QString(50000, u' ') + u"x"_s << u"x"_s;
        QTest::newRow("markup") << u"<b>"_s.repeated(16667) << u"<b>"_s.repeated(16667);
    }
    void foldedSummaryOfHostileText()
    {
        QFETCH(QString, summary);
        QFETCH(QString, folded);
        QCOMPARE(foldedSummary(summary), folded);
    }

    void foldFlagIsKept()
    {
        // The test and the vault share this map, so the test can look at what the store wrote.
        auto entries = std::make_shared<MemoryVault::Entries>();
        StoreOptions options;
        options.dataDirectory = m_dir.path();
        MailStore store(std::make_unique<MemoryVault>(entries), options);
        foldSummaries(&store, true);
        // QTRY_COMPARE keeps the event loop running while it checks again, so the write may arrive
        // after foldSummaries has returned.
        QTRY_COMPARE(entries->value(u"summary_folded"_s), u"1"_s);
        QVERIFY(store.summaryFolded);
        foldSummaries(&store, false);
        QTRY_COMPARE(entries->value(u"summary_folded"_s), u"0"_s);
    }

    // The picker's rows stay as they are through store announcements (a
    // sync), and follow a change of the favourites.
    void languageRowsFollowOnlyTheirOwnData()
    {
        m_store->preferences = QJsonObject{{u"translate_languages"_s, QJsonArray{u"German"_s}}};
        LanguagePicker picker(m_store.get(), u"Translate to"_s);
        // A QPointer turns null when its widget is destroyed, which tells a kept row from a new
        // one with the same name.
        QPointer<QWidget> spanish = picker.findChild<QWidget *>(u"language:Spanish"_s);
        QVERIFY(spanish);
        m_store->announce();
        // Widgets released with deleteLater() go away when this event is delivered. Delivering it
        // here means that a rebuilt list would really have lost the old row before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(spanish);
        m_store->preferences = QJsonObject{{u"translate_languages"_s, QJsonArray{u"Spanish"_s}}};
        m_store->announce();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The old Spanish row is gone, and the next line finds a new one under the same name: the
        // list was rebuilt because the favourites changed.
        QVERIFY(!spanish);
        QVERIFY(picker.findChild<QWidget *>(u"language:Spanish"_s));
        m_store->preferences = {};
    }
};

QTEST_MAIN(TestSummaries)
#include "tst_summaries.moc"

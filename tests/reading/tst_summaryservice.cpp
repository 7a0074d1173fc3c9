// Summaries and translation against the stand-in service: an extractive
// summary, an English message translated to Spanish and shown in place of the
// body, a stored translation shown again without asking, and the failure
// texts of both requests.
#include "calllimits.h"
#include "reading/organize.h"
#include "reading/reader.h"
#include "reading/summarypanel.h"
#include "syncfixture.h"
#include "theme.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The tests lean on this wording: summaryComesFromTheMessage looks for the first sentence of the
// second paragraph, and the translation test for the Spanish word for "budget", which occurs
// several times.
const QString kLetter =
        u"Hi Anna,\n\nThe quarterly budget review has moved to Thursday afternoon. Please send your budget figures to "
        "Paul before Wednesday evening, because the finance team will combine the budget figures into one report for "
        "the board. The new office plans are also on the agenda, and the office move needs a budget of its own. "
        "We will look at the travel budget for the spring conference as well. Bring the figures of the last quarter, "
        "the forecast for the next quarter and any questions you have about the report. The meeting starts at two "
        "and should end by four, so that everyone can still catch the train home.\n\nThanks!\nPaul"_s;

} // namespace

// Each test opens a message on a device of its own through open(), while the service behind the
// fixture is started once for them all.
class TestSummaryService : public QObject
{
    Q_OBJECT

    ServiceFixture fixture;

    // Owns the device, and with it the store that the tests point into, so it has to stay alive as
    // long as they use that pointer.
    struct Opened
    {
        std::unique_ptr<Device> device;
        qint64 id = 0;
    };

    // Account, sign-in, delivery and sync have to run in this order: delivery needs the address,
    // and the sync at the end brings the message into the local store, where the tests look it up
    // by id.
    Opened open(const QString &body)
    {
        Opened o;
        const QString email = fixture.newAccount(1);
        o.device = std::make_unique<Device>(fixture.service.origin());
        fixture.signIn(*o.device, email);
        o.id = fixture.deliver(email, u"Budget review"_s, {{u"body"_s, body}});
        finish((*o.device)->sync());
        return o;
    }

private slots:
    void initTestCase()
    {
        pellmoraTheme(false);
        // A failure in initTestCase ends the whole run, so the other slots can count on a running
        // service.
        QVERIFY2(fixture.start(), qPrintable(fixture.service.errorString()));
    }

    // Runs after each test and each data row, also after a failed one, so neither an injected
    // fault nor the shortened time limits reach the next case.
    void cleanup()
    {
        fixture.service.clearFaults();
        setTimeLimitScaleForTests(1);
    }

    void summaryComesFromTheMessage()
    {
        Opened o = open(kLetter);
        MailStore *store = o.device->store.get();
        finish(Snoozing::summarize(store, o.id));
        const QString summary = store->message(o.id)->text(u"summary");
        QVERIFY2(summary.startsWith(u"• "_s), qPrintable(summary));
        QVERIFY(summary.contains(u"The quarterly budget review has moved to Thursday afternoon."_s));
        // The mark for a running request has to be gone once the request has ended.
        QVERIFY(!store->message(o.id)->has(u"summarizing"));
    }

    void failureTexts_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("text");
        // No body is given, so the service answers with its own default text, and the client
        // passes that text on.
        QTest::newRow("summary 500") << u"summary"_s << QJsonObject{{u"status"_s, 500}} << u"Injected failure."_s;
        QTest::newRow("summary 401")
                << u"summary"_s << QJsonObject{{u"status"_s, 401}, {u"body"_s, u"{\"error\":\"Sign in again.\"}"_s}}
                << u"Sign in again."_s;
        // The stall lasts far longer than the client waits once its limits are scaled down, so the
        // client gives up and shows its own text.
        QTest::newRow("summary stall") << u"summary"_s << QJsonObject{{u"stall"_s, 3}}
                                       << u"Could not summarise this message. Try again."_s;
        // Three drops in a row, so that a repeated attempt by the client meets the same fault.
        QTest::newRow("summary drop") << u"summary"_s << QJsonObject{{u"drop"_s, true}, {u"count"_s, 3}}
                                      << u"Could not summarise this message. Try again."_s;
        QTest::newRow("translate 500") << u"translate"_s << QJsonObject{{u"status"_s, 500}} << u"Injected failure."_s;
        QTest::newRow("translate stall") << u"translate"_s << QJsonObject{{u"stall"_s, 5}}
                                         << u"Could not translate this message. Try again."_s;
        QTest::newRow("translate drop") << u"translate"_s << QJsonObject{{u"drop"_s, true}, {u"count"_s, 3}}
                                        << u"Could not translate this message. Try again."_s;
    }
    void failureTexts()
    {
        QFETCH(QString, what);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, text);
        Opened o = open(kLetter);
        MailStore *store = o.device->store.get();
        // Shortened after open(), which needs the full time for sign-in and sync.
        setTimeLimitScaleForTests(0.02);
        // The path holds the message id, so it cannot be part of the data rows and is added here.
        fault.insert(u"path"_s, u"/api/native/messages/%1/%2/"_s.arg(o.id).arg(what));
        QVERIFY(fixture.service.fault(fault));
        SummaryPanel panel(store);
        if (what == u"summary") {
            finish(Snoozing::summarize(store, o.id));
            QCOMPARE(store->message(o.id)->text(u"summary_error"), text);
        } else {
            finish(Organizing::translate(store, o.id, u"Spanish"_s));
            QCOMPARE(store->message(o.id)->text(u"translation_error"), text);
            // A failed translation must not replace the body that is being read.
            QVERIFY(!store->message(o.id)->isTrue(u"show_translation"));
        }
        // Both kinds of error end up in the same line of the panel, so one check serves both
        // branches.
        panel.setMessage(*store->message(o.id), 1200);
        QCOMPARE(panel.findChild<QLabel *>(u"summaryLine"_s)->text(), text);
    }

    // English to Spanish: the reader shows the translation in place of the
    // body until "Show original"; asking again shows it without a request.
    void translateEnglishToSpanish()
    {
        Opened o = open(kLetter);
        MailStore *store = o.device->store.get();
        finish(Organizing::translate(store, o.id, u"Spanish"_s));
        // A copy, so the checks below look at the record as it was right after the translation.
        const Record message = *store->message(o.id);
        QCOMPARE(message.text(u"translation_error"), QString());
        QVERIFY(message.isTrue(u"show_translation"));
        QCOMPARE(message.text(u"translation_language"), u"Spanish"_s);
        const QString text = message.text(u"translation_text");
        // Machine translation varies in wording, so one expected word is enough. A failure prints
        // the first 300 characters and not the whole letter.
        QVERIFY2(text.contains(u"presupuesto"_s, Qt::CaseInsensitive), qPrintable(text.left(300)));

        Reader reader(store, {}, false);
        reader.resize(900, 700);
        store->choose(o.id);
        reader.show();
        auto *bar = reader.findChild<TranslationBar *>();
        // The bar may appear after events have been handled, so it is polled for.
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->findChild<QLabel *>(u"translationLine"_s)->text(), u"Translated to Spanish by AI"_s);
        QTest::mouseClick(bar->findChild<QPushButton *>(u"showOriginal"_s), Qt::LeftButton);
        QVERIFY(!bar->isVisible());

        // Stored: no request goes out (the service would refuse it now).
        QVERIFY(fixture.service.fault({{u"path"_s, u"/api/native/messages/%1/translate/"_s.arg(o.id)}, {u"status"_s, 500}}));
        finish(Organizing::translate(store, o.id, u"Spanish"_s));
        QVERIFY(store->message(o.id)->isTrue(u"show_translation"));
        QCOMPARE(store->message(o.id)->text(u"translation_error"), QString());
    }
};

QTEST_MAIN(TestSummaryService)
#include "tst_summaryservice.moc"

/*
 * Drives a running service over HTTP to check its message summaries and translations. One service
 * process is started before the first test and shared by the rest, so a test makes its own
 * accounts, delivers a letter to one of them, posts to that message's summary or translate address
 * and checks the status and JSON that come back. Two kinds of request are used: the native ones
 * carry an account's token, while the control ones deliver mail or hold work back. Where work is
 * held, the hold has to be set before the request it should catch.
 */
#include "accountfixture.h"

#include <QNetworkReply>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

// The quoted reply and the signature both repeat "budget figures", so a summary that reads past
// the writer's own text differs from the expected sentences. The second sentence is broken over
// two lines of the message. The signature mark is two hyphens and a space; an editor that trims
// the trailing space changes what the letter tests.
const QString kLetter =
        u"Hi Anna,\n\n"
        "The quarterly budget review has moved to Thursday afternoon.\n"
        "Please send your budget figures to Paul before Wednesday evening, because the finance team\n"
        "will combine the budget figures into one report for the board.\n\n"
        "The new office plans are also on the agenda.\n\n"
        "Thanks!\n\n"
        "> On Monday Anna wrote:\n"
        "> Is the budget review still on Tuesday? The invented sentence about budget figures stays quoted.\n\n"
        "-- \n"
        "Paul Martin, Finance budget figures team lead\n"_s;

// path(7, "summary") gives "/api/native/messages/7/summary/". The number goes in first and the
// word last, so a percent sign in the word would not be taken for a placeholder.
QString path(qint64 id, const QString &what)
{
    return u"/api/native/messages/%1/%2/"_s.arg(id).arg(what);
}

} // namespace

class TestServiceAi : public QObject
{
    Q_OBJECT

private:
    // Nothing here deletes earlier accounts or mail, so checks have to be tied to an account made
    // in the same test.
    ServiceProcess m_service;

private slots:
    void initTestCase()
    {
        // Qt Test runs this before the other slots and runs none of them if it fails, so the tests
        // can take a started service for granted.
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    }

    void summaryTakesSentencesFromTheMessage_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("expected");
        // The greeting and "Thanks!" are missing from the expected list as well. The line break
        // inside the second sentence comes back as a single space, and the sentences keep the
        // order of the letter.
        QTest::newRow("english, quote and signature left out")
                << kLetter
                << QStringList{u"The quarterly budget review has moved to Thursday afternoon."_s,
                               u"Please send your budget figures to Paul before Wednesday evening, because the "
                               "finance team will combine the budget figures into one report for the board."_s,
                               u"The new office plans are also on the agenda."_s};
        // Greeting and closing are dropped in Spanish too, and no language is sent, so the
        // sentences must come back untranslated.
        QTest::newRow("spanish stays spanish")
                << u"Hola equipo. La reunión de presupuesto se mueve al jueves por la tarde. Por favor envíen "
                   "las cifras del presupuesto antes del miércoles. Gracias."_s
                << QStringList{u"La reunión de presupuesto se mueve al jueves por la tarde."_s,
                               u"Por favor envíen las cifras del presupuesto antes del miércoles."_s};
    }
    void summaryTakesSentencesFromTheMessage()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, expected);
        const Account account = makeAccount(m_service);
        const qint64 id = m_service.deliver(account.email, u"paul@example.com"_s, u"Budget"_s, body);
        const QJsonObject answer = m_service.call("POST", path(id, u"summary"_s), account.token);
        QCOMPARE(status(answer), 200);
        // The fetched column named body hides the fixture function of the same name, hence the
        // qualified call. An empty summary splits into one empty string, which then fails the
        // bullet check instead of passing as an empty list.
        const QStringList lines = fixture::body(answer).value(u"summary"_s).toString().split(u'\n');
        QStringList sentences;
        for (const QString &line : lines) {
            QVERIFY2(line.startsWith(u"• "_s), qPrintable(line));
            // Drops the bullet and the space after it, two characters: "• The new office" becomes
            // "The new office".
            sentences.append(line.mid(2));
        }
        QCOMPARE(sentences, expected);
    }

    void summaryRefused()
    {
        const Account account = makeAccount(m_service);
        const Account stranger = makeAccount(m_service);
        const qint64 id = m_service.deliver(account.email, u"a@example.com"_s, u"Budget"_s, kLetter);
        // A message of another account is answered as not found, not as forbidden, for the summary
        // and the translation alike.
        QCOMPARE(status(m_service.call("POST", path(id, u"summary"_s), stranger.token)), 404);
        QCOMPARE(status(m_service.call("POST", path(id, u"translate"_s), stranger.token,
                                       {{u"language"_s, u"Spanish"_s}})),
                 404);
        // Spaces and a line break are a body without text. The owner asks this time, so the
        // refusal is about the content and not about access.
        const qint64 empty = m_service.deliver(account.email, u"a@example.com"_s, u"Nothing"_s, u"  \n "_s);
        const QJsonObject answer = m_service.call("POST", path(empty, u"summary"_s), account.token);
        QCOMPARE(status(answer), 400);
        QCOMPARE(errorText(answer), u"There is no text in this message to summarise."_s);
    }

    void summaryWaitsForTheMailboxDelay()
    {
        const Account account = makeAccount(m_service);
        const qint64 id = m_service.deliver(account.email, u"a@example.com"_s, u"Budget"_s, kLetter);
        // The delay must be in place before the summary is requested. An empty answer from the
        // control request stops the test here.
        QVERIFY(!m_service.control(u"/control/mailbox/"_s, {{u"address"_s, account.email}, {u"delay"_s, 600}}).isEmpty());
        // send hands back the reply without waiting for it, unlike call, so the request stays open
        // while the test goes on. The pointer owns the reply.
        std::unique_ptr<QNetworkReply> slow(m_service.send("POST", path(id, u"summary"_s), account.token));
        // Other requests are answered meanwhile; the summary is still being held.
        QCOMPARE(status(m_service.call("GET", u"/api/native/bootstrap/"_s, account.token)), 200);
        // The bootstrap answer has come back by now, so the summary has had at least that long to
        // finish. Checking before that call would prove little.
        QVERIFY(!slow->isFinished());
        slow->abort();
    }

    void translatesEnglishToSpanish()
    {
        // Checked first so that a missing translator is reported as such and not as a failed
        // status later on.
        QVERIFY2(!QStandardPaths::findExecutable(u"apertium"_s).isEmpty(), "apertium is not installed (tools/deps.sh installs it)");
        const Account account = makeAccount(m_service);
        // This message needs an HTML part beside its plain text, so it goes through the control
        // request itself. An answer without an id would give 0.
        const qint64 id = m_service.control(u"/control/deliver/"_s,
                                            {{u"to"_s, account.email},
                                             {u"subject"_s, u"Meeting on Friday"_s},
                                             {u"body"_s, kLetter},
                                             {u"html"_s, u"<p>The meeting is on <b>Friday</b> &amp; Monday.</p>"_s}})
                                   .value(u"id"_s)
                                   .toInteger();
        // The language is sent in lower case and comes back as "Spanish", so names match in any
        // case but are reported in one spelling.
        const QJsonObject answer =
                m_service.call("POST", path(id, u"translate"_s), account.token, {{u"language"_s, u"spanish"_s}});
        // Prints the service's own error text on failure, where comparing the status would show
        // just two numbers.
        QVERIFY2(status(answer) == 200, qPrintable(errorText(answer)));
        const QJsonObject result = body(answer);
        QCOMPARE(result.value(u"language"_s).toString(), u"Spanish"_s);
        QVERIFY2(result.value(u"subject"_s).toString().contains(u"viernes"_s), qPrintable(result.value(u"subject"_s).toString()));
        const QString text = result.value(u"text"_s).toString();
        // Looks for single words and not whole sentences, so a different wording from the
        // translator still passes.
        QVERIFY2(text.contains(u"presupuesto"_s) && text.contains(u"jueves"_s), qPrintable(text));
        QCOMPARE(result.value(u"translation"_s).toString(), text);
        // The tags must survive and still enclose the translated word: <b>Friday</b> turns into
        // <b>viernes</b>.
        QVERIFY2(result.value(u"html"_s).toString().contains(u"<b>viernes</b>"_s), qPrintable(result.value(u"html"_s).toString()));
        // The translation answer carries a summary as well, already in the target language.
        QVERIFY(result.value(u"summary"_s).toString().startsWith(u"• "_s));
        QVERIFY(result.value(u"summary"_s).toString().contains(u"presupuesto"_s));

        // A summary asked for in the translation language comes translated too.
        const QJsonObject summary =
                m_service.call("POST", path(id, u"summary"_s), account.token, {{u"language"_s, u"Spanish"_s}});
        QVERIFY2(status(summary) == 200, qPrintable(errorText(summary)));
        QVERIFY(body(summary).value(u"summary"_s).toString().contains(u"jueves"_s));
    }

    // Pairs Apertium lacks go through Spanish, both ways.
    void translatesThroughAPivot_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // The expected word is Thursday in the target language, which occurs in both source texts.
        QTest::newRow("English to French") << kLetter << u"French"_s << u"jeudi"_s;
        QTest::newRow("French to English")
                << u"Bonjour à tous. La réunion sur le budget est déplacée à jeudi après-midi. Envoyez vos chiffres "
                   "avant mercredi soir, et nous préparons le rapport pour le conseil."_s
                << u"English"_s << u"Thursday"_s;
    }
    void translatesThroughAPivot()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        const Account account = makeAccount(m_service);
        const qint64 id = m_service.deliver(account.email, u"a@example.com"_s, u"Budget"_s, text);
        const QJsonObject answer =
                m_service.call("POST", path(id, u"translate"_s), account.token, {{u"language"_s, language}});
        // A missing Apertium pair reads as the service's reason.
        QVERIFY2(status(answer) == 200, qPrintable(errorText(answer)));
        QCOMPARE(body(answer).value(u"language"_s).toString(), language);
        // Names the language in between. English to French is run as English to Spanish and
        // Spanish to French; a direct pair leaves this member out, as translatorRunsArePerAccount
        // checks.
        QCOMPARE(body(answer).value(u"via"_s).toString(), u"Spanish"_s);
        QVERIFY2(body(answer).value(u"text"_s).toString().contains(expected), qPrintable(body(answer).value(u"text"_s).toString()));
        // The summary is asked for on its own and has to reach the same language through the same
        // detour.
        const QJsonObject summary = m_service.call("POST", path(id, u"summary"_s), account.token, {{u"language"_s, language}});
        QVERIFY2(status(summary) == 200, qPrintable(errorText(summary)));
        QVERIFY2(body(summary).value(u"summary"_s).toString().contains(expected), qPrintable(body(summary).value(u"summary"_s).toString()));
    }

    // One account holding all of its runs leaves the translator to the others.
    void translatorRunsArePerAccount()
    {
        const Account busy = makeAccount(m_service);
        const Account other = makeAccount(m_service);
        const qint64 busyId = m_service.deliver(busy.email, u"a@example.com"_s, u"Budget"_s, kLetter);
        const qint64 otherId = m_service.deliver(other.email, u"a@example.com"_s, u"Budget"_s, kLetter);
        // Has to come before the two requests below, or they could finish before they are held.
        QVERIFY(!m_service.control(u"/control/translator/"_s, {{u"hold"_s, 30}}).isEmpty());
        const QJsonObject spanish{{u"language"_s, u"Spanish"_s}};
        std::unique_ptr<QNetworkReply> held1(m_service.send("POST", path(busyId, u"translate"_s), busy.token, spanish));
        std::unique_ptr<QNetworkReply> held2(m_service.send("POST", path(busyId, u"summary"_s), busy.token, spanish));
        // The two held requests may not have reached the translator yet, so the third is repeated
        // until it is turned away with 503.
        QTRY_COMPARE_WITH_TIMEOUT(status(m_service.call("POST", path(busyId, u"translate"_s), busy.token, spanish)), 503, 10000);
        // Lets later runs through. The two already started stay held, which the last check of this
        // test relies on.
        QVERIFY(!m_service.control(u"/control/translator/"_s, {{u"hold"_s, 0}}).isEmpty());
        const QJsonObject answer = m_service.call("POST", path(otherId, u"translate"_s), other.token, spanish);
        QCOMPARE(status(answer), 200);
        QVERIFY(body(answer).value(u"via"_s).isUndefined());
        // Shows that the other account was answered while both runs were still taken, not after
        // they had ended.
        QVERIFY(!held1->isFinished() && !held2->isFinished());
        held1->abort();
        held2->abort();
    }

    void translationRefused_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QString>("error");
        // A missing language, a number and an overlong text share one error, while a short unknown
        // name gets a different one.
        QTest::newRow("no language") << QJsonObject{} << u"Choose a language to translate to."_s;
        QTest::newRow("not text") << QJsonObject{{u"language"_s, 3}} << u"Choose a language to translate to."_s;
        QTest::newRow("10,000 characters") << QJsonObject{{u"language"_s, QString(10000, u'x')}}
                                           << u"Choose a language to translate to."_s;
        QTest::newRow("unknown") << QJsonObject{{u"language"_s, u"Klingon"_s}} << u"Choose a language from the list."_s;
        QTest::newRow("pair not installed") << QJsonObject{{u"language"_s, u"Greek"_s}}
                                            << u"Translation from English to Greek is not available yet."_s;
    }
    void translationRefused()
    {
        QFETCH(QJsonObject, request);
        QFETCH(QString, error);
        // Just this row depends on the installed language pairs, so the others run without the
        // translator being looked for.
        if (error.contains(u"Greek"_s))
            QVERIFY2(!QStandardPaths::findExecutable(u"apertium"_s).isEmpty(), "apertium is not installed (tools/deps.sh installs it)");
        const Account account = makeAccount(m_service);
        const qint64 id = m_service.deliver(account.email, u"a@example.com"_s, u"Budget"_s, kLetter);
        const QJsonObject answer = m_service.call("POST", path(id, u"translate"_s), account.token, request);
        QCOMPARE(status(answer), 400);
        QCOMPARE(errorText(answer), error);
    }

    void translationIntoTheMessagesOwnLanguageKeepsIt()
    {
        const Account account = makeAccount(m_service);
        const qint64 id = m_service.deliver(account.email, u"a@example.com"_s, u"Budget"_s, kLetter);
        const QJsonObject answer =
                m_service.call("POST", path(id, u"translate"_s), account.token, {{u"language"_s, u"English"_s}});
        QCOMPARE(status(answer), 200);
        // The whole letter comes back unchanged, quote and signature included, although a summary
        // leaves those out.
        QCOMPARE(body(answer).value(u"text"_s).toString(), kLetter);
        QCOMPARE(body(answer).value(u"subject"_s).toString(), u"Budget"_s);
    }
};

// Runs the tests with a QCoreApplication, which gives network replies an event loop without
// needing a display. The moc file is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestServiceAi)
#include "tst_serviceai.moc"

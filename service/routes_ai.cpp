/*
 * Answers requests to summarise or translate one stored message of the signed-in account. Both
 * handlers read the JSON body, load the message through ownMessage, settle the target language
 * with targetOf and detect the source, and pairOf then turns the two into a route of translator
 * modes. Work that needs no translation is answered directly; the rest goes to the shared
 * m_translator, whose callback sends the reply later. Once the message is found, the answers apart
 * from the busy one go through answerAfter with the delay set on its mailbox.
 */
#include "database.h"
#include "service.h"
#include "summary.h"
#include "translate.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kLanguageChars = 40;

struct Message
{
    qint64 mailboxId = 0;
    QString subject;
    QString text;
    QString html;
};

// The join on mailboxes ties the id to the account, so another account's message comes back as
// nullopt, exactly like an id that does not exist, and the callers answer 404 for both.
std::optional<Message> ownMessage(qint64 id, qint64 accountId)
{
    QSqlQuery row = db::exec(u"SELECT m.mailbox_id, m.subject, m.body, m.html FROM messages m"
                             " JOIN mailboxes b ON b.id = m.mailbox_id WHERE m.id = ? AND b.account_id = ?"_s,
                             {id, accountId});
    if (!row.next())
        return std::nullopt;
    Message message{row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(),
                    row.value(3).toString()};
    // Mail with only an HTML body is read through its text.
    if (message.text.trimmed().isEmpty())
        message.text = summary::textOfHtml(message.html);
    return message;
}

QJsonObject error(const QString &text)
{
    return QJsonObject{{u"error"_s, text}};
}

// The language asked for, as its code; an error text when it is none the service knows.
QString targetOf(const QJsonValue &language, QString *code)
{
    const QString name = language.toString().trimmed();
    if (!language.isString() || name.isEmpty() || name.size() > kLanguageChars)
        return u"Choose a language to translate to."_s;
    *code = translate::codeOf(name);
    return code->isEmpty() ? u"Choose a language from the list."_s : QString();
}

// The runs that take the text across; an error text when no chain of installed pairs does.
QString pairOf(const QString &source, const QString &target, translate::Route *route)
{
    // A missing translator is reported first, so a language problem is named only when translation
    // could run at all.
    if (!translate::translatorInstalled())
        return u"Translation is not available on this service right now."_s;
    if (source.isEmpty())
        return u"Pellmora could not tell which language this message is in."_s;
    *route = translate::routeFor(source, target);
    if (route->modes.isEmpty())
        return u"Translation from %1 to %2 is not available yet."_s.arg(translate::nameOf(source),
                                                                        translate::nameOf(target));
    return {};
}

const QString kBusy = u"The translator is busy. Try again in a moment."_s;

} // namespace

void Service::summarizeMessage(qint64 id, const HttpRequest &request, const Session &session, Reply &reply)
{
    QJsonObject body;
    if (!readJsonBody(request, reply, &body))
        return;
    const std::optional<Message> message = ownMessage(id, session.accountId);
    if (!message) {
        reply.error(404, u"Message not found."_s);
        return;
    }
    const int delay = trouble(message->mailboxId).delayMs;
    const QString extract = summary::summarize(message->text);
    if (extract.isEmpty()) {
        answerAfter(delay, reply, 400, error(u"There is no text in this message to summarise."_s));
        return;
    }
    const QJsonValue language = body.value(u"language"_s);
    // Absent and null both mean that no translation is wanted, so these requests do not reach the
    // translator.
    if (language.isUndefined() || language.isNull()) {
        answerAfter(delay, reply, 200, QJsonObject{{u"summary"_s, extract}});
        return;
    }
    QString target;
    if (const QString problem = targetOf(language, &target); !problem.isEmpty()) {
        answerAfter(delay, reply, 400, error(problem));
        return;
    }
    // Detected on the whole text, since the extract is shorter and gives less to go by. An empty
    // result cannot equal target, which targetOf left non-empty, so it falls through to pairOf and
    // is refused there.
    const QString source = summary::detectLanguage(message->text);
    if (source == target) {
        answerAfter(delay, reply, 200, QJsonObject{{u"summary"_s, extract}});
        return;
    }
    translate::Route route;
    if (const QString problem = pairOf(source, target, &route); !problem.isEmpty()) {
        answerAfter(delay, reply, 400, error(problem));
        return;
    }
    // Made on first use with the Service as parent, then kept for later requests.
    if (!m_translator)
        m_translator = new Translator(this);
    // Only the extract is sent, so its translation is r.plain.value(0). The callback can run after
    // this function has returned, hence the copies of reply and delay; references to locals would
    // dangle.
    const bool started = m_translator->start(session.accountId, route.modes, {extract}, {}, [this, reply, delay](const Translator::Result &r) {
        if (r.status != 200)
            answerAfter(delay, reply, r.status, error(r.error));
        else
            answerAfter(delay, reply, 200, QJsonObject{{u"summary"_s, r.plain.value(0)}});
    });
    if (!started)
        reply.error(503, kBusy);
}

void Service::translateMessage(qint64 id, const HttpRequest &request, const Session &session, Reply &reply)
{
    QJsonObject body;
    if (!readJsonBody(request, reply, &body))
        return;
    const std::optional<Message> message = ownMessage(id, session.accountId);
    if (!message) {
        reply.error(404, u"Message not found."_s);
        return;
    }
    const int delay = trouble(message->mailboxId).delayMs;
    QString target;
    // Unlike in the summary route, a missing or null language is an error here: toString() makes
    // it empty and targetOf refuses it.
    if (const QString problem = targetOf(body.value(u"language"_s), &target); !problem.isEmpty()) {
        answerAfter(delay, reply, 400, error(problem));
        return;
    }
    const QString languageName = translate::nameOf(target);
    // The summary and the translation are both made from this bounded text, so for a longer
    // message they cover only the part that was kept.
    const QString text = translate::bounded(message->text, translate::kTextChars);
    const QString extract = summary::summarize(text);
    // The subject joins in, which leaves the detector something to read when the message has no
    // text.
    const QString source = summary::detectLanguage(message->subject + u'\n' + text);
    if (source == target) { // already in that language
        // Uses the same keys as a translated answer, so a client reads one shape. The HTML goes
        // back whole here, as kHtmlChars limits only what is handed to the translator.
        answerAfter(delay, reply, 200,
                    QJsonObject{{u"translation"_s, text}, {u"subject"_s, message->subject}, {u"text"_s, text},
                                {u"html"_s, message->html}, {u"summary"_s, extract}, {u"language"_s, languageName}});
        return;
    }
    translate::Route route;
    if (const QString problem = pairOf(source, target, &route); !problem.isEmpty()) {
        answerAfter(delay, reply, 400, error(problem));
        return;
    }
    // A very large HTML body is left out: the client then shows the translated text.
    const QString html = message->html.size() <= translate::kHtmlChars ? message->html : QString();
    if (!m_translator)
        m_translator = new Translator(this);
    const QString via = route.via.isEmpty() ? QString() : translate::nameOf(route.via);
    // The order of this list fixes the indexes read in the callback: subject 0, text 1, extract 2.
    // Change one and the other must follow.
    const bool started = m_translator->start(
            session.accountId, route.modes, {message->subject, text, extract}, html,
            [this, reply, delay, languageName, via](const Translator::Result &r) {
                if (r.status != 200) {
                    answerAfter(delay, reply, r.status, error(r.error));
                    return;
                }
                QJsonObject answer{{u"translation"_s, r.plain.value(1)},
                                   {u"subject"_s, r.plain.value(0)},
                                   {u"text"_s, r.plain.value(1)},
                                   {u"html"_s, r.html},
                                   {u"summary"_s, r.plain.value(2)},
                                   {u"language"_s, languageName}};
                if (!via.isEmpty())
                    answer.insert(u"via"_s, via);
                answerAfter(delay, reply, 200, answer);
            });
    if (!started)
        reply.error(503, kBusy);
}

/*
 * Asks the service for a message's summary or translation, keeps the outcome on the stored record,
 * and holds the helpers that name languages and fold summaries. Both requests take the same path:
 * mark the record busy, announce, wait for the service, look the record up again, write a result
 * or an error text, clear the mark and announce once more. The busy mark doubles as a lock, so a
 * second request of the same kind returns at once while the first is waiting.
 */
#include "organize.h"

#include "errors.h"
#include "mailstore.h"
#include "neverresume.h"
#include "storecall.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The closing slash is added here, so the tail brings none: id 42 with "summary" gives
// "/api/native/messages/42/summary/".
QString messagePath(qint64 id, const QString &tail)
{
    return QStringLiteral("/api/native/messages/") + QString::number(id) + u'/' + tail + u'/';
}

// The fallback stands in for a missing key or a value that is not a string. An empty string in the
// answer is still a string and is returned as it is.
QString textOr(const QJsonObject &answer, QStringView key, const QString &fallback = {})
{
    const QJsonValue value = answer.value(key);
    return value.isString() ? value.toString() : fallback;
}

// The message is looked up again after every wait: a sync may have replaced its record.
std::optional<Record> stored(const MailStore &store, qint64 id)
{
    return store.message(id);
}

// Rethrows the kept exception to find its type again: an AccountError brings its own message,
// anything else gets the fallback. The pointer must hold an exception, which both callers check
// first.
QString failureOr(const std::exception_ptr &failure, const QString &fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AccountError &e) {
        return e.message();
    } catch (...) {
        return fallback;
    }
}

} // namespace

bool worthSummarizing(const Record &message)
{
    if (message.isTrue(u"live") || message.text(u"folder") == u"sent")
        return false;
    // The limit is strict: a plain body of 700 UTF-16 units is too short, one of 701 is enough.
    // With has_html set the length does not matter.
    return message.text(u"body").size() > 700 || message.isTrue(u"has_html");
}

namespace Snoozing {

QCoro::Task<void> summarize(MailStore *store, qint64 id)
{
    // Turns null if the store is destroyed during the wait. It is checked after the request,
    // before the raw pointer is used again.
    QPointer<MailStore> self(store);
    std::optional<Record> message = stored(*store, id);
    if (!message || message->isTrue(u"summarizing"))
        co_return;
    message->set(QStringLiteral("summarizing"), true);
    message->remove(QStringLiteral("summary_error"));
    store->announce();

    // Fixed before the wait, because the user may switch back to the original meanwhile. It
    // decides both the request and the field written: with a German translation shown, the request
    // carries "German" and the answer goes to "translated_summary"; otherwise no body is sent and
    // it goes to "summary".
    std::optional<QString> language;
    if (message->isTrue(u"show_translation"))
        language = message->text(u"translation_language");
    std::optional<QJsonObject> body;
    if (language)
        body = QJsonObject{{QStringLiteral("language"), *language}};
    QJsonObject answer;
    std::exception_ptr failure;
    // The failure is carried out of the handler because C++ allows no co_await inside a catch
    // block, and the check below is one. Success and failure then also share the clean-up.
    try {
        answer = co_await callService(store, "POST", messagePath(id, QStringLiteral("summary")), QueryItems(), body,
                                      Call::Summary);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await StopIfGone{self};
    // If the message has left the store, the earlier record stands in, so the writes below still
    // have a target.
    message = stored(*store, id).value_or(*message);
    if (failure)
        message->set(QStringLiteral("summary_error"),
                     failureOr(failure, QCoreApplication::translate("Organizing",
                                                                    "Could not summarise this message. Try again.")));
    else
        message->set(language ? QStringLiteral("translated_summary") : QStringLiteral("summary"),
                     textOr(answer, u"summary"));
    // Cleared after success and failure alike; a mark left behind would make each later request
    // return at the top.
    message->remove(QStringLiteral("summarizing"));
    store->announce();
}

} // namespace Snoozing

namespace Organizing {

// Works like summarize(), but its mark holds the language asked for instead of true. A request for
// another language during the wait is dropped, not queued.
QCoro::Task<void> translate(MailStore *store, qint64 id, QString language)
{
    QPointer<MailStore> self(store);
    std::optional<Record> message = stored(*store, id);
    if (!message || message->has(u"translating"))
        co_return;
    // "translation_html" is tested as a key, so an empty value counts as present. A record with a
    // translation but without that key is asked for again.
    if (message->text(u"translation_language") == language && message->has(u"translation")
        && message->json().contains(u"translation_html")) {
        message->set(QStringLiteral("show_translation"), true);
        store->announce();
        co_return;
    }
    message->set(QStringLiteral("translating"), language);
    message->remove(QStringLiteral("translation_error"));
    store->announce();

    QJsonObject answer;
    std::exception_ptr failure;
    try {
        const QJsonObject request{{QStringLiteral("language"), language}};
        answer = co_await callService(store, "POST", messagePath(id, QStringLiteral("translate")), QueryItems(),
                                      request, Call::Translation);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await StopIfGone{self};
    message = stored(*store, id).value_or(*message);
    if (failure) {
        // Just the error is written: an earlier translation, and whether it is shown, stay as they
        // were.
        message->set(QStringLiteral("translation_error"),
                     failureOr(failure, QCoreApplication::translate("Organizing",
                                                                    "Could not translate this message. Try again.")));
    } else {
        // Kept aside because it is also the fallback for the text: an answer with a translation
        // but no "text" fills both fields with the same words.
        const QString translation = textOr(answer, u"translation");
        message->set(QStringLiteral("translation"), translation);
        message->set(QStringLiteral("translation_subject"), textOr(answer, u"subject"));
        message->set(QStringLiteral("translation_text"), textOr(answer, u"text", translation));
        message->set(QStringLiteral("translation_html"), textOr(answer, u"html"));
        // Overwritten even when the answer has no summary, so one in the previous language does
        // not stay beside the new translation.
        message->set(QStringLiteral("translated_summary"), textOr(answer, u"summary"));
        // The reuse test at the top compares against this value.
        message->set(QStringLiteral("translation_language"), textOr(answer, u"language", language));
        message->set(QStringLiteral("show_translation"), true);
    }
    message->remove(QStringLiteral("translating"));
    store->announce();
}

// Changes the flag alone. The translation stays on the record, so translate() can show it again
// without a request.
void showOriginal(MailStore *store, qint64 id)
{
    if (std::optional<Record> message = stored(*store, id)) {
        message->set(QStringLiteral("show_translation"), false);
        store->announce();
    }
}

void showOriginalColours(MailStore *store, Record message, bool original)
{
    if (original)
        message.set(QStringLiteral("original_colours"), true);
    else
        message.remove(QStringLiteral("original_colours"));
    store->announce();
}

} // namespace Organizing

// The flag is set and announced before the write, so the views need not wait for it. If the write
// fails, the new state still holds in memory. The store is not touched after the wait.
QCoro::Task<void> foldSummaries(MailStore *store, bool folded)
{
    store->summaryFolded = folded;
    store->announce();
    try {
        const QString value = folded ? QStringLiteral("1") : QStringLiteral("0");
        co_await store->vault().write(QStringLiteral("summary_folded"), value);
    } catch (...) {
    }
}

namespace {

// The service names languages in English; the names are translated only
// where they are shown.
const char *const kLanguages[] = {
    QT_TRANSLATE_NOOP("Languages", "Arabic"),    QT_TRANSLATE_NOOP("Languages", "Chinese"),
    QT_TRANSLATE_NOOP("Languages", "Danish"),    QT_TRANSLATE_NOOP("Languages", "Dutch"),
    QT_TRANSLATE_NOOP("Languages", "English"),   QT_TRANSLATE_NOOP("Languages", "French"),
    QT_TRANSLATE_NOOP("Languages", "German"),    QT_TRANSLATE_NOOP("Languages", "Greek"),
    QT_TRANSLATE_NOOP("Languages", "Hebrew"),    QT_TRANSLATE_NOOP("Languages", "Hindi"),
    QT_TRANSLATE_NOOP("Languages", "Indonesian"), QT_TRANSLATE_NOOP("Languages", "Italian"),
    QT_TRANSLATE_NOOP("Languages", "Japanese"),  QT_TRANSLATE_NOOP("Languages", "Korean"),
    QT_TRANSLATE_NOOP("Languages", "Kurdish"),   QT_TRANSLATE_NOOP("Languages", "Norwegian"),
    QT_TRANSLATE_NOOP("Languages", "Persian"),   QT_TRANSLATE_NOOP("Languages", "Polish"),
    QT_TRANSLATE_NOOP("Languages", "Portuguese"), QT_TRANSLATE_NOOP("Languages", "Romanian"),
    QT_TRANSLATE_NOOP("Languages", "Russian"),   QT_TRANSLATE_NOOP("Languages", "Spanish"),
    QT_TRANSLATE_NOOP("Languages", "Swedish"),   QT_TRANSLATE_NOOP("Languages", "Turkish"),
    QT_TRANSLATE_NOOP("Languages", "Ukrainian"), QT_TRANSLATE_NOOP("Languages", "Urdu"),
};

} // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. The names
// are the untranslated English ones.
const QStringList &builtInLanguages()
{
    static const QStringList languages = [] {
        QStringList names;
        for (const char *name : kLanguages)
            names.append(QString::fromLatin1(name));
        return names;
    }();
    return languages;
}

// The match is exact, including case. The translation is looked up at each call, under the same
// context the table is marked with.
QString languageName(const QString &language)
{
    for (const char *name : kLanguages)
        if (language == QLatin1StringView(name))
            return QCoreApplication::translate("Languages", name);
    return language;
}

// Expects the English name, not the result of languageName(); an unlisted name counts as
// left-to-right.
Qt::LayoutDirection languageDirection(const QString &language)
{
    static const QStringList rtl = {QStringLiteral("Arabic"), QStringLiteral("Hebrew"), QStringLiteral("Kurdish"),
                                    QStringLiteral("Persian"), QStringLiteral("Urdu")};
    return rtl.contains(language) ? Qt::RightToLeft : Qt::LeftToRight;
}

// "• One\n• Two" becomes "· One · Two": the newline goes with the second bullet, and a bullet at
// the start keeps its dot.
QString foldedSummary(const QString &summary)
{
    // One pass instead of the pattern \s*•\s*: runs of space around a bullet
    // collapse with it, other space stays.
    QString out;
    out.reserve(summary.size());
    qsizetype i = 0;
    const qsizetype n = summary.size();
    while (i < n) {
        // Looks ahead over the space first, since what follows decides whether that space is
        // dropped or kept.
        qsizetype j = i;
        while (j < n && summary[j].isSpace())
            ++j;
        if (j < n && summary[j] == u'\u2022') {
            ++j;
            while (j < n && summary[j].isSpace())
                ++j;
            out += QStringLiteral(" \u00B7 ");
            i = j;
            continue;
        }
        // No bullet follows, so the space is copied along with the character that ended it. Taking
        // that character too moves the loop on even when there was no space.
        out += QStringView(summary).mid(i, j - i);
        if (j < n)
            out += summary[j++];
        i = j;
    }
    return out.trimmed();
}

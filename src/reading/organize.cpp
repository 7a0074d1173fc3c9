#include "organize.h"

#include "errors.h"
#include "mailstore.h"
#include "neverresume.h"
#include "storecall.h"

#include <QPointer>

namespace {

QString messagePath(qint64 id, const QString &tail)
{
    return QStringLiteral("/api/native/messages/") + QString::number(id) + u'/' + tail + u'/';
}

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
    return message.text(u"body").size() > 700 || message.isTrue(u"has_html");
}

namespace Snoozing {

QCoro::Task<void> summarize(MailStore *store, qint64 id)
{
    QPointer<MailStore> self(store);
    std::optional<Record> message = stored(*store, id);
    if (!message || message->isTrue(u"summarizing"))
        co_return;
    message->set(QStringLiteral("summarizing"), true);
    message->remove(QStringLiteral("summary_error"));
    store->announce();

    std::optional<QString> language;
    if (message->isTrue(u"show_translation"))
        language = message->text(u"translation_language");
    std::optional<QJsonObject> body;
    if (language)
        body = QJsonObject{{QStringLiteral("language"), *language}};
    QJsonObject answer;
    std::exception_ptr failure;
    try {
        answer = co_await callService(store, "POST", messagePath(id, QStringLiteral("summary")), QueryItems(), body,
                                      Call::Summary);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await StopIfGone{self};
    message = stored(*store, id).value_or(*message);
    if (failure)
        message->set(QStringLiteral("summary_error"),
                     failureOr(failure, QStringLiteral("Could not summarise this message. Try again.")));
    else
        message->set(language ? QStringLiteral("translated_summary") : QStringLiteral("summary"),
                     textOr(answer, u"summary"));
    message->remove(QStringLiteral("summarizing"));
    store->announce();
}

} // namespace Snoozing

namespace Organizing {

QCoro::Task<void> translate(MailStore *store, qint64 id, QString language)
{
    QPointer<MailStore> self(store);
    std::optional<Record> message = stored(*store, id);
    if (!message || message->has(u"translating"))
        co_return;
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
        message->set(QStringLiteral("translation_error"),
                     failureOr(failure, QStringLiteral("Could not translate this message. Try again.")));
    } else {
        const QString translation = textOr(answer, u"translation");
        message->set(QStringLiteral("translation"), translation);
        message->set(QStringLiteral("translation_subject"), textOr(answer, u"subject"));
        message->set(QStringLiteral("translation_text"), textOr(answer, u"text", translation));
        message->set(QStringLiteral("translation_html"), textOr(answer, u"html"));
        message->set(QStringLiteral("translated_summary"), textOr(answer, u"summary"));
        message->set(QStringLiteral("translation_language"), textOr(answer, u"language", language));
        message->set(QStringLiteral("show_translation"), true);
    }
    message->remove(QStringLiteral("translating"));
    store->announce();
}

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

const QStringList &builtInLanguages()
{
    static const QStringList languages = {
        QStringLiteral("Arabic"),  QStringLiteral("Chinese"),    QStringLiteral("Danish"),    QStringLiteral("Dutch"),
        QStringLiteral("English"), QStringLiteral("French"),     QStringLiteral("German"),    QStringLiteral("Greek"),
        QStringLiteral("Hebrew"),  QStringLiteral("Hindi"),      QStringLiteral("Indonesian"), QStringLiteral("Italian"),
        QStringLiteral("Japanese"), QStringLiteral("Korean"),    QStringLiteral("Kurdish"),   QStringLiteral("Norwegian"),
        QStringLiteral("Persian"), QStringLiteral("Polish"),     QStringLiteral("Portuguese"), QStringLiteral("Romanian"),
        QStringLiteral("Russian"), QStringLiteral("Spanish"),    QStringLiteral("Swedish"),   QStringLiteral("Turkish"),
        QStringLiteral("Ukrainian"), QStringLiteral("Urdu"),
    };
    return languages;
}

Qt::LayoutDirection languageDirection(const QString &language)
{
    static const QStringList rtl = {QStringLiteral("Arabic"), QStringLiteral("Hebrew"), QStringLiteral("Kurdish"),
                                    QStringLiteral("Persian"), QStringLiteral("Urdu")};
    return rtl.contains(language) ? Qt::RightToLeft : Qt::LeftToRight;
}

QString foldedSummary(const QString &summary)
{
    // One pass instead of the pattern \s*•\s*: runs of space around a bullet
    // collapse with it, other space stays.
    QString out;
    out.reserve(summary.size());
    qsizetype i = 0;
    const qsizetype n = summary.size();
    while (i < n) {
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
        out += QStringView(summary).mid(i, j - i);
        if (j < n)
            out += summary[j++];
        i = j;
    }
    return out.trimmed();
}

#include "preferences.h"

#include "mailstore.h"
#include "neverresume.h"
#include "storecall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace {
const QString kPath = QStringLiteral("/api/native/preferences/");
} // namespace

namespace Organizing {

QCoro::Task<void> loadPreferences(MailStore *store)
{
    QPointer<MailStore> self(store);
    QJsonObject answer;
    try {
        answer = co_await callService(store, "GET", kPath, {}, std::nullopt, Call::Preferences);
    } catch (...) {
        co_return;
    }
    co_await StopIfGone{self};
    const QJsonValue preferences = answer.value(u"preferences");
    if (!preferences.isObject())
        co_return;
    store->preferences = preferences.toObject();
    store->announce();
}

QCoro::Task<void> savePreferences(MailStore *store, QJsonObject changes)
{
    QPointer<MailStore> self(store);
    const QJsonObject before = store->preferences;
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        store->preferences.insert(it.key(), it.value());
    store->announce();
    QJsonObject answer;
    std::exception_ptr failure;
    try {
        answer = co_await callService(store, "PATCH", kPath, {}, changes, Call::Preferences);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await StopIfGone{self};
    if (failure) {
        store->preferences = before;
        store->announce();
        std::rethrow_exception(failure);
    }
    if (const QJsonValue document = answer.value(u"preferences"); document.isObject()) {
        store->preferences = document.toObject();
        store->announce();
    }
}

QString translateTo(const MailStore &store)
{
    const QJsonValue value = store.preferences.value(u"translate_to");
    return value.isString() ? value.toString() : QString();
}

QStringList favouriteLanguages(const MailStore &store)
{
    QStringList languages;
    for (const QJsonValue &item : store.preferences.value(u"translate_languages").toArray()) {
        if (item.isString())
            languages.append(item.toString());
        else if (item.isDouble())
            languages.append(QString::number(item.toDouble()));
        else if (item.isBool())
            languages.append(item.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else if (item.isArray())
            languages.append(QString::fromUtf8(QJsonDocument(item.toArray()).toJson(QJsonDocument::Compact)));
        else if (item.isObject())
            languages.append(QString::fromUtf8(QJsonDocument(item.toObject()).toJson(QJsonDocument::Compact)));
    }
    return languages;
}

QCoro::Task<void> toggleFavouriteLanguage(MailStore *store, QString language)
{
    QStringList languages = favouriteLanguages(*store);
    if (languages.contains(language))
        languages.removeAll(language);
    else
        languages.append(language);
    const QJsonObject changes{{QStringLiteral("translate_languages"), QJsonArray::fromStringList(languages)}};
    co_await savePreferences(store, changes);
}

} // namespace Organizing

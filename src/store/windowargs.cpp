#include "windowargs.h"

#include <QJsonDocument>
#include <QJsonParseError>

std::optional<MessageWindowArguments> messageWindowArguments(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject argument = document.object();
    if (argument.value(u"kind").toString() != QStringLiteral("pellmora-message") || !argument.value(u"message").isObject())
        return std::nullopt;
    MessageWindowArguments parsed;
    parsed.message = argument.value(u"message").toObject();
    if (const QJsonValue folder = argument.value(u"folder"); folder.isObject())
        parsed.folder = folder.toObject();
    return parsed;
}

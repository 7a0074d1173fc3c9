#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The start argument of a message window: the message record and, for a
// message of a live folder, that folder's descriptor.
struct MessageWindowArguments
{
    QJsonObject message;
    std::optional<QJsonObject> folder;
};

// Reads a window's start argument. Nothing (a main window) unless it is a JSON
// object of kind "pellmora-message" carrying a "message" object.
std::optional<MessageWindowArguments> messageWindowArguments(const QString &text);

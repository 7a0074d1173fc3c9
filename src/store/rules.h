#pragma once

#include "records.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class MailStore;

// The service keeps the rules and applies them to new mail; the client lists,
// edits, switches, deletes and runs them. Refusals throw AccountError.
namespace Rules {

QCoro::Task<RecordList> loadRules(MailStore *store);
// Creates without an id, updates with one; answers the saved rule.
QCoro::Task<Record> saveRule(MailStore *store, QJsonObject request, std::optional<qint64> id);
QCoro::Task<void> deleteRule(MailStore *store, qint64 id);
// How many messages the rule acted on; a refresh follows without waiting.
QCoro::Task<int> runRule(MailStore *store, qint64 id);

// The editor's choices, in their order: value and label.
QList<std::pair<QString, QString>> fields();
QList<std::pair<QString, QString>> actions();
QString fieldLabel(const QString &field);
QString actionLabel(const QString &action);

// The body of the editor's save: all six keys; folder and folder_name are
// empty unless the action is "move".
QJsonObject ruleRequest(const QJsonValue &mailboxId, const QString &field, const QString &contains,
                        const QString &action, const std::optional<Record> &folder);

// The partial rule that "Make a rule" starts from for a message.
Record ruleFromMessage(const Record &message);

} // namespace Rules

// One line: From contains “shop” in any account → archive.
QString describeRule(const MailStore &store, const Record &rule);

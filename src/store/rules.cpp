/*
 * Talks to the service about mail rules and puts a rule into words. Loading, saving, deleting and
 * running each make one callService() request on a path under kRules. ruleRequest() builds a
 * request body that saveRule() can send, and ruleFromMessage() makes a starting rule out of a
 * message. fields() and actions() are the tables of known values; describeRule() draws its wording
 * from their labels and falls back to other text for a field they lack.
 */
#include "rules.h"

#include "errors.h"
#include "isotime.h"
#include "mailstore.h"
#include "neverresume.h"
#include "storecall.h"
#include "person.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>

#include <cmath>
#include <limits>

namespace {

const QString kRules = QStringLiteral("/api/native/rules/");

// Id 7 gives "/api/native/rules/7/", and with the tail "run/" it gives "/api/native/rules/7/run/".
// The tail brings its own closing slash.
QString rulePath(qint64 id, const QString &tail = {})
{
    return kRules + QString::number(id) + u'/' + tail;
}

// An empty result means the value is not in the table; describeRule() relies on this to show an
// unknown field as it stands.
QString labelIn(const QList<std::pair<QString, QString>> &table, const QString &value)
{
    for (const auto &[key, label] : table)
        if (key == value)
            return label;
    return {};
}

// The action as it reads inside a rule's description.
QString actionInSentence(const QString &action)
{
    if (action == u"read")
        return QCoreApplication::translate("Rules", "mark as read");
    if (action == u"flag")
        return QCoreApplication::translate("Rules", "flag");
    if (action == u"archive")
        return QCoreApplication::translate("Rules", "archive");
    if (action == u"delete")
        return QCoreApplication::translate("Rules", "delete");
    return Rules::actionLabel(action).toLower();
}

// A member as text whatever its JSON type.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        // A number past qint64 cannot be made one (that is undefined).
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return QString::number(number);
        // toInteger() reads a stored whole number exactly, even past 2^53 where a double would
        // round. For 2.5 it returns the default instead, so the text is "2". That default is
        // computed in every case, which is why the range check has to come first.
        return QString::number(value.toInteger(qint64(number)));
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

} // namespace

namespace Rules {

QCoro::Task<RecordList> loadRules(MailStore *store)
{
    // The call stays outside the try block, so its own errors reach the caller unchanged and only
    // a malformed list is reworded.
    const QJsonObject answer = co_await callService(store, "GET", kRules, {}, std::nullopt, Call::RuleList);
    try {
        // An absent or null "rules" gives an empty list, not an error.
        RecordList list = rows(answer.value(u"rules"));
        co_return list;
    } catch (const RowsError &) {
        throw AccountError(QCoreApplication::translate("Errors", "The service sent a list in an unexpected form."));
    }
}

// Without an id the rule is created by POST on the collection path; with one, PATCH goes to that
// rule's own path. The result is the rule as the service sent it back, or an empty record when
// "rule" in the answer is not an object.
QCoro::Task<Record> saveRule(MailStore *store, QJsonObject request, std::optional<qint64> id)
{
    // Arguments settled before the co_await: a conditional that copies a
    // QString inside a co_await operand is destroyed twice by this compiler.
    const QString path = id ? rulePath(*id) : kRules;
    const QByteArray method = id ? "PATCH" : "POST";
    const QJsonObject answer = co_await callService(store, method, path, {}, std::move(request), Call::RuleSave);
    co_return Record(answer.value(u"rule").toObject());
}

QCoro::Task<void> deleteRule(MailStore *store, qint64 id)
{
    co_await callService(store, "DELETE", rulePath(id), {}, std::nullopt, Call::RuleDelete);
}

QCoro::Task<int> runRule(MailStore *store, qint64 id)
{
    QPointer<MailStore> self(store);
    const QJsonObject answer =
        co_await callService(store, "POST", rulePath(id, QStringLiteral("run/")), {}, std::nullopt, Call::RunRule);
    // The store may be destroyed while the call is under way, and it is used again right below.
    co_await StopIfGone{self};
    store->refreshIfReady();
    // A count the service could not have meant (negative, fractional, past
    // an int) counts as none.
    const std::optional<qint64> acted = jsonInteger(answer.value(u"acted"));
    co_return acted && *acted >= 0 && *acted <= std::numeric_limits<int>::max() ? int(*acted) : 0;
}

// The first of each pair is the value held in a rule, the second the label to display. The table
// is built on each call, so the labels follow the translator installed at that moment.
QList<std::pair<QString, QString>> fields()
{
    return {
        {QStringLiteral("from"), QCoreApplication::translate("Rules", "From")},
        {QStringLiteral("to"), QCoreApplication::translate("Rules", "To or Cc")},
        {QStringLiteral("subject"), QCoreApplication::translate("Rules", "Subject")},
        {QStringLiteral("any"), QCoreApplication::translate("Rules", "Anywhere")},
    };
}

QList<std::pair<QString, QString>> actions()
{
    return {
        {QStringLiteral("read"), QCoreApplication::translate("Rules", "Mark as read")},
        {QStringLiteral("flag"), QCoreApplication::translate("Rules", "Flag")},
        {QStringLiteral("archive"), QCoreApplication::translate("Rules", "Archive")},
        {QStringLiteral("move"), QCoreApplication::translate("Rules", "Move to folder")},
        {QStringLiteral("delete"), QCoreApplication::translate("Rules", "Delete")},
    };
}

QString fieldLabel(const QString &field)
{
    return labelIn(fields(), field);
}

QString actionLabel(const QString &action)
{
    return labelIn(actions(), action);
}

// The same six keys are present whatever the action: "folder" and "folder_name" are empty texts
// unless the action is "move" and a folder is given. The folder's id is sent as text even when it
// is a number, so 42 becomes "42".
QJsonObject ruleRequest(const QJsonValue &mailboxId, const QString &field, const QString &contains,
                        const QString &action, const std::optional<Record> &folder)
{
    const bool move = action == u"move";
    // An undefined value would leave its key out of a QJsonObject, so a missing mailbox is turned
    // into an explicit null.
    return {
        {QStringLiteral("mailbox_id"), mailboxId.isUndefined() ? QJsonValue(QJsonValue::Null) : mailboxId},
        {QStringLiteral("field"), field},
        {QStringLiteral("contains"), contains.trimmed()},
        {QStringLiteral("action"), action},
        {QStringLiteral("folder"), move && folder ? textOf(folder->value(u"id")) : QString()},
        {QStringLiteral("folder_name"), move && folder ? textOf(folder->value(u"name")) : QString()},
    };
}

// Proposes archiving mail from this sender in the message's own mailbox. It only builds a record
// without an "id"; nothing is sent to the service.
Record ruleFromMessage(const Record &message)
{
    return Record(QJsonObject{
        {QStringLiteral("mailbox_id"), message.value(u"mailbox_id")},
        {QStringLiteral("field"), QStringLiteral("from")},
        {QStringLiteral("contains"), parsePerson(message.text(u"sender")).address},
        {QStringLiteral("action"), QStringLiteral("archive")},
    });
}

} // namespace Rules

// A rule with field "subject", contains "invoice", no mailbox and action "archive" reads,
// untranslated: Subject contains “invoice” in any account → archive. The four texts go into one
// arg() call, so a "%1" typed into a rule stays as it is instead of being replaced by a later
// text.
QString describeRule(const MailStore &store, const Record &rule)
{
    const QString field = rule.text(u"field");
    QString fieldText = Rules::fieldLabel(field);
    // A field the client does not know is named as the service wrote it.
    if (fieldText.isEmpty())
        fieldText = field.isEmpty() ? QCoreApplication::translate("Rules", "Anywhere") : field;

    QString account;
    const QJsonValue mailboxId = rule.value(u"mailbox_id");
    if (mailboxId.isNull() || mailboxId.isUndefined()) {
        account = QCoreApplication::translate("Rules", "any account");
    } else {
        // The rule's mailbox may not be in the store's list; the -1 must be caught before it is
        // used as an index, and gives a neutral wording.
        const qsizetype at = indexOfId(store.mailboxes, mailboxId);
        account = at < 0 ? QCoreApplication::translate("Rules", "an account") : store.mailboxes[at].text(u"address");
    }

    const QString action = rule.text(u"action");
    QString actionText;
    if (action == u"move") {
        // The folder's id stands in only when "folder_name" is not a text; an empty name still
        // counts as one.
        const QJsonValue name = rule.value(u"folder_name");
        actionText = QCoreApplication::translate("Rules", "move to %1")
                         .arg(name.isString() ? name.toString() : textOf(rule.value(u"folder")));
    } else {
        actionText = actionInSentence(action);
    }
    //: A rule in the list: field, the words it looks for, the account, what it does.
    return QCoreApplication::translate("Rules", "%1 contains “%2” in %3 → %4")
        .arg(fieldText, textOf(rule.value(u"contains")), account, actionText);
}

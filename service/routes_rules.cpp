/*
 * Lists, creates, changes, deletes and runs the mail rules of an account. Creating and updating
 * share one path: merge lays the request over a rule held in memory and checks the outcome as a
 * whole, tooManyTerms checks the account's total, and only then is the table written. After a
 * write, rules::changed is called before the reply goes out. A rule for every account has mailbox
 * 0 in memory, NULL in the table and null in JSON.
 */
#include "database.h"
#include "mailstore.h"
#include "routes_accounts.h"
#include "rules.h"
#include "service.h"

#include <QJsonArray>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kNotFound = u"Rule not found."_s;

// The editable part of a rule. The defaults are what createRule merges onto, so a body without
// mailbox_id and enabled gives an enabled rule for every account. storedRule fills the members by
// position, and five neighbours are strings, so reordering them would swap values without a
// compile error.
struct Stored
{
    qint64 mailboxId = 0; // 0: every account
    QString field;
    QString contains;
    QString action;
    QString folder;
    QString folderName;
    bool enabled = true;
};

// ruleRecord reads these columns by index, 0 to 8, so a change of order here must be made there
// too.
const QString kRuleColumns = u"id, mailbox_id, field, contains, action, folder, folder_name, enabled, hits"_s;

QJsonObject ruleRecord(const QSqlQuery &row)
{
    return QJsonObject{
            {u"id"_s, row.value(0).toLongLong()},
            {u"mailbox_id"_s, row.value(1).isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(row.value(1).toLongLong())},
            {u"field"_s, row.value(2).toString()},
            {u"contains"_s, row.value(3).toString()},
            {u"action"_s, row.value(4).toString()},
            {u"folder"_s, row.value(5).toString()},
            {u"folder_name"_s, row.value(6).toString()},
            {u"enabled"_s, row.value(7).toInt() != 0},
            {u"hits"_s, row.value(8).toLongLong()},
    };
}

// Does not filter by account: callers pass an id they have just inserted or already checked with
// storedRule.
QJsonObject ruleById(qint64 ruleId)
{
    QSqlQuery row = db::exec(u"SELECT "_s + kRuleColumns + u" FROM rules WHERE id = ?"_s, {ruleId});
    return row.next() ? ruleRecord(row) : QJsonObject{};
}

// A rule of another account gives no value, exactly like a missing one, so callers answer both
// with the same 404.
std::optional<Stored> storedRule(qint64 ruleId, qint64 accountId)
{
    QSqlQuery row = db::exec(u"SELECT mailbox_id, field, contains, action, folder, folder_name, enabled FROM rules"
                             " WHERE id = ? AND account_id = ?"_s,
                             {ruleId, accountId});
    if (!row.next())
        return std::nullopt;
    return Stored{row.value(0).isNull() ? 0 : row.value(0).toLongLong(), row.value(1).toString(),
                  row.value(2).toString(), row.value(3).toString(), row.value(4).toString(),
                  row.value(5).toString(), row.value(6).toInt() != 0};
}

// The name of a folder for moving ("f" + id) of the mailbox, or none.
std::optional<QString> folderName(const QString &folder, qint64 mailboxId)
{
    // At most 20 characters leaves 19 digits after the "f", as many as the largest qint64 has.
    // "f12" gives id 12, while "f" and "f0" give no name.
    if (folder.size() < 2 || folder.size() > 20 || !folder.startsWith(u'f'))
        return std::nullopt;
    bool ok = false;
    const qint64 id = folder.mid(1).toLongLong(&ok);
    if (!ok || id <= 0)
        return std::nullopt;
    const QVariant name = db::scalar(u"SELECT name FROM folders WHERE id = ? AND mailbox_id = ?"_s, {id, mailboxId});
    return name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt;
}

// Lays the request's members over the rule and checks the result; answers and
// returns false when it is not a rule the service can keep.
bool merge(const QJsonObject &body, qint64 accountId, Stored &rule, Reply &reply)
{
    // An absent member is undefined and leaves the rule as it was, which is what makes partial
    // updates work; null is a value of its own here. The number must be whole and positive: 3.0
    // passes as 3, 2.5 does not. The rule may be half changed when merge returns false, so callers
    // must drop it then.
    if (const QJsonValue v = body.value(u"mailbox_id"_s); !v.isUndefined()) {
        if (v.isNull()) {
            rule.mailboxId = 0;
        } else if (v.isDouble() && v.toDouble() == double(v.toInteger()) && v.toInteger() > 0) {
            // Keeps a rule from being tied to a mailbox of another account.
            if (!mail::mailboxBelongsTo(v.toInteger(), accountId)) {
                reply.error(404, u"Mailbox not found."_s);
                return false;
            }
            rule.mailboxId = v.toInteger();
        } else {
            reply.error(400, u"Choose the account by its id, or null for every account."_s);
            return false;
        }
    }
    // A value that is not a string becomes an empty text and is left to the checks on the merged
    // rule below.
    if (const QJsonValue v = body.value(u"field"_s); !v.isUndefined())
        rule.field = v.toString();
    if (const QJsonValue v = body.value(u"action"_s); !v.isUndefined())
        rule.action = v.toString();
    if (const QJsonValue v = body.value(u"contains"_s); !v.isUndefined()) {
        if (!v.isString()) {
            reply.error(400, u"Enter the text the rule looks for."_s);
            return false;
        }
        rule.contains = v.toString().trimmed();
    }
    if (const QJsonValue v = body.value(u"folder"_s); !v.isUndefined())
        rule.folder = v.toString();
    if (const QJsonValue v = body.value(u"enabled"_s); !v.isUndefined()) {
        if (!v.isBool()) {
            reply.error(400, u"Send enabled as true or false."_s);
            return false;
        }
        rule.enabled = v.toBool();
    }

    // From here on the merged rule is checked, not just the members sent. Changing only mailbox_id
    // from 3 to 4 on a rule that moves to "f12" looks the folder up again in mailbox 4, and fails
    // if it is not there.
    if (!rules::isField(rule.field)) {
        reply.error(400, u"Choose what the rule looks at: from, to, subject or any."_s);
        return false;
    }
    if (!rules::isAction(rule.action)) {
        reply.error(400, u"Choose what the rule does: read, flag, archive, move or delete."_s);
        return false;
    }
    if (rule.contains.size() > rules::kContainsChars) {
        reply.error(400, u"The text to look for is too long (at most %1 characters)."_s.arg(rules::kContainsChars));
        return false;
    }
    const qsizetype terms = rules::terms(rule.contains).size();
    if (terms == 0) {
        reply.error(400, u"Enter the text the rule looks for."_s);
        return false;
    }
    if (terms > rules::kTermsPerRule) {
        reply.error(400, u"A rule looks for at most %1 texts, separated by commas."_s.arg(rules::kTermsPerRule));
        return false;
    }
    // Only moving uses a folder. For other actions a folder that was sent or stored is dropped
    // without an error, so switching back to move later needs the folder again.
    if (rule.action != u"move"_s) {
        rule.folder.clear();
        rule.folderName.clear();
        return true;
    }
    // Has to precede the folder lookup, which searches within one mailbox. Sending only the action
    // "move" for a rule on every account ends here.
    if (rule.mailboxId == 0) {
        reply.error(400, u"Choose one account for a rule that moves mail: folders belong to an account."_s);
        return false;
    }
    if (rule.folder.isEmpty()) {
        reply.error(400, u"Choose a folder to move the mail to."_s);
        return false;
    }
    const std::optional<QString> name = folderName(rule.folder, rule.mailboxId);
    if (!name) {
        reply.error(400, u"That folder does not exist in this mailbox."_s);
        return false;
    }
    rule.folderName = *name; // the mailbox's own name, whatever the request said
    return true;
}

// The account's rules other than ruleId would look for too many texts with this one's.
bool tooManyTerms(qint64 accountId, qint64 ruleId, const QString &contains, Reply &reply)
{
    // The rule's own stored text is left out and its new text counted instead: with 40 texts in
    // the other rules, a change from 10 to 12 gives 52, not 62. createRule passes 0 because its
    // rule has no row yet. True means the error has already been sent.
    qsizetype total = rules::terms(contains).size();
    QSqlQuery rows = db::scan(u"SELECT contains FROM rules WHERE account_id = ? AND id != ?"_s, {accountId, ruleId});
    while (rows.next())
        total += rules::terms(rows.value(0).toString()).size();
    if (total <= rules::kTermsPerAccount)
        return false;
    reply.error(400, u"Your rules look for too many texts together (at most %1). Remove some first."_s.arg(
                             rules::kTermsPerAccount));
    return true;
}

// The typed null QVariant is bound as SQL NULL, which storedRule turns back into 0.
QVariant mailboxValue(qint64 mailboxId)
{
    return mailboxId > 0 ? QVariant(mailboxId) : QVariant(QMetaType::fromType<qint64>());
}

} // namespace

namespace routes {

void listRules(qint64 accountId, Reply &reply)
{
    QSqlQuery rows = db::exec(u"SELECT "_s + kRuleColumns + u" FROM rules WHERE account_id = ? ORDER BY id"_s,
                              {accountId});
    QJsonArray list;
    while (rows.next())
        list.append(ruleRecord(rows));
    reply.json(200, QJsonObject{{u"rules"_s, list}});
}

void createRule(const HttpRequest &request, qint64 accountId, Reply &reply)
{
    QJsonObject body;
    if (!readJsonBody(request, reply, &body))
        return;
    Stored rule;
    if (!merge(body, accountId, rule, reply))
        return;
    // Counts the rows before the insert, so reaching the limit already refuses: the last rule
    // allowed is added at one below it.
    if (db::scalar(u"SELECT COUNT(*) FROM rules WHERE account_id = ?"_s, {accountId}).toLongLong()
        >= rules::kRulesPerAccount) {
        reply.error(400, u"You have too many rules (at most %1). Delete some first."_s.arg(rules::kRulesPerAccount));
        return;
    }
    if (tooManyTerms(accountId, 0, rule.contains, reply))
        return;
    const qint64 id = db::exec(u"INSERT INTO rules (account_id, mailbox_id, field, contains, action, folder,"
                               " folder_name, enabled) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                               {accountId, mailboxValue(rule.mailboxId), rule.field, rule.contains, rule.action,
                                rule.folder, rule.folderName, rule.enabled ? 1 : 0})
                              .lastInsertId()
                              .toLongLong();
    // Called once the row is written, so rules read from here on include it.
    rules::changed(accountId);
    // Read back from the table so that the reply also has the id and the hits, which the merged
    // rule does not hold.
    reply.json(200, QJsonObject{{u"rule"_s, ruleById(id)}});
}

void updateRule(qint64 ruleId, const HttpRequest &request, qint64 accountId, Reply &reply)
{
    QJsonObject body;
    if (!readJsonBody(request, reply, &body))
        return;
    std::optional<Stored> rule = storedRule(ruleId, accountId);
    if (!rule) {
        reply.error(404, kNotFound);
        return;
    }
    // merge has to run first, since it puts the new text into the rule that tooManyTerms counts.
    // Whichever refuses has already answered.
    if (!merge(body, accountId, *rule, reply) || tooManyTerms(accountId, ruleId, rule->contains, reply))
        return;
    // The hits column is not set, so an edited rule keeps its count.
    db::exec(u"UPDATE rules SET mailbox_id = ?, field = ?, contains = ?, action = ?, folder = ?, folder_name = ?,"
             " enabled = ? WHERE id = ? AND account_id = ?"_s,
             {mailboxValue(rule->mailboxId), rule->field, rule->contains, rule->action, rule->folder,
              rule->folderName, rule->enabled ? 1 : 0, ruleId, accountId});
    rules::changed(accountId);
    reply.json(200, QJsonObject{{u"rule"_s, ruleById(ruleId)}});
}

void deleteRule(qint64 ruleId, qint64 accountId, Reply &reply)
{
    // No affected row means the rule is missing or belongs to another account; rules::changed is
    // then skipped.
    if (db::exec(u"DELETE FROM rules WHERE id = ? AND account_id = ?"_s, {ruleId, accountId}).numRowsAffected() == 0) {
        reply.error(404, kNotFound);
        return;
    }
    rules::changed(accountId);
    reply.json(200, QJsonObject{});
}

void runRule(qint64 ruleId, qint64 accountId, rules::Sorter &sorter, Reply &reply)
{
    // Only the rule's existence under this account matters here. The sorter is given no account
    // id, so ownership has to be settled before the call.
    if (!storedRule(ruleId, accountId)) {
        reply.error(404, kNotFound);
        return;
    }
    // The reply is captured by value, so the callback does not rely on the caller's reference
    // still being alive. No value is answered as a missing rule, a negative number as a storage
    // failure, and zero or more as the count of the run.
    sorter.run(ruleId, [reply](std::optional<qint64> acted) mutable {
        if (!acted)
            reply.error(404, kNotFound);
        else if (*acted < 0)
            reply.error(500, storageFailedText());
        else
            reply.json(200, QJsonObject{{u"acted"_s, *acted}});
    });
}

} // namespace routes

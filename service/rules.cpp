/*
 * Matches mail against the account's rules and carries out their actions. One message that arrives
 * is judged in memory and written at most once, while a range of new messages or a rule run by
 * hand goes through applyToInbox, which scans the inbox rows and updates the matches in batches.
 * Both ways share the Matcher, which compiles a rule's text once for use on many fields, and act,
 * which decides where a moving action leads. Rules apply in the order of their ids, and each
 * counts its hits in its own row.
 */
#include "rules.h"

#include "database.h"

#include <QVariantList>

#include <limits>

using namespace Qt::StringLiterals;

namespace rules {

namespace {

// Folds one UTF-16 unit to one unit, so folded text keeps its length and can be compared unit by
// unit. ASCII takes the short way: 'A' (65) becomes 'a' (97). Surrogates stay as they are, so
// letters outside the basic plane match only in the same case.
inline char16_t fold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (QChar::isSurrogate(c))
        return c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// Rules of the account that watch this mailbox, in the order they apply.
QList<Rule> load(const QString &where, const QVariantList &binds)
{
    // The where text becomes part of the SQL, so it must be a fixed string from this code; values
    // go through binds.
    QSqlQuery rows = db::scan(u"SELECT r.id, r.mailbox_id, r.field, r.contains, r.action, r.folder FROM rules r "_s
                                      + where + u" ORDER BY r.id"_s,
                              binds);
    QList<Rule> list;
    while (rows.next()) {
        Rule rule;
        rule.id = rows.value(0).toLongLong();
        rule.mailboxId = rows.value(1).isNull() ? 0 : rows.value(1).toLongLong();
        rule.field = rows.value(2).toString();
        rule.matcher = Matcher(rows.value(3).toString());
        rule.action = rows.value(4).toString();
        rule.folder = rows.value(5).toString();
        list.append(std::move(rule));
    }
    return list;
}

QList<Rule> rulesForMailbox(qint64 mailboxId)
{
    // A rule with NULL for its mailbox watches every mailbox of its account. Disabled rules are
    // left out here, but not by load itself.
    return load(u"JOIN mailboxes b ON b.account_id = r.account_id WHERE b.id = ? AND r.enabled = 1"
                " AND (r.mailbox_id IS NULL OR r.mailbox_id = b.id)"_s,
                {mailboxId});
}

// What rules can change about a message, kept in memory so that several rules can act before
// anything is written.
struct State
{
    bool isRead = false;
    bool flagged = false;
    QString folder;
};

// Changes the state as the rule's action says; false when there was nothing to change.
bool act(const Rule &rule, State &state)
{
    // Read and flag do not look at the folder, so they still act on a message that an earlier rule
    // has moved.
    if (rule.action == u"read"_s) {
        if (state.isRead)
            return false;
        state.isRead = true;
        return true;
    }
    if (rule.action == u"flag"_s) {
        if (state.flagged)
            return false;
        state.flagged = true;
        return true;
    }
    // Moving rules act only on mail still in the inbox: the first of them wins.
    if (state.folder != u"inbox"_s)
        return false;
    if (rule.action == u"archive"_s)
        state.folder = u"archive"_s;
    else if (rule.action == u"delete"_s)
        state.folder = u"trash"_s;
    else if (rule.action == u"move"_s && !rule.folder.isEmpty())
        state.folder = rule.folder;
    else
        return false;
    return true;
}

void countHits(qint64 ruleId, qint64 hits)
{
    if (hits > 0)
        db::exec(u"UPDATE rules SET hits = hits + ? WHERE id = ?"_s, {hits, ruleId});
}

struct Scope
{
    qint64 accountId = 0;
    qint64 mailboxId = 0; // 0: every mailbox of the account
    qint64 firstId = 0;
    qint64 lastId = std::numeric_limits<qint64>::max();
};

// One pass over the inbox rows in scope that the rule could change; the matching ids
// are then changed in batches. Caller holds a transaction.
qint64 applyToInbox(const Rule &rule, const Scope &scope)
{
    // Only the columns the field needs are read, so a rule on the sender never loads bodies.
    // columnCount must equal the number of columns named, and their order must fit the way texts
    // is unpacked below.
    QString columns;
    int columnCount = 1;
    if (rule.field == u"from"_s) {
        columns = u"m.sender"_s;
    } else if (rule.field == u"to"_s) {
        columns = u"m.recipients, m.cc"_s;
        columnCount = 2;
    } else if (rule.field == u"subject"_s) {
        columns = u"m.subject"_s;
    } else {
        columns = u"m.sender, m.recipients, m.cc, m.subject, m.body"_s;
        columnCount = 5;
    }
    // Leaves out rows that already have the wanted flag, so hits counts real changes. Moving
    // actions need no such test because the scan is limited to the inbox.
    QString extra;
    if (rule.action == u"read"_s)
        extra = u" AND m.is_read = 0"_s;
    else if (rule.action == u"flag"_s)
        extra = u" AND m.flagged = 0"_s;

    // The mailbox id is bound twice: 0 makes the first test true for every mailbox of the account,
    // any other value selects that one.
    QSqlQuery rows = db::scan(u"SELECT m.id, "_s + columns
                                      + u" FROM messages m WHERE m.mailbox_id IN"
                                        " (SELECT id FROM mailboxes WHERE account_id = ? AND (? = 0 OR id = ?))"
                                        " AND m.folder = 'inbox' AND m.id BETWEEN ? AND ?"_s
                                      + extra,
                              {scope.accountId, scope.mailboxId, scope.mailboxId, scope.firstId, scope.lastId});
    QList<qint64> hits;
    while (rows.next()) {
        Fields fields;
        QString texts[5];
        for (int i = 0; i < columnCount; ++i)
            texts[i] = rows.value(i + 1).toString();
        if (rule.field == u"from"_s)
            fields.sender = texts[0];
        else if (rule.field == u"to"_s)
            fields = Fields{{}, texts[0], texts[1], {}, {}};
        else if (rule.field == u"subject"_s)
            fields.subject = texts[0];
        else
            fields = Fields{texts[0], texts[1], texts[2], texts[3], texts[4]};
        if (matches(rule, fields))
            hits.append(rows.value(0).toLongLong());
    }
    // The ids are all collected and the read is closed before the updates below change the same
    // table.
    rows.finish();

    QString set;
    QVariantList setBinds;
    if (rule.action == u"read"_s) {
        set = u"is_read = 1"_s;
    } else if (rule.action == u"flag"_s) {
        set = u"flagged = 1"_s;
    } else {
        // Runs the action on a made-up inbox message to learn the target folder, so the mapping
        // stays in act alone. A move without a folder changes nothing and ends here with 0.
        State state{false, false, u"inbox"_s};
        if (!act(rule, state))
            return 0;
        set = u"folder = ?"_s;
        setBinds = {state.folder};
    }
    constexpr qsizetype kBatch = 500;
    // Keeps the number of bound values per statement bounded: 1200 hits are written as 500, 500
    // and 200.
    for (qsizetype at = 0; at < hits.size(); at += kBatch) {
        const qsizetype count = qMin(kBatch, hits.size() - at);
        // The folder, if there is one, must be bound before the ids because its placeholder comes
        // first in the statement.
        QVariantList binds = setBinds;
        QString marks;
        for (qsizetype i = 0; i < count; ++i) {
            marks += i == 0 ? u"?"_s : u",?"_s;
            binds.append(hits[at + i]);
        }
        db::exec(u"UPDATE messages SET "_s + set + u" WHERE id IN ("_s + marks + u')', binds);
    }
    countHits(rule.id, hits.size());
    return hits.size();
}

} // namespace

// Splits the text at commas into separate terms, each trimmed and folded; finding one of them is
// enough. "Invoice, receipt" gives "invoice" and "receipt", and empty pieces are dropped, so the
// text may leave no terms at all.
Matcher::Matcher(QStringView contains)
{
    qsizetype start = 0;
    while (start <= contains.size()) {
        qsizetype end = contains.indexOf(u',', start);
        if (end < 0)
            end = contains.size();
        const QStringView piece = contains.mid(start, end - start).trimmed();
        start = end + 1;
        if (piece.isEmpty())
            continue;
        Term term;
        term.folded.reserve(piece.size());
        for (const QChar c : piece)
            term.folded.append(QChar(fold(c.unicode())));
        // fallback[i]: length of the longest proper border of folded[0..i].
        term.fallback.resize(term.folded.size());
        // For "abab" the table becomes 0, 0, 1, 2: after the whole term, its last two letters are
        // also its first two. Writing entry 0 relies on empty pieces having been skipped above.
        qsizetype k = 0;
        term.fallback[0] = 0;
        for (qsizetype i = 1; i < term.folded.size(); ++i) {
            while (k > 0 && term.folded[i] != term.folded[k])
                k = term.fallback[k - 1];
            if (term.folded[i] == term.folded[k])
                ++k;
            term.fallback[i] = k;
        }
        m_terms.append(std::move(term));
    }
}

// Searches for each term in one pass over the text without stepping back (Knuth-Morris-Pratt).
// Looking for "abac" in "ababac", the mismatch at the second "b" drops k from 3 to 1 and the
// search goes on from there. Without terms the result is false.
bool Matcher::foundIn(QStringView text) const
{
    for (const Term &term : m_terms) {
        const qsizetype n = term.folded.size();
        if (n > text.size())
            continue;
        const char16_t *needle = reinterpret_cast<const char16_t *>(term.folded.constData());
        qsizetype k = 0;
        for (const QChar raw : text) {
            const char16_t c = fold(raw.unicode());
            while (k > 0 && c != needle[k])
                k = term.fallback[k - 1];
            // Returns as soon as k reaches n, so needle[k] is never read past the term's end.
            if (c == needle[k] && ++k == n)
                return true;
        }
    }
    return false;
}

bool isField(const QString &field)
{
    return field == u"from"_s || field == u"to"_s || field == u"subject"_s || field == u"any"_s;
}

bool isAction(const QString &action)
{
    return action == u"read"_s || action == u"flag"_s || action == u"archive"_s || action == u"move"_s
           || action == u"delete"_s;
}

// Each field is searched on its own, so a term cannot match across the border between two of them.
// An unknown field matches nothing.
bool matches(const Rule &rule, const Fields &m)
{
    const Matcher &x = rule.matcher;
    if (rule.field == u"from"_s)
        return x.foundIn(m.sender);
    if (rule.field == u"to"_s)
        return x.foundIn(m.recipients) || x.foundIn(m.cc);
    if (rule.field == u"subject"_s)
        return x.foundIn(m.subject);
    if (rule.field == u"any"_s)
        return x.foundIn(m.sender) || x.foundIn(m.recipients) || x.foundIn(m.cc) || x.foundIn(m.subject)
               || x.foundIn(m.body);
    return false;
}

// Handles a single message that is already stored under messageId; the texts come from the message
// in memory, not from the table.
void applyOnArrival(qint64 messageId, const mail::NewMessage &message)
{
    if (message.folder != u"inbox"_s)
        return;
    const QList<Rule> list = rulesForMailbox(message.mailboxId);
    if (list.isEmpty())
        return;
    const Fields fields{message.sender, message.recipients, message.cc, message.subject, message.body};
    const State before{message.isRead, message.flagged, message.folder};
    State state = before;
    // Matching uses the original texts, while act sees the state left by earlier rules. With a
    // read, an archive and a move rule that all match, the message ends up read and archived, and
    // the move counts no hit.
    for (const Rule &rule : list) {
        if (matches(rule, fields) && act(rule, state))
            countHits(rule.id, 1);
    }
    // All changes go into one statement, which is skipped when the rules left the message as it
    // was.
    if (state.isRead != before.isRead || state.flagged != before.flagged || state.folder != before.folder)
        db::exec(u"UPDATE messages SET is_read = ?, flagged = ?, folder = ? WHERE id = ?"_s,
                 {state.isRead ? 1 : 0, state.flagged ? 1 : 0, state.folder, messageId});
}

// Works rule by rule over the whole id range, both ends included. Each rule scans the table as the
// one before left it, so mail moved out of the inbox is not seen by later rules.
void applyOnArrival(qint64 mailboxId, qint64 firstId, qint64 lastId)
{
    const QList<Rule> list = rulesForMailbox(mailboxId);
    if (list.isEmpty())
        return;
    const qint64 account = mail::accountOfMailbox(mailboxId);
    // One transaction holds the work of all the rules, so the message changes and the hit counts
    // are committed together.
    db::Transaction transaction;
    for (const Rule &rule : list)
        applyToInbox(rule, Scope{account, mailboxId, firstId, lastId});
    transaction.commit();
}

// Returns how many messages were changed, or 0 for an unknown id. Ownership is not checked here,
// and the rule need not be enabled.
qint64 run(qint64 ruleId)
{
    const QList<Rule> list = load(u"WHERE r.id = ?"_s, {ruleId});
    if (list.isEmpty())
        return 0;
    const qint64 account = db::scalar(u"SELECT account_id FROM rules WHERE id = ?"_s, {ruleId}).toLongLong();
    db::Transaction transaction;
    // The id bounds keep their defaults, so all inbox mail in the rule's scope is considered,
    // however old.
    const qint64 acted = applyToInbox(list.first(), Scope{account, list.first().mailboxId});
    transaction.commit();
    return acted;
}

} // namespace rules

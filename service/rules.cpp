/*
 * Matches mail against an account's rules and carries out their actions: mark read, flag, or move
 * out of the inbox. A RuleSet compiles the terms of all its rules into one automaton. Sorter
 * matches on a worker thread and leaves database work to the calling thread: judge returns
 * verdicts on new messages, which settle writes into them, while run applies one rule to mail
 * already in the inbox. applyOnArrival treats a range of stored ids without the worker. Call
 * changed whenever an account's rules change, or judge goes on using the set it has cached.
 */
#include "rules.h"

#include "database.h"

#include <QVariantList>

#include <algorithm>
#include <cstdio>

#include <limits>

using namespace Qt::StringLiterals;

namespace rules {

namespace {

// Terms and message text must both pass through this, or they would not compare equal. One unit in
// gives one unit out, so folding never changes a length.
inline char16_t fold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    // Half of a surrogate pair has no case of its own, so characters outside the BMP match only in
    // the same case.
    if (QChar::isSurrogate(c))
        return c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// Single bits, so that one int can hold the set of fields a rule reads or a term was seen in.
constexpr int kSender = 1, kRecipients = 2, kCc = 4, kSubject = 8, kBody = 16;

int fieldBits(const QString &field)
{
    if (field == u"from"_s)
        return kSender;
    // A rule on "to" covers the Cc line as well, which makes two bits.
    if (field == u"to"_s)
        return kRecipients | kCc;
    if (field == u"subject"_s)
        return kSubject;
    if (field == u"any"_s)
        return kSender | kRecipients | kCc | kSubject | kBody;
    // An unknown field has no bits, so in matching() its rule can never match.
    return 0;
}

// The where text goes into the SQL as it stands, so values belong in binds. The order by id
// matters: rules are applied in list order, and the first moving rule wins.
QList<Rule> load(const QString &where, const QVariantList &binds)
{
    QSqlQuery rows = db::scan(u"SELECT r.id, r.mailbox_id, r.field, r.contains, r.action, r.folder FROM rules r "_s
                                      + where + u" ORDER BY r.id"_s,
                              binds);
    QList<Rule> list;
    while (rows.next()) {
        // A NULL mailbox becomes 0, which stands for every mailbox of the account from here on.
        list.append(Rule{rows.value(0).toLongLong(), rows.value(1).isNull() ? 0 : rows.value(1).toLongLong(),
                         rows.value(2).toString(), rows.value(3).toString(), rows.value(4).toString(),
                         rows.value(5).toString()});
    }
    return list;
}

// Enabled rules only, both those bound to this mailbox and those for the whole account.
QList<Rule> rulesForMailbox(qint64 mailboxId)
{
    return load(u"JOIN mailboxes b ON b.account_id = r.account_id WHERE b.id = ? AND r.enabled = 1"
                " AND (r.mailbox_id IS NULL OR r.mailbox_id = b.id)"_s,
                {mailboxId});
}

// Rule sets are compiled again when their account's generation moves on.
QHash<qint64, quint64> &generations()
{
    // An account without an entry reads as generation 0. There is no lock: the worker must not
    // touch this map, so generations are read before a task starts and again in the call queued
    // back.
    static QHash<qint64, quint64> map;
    return map;
}
quint64 &lastGeneration()
{
    // One counter serves all accounts, and it only rises, so a generation number is not handed out
    // twice.
    static quint64 last = 0;
    return last;
}

// What the rules can change in a message, carried from rule to rule so that each sees the effect
// of those before it.
struct State
{
    bool isRead = false;
    bool flagged = false;
    QString folder;
};

// Changes the state as the rule's action says; false when there was nothing to change.
bool act(const Rule &rule, State &state)
{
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
    // An unknown action, or a move without a folder, changes nothing and so does not count as a
    // hit.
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

// Both id bounds are inclusive. The defaults take in every message, and step() raises firstId as
// it advances.
struct Scope
{
    qint64 accountId = 0;
    qint64 mailboxId = 0; // 0: every mailbox of the account
    qint64 firstId = 0;
    qint64 lastId = std::numeric_limits<qint64>::max();
};

// The inbox rows in scope that the rule could change, with the fields it reads, by id.
QSqlQuery scanInbox(const Rule &rule, const Scope &scope, qint64 limit = -1)
{
    // The column order is shared with readRow() and matches(); change all three together.
    QString columns;
    if (rule.field == u"from"_s)
        columns = u"m.sender"_s;
    else if (rule.field == u"to"_s)
        columns = u"m.recipients, m.cc"_s;
    else if (rule.field == u"subject"_s)
        columns = u"m.subject"_s;
    else
        columns = u"m.sender, m.recipients, m.cc, m.subject, m.body"_s;
    // Mail already read or flagged would gain nothing from the rule, so it is not fetched. Moving
    // actions need no extra term, as the inbox condition covers them.
    QString extra;
    if (rule.action == u"read"_s)
        extra = u" AND m.is_read = 0"_s;
    else if (rule.action == u"flag"_s)
        extra = u" AND m.flagged = 0"_s;
    // The mailbox is bound twice: 0 makes the first comparison true and switches the filter off. A
    // limit of -1 means no limit in SQLite.
    return db::scan(u"SELECT m.id, "_s + columns
                            + u" FROM messages m WHERE m.mailbox_id IN"
                              " (SELECT id FROM mailboxes WHERE account_id = ? AND (? = 0 OR id = ?))"
                              " AND m.folder = 'inbox' AND m.id BETWEEN ? AND ?"_s
                            + extra + u" ORDER BY m.id LIMIT ?"_s,
                    {scope.accountId, scope.mailboxId, scope.mailboxId, scope.firstId, scope.lastId, limit});
}

// A row of scanInbox: its id and the texts of the fields the rule reads.
struct Row
{
    qint64 id = 0;
    QString texts[5];
};

Row readRow(const QSqlQuery &rows, const Rule &rule)
{
    Row row;
    row.id = rows.value(0).toLongLong();
    // "to" fills two texts, "any" all five, other fields one; the rest stay empty.
    const int count = rule.field == u"to"_s ? 2 : rule.field == u"any"_s ? 5 : 1;
    for (int i = 0; i < count; ++i)
        row.texts[i] = rows.value(i + 1).toString();
    return row;
}

// The matcher must be compiled from this one rule, since only the first result is looked at.
bool matches(const RuleSet &matcher, const Rule &rule, const Row &row)
{
    Fields fields;
    if (rule.field == u"from"_s)
        fields.sender = row.texts[0];
    else if (rule.field == u"to"_s)
        fields = Fields{{}, row.texts[0], row.texts[1], {}, {}};
    else if (rule.field == u"subject"_s)
        fields.subject = row.texts[0];
    else
        fields = Fields{row.texts[0], row.texts[1], row.texts[2], row.texts[3], row.texts[4]};
    return matcher.matching(fields).first();
}

// Changes the messages as the rule says, those still as the scan saw them, and counts
// what changed as its hits. Caller holds a transaction.
qint64 store(const Rule &rule, const QList<qint64> &ids)
{
    QString set;
    // Repeats the scan's condition in the UPDATE. A message read, flagged or moved since the scan
    // is left alone and is not counted.
    QString still;
    QVariantList setBinds;
    if (rule.action == u"read"_s) {
        set = u"is_read = 1"_s;
        still = u" AND is_read = 0"_s;
    } else if (rule.action == u"flag"_s) {
        set = u"flagged = 1"_s;
        still = u" AND flagged = 0"_s;
    } else {
        // Running act() on a made-up inbox message yields the target folder, so the mapping from
        // action to folder lives in one place.
        State state{false, false, u"inbox"_s};
        if (!act(rule, state))
            return 0;
        set = u"folder = ?"_s;
        still = u" AND folder = 'inbox'"_s;
        setBinds = {state.folder};
    }
    // Bounds the placeholders in one statement: 1200 ids go out as 500, 500 and 200.
    constexpr qsizetype kBatch = 500;
    qint64 changed = 0;
    for (qsizetype at = 0; at < ids.size(); at += kBatch) {
        const qsizetype count = qMin(kBatch, ids.size() - at);
        // The folder comes first because its placeholder in SET precedes those of the id list.
        QVariantList binds = setBinds;
        QString marks;
        for (qsizetype i = 0; i < count; ++i) {
            marks += i == 0 ? u"?"_s : u",?"_s;
            binds.append(ids[at + i]);
        }
        changed += db::exec(u"UPDATE messages SET "_s + set + u" WHERE id IN ("_s + marks + u')' + still, binds)
                           .numRowsAffected();
    }
    countHits(rule.id, changed);
    return changed;
}

// One pass over the inbox rows in scope that the rule could change. Caller holds a transaction.
qint64 applyToInbox(const Rule &rule, const Scope &scope)
{
    QSqlQuery rows = scanInbox(rule, scope);
    const RuleSet matcher({rule});
    QList<qint64> hits;
    while (rows.next()) {
        const Row row = readRow(rows, rule);
        if (matches(matcher, rule, row))
            hits.append(row.id);
    }
    // The scan is closed before store() writes to the same table.
    rows.finish();
    return store(rule, hits);
}

} // namespace

// Splits on commas, trims each piece and drops empty ones: "invoice, ,Bill" gives "invoice" and
// "Bill". There is no escape, so a term cannot contain a comma. An empty text gives no terms, and
// its rule never matches.
QStringList terms(QStringView contains)
{
    QStringList list;
    qsizetype start = 0;
    while (start <= contains.size()) {
        qsizetype end = contains.indexOf(u',', start);
        if (end < 0)
            end = contains.size();
        const QStringView piece = contains.mid(start, end - start).trimmed();
        start = end + 1;
        if (!piece.isEmpty())
            list.append(piece.toString());
    }
    return list;
}

// Builds an Aho-Corasick automaton in three steps: a trie of the terms, its edges flattened into
// sorted arrays, then the fail and output links. Node 0 is the root. With the terms "he" and
// "she", "he" ends at node 2 and "she" at node 5.
RuleSet::RuleSet(QList<Rule> rules) : m_rules(std::move(rules))
{
    // The trie of the distinct folded terms, its edges keyed by node and character.
    QHash<QString, int> patternOf;
    QHash<quint64, int> edges;
    // One entry per node: the number of the term ending there, or -1. Its size also gives the next
    // free node number.
    m_pattern.push_back(-1);
    for (const Rule &rule : std::as_const(m_rules)) {
        QList<int> own;
        for (const QString &term : terms(rule.contains)) {
            QString folded;
            folded.reserve(term.size());
            for (const QChar c : term)
                folded.append(QChar(fold(c.unicode())));
            auto known = patternOf.constFind(folded);
            // Terms equal after folding share one number, whichever rules they come from:
            // "Invoice" and "invoice" are one pattern.
            if (known == patternOf.cend()) {
                int node = 0;
                for (const QChar c : std::as_const(folded)) {
                    // Node in the high bits, character in the low 16; the flattening below takes
                    // the key apart again.
                    const quint64 key = (quint64(node) << 16) | c.unicode();
                    auto edge = edges.constFind(key);
                    if (edge == edges.cend()) {
                        edge = edges.insert(key, int(m_pattern.size()));
                        m_pattern.push_back(-1);
                    }
                    node = edge.value();
                }
                m_pattern[node] = m_patterns;
                known = patternOf.insert(folded, m_patterns++);
            }
            // A rule naming the same term twice needs it listed once.
            if (!own.contains(known.value()))
                own.append(known.value());
        }
        m_rulePatterns.append(own);
        m_ruleFields.append(fieldBits(rule.field));
    }

    const int nodes = int(m_pattern.size());
    struct Edge
    {
        int from;
        char16_t c;
        int to;
    };
    std::vector<Edge> sorted;
    sorted.reserve(edges.size());
    for (auto it = edges.cbegin(); it != edges.cend(); ++it)
        sorted.push_back(Edge{int(it.key() >> 16), char16_t(it.key() & 0xffff), it.value()});
    edges.clear();
    std::sort(sorted.begin(), sorted.end(),
              [](const Edge &a, const Edge &b) { return a.from != b.from ? a.from < b.from : a.c < b.c; });
    // Counts each node's edges one slot late, so that the running sum below turns counts into
    // starts. Two edges at node 0 and one at node 1 give 0, 2, 1, then 0, 2, 3: node 1 owns the
    // edges from 2 up to 3.
    m_edgeStart.assign(nodes + 1, 0);
    m_edgeChar.reserve(sorted.size());
    m_edgeTarget.reserve(sorted.size());
    for (const Edge &e : sorted) {
        ++m_edgeStart[e.from + 1];
        m_edgeChar.push_back(e.c);
        m_edgeTarget.push_back(e.to);
        if (e.from == 0 && e.c < 128)
            m_rootAscii[e.c] = e.to;
    }
    for (int i = 0; i < nodes; ++i)
        m_edgeStart[i + 1] += m_edgeStart[i];

    // Fail and output links, breadth first so that shallower nodes are done first.
    m_fail.assign(nodes, 0);
    m_output.assign(nodes, 0);
    std::vector<int> queue;
    queue.reserve(nodes);
    queue.push_back(0);
    for (size_t at = 0; at < queue.size(); ++at) {
        const int node = queue[at];
        for (int e = m_edgeStart[node]; e < m_edgeStart[node + 1]; ++e) {
            const int child = m_edgeTarget[e];
            // Children of the root must fail to the root: next(0, c) would return the child
            // itself, and a node failing to itself would make next() loop for ever.
            const int fail = node == 0 ? 0 : next(m_fail[node], m_edgeChar[e]);
            m_fail[child] = fail;
            // The nearest shorter term that also ends here, or 0 for none. In the example, node 5
            // ("she") fails to node 2 ("he"), which ends a term, so its output link is 2.
            m_output[child] = m_pattern[fail] >= 0 ? fail : m_output[fail];
            queue.push_back(child);
        }
    }
}

// Follows the edge for c, falling back along fail links until a node has one. Each fail link leads
// to a shallower node, so the walk ends at the root at the latest.
int RuleSet::next(int node, char16_t c) const
{
    for (;;) {
        if (node == 0 && c < 128)
            return m_rootAscii[c];
        const char16_t *first = m_edgeChar.data() + m_edgeStart[node];
        const char16_t *last = m_edgeChar.data() + m_edgeStart[node + 1];
        // A short scan for up to eight edges, a binary search above that, which relies on the
        // edges being sorted by character. It may stop at a larger character, hence the check for
        // equality after it.
        const char16_t *found = last - first <= 8 ? std::find(first, last, c) : std::lower_bound(first, last, c);
        if (found != last && *found == c)
            return m_edgeTarget[found - m_edgeChar.data()];
        if (node == 0)
            return 0;
        node = m_fail[node];
    }
}

// Returns one flag per rule, in the order of rules(). A rule matches when at least one of its
// terms occurs in one of its fields. Mailbox 0 tests the rules of every mailbox.
QList<bool> RuleSet::matching(const Fields &message, qint64 mailboxId) const
{
    int wanted = 0;
    // Fields that no applicable rule reads are not scanned at all, which spares the body when
    // rules look only at the sender.
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        if (mailboxId == 0 || m_rules[i].mailboxId == 0 || m_rules[i].mailboxId == mailboxId)
            wanted |= m_ruleFields[i];
    }
    // found[term]: the fields it was seen in. A node is followed along its output links
    // once per field, so a field costs its length plus the automaton's size at most.
    std::vector<int> found(m_patterns, 0);
    std::vector<int> seen(m_pattern.size(), 0);
    const std::pair<int, QStringView> fields[] = {{kSender, message.sender},
                                                  {kRecipients, message.recipients},
                                                  {kCc, message.cc},
                                                  {kSubject, message.subject},
                                                  {kBody, message.body}};
    for (const auto &[bit, text] : fields) {
        if (!(wanted & bit) || m_patterns == 0)
            continue;
        int node = 0;
        // Only the first kScanChars units of a field are searched; a term beyond them is not
        // found.
        for (const QChar raw : text.left(kScanChars)) {
            node = next(node, fold(raw.unicode()));
            // Starts at the node itself if a term ends there, otherwise at the nearest shorter
            // one. A node already seen for this field had the rest of its chain followed then, so
            // the loop can stop.
            for (int out = m_pattern[node] >= 0 ? node : m_output[node]; out != 0 && seen[out] != bit;
                 out = m_output[out]) {
                seen[out] = bit;
                found[m_pattern[out]] |= bit;
            }
        }
    }
    QList<bool> result(m_rules.size(), false);
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        if (mailboxId != 0 && m_rules[i].mailboxId != 0 && m_rules[i].mailboxId != mailboxId)
            continue;
        for (const int pattern : m_rulePatterns[i]) {
            if (found[pattern] & m_ruleFields[i]) {
                result[i] = true;
                break;
            }
        }
    }
    return result;
}

// Keep in step with fieldBits(), which must give bits for each name accepted here.
bool isField(const QString &field)
{
    return field == u"from"_s || field == u"to"_s || field == u"subject"_s || field == u"any"_s;
}

// Keep in step with act(), which carries these out.
bool isAction(const QString &action)
{
    return action == u"read"_s || action == u"flag"_s || action == u"archive"_s || action == u"move"_s
           || action == u"delete"_s;
}

void changed(qint64 accountId)
{
    // Sets compiled under the earlier number stop matching at once, including one the worker is
    // still building.
    generations().insert(accountId, ++lastGeneration());
}

Sorter::Sorter(QObject *parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(1); // arrivals are sorted in the order they came
}

Sorter::~Sorter()
{
    // Tasks use this object, so it must outlive those already in the pool. Tasks still held back
    // are dropped without running.
    m_pool.waitForDone();
}

// Gives done one verdict per message, in the same order. Without any job, done is called before
// judge() returns; otherwise it is called later, through the event loop.
void Sorter::judge(const QList<mail::NewMessage> &messages, std::function<void(const QList<Verdict> &)> done)
{
    struct Job
    {
        qsizetype index = 0;
        qint64 accountId = 0;
        quint64 generation = 0;
        std::shared_ptr<const RuleSet> set; // null: compile rules
        QList<Rule> rules;
    };
    constexpr qsizetype kCachedAccounts = 64;
    auto verdicts = std::make_shared<QList<Verdict>>();
    auto jobs = std::make_shared<QList<Job>>();
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const mail::NewMessage &message = messages[i];
        // The verdict starts as the message's own state, which stands if no rule acts.
        verdicts->append(Verdict{{}, message.isRead, message.flagged, message.folder});
        if (message.folder != u"inbox"_s)
            continue;
        Job job{i, mail::accountOfMailbox(message.mailboxId), 0, nullptr, {}};
        job.generation = generations().value(job.accountId);
        const auto cached = m_sets.constFind(job.accountId);
        if (cached != m_sets.cend() && cached->generation == job.generation) {
            if (cached->set->rules().isEmpty())
                continue;
            job.set = cached->set;
        } else {
            // The rules are loaded here because the worker must not use the database. They cover
            // the whole account; matching() narrows them to the mailbox.
            job.rules = load(u"WHERE r.account_id = ? AND r.enabled = 1"_s, {job.accountId});
            if (job.rules.isEmpty()) {
                if (m_sets.size() >= kCachedAccounts)
                    m_sets.erase(m_sets.begin());
                // An empty set is cached too, so accounts without rules cost no query per message.
                m_sets.insert(job.accountId, Cached{job.generation, std::make_shared<const RuleSet>(QList<Rule>{})});
                continue;
            }
        }
        jobs->append(std::move(job));
    }
    if (jobs->isEmpty()) {
        done(*verdicts);
        return;
    }

    start([this, jobs, verdicts, messages, done = std::move(done)]() {
        for (Job &job : *jobs) {
            if (!job.set) {
                // Of three messages for one uncached account, the first compiles the set and the
                // other two take it over.
                for (const Job &earlier : std::as_const(*jobs)) { // one compile per account and batch
                    if (&earlier == &job)
                        break;
                    if (earlier.accountId == job.accountId && earlier.generation == job.generation)
                        job.set = earlier.set;
                }
                if (!job.set)
                    job.set = std::make_shared<const RuleSet>(job.rules);
            }
            const mail::NewMessage &m = messages[job.index];
            const QList<bool> matched =
                    job.set->matching(Fields{m.sender, m.recipients, m.cc, m.subject, m.body}, m.mailboxId);
            Verdict &verdict = (*verdicts)[job.index];
            State state{verdict.isRead, verdict.flagged, verdict.folder};
            for (qsizetype i = 0; i < matched.size(); ++i) {
                // Only a rule that changed something is a hit: if an archive and a delete rule
                // both match, the first archives and the second is not counted.
                if (matched[i] && act(job.set->rules()[i], state))
                    verdict.hits.append(job.set->rules()[i].id);
            }
            verdict.isRead = state.isRead;
            verdict.flagged = state.flagged;
            verdict.folder = state.folder;
        }
        QMetaObject::invokeMethod(
                this,
                [this, jobs, verdicts, done]() {
                    for (const Job &job : std::as_const(*jobs)) {
                        // The rules may have changed while the worker ran; a set from an older
                        // generation must not enter the cache.
                        if (job.rules.size() > 0 && generations().value(job.accountId) == job.generation) {
                            if (m_sets.size() >= kCachedAccounts)
                                m_sets.erase(m_sets.begin());
                            m_sets.insert(job.accountId, Cached{job.generation, job.set});
                        }
                    }
                    // An exception must not escape into Qt's event loop.
                    try {
                        done(*verdicts);
                    } catch (const std::exception &failure) {
                        std::fprintf(stderr, "pellmora-service: %s\n", failure.what());
                    }
                },
                Qt::QueuedConnection);
    });
}

void Sorter::start(std::function<void()> task)
{
    if (m_held)
        m_heldTasks.append(std::move(task));
    else
        m_pool.start(std::move(task));
}

void Sorter::hold(bool held)
{
    // Holding affects new tasks only; those already in the pool go on. On release, the held ones
    // start in the order they came.
    m_held = held;
    if (held)
        return;
    for (std::function<void()> &task : m_heldTasks)
        m_pool.start(std::move(task));
    m_heldTasks.clear();
}

// One run of a rule, shared by its steps. The worker only reads rule and matcher; hits grows on
// the owning thread. done receives the number of messages changed, nothing if the rule is gone, or
// -1 on failure.
struct Sorter::Run
{
    Rule rule;
    Scope scope;
    std::shared_ptr<const RuleSet> matcher;
    QList<qint64> hits;
    std::function<void(std::optional<qint64>)> done;
};

void Sorter::run(qint64 ruleId, std::function<void(std::optional<qint64>)> done)
{
    // Does not ask for enabled, so a rule that is switched off can be run too.
    const QList<Rule> list = load(u"WHERE r.id = ?"_s, {ruleId});
    if (list.isEmpty()) {
        done(std::nullopt);
        return;
    }
    auto state = std::make_shared<Run>();
    state->rule = list.first();
    state->scope = Scope{db::scalar(u"SELECT account_id FROM rules WHERE id = ?"_s, {ruleId}).toLongLong(),
                         state->rule.mailboxId};
    state->matcher = std::make_shared<const RuleSet>(QList<Rule>{state->rule});
    state->done = std::move(done);
    step(state);
}

// Reads the next rows on this thread, which owns the database, and matches them on the
// worker; once every row is read, what matched is changed in one commit.
void Sorter::step(std::shared_ptr<Run> state)
{
    constexpr qint64 kRows = 1024;
    constexpr qsizetype kChars = 4 * 1000 * 1000;
    auto rows = std::make_shared<QList<Row>>();
    try {
        QSqlQuery scan = scanInbox(state->rule, state->scope, kRows);
        qsizetype chars = 0;
        // The size is tested before each row, so at least one row is read however large it is. An
        // empty chunk therefore means the end of the scan.
        while (chars < kChars && scan.next()) {
            rows->append(readRow(scan, state->rule));
            for (const QString &text : rows->last().texts)
                chars += text.size();
        }
        scan.finish();
        if (rows->isEmpty()) {
            // The rule may have gone meanwhile: then nothing is changed.
            if (!db::scalar(u"SELECT 1 FROM rules WHERE id = ?"_s, {state->rule.id}).isValid()) {
                state->done(std::nullopt);
                return;
            }
            db::Transaction transaction;
            // Messages may have changed between the steps; store() checks each again as it writes.
            const qint64 acted = store(state->rule, state->hits);
            transaction.commit();
            state->done(acted);
            return;
        }
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "pellmora-service: rule not run: %s\n", failure.what());
        state->done(-1);
        return;
    }
    // Continues after the last row actually read, even if the character limit cut the chunk short:
    // after ids 5, 9 and 12 the next scan starts at 13.
    state->scope.firstId = rows->last().id + 1;
    start([this, state, rows]() {
        auto hits = std::make_shared<QList<qint64>>();
        for (const Row &row : std::as_const(*rows)) {
            if (matches(*state->matcher, state->rule, row))
                hits->append(row.id);
        }
        QMetaObject::invokeMethod(
                this,
                [this, state, hits]() {
                    state->hits += *hits;
                    // The next chunk is read only after this one is matched, so one chunk is in
                    // memory at a time and the thread can serve other events in between.
                    step(state);
                },
                Qt::QueuedConnection);
    });
}

void record(const Verdict &verdict)
{
    for (const qint64 rule : verdict.hits)
        countHits(rule, 1);
}

// Pairs by position, so pass the same list that went to judge(). Call it once per batch, as each
// call adds to the rules' hit counts.
void settle(const QList<Verdict> &verdicts, QList<mail::NewMessage> &messages)
{
    for (qsizetype i = 0; i < verdicts.size() && i < messages.size(); ++i) {
        messages[i].isRead = verdicts[i].isRead;
        messages[i].flagged = verdicts[i].flagged;
        messages[i].folder = verdicts[i].folder;
        record(verdicts[i]);
    }
}

void applyOnArrival(qint64 mailboxId, qint64 firstId, qint64 lastId)
{
    const QList<Rule> list = rulesForMailbox(mailboxId);
    if (list.isEmpty())
        return;
    const qint64 account = mail::accountOfMailbox(mailboxId);
    db::Transaction transaction;
    // One pass per rule, in id order. Each scan sees what earlier rules wrote, so a message moved
    // by one is out of reach of the next, as in judge().
    for (const Rule &rule : list)
        applyToInbox(rule, Scope{account, mailboxId, firstId, lastId});
    transaction.commit();
}

} // namespace rules

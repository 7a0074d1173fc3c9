#pragma once

#include "mailstore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Rules sort mail as it arrives: a field of the message, text it must contain, one
// mailbox or every mailbox of the account, and an action.
namespace rules {

inline constexpr qsizetype kContainsChars = 1000;
inline constexpr qint64 kRulesPerAccount = 500;
// Terms are what a rule's text holds between commas; every rule of the account counts,
// switched on or not, since the switch alone can turn one on.
inline constexpr qsizetype kTermsPerRule = 20;
inline constexpr qsizetype kTermsPerAccount = 1000;
// Rules read at most this many characters of each field of a message.
inline constexpr qsizetype kScanChars = 1000 * 1000;

// The terms of a rule's text: comma-separated, trimmed, empty ones left out.
QStringList terms(QStringView contains);

bool isField(const QString &field);
bool isAction(const QString &action);

struct Rule
{
    qint64 id = 0;
    qint64 mailboxId = 0; // 0: every mailbox of the account
    QString field;
    QString contains;
    QString action;
    QString folder;
};

struct Fields
{
    QStringView sender;
    QStringView recipients;
    QStringView cc;
    QStringView subject;
    QStringView body;
};

// Every term of a list of rules in one Aho–Corasick automaton over case-folded UTF-16:
// one pass over each field finds all of them, whatever the number of rules or what
// the text holds. Read-only once built, so threads may share it.
class RuleSet
{
public:
    explicit RuleSet(QList<Rule> rules);

    const QList<Rule> &rules() const { return m_rules; }
    // For each rule, in order: one of its terms is in its field. Rules that watch
    // another mailbox than mailboxId (when it is not 0) never match.
    QList<bool> matching(const Fields &message, qint64 mailboxId = 0) const;

private:
    int next(int node, char16_t c) const;

    QList<Rule> m_rules;
    QList<QList<int>> m_rulePatterns; // per rule: its distinct terms' numbers
    QList<int> m_ruleFields;          // per rule: the fields it reads, as bits
    int m_patterns = 0;
    // Nodes of the automaton; 0 is the root. Edges of a node are sorted by character.
    std::vector<int> m_fail;
    std::vector<int> m_pattern; // the term that ends at the node, or -1
    std::vector<int> m_output;  // the nearest node along the fail links where a term ends, or 0
    std::vector<int> m_edgeStart;
    std::vector<char16_t> m_edgeChar;
    std::vector<int> m_edgeTarget;
    int m_rootAscii[128] = {};
};

// What the enabled rules of an account do to a message: the rules that acted on it,
// in order, and its state afterwards.
struct Verdict
{
    QList<qint64> hits;
    bool isRead = false;
    bool flagged = false;
    QString folder;
};
// Adds the verdict's hits to its rules. Caller holds a transaction.
void record(const Verdict &verdict);
// Gives each message its verdict's state and records the hits. Caller holds a transaction.
void settle(const QList<Verdict> &verdicts, QList<mail::NewMessage> &messages);

// Applies the enabled rules of their accounts to arrivals, in rule order; each rule that
// changes a message counts a hit. The matching runs on a thread of its own, so that a
// large message or rule set never holds up other requests; what the rules do is written
// on the caller's thread, which owns the database connection.
class Sorter : public QObject
{
public:
    explicit Sorter(QObject *parent = nullptr);
    ~Sorter() override;

    // What the rules make of messages not stored yet, one verdict per message in order.
    // done runs on this thread: at once when no message meets a rule, later otherwise.
    void judge(const QList<mail::NewMessage> &messages, std::function<void(const QList<Verdict> &)> done);
    // Applies one rule to the mail already in the inbox of its mailbox (or of every mailbox
    // of the account) and adds what it changed to its hits. Rows are read here and matched
    // on the worker, a slice at a time, so a large inbox holds up no other request. done
    // runs on this thread with the number changed, -1 when that failed, or nothing when the
    // rule is gone.
    void run(qint64 ruleId, std::function<void(std::optional<qint64>)> done);
    // Test control: while held, matching waits, so that what happens meanwhile can be shown.
    void hold(bool held);
    qsizetype waiting() const { return m_heldTasks.size(); }

private:
    struct Cached
    {
        quint64 generation = 0;
        std::shared_ptr<const RuleSet> set;
    };
    QHash<qint64, Cached> m_sets; // compiled rules by account
    struct Run;
    void start(std::function<void()> task);
    void step(std::shared_ptr<Run> state);

    QThreadPool m_pool;
    bool m_held = false;
    QList<std::function<void()>> m_heldTasks;
};

// The account's rules changed: its next arrival compiles them afresh.
void changed(qint64 accountId);

// As the Sorter, at once and in this thread, for a run of fresh inbox messages of one
// mailbox (ids in [first, last]) stored by a test control.
void applyOnArrival(qint64 mailboxId, qint64 firstId, qint64 lastId);

} // namespace rules

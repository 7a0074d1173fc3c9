#pragma once

#include "mailstore.h"

#include <QList>
#include <QString>
#include <QStringView>

// Rules sort mail as it arrives: a field of the message, text it must contain, one
// mailbox or every mailbox of the account, and an action.
namespace rules {

inline constexpr qsizetype kContainsChars = 1000;
inline constexpr qint64 kRulesPerAccount = 500;

// Case-insensitive plain substring search for any of the comma-separated terms of a
// rule's text. Knuth–Morris–Pratt over case-folded UTF-16: linear in the mail text
// whatever it holds.
class Matcher
{
public:
    Matcher() = default;
    explicit Matcher(QStringView contains);

    bool isEmpty() const { return m_terms.isEmpty(); }
    bool foundIn(QStringView text) const;

private:
    struct Term
    {
        QString folded;
        QList<qsizetype> fallback;
    };
    QList<Term> m_terms;
};

bool isField(const QString &field);
bool isAction(const QString &action);

struct Rule
{
    qint64 id = 0;
    qint64 mailboxId = 0; // 0: every mailbox of the account
    QString field;
    QString action;
    QString folder;
    Matcher matcher;
};

struct Fields
{
    QStringView sender;
    QStringView recipients;
    QStringView cc;
    QStringView subject;
    QStringView body;
};

bool matches(const Rule &rule, const Fields &message);

// A message just stored in an inbox meets the enabled rules of its account, in rule
// order; each rule that changes it counts a hit. Caller holds a transaction.
void applyOnArrival(qint64 messageId, const mail::NewMessage &message);
// As applyOnArrival for a run of fresh inbox messages of one mailbox (ids in [first, last]).
void applyOnArrival(qint64 mailboxId, qint64 firstId, qint64 lastId);

// Applies one rule to the mail already in the inbox of its mailbox (or of every mailbox
// of the account) and adds what it acted on to its hits. Returns that number.
qint64 run(qint64 ruleId);

} // namespace rules

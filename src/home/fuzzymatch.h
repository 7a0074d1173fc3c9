#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

// Fuzzy matching for the command palette: every character of the query must
// appear in the entry's text, in order, case folded. Scoring takes one pass
// forward and one back over the text, so a keystroke over many entries costs
// time linear in their length; entries and queries are cut to a bounded
// length first (names of folders and contacts come from outside).
namespace Fuzzy {

constexpr qsizetype kMaxText = 200;
constexpr qsizetype kMaxQuery = 64;

// An entry's text, folded once when the palette opens.
struct Text
{
    QString folded;    // case folded, at most kMaxText characters
    QByteArray starts; // 1 where a word starts
};

Text prepare(QStringView text);
// The label and a detail after it, two spaces between, as one text.
Text prepare(QStringView label, QStringView detail);
// The typed text folded as entries are, cut to kMaxQuery; spaces are dropped.
QString query(QStringView typed);

using Positions = QVarLengthArray<qsizetype, 32>;
// 0 when the query does not match; higher is better. Matches at word starts
// and runs of matched characters count most, gaps and late starts cost a
// little, and a shorter text wins a tie. `positions`, when given, receives the
// matched characters' places (for drawing them bold).
int score(const Text &text, QStringView query, Positions *positions = nullptr);

} // namespace Fuzzy

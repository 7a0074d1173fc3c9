#pragma once

#include <QString>

// The search language of the client (words, "quoted phrases", from:, to:, cc:,
// subject:, has:attachment, is:unread, is:flagged, is:starred) plus "-" before a
// term to leave out mail that has it, turned into FTS5 match expressions. User
// text never reaches FTS5 syntax: every term is reduced to its letters and digits
// and written as a quoted phrase, so quotes, NEAR, *, ^, parentheses and column
// names typed by the user are plain words.
namespace search {

struct Query
{
    QString match;   // FTS5 expression every result must match; empty: no condition
    QString exclude; // FTS5 expression no result may match; empty: none
    bool hasAttachment = false;
    bool unread = false;
    bool flagged = false;

    bool isEmpty() const { return match.isEmpty() && exclude.isEmpty() && !hasAttachment && !unread && !flagged; }
};

inline constexpr qsizetype kQueryChars = 1000;
inline constexpr int kTerms = 32;

// Linear in the text; the text is cut to kQueryChars and to kTerms terms.
Query parse(const QString &text);

} // namespace search

/*
 * Ranks texts against a typed query whose characters must appear in order, though not side by
 * side. prepare() folds a text once and marks its word starts, query() folds what was typed, and
 * score() compares the two, giving 0 for no match and optionally reporting the matched places.
 */
#include "fuzzymatch.h"

#include <algorithm>

namespace Fuzzy {

namespace {

constexpr int kMatched = 16;
constexpr int kWordStart = 24;
constexpr int kRun = 16;
constexpr int kFirst = 16;
// Skipped characters cost one point each up to this limit, so one long gap cannot outweigh
// everything else.
constexpr qsizetype kLongestGapCost = 12;

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

} // namespace

Text prepare(QStringView text)
{
    return prepare(text, {});
}

Text prepare(QStringView label, QStringView detail)
{
    // Two characters wide; PaletteDelegate relies on that when it offsets the detail.
    static constexpr char16_t kGap[] = u"  ";
    const QStringView parts[] = {label, detail.isEmpty() ? QStringView() : QStringView(kGap), detail};
    qsizetype size = 0;
    for (const QStringView part : parts)
        size += part.size();
    Text prepared;
    prepared.folded.resize(std::min(size, kMaxText));
    prepared.starts.resize(prepared.folded.size());
    QChar *folded = prepared.folded.data();
    char *starts = prepared.starts.data();
    QChar before;
    qsizetype at = 0;
    for (const QStringView part : parts) {
        for (qsizetype i = 0; i < part.size() && at < prepared.folded.size(); ++i, ++at) {
            const QChar c = part[i];
            folded[at] = c.toCaseFolded();
            // Uses the unfolded characters, since case marks a start too: "NewMessage" has starts
            // at 0 and 3.
            starts[at] = at == 0 || (isWordCharacter(c) && !isWordCharacter(before)) || (c.isUpper() && before.isLower());
            before = c;
        }
    }
    // A surrogate pair is never split.
    if (at > 0 && at < size && folded[at - 1].isHighSurrogate()) {
        // Both arrays are cut, because score() reads them with the same index.
        prepared.folded.chop(1);
        prepared.starts.chop(1);
    }
    return prepared;
}

QString query(QStringView typed)
{
    QString folded;
    folded.reserve(std::min(typed.size(), kMaxQuery));
    for (const QChar c : typed) {
        if (folded.size() == kMaxQuery)
            break;
        // Spaces are dropped, so "new mail" searches like "newmail".
        if (!c.isSpace())
            folded.append(c.toCaseFolded());
    }
    if (!folded.isEmpty() && folded.back().isHighSurrogate())
        folded.chop(1);
    return folded;
}

int score(const Text &text, QStringView query, Positions *positions)
{
    const qsizetype n = text.folded.size();
    const qsizetype m = query.size();
    // An empty query matches anything with 1.
    if (m == 0 || m > n)
        return m == 0 ? 1 : 0;
    const QChar *s = text.folded.constData();

    // The first place where the whole query has appeared…
    qsizetype end = -1;
    for (qsizetype i = 0, q = 0; i < n; ++i)
        if (s[i] == query[q] && ++q == m) {
            end = i;
            break;
        }
    if (end < 0)
        return 0;
    // …and the latest start of a match that ends there: the tightest window.
    qsizetype start = end;
    // For "ab" in "a xab" the end is 4, and walking back finds the start at 3, not 0.
    for (qsizetype i = end, q = m - 1; i >= 0; --i)
        if (s[i] == query[q]) {
            if (q == 0) {
                start = i;
                break;
            }
            --q;
        }

    int total = 0;
    qsizetype previous = -1;
    for (qsizetype i = start, q = 0; i <= end && q < m; ++i) {
        if (s[i] != query[q])
            continue;
        // "in" scores 56 + 32 = 88 in "Inbox", but 16 + 32 - 1 = 47 in "Main".
        int points = kMatched;
        if (text.starts[i])
            points += kWordStart;
        if (i == 0)
            points += kFirst;
        if (previous >= 0 && previous == i - 1)
            points += kRun;
        else if (previous >= 0)
            points -= int(std::min(i - previous - 1, kLongestGapCost));
        total += points;
        previous = i;
        if (positions)
            positions->append(i);
        ++q;
    }
    // A late start costs up to 12 points and a long text up to 10.
    total -= int(std::min<qsizetype>(start, 24) / 2);
    total -= int(std::min<qsizetype>(n, 120) / 12);
    return std::max(total, 1);
}

} // namespace Fuzzy

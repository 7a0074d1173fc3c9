/*
 * Turns one line of search text into an FTS5 expression to match, a second one to leave out, and
 * three flags. The text is cut, split into words and quoted phrases, and each piece is then either
 * read as a flag or reduced to letters, digits and single spaces. For example, subject:budget
 * -draft gives subject : "budget"* to match and {sender recipients cc subject body} : "draft"* to
 * exclude.
 */
#include "searchquery.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace search {

namespace {

bool isWordChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Tokens as the client splits them: an optional "name:" directly followed by a
// quoted phrase, else a run without white space.
QStringList tokens(const QString &text)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Leaves room beyond kTerms, because flags and bare punctuation are tokens that yield no term.
    while (i < n && out.size() < kTerms * 2) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && isWordChar(text[j]))
            ++j;
        qsizetype quote = -1;
        if (j > i && j + 1 < n && text[j] == u':' && text[j + 1] == u'"')
            quote = j + 1;
        else if (j == i && text[i] == u'"')
            quote = i;
        // A quote without a closing partner falls through to the white space split below, so its
        // words become separate tokens.
        if (quote >= 0) {
            const qsizetype close = text.indexOf(u'"', quote + 1);
            if (close >= 0) {
                out.append(text.mid(i, close + 1 - i));
                i = close + 1;
                continue;
            }
        }
        j = i;
        while (j < n && !text[j].isSpace())
            ++j;
        out.append(text.mid(i, j - i));
        i = j;
    }
    return out;
}

// The letters and digits of a term, runs joined by single spaces, as one quoted
// FTS5 phrase matching words that start with the last run; empty when nothing is left.
QString phrase(const QString &value)
{
    QString words;
    bool gap = false;
    for (const QChar c : value) {
        if (c.isLetterOrNumber() || c.isMark()) {
            // A gap is written only between two runs: well-known becomes "well known"*, and signs
            // before the first run add nothing.
            if (gap && !words.isEmpty())
                words.append(u' ');
            gap = false;
            words.append(c);
        } else {
            gap = true;
        }
    }
    return words.isEmpty() ? QString() : u'"' + words + u"\"*"_s;
}

} // namespace

Query parse(const QString &text)
{
    Query query;
    QStringList required;
    QStringList excluded;
    for (QString token : tokens(text.left(kQueryChars))) {
        bool negated = false;
        // A lone minus sign stays a token and is dropped later, when phrase finds nothing in it.
        if (token.size() > 1 && token.startsWith(u'-')) {
            negated = true;
            token.remove(0, 1);
        }
        const qsizetype colon = token.indexOf(u':');
        const QString op = colon >= 1 ? token.first(colon).toLower() : QString();
        QString value = colon >= 1 ? token.mid(colon + 1) : token;
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        const QString folded = value.toLower().trimmed();

        QString column;
        if (op == u"from"_s) {
            column = u"sender : "_s;
        } else if (op == u"to"_s || op == u"cc"_s) {
            column = u"{recipients cc} : "_s;
        } else if (op == u"subject"_s) {
            column = u"subject : "_s;
        } else if (!negated && op == u"has"_s && folded.startsWith(u"attach"_s)) {
            query.hasAttachment = true;
            continue;
        } else if (!negated && op == u"is"_s && folded == u"unread"_s) {
            query.unread = true;
            continue;
        } else if (!negated && op == u"is"_s && (folded == u"flagged"_s || folded == u"starred"_s)) {
            query.flagged = true;
            continue;
        } else {
            // An unknown prefix is searched along with its value: re:budget becomes the words re
            // budget.
            column = u"{sender recipients cc subject body} : "_s;
            value = token;
            value.remove(u'"');
        }
        const QString term = phrase(value);
        if (term.isEmpty())
            continue;
        (negated ? excluded : required).append(column + term);
        if (required.size() + excluded.size() >= kTerms)
            break;
    }
    // Every required term has to hold, while a single excluded one is enough to drop a message.
    query.match = required.join(u" AND "_s);
    query.exclude = excluded.join(u" OR "_s);
    return query;
}

} // namespace search

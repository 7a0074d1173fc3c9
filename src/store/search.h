#pragma once

#include "records.h"

#include <QString>
#include <QStringList>

class MailStore;

// A parsed search text: words and quoted phrases, the operators from:, to:,
// cc:, subject:, has:attachment, is:unread, is:flagged and is:starred. Every
// text in it is normalised and non-empty.
struct SearchQuery
{
    QStringList words;
    QStringList from;
    QStringList to; // from to: and cc:
    QStringList subject;
    bool hasAttachment = false;
    bool unread = false;
    bool flagged = false;

    static SearchQuery parse(QStringView text);
    bool isEmpty() const
    {
        return words.isEmpty() && from.isEmpty() && to.isEmpty() && subject.isEmpty() && !hasAttachment && !unread
            && !flagged;
    }
    bool operator==(const SearchQuery &) const = default;
};

// Folding for matching: lower case; Arabic vowel marks and tatweel removed;
// hamza and madda forms of alef as alef; alef maksura and yeh with hamza as
// yeh; teh marbuta as heh; waw with hamza as waw; trimmed.
QString normalizeSearch(QStringView text);

// The normalised texts a message is searched in, built once per record
// object: from, to and subject (the head, one per line) and the first 4000
// characters of the body. Searching "all" means searching head + "\n" + body;
// the body is kept apart so its decoded text is folded where it lies.
struct Haystack
{
    QString head;
    QString body;
    qsizetype fromLength = 0;
    qsizetype toLength = 0;
    qsizetype subjectLength = 0;

    QStringView from() const { return QStringView(head).first(fromLength); }
    QStringView to() const { return QStringView(head).sliced(fromLength + 1, toLength); }
    QStringView subject() const { return QStringView(head).sliced(fromLength + toLength + 2, subjectLength); }
    QString all() const { return head + QLatin1Char('\n') + body; }
    // The needle occurs in all().
    bool allContains(QStringView needle) const;

    explicit Haystack(const Record &message);
    Haystack(const Haystack &) = delete;
    Haystack &operator=(const Haystack &) = delete;
    ~Haystack();

    // How many haystacks exist (each dies with its record object).
    static qsizetype liveCount();
};

// The cached haystack of a message (see Haystack).
const Haystack &haystackOf(const Record &message);

bool matchesSearch(const Record &message, const SearchQuery &query);

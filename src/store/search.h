#pragma once

#include "records.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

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

// Builds, a few milliseconds at a time while the event loop is idle, the
// haystacks of the recent messages that cannot be searched in their bytes,
// so that the first keystroke finds them ready. A later call replaces an
// unfinished one.
void prepareSearchWhileIdle(MailStore &store);

// Where a record's search texts (sender, recipients, cc, subject, body or
// preview) lie in its bytes, as offsets from its start; found once, when
// the texts are plain ASCII there.
struct SearchSpans
{
    quint16 at[5] = {};      // sender, recipients, cc, subject, body
    quint16 length[5] = {};
    quint8 plain = 0;        // bit k: text k is plain ASCII at at[k]
    bool ready = false;
    bool usable = false;     // the texts can be matched here at all
    // The others, folded as a haystack folds them, in UTF-8: sender, the
    // recipients and cc joined, subject, body. Substrings of UTF-8 text are
    // the substrings of the text it encodes, so needles match here as bytes.
    struct Folded
    {
        QByteArray text;
        quint16 at[4] = {};
        quint16 length[4] = {};
    };
    std::unique_ptr<Folded> folded;
};

// A query's texts made ready for matching the bytes of records read from
// JSON (see Record) where they are plain ASCII: such records need no
// haystack, so nothing is built or kept for them.
class SearchNeedles
{
public:
    explicit SearchNeedles(const SearchQuery &query);

    // Whether the message matches the texts of the query, read from its
    // bytes; none when its bytes are not plain enough and a haystack must decide.
    std::optional<bool> matchBytes(const Record &message, SearchSpans &spans) const;
    // Finds the spans (once) and tells whether the bytes can be searched.
    static bool plainBytes(const Record &message, SearchSpans &spans);

    struct Needle
    {
        QByteArray text;         // lower-case ASCII
        QByteArray utf8;         // the text as UTF-8
        std::array<quint8, 256> skip{};
        bool ascii = true;
        qsizetype space = -1;    // first space, for matches across "recipients cc"
    };

private:
    std::vector<Needle> m_from;
    std::vector<Needle> m_to;
    std::vector<Needle> m_subject;
    std::vector<Needle> m_words;
    bool m_usable = true; // no text holds a line break
};

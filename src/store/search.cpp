#include "search.h"

#include "livefolders.h"
#include "mailstore.h"
#include "messagefacts.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <atomic>

namespace {

constexpr qsizetype kBodyLimit = 4000;

std::atomic<qsizetype> g_liveHaystacks{0};

// White space as the query tokenizer sees it (JavaScript's \s).
bool isSpace(char16_t c)
{
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool isAsciiWord(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Arabic folding of one code unit of the Arabic block: 0 drops it.
char16_t foldArabic(char16_t c)
{
    if ((c >= 0x064B && c <= 0x065F) || c == 0x0670 || c == 0x0640)
        return 0;
    switch (c) {
    case 0x0623: case 0x0625: case 0x0622: case 0x0671:
        return 0x0627;
    case 0x0649:
        return 0x064A;
    case 0x0629:
        return 0x0647;
    case 0x0624:
        return 0x0648;
    case 0x0626:
        return 0x064A;
    default:
        return c;
    }
}

// The Arabic folding over text that is already lower-case.
void foldArabicInPlace(QString &text)
{
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const char16_t *in = out;
    const char16_t *end = in + text.size();
    for (; in != end; ++in) {
        const char16_t c = *in;
        if (c >= 0x0600 && c <= 0x06FF) {
            if (const char16_t f = foldArabic(c))
                *out++ = f;
        } else {
            *out++ = c;
        }
    }
    text.truncate(out - reinterpret_cast<char16_t *>(text.data()));
}

// Appends the folding of `text` (of `first`, `gap` and `second` as one
// text) to `out`, trimmed; returns the length appended.
qsizetype appendNormalized(QString &out, QStringView first, QStringView gap = {}, QStringView second = {});
// The same folding, done on the text itself.
void normalizeInPlace(QString &text);

} // namespace

QString normalizeSearch(QStringView text)
{
    QString out;
    appendNormalized(out, text);
    return out;
}

namespace {

// Folds ASCII and Arabic text into `out`; false (nothing appended) when the
// text needs full Unicode lower-casing first.
bool appendSimpleFold(QString &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char16_t *o = reinterpret_cast<char16_t *>(out.data()) + start;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            *o++ = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        } else if (c >= 0x0600 && c <= 0x06FF) {
            if (const char16_t f = foldArabic(c))
                *o++ = f;
        } else {
            out.truncate(start);
            return false;
        }
    }
    out.truncate(o - reinterpret_cast<char16_t *>(out.data()));
    return true;
}

void appendFold(QString &out, QStringView text)
{
    if (appendSimpleFold(out, text))
        return;
    QString lower = text.toString().toLower();
    foldArabicInPlace(lower);
    out.append(lower);
}

void normalizeInPlace(QString &text)
{
    char16_t *begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *o = begin;
    const char16_t *end = begin + text.size();
    const char16_t *in = begin;
    for (; in != end; ++in) {
        const char16_t c = *in;
        if (c < 0x80) {
            *o++ = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        } else if (c >= 0x0600 && c <= 0x06FF) {
            if (const char16_t f = foldArabic(c))
                *o++ = f;
        } else {
            break;
        }
    }
    if (in != end) {
        // Another script: close the gap, then fold the whole text the long
        // way (the part already folded comes out the same).
        std::copy(in, end, o);
        text.truncate(o - begin + (end - in));
        text = std::move(text).toLower();
        foldArabicInPlace(text);
    } else {
        text.truncate(o - begin);
    }
    qsizetype last = text.size();
    while (last > 0 && text.at(last - 1).isSpace())
        --last;
    text.truncate(last);
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    if (lead)
        text.remove(0, lead);
}

qsizetype appendNormalized(QString &out, QStringView first, QStringView gap, QStringView second)
{
    const qsizetype start = out.size();
    appendFold(out, first);
    if (!gap.isNull()) {
        out.append(gap);
        appendFold(out, second);
    }
    // Trim the appended part at both ends.
    qsizetype end = out.size();
    while (end > start && out.at(end - 1).isSpace())
        --end;
    out.truncate(end);
    qsizetype lead = start;
    while (lead < end && out.at(lead).isSpace())
        ++lead;
    if (lead > start)
        out.remove(start, lead - start);
    return out.size() - start;
}

} // namespace

SearchQuery SearchQuery::parse(QStringView text)
{
    SearchQuery query;
    const qsizetype n = text.size();
    auto at = [&](qsizetype i) { return i < n ? text[i].unicode() : char16_t(0); };
    auto closingQuote = [&](qsizetype from) { return text.indexOf(u'"', from); };

    qsizetype i = 0;
    while (i < n) {
        if (isSpace(at(i))) {
            ++i;
            continue;
        }
        // The token pattern: an optional word and colon before a quoted
        // phrase, or else any run of non-space characters.
        qsizetype end = -1;
        qsizetype j = i;
        while (j < n && isAsciiWord(at(j)))
            ++j;
        if (j > i && at(j) == u':' && at(j + 1) == u'"') {
            if (const qsizetype close = closingQuote(j + 2); close >= 0)
                end = close + 1;
        }
        if (end < 0 && at(i) == u'"') {
            if (const qsizetype close = closingQuote(i + 1); close >= 0)
                end = close + 1;
        }
        if (end < 0) {
            end = i;
            while (end < n && !isSpace(at(end)))
                ++end;
        }
        const QStringView token = text.sliced(i, end - i);
        i = end;

        const qsizetype colon = token.indexOf(u':');
        QString op;
        QStringView value = token;
        if (colon >= 1) {
            op = token.first(colon).toString().toLower();
            value = token.sliced(colon + 1);
        }
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
            value = value.sliced(1, value.size() - 2);
        const QString v = normalizeSearch(value);
        auto add = [](QStringList &list, const QString &item) {
            if (!item.isEmpty())
                list.append(item);
        };
        if (op == u"from") {
            add(query.from, v);
        } else if (op == u"to" || op == u"cc") {
            add(query.to, v);
        } else if (op == u"subject") {
            add(query.subject, v);
        } else if (op == u"has" && v.startsWith(u"attach")) {
            query.hasAttachment = true;
        } else if (op == u"is" && v == u"unread") {
            query.unread = true;
        } else if (op == u"is" && (v == u"flagged" || v == u"starred")) {
            query.flagged = true;
        } else {
            QString word = token.toString();
            word.remove(u'"');
            add(query.words, normalizeSearch(word));
        }
    }
    return query;
}

Haystack::Haystack(const Record &message)
{
    // Member by member: a record read from bytes keeps its object unbuilt.
    const Record &json = message;
    const QString sender = json.value(u"sender").toString();
    const QString recipients = json.value(u"recipients").toString();
    const QString cc = json.value(u"cc").toString();
    const QString subject = json.value(u"subject").toString();
    head.reserve(sender.size() + recipients.size() + cc.size() + subject.size() + 3);
    fromLength = appendNormalized(head, sender);
    head.append(QLatin1Char('\n'));
    toLength = appendNormalized(head, recipients, u" ", cc);
    head.append(QLatin1Char('\n'));
    subjectLength = appendNormalized(head, subject);

    const QJsonValue bodyValue = json.value(u"body");
    body = (bodyValue.isNull() || bodyValue.isUndefined()) ? json.value(u"preview").toString() : bodyValue.toString();
    if (body.size() > kBodyLimit) {
        body.truncate(kBodyLimit);
        body.squeeze();
    }
    normalizeInPlace(body);
    ++g_liveHaystacks;
}

bool Haystack::allContains(QStringView needle) const
{
    // No needle crosses the line break between head and body unless it has one.
    if (needle.contains(u'\n'))
        return all().contains(needle);
    return head.contains(needle) || body.contains(needle);
}

Haystack::~Haystack()
{
    --g_liveHaystacks;
}

qsizetype Haystack::liveCount()
{
    return g_liveHaystacks.load();
}

const Haystack &haystackOf(const Record &message)
{
    MessageFacts &facts = factsOf(message);
    if (!facts.haystack)
        facts.haystack = std::make_unique<Haystack>(message);
    return *facts.haystack;
}

namespace {

bool containsAll(QStringView haystack, const QStringList &needles)
{
    for (const QString &needle : needles)
        if (!haystack.contains(needle))
            return false;
    return true;
}

} // namespace

namespace {

constexpr auto kLower = [] {
    std::array<uchar, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = uchar(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return table;
}();

SearchNeedles::Needle prepare(const QString &text)
{
    SearchNeedles::Needle needle;
    needle.utf8 = text.toUtf8();
    for (const QChar c : text)
        needle.ascii = needle.ascii && c.unicode() < 0x80;
    if (!needle.ascii)
        return needle;
    needle.text = text.toLatin1();
    needle.space = needle.text.indexOf(' ');
    const qsizetype m = needle.text.size();
    const quint8 whole = quint8(std::min<qsizetype>(m, 255));
    needle.skip.fill(whole);
    for (qsizetype k = 0; k + 1 < m; ++k) {
        const uchar c = uchar(needle.text[k]);
        const quint8 shift = quint8(std::min<qsizetype>(m - 1 - k, 255));
        needle.skip[c] = shift;
        if (c >= 'a' && c <= 'z')
            needle.skip[size_t(c - 32)] = shift;
    }
    return needle;
}

bool sameFolded(const uchar *hay, const char *needle, qsizetype length)
{
    for (qsizetype k = 0; k < length; ++k)
        if (kLower[hay[k]] != uchar(needle[k]))
            return false;
    return true;
}

// The needle occurs in the ASCII bytes, ignoring the case of letters (Horspool).
bool containsFolded(QByteArrayView hay, const SearchNeedles::Needle &needle)
{
    const qsizetype m = needle.text.size();
    const qsizetype n = hay.size();
    if (m > n)
        return false;
    const auto *h = reinterpret_cast<const uchar *>(hay.data());
    const char *p = needle.text.constData();
    const uchar last = uchar(p[m - 1]);
    for (qsizetype i = 0; i + m <= n;) {
        const uchar c = h[i + m - 1];
        if (kLower[c] == last && sameFolded(h + i, p, m - 1))
            return true;
        i += needle.skip[c] ? needle.skip[c] : 1;
    }
    return false;
}

// The needle occurs in first + " " + second.
bool containsJoined(QByteArrayView first, QByteArrayView second, const SearchNeedles::Needle &needle)
{
    if (containsFolded(first, needle) || containsFolded(second, needle))
        return true;
    // A match across the joint takes the joining space.
    const QByteArrayView text = needle.text;
    for (qsizetype k = needle.space; k >= 0; k = text.indexOf(' ', k + 1)) {
        const qsizetype before = k;
        const qsizetype after = text.size() - k - 1;
        if (before <= first.size() && after <= second.size()
            && sameFolded(reinterpret_cast<const uchar *>(first.data()) + first.size() - before, text.data(), before)
            && sameFolded(reinterpret_cast<const uchar *>(second.data()), text.data() + k + 1, after))
            return true;
    }
    return false;
}

bool plainAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80 || c == '\\')
            return false;
    return true;
}

// Finds the search texts of a record read from bytes: plain ASCII ones are
// matched where they lie, the others are folded once.
SearchSpans spansOf(const Record &message)
{
    SearchSpans out;
    out.ready = true;
    out.usable = true;
    const QByteArrayView text = message.source()->text();
    const qsizetype begin = message.sourceBegin();
    thread_local std::vector<JsonScan::Member> members;
    JsonScan::membersOf(text, begin, members);
    const JsonScan::Member *found[6] = {};
    static const QByteArrayView names[6] = {"sender", "recipients", "cc", "subject", "body", "preview"};
    for (const JsonScan::Member &member : members) {
        const QByteArray key = JsonScan::keyBytes(member);
        for (int k = 0; k < 6; ++k)
            if (key == names[k])
                found[k] = &member;
    }
    const bool bodyAbsent = !found[4] || text[found[4]->valueBegin] == 'n';
    if (bodyAbsent)
        found[4] = found[5];
    // A text member as toString() reads it: anything else is the empty text.
    for (int k = 0; k < 5; ++k) {
        const JsonScan::Member *member = found[k];
        QByteArrayView inner;
        if (!member || text[member->valueBegin] != '"') {
            out.plain |= quint8(1 << k);
            continue;
        }
        if (!JsonScan::plainStringAt(text, member->valueBegin, member->valueEnd, inner) || !plainAscii(inner))
            continue;
        const qsizetype length = std::min(inner.size(), k == 4 ? kBodyLimit : inner.size());
        const qsizetype at = inner.data() - text.data() - begin;
        if (length > 0xFFFF || at > 0xFFFF)
            continue;
        out.at[k] = quint16(at);
        out.length[k] = quint16(length);
        out.plain |= quint8(1 << k);
    }
    if (out.plain == 0x1F)
        return out;
    const auto textOf = [&](int k) {
        return found[k] ? JsonScan::stringAt(text, found[k]->valueBegin, found[k]->valueEnd) : QString();
    };
    // As the haystack folds them (see Haystack).
    QString folded[4];
    if (!(out.plain & 1))
        appendNormalized(folded[0], textOf(0));
    if ((out.plain & 6) != 6)
        appendNormalized(folded[1], textOf(1), u" ", textOf(2));
    if (!(out.plain & 8))
        appendNormalized(folded[2], textOf(3));
    if (!(out.plain & 16)) {
        folded[3] = textOf(4);
        if (folded[3].size() > kBodyLimit)
            folded[3].truncate(kBodyLimit);
        normalizeInPlace(folded[3]);
    }
    out.folded = std::make_unique<SearchSpans::Folded>();
    for (int f = 0; f < 4; ++f) {
        // A lone surrogate has no UTF-8 form: the haystack decides such a record.
        if (!QStringView(folded[f]).isValidUtf16()) {
            out.usable = false;
            break;
        }
        const QByteArray bytes = folded[f].toUtf8();
        if (out.folded->text.size() + bytes.size() + 1 > 0xFFFF) {
            out.usable = false;
            break;
        }
        out.folded->at[f] = quint16(out.folded->text.size());
        out.folded->length[f] = quint16(bytes.size());
        out.folded->text += bytes;
        out.folded->text += '\n';
    }
    if (!out.usable)
        out.folded.reset();
    else
        out.folded->text.squeeze();
    return out;
}

} // namespace

SearchNeedles::SearchNeedles(const SearchQuery &query)
{
    const auto take = [this](const QStringList &texts, std::vector<Needle> &out) {
        for (const QString &text : texts) {
            if (text.contains(u'\n'))
                m_usable = false;
            out.push_back(prepare(text));
        }
    };
    take(query.from, m_from);
    take(query.to, m_to);
    take(query.subject, m_subject);
    take(query.words, m_words);
}

bool SearchNeedles::plainBytes(const Record &message, SearchSpans &spans)
{
    if (!message.source())
        return false;
    if (!spans.ready)
        spans = spansOf(message);
    return spans.usable;
}

std::optional<bool> SearchNeedles::matchBytes(const Record &message, SearchSpans &spans) const
{
    if (!m_usable || !plainBytes(message, spans))
        return std::nullopt;
    const QByteArrayView record = message.sourceBytes();
    const auto raw = [&](int k) { return record.sliced(spans.at[k], spans.length[k]); };
    const auto folded = [&](int f) {
        return QByteArrayView(spans.folded->text).sliced(spans.folded->at[f], spans.folded->length[f]);
    };
    const auto plain = [&](int k) { return (spans.plain >> k) & 1; };
    // Folding plain ASCII only lowers its letters, so a needle with any other
    // character cannot occur in it; folded texts are matched as they are.
    const auto in = [&](int k, const Needle &n) {
        if (plain(k))
            return n.ascii && containsFolded(raw(k), n);
        return folded(k == 0 ? 0 : k == 3 ? 2 : 3).contains(n.utf8);
    };
    const auto inTo = [&](const Needle &n) {
        if (plain(1) && plain(2))
            return n.ascii && containsJoined(raw(1), raw(2), n);
        return folded(1).contains(n.utf8);
    };
    for (const Needle &n : m_from)
        if (!in(0, n))
            return false;
    for (const Needle &n : m_to)
        if (!inTo(n))
            return false;
    for (const Needle &n : m_subject)
        if (!in(3, n))
            return false;
    for (const Needle &n : m_words)
        if (!in(0, n) && !inTo(n) && !in(3, n) && !in(4, n))
            return false;
    return true;
}

// The message's facts are passed in so a caller that already has them does
// not look them up twice.
bool matchesSearchWith(const Record &message, MessageFacts &facts, const SearchQuery &query, qint64 nowMs,
                       const SearchNeedles *needles)
{
    if (query.unread && !facts.unreadAt(nowMs))
        return false;
    if (query.flagged && !facts.flagged)
        return false;
    if (query.hasAttachment && !facts.attachments)
        return false;
    if (query.words.isEmpty() && query.from.isEmpty() && query.to.isEmpty() && query.subject.isEmpty())
        return true;
    if (!facts.haystack && needles) {
        if (const std::optional<bool> matched = needles->matchBytes(message, facts.spans))
            return *matched;
    }
    if (!facts.haystack)
        facts.haystack = std::make_unique<Haystack>(message);
    const Haystack &h = *facts.haystack;
    if (!containsAll(h.from(), query.from) || !containsAll(h.to(), query.to) || !containsAll(h.subject(), query.subject))
        return false;
    for (const QString &word : query.words)
        if (!h.allContains(word))
            return false;
    return true;
}

bool matchesSearch(const Record &message, const SearchQuery &query)
{
    if (query.isEmpty())
        return true;
    const SearchNeedles needles(query);
    return matchesSearchWith(message, factsOf(message), query, QDateTime::currentMSecsSinceEpoch(), &needles);
}

void prepareSearchWhileIdle(MailStore &store)
{
    static const QString name = QStringLiteral("searchPreparation");
    delete store.findChild<QTimer *>(name, Qt::FindDirectChildrenOnly);
    auto *timer = new QTimer(&store);
    timer->setObjectName(name);
    timer->setInterval(0);
    // A copy of the handles: the list may change meanwhile, and records it
    // drops are simply prepared for nothing.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, list = store.messages, next = qsizetype(0)]() mutable {
        QElapsedTimer slice;
        slice.start();
        while (next < list.size() && slice.nsecsElapsed() < 3'000'000) {
            const Record &message = list[next++];
            MessageFacts &facts = factsOf(message);
            if (!facts.haystack && !SearchNeedles::plainBytes(message, facts.spans))
                haystackOf(message);
        }
        if (next >= list.size())
            timer->deleteLater();
    });
    timer->start();
}

const SearchQuery &MailStore::searchQuery() const
{
    if (!parsedSearchQuery || parsedSearchText != searchText) {
        parsedSearchQuery = std::make_shared<const SearchQuery>(SearchQuery::parse(searchText));
        parsedSearchText = searchText;
    }
    return *parsedSearchQuery;
}

void MailStore::search(const QString &text)
{
    searchText = text;
    if (LiveFolders::inSearchEverywhere(*this) && text.trimmed() != liveFolder->text(u"query")) {
        chooseFolder(liveFolder->text(u"back"));
        return;
    }
    announce();
}

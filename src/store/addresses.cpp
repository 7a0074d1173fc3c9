#include "addresses.h"

#include <utility>

namespace {

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiAlnum(char16_t c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}
bool isLocalChar(char16_t c)
{
    return isAsciiAlnum(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'\'' || c == u'-';
}
bool isDomainChar(char16_t c)
{
    return isAsciiAlnum(c) || c == u'.' || c == u'-';
}
bool isNameStop(char16_t c)
{
    return c == u'"' || c == u'<' || c == u'>' || c == u',' || c == u';';
}

} // namespace

AddressMatcher::AddressMatcher(QStringView text)
    : m_text(text.size() > kMaxContactsText ? text.first(kMaxContactsText) : text)
{
}

// Finds where an address starting at a position ends. The candidate
// positions it is asked about never move backwards, so it remembers the last
// run of local-part characters and the last "@" it looked at, and every
// character is read a bounded number of times.
qsizetype AddressMatcher::addressEnd(qsizetype from)
{
    const qsizetype n = m_text.size();
    if (from >= n || !isLocalChar(m_text[from].unicode()))
        return -1;
    if (from < m_runStart || from >= m_runEnd) {
        m_runStart = from;
        m_runEnd = from;
        while (m_runEnd < n && isLocalChar(m_text[m_runEnd].unicode()))
            ++m_runEnd;
    }
    if (m_runEnd >= n || m_text[m_runEnd] != u'@')
        return -1;
    if (m_at != m_runEnd) {
        m_at = m_runEnd;
        m_domainEnd = domainEnd(m_at + 1);
    }
    return m_domainEnd;
}

// [A-Za-z0-9.-]+\.[A-Za-z]{2,} from `from`: the greedy run backs off to its
// last "." that has two letters after it and one character before.
qsizetype AddressMatcher::domainEnd(qsizetype from) const
{
    const qsizetype n = m_text.size();
    qsizetype end = from;
    while (end < n && isDomainChar(m_text[end].unicode()))
        ++end;
    for (qsizetype dot = end - 3; dot > from; --dot) {
        if (m_text[dot] != u'.' || !isAsciiLetter(m_text[dot + 1].unicode()) || !isAsciiLetter(m_text[dot + 2].unicode()))
            continue;
        qsizetype tld = dot + 3;
        while (tld < end && isAsciiLetter(m_text[tld].unicode()))
            ++tld;
        return tld;
    }
    return -1;
}

// How the pattern finds its leftmost match from a start s: the optional quote,
// then the lazy name grows one character at a time over characters other
// than "<>,; and after each length q an optional quote, white space and an
// optional "<" lead to the address. A run of white space gives every q in it
// the same address position, so it is tried once. When no q works, no start
// inside the same name run can work either (its choices are a subset), so
// the search goes on at the character that stopped the run.
bool AddressMatcher::next()
{
    const QStringView text = m_text;
    const qsizetype n = text.size();
    qsizetype s = m_start;
    while (s < n) {
        const qsizetype a = text[s] == u'"' ? s + 1 : s;
        qsizetype stop = a;
        while (stop < n && !isNameStop(text[stop].unicode()))
            ++stop;
        qsizetype q = a;
        for (;;) {
            qsizetype p = q;
            if (p < n && text[p] == u'"')
                ++p;
            qsizetype afterSpace = p;
            while (afterSpace < n && text[afterSpace].isSpace())
                ++afterSpace;
            p = afterSpace;
            if (p < n && text[p] == u'<')
                ++p;
            qsizetype end = addressEnd(p);
            if (end >= 0) {
                m_address = text.sliced(p, end - p);
                m_name = text.sliced(a, q - a).trimmed();
                if (end < n && text[end] == u'>')
                    ++end;
                m_start = end;
                return true;
            }
            if (q >= stop)
                break;
            // White space never reaches past `stop`, so the jump stays in the run.
            q = afterSpace > q ? afterSpace : q + 1;
        }
        s = stop < n && text[stop] == u'"' ? stop : stop + 1;
    }
    m_start = n;
    return false;
}

QList<ParsedAddress> parseContacts(QStringView text)
{
    QList<ParsedAddress> found;
    for (AddressMatcher matches(text); matches.next();)
        found.append({matches.address().toString().toLower(), matches.name().toString()});
    return found;
}

bool isRobotAddress(QStringView address)
{
    static const char16_t *const words[] = {u"noreply",  u"no-reply",      u"donotreply",   u"do-notreply",
                                            u"donot-reply", u"do-not-reply", u"mailer-daemon", u"postmaster",
                                            u"bounce",   u"notification", u"notifications"};
    for (const char16_t *w : words) {
        const QStringView word(w);
        if (address.size() > word.size() && address.startsWith(word, Qt::CaseInsensitive)) {
            const QChar next = address[word.size()];
            if (next == u'@' || next == u'+' || next == u'.' || next == u'-')
                return true;
        }
    }
    return false;
}

QStringView currentEntry(QStringView text)
{
    qsizetype from = text.size();
    while (from > 0 && text[from - 1] != u',' && text[from - 1] != u';')
        --from;
    QStringView entry = text.sliced(from);
    while (!entry.isEmpty() && entry.front().isSpace())
        entry = entry.sliced(1);
    return entry;
}

namespace {

bool isLocalPartChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= 0x20 || u == 0x7f || (u >= 0x80 && u <= 0xa0) || c.isSpace() || c.category() == QChar::Other_Format)
        return false;
    return !QStringView(u"<>\"(),;:[]@\\").contains(c);
}

bool isPlainAddress(QStringView address)
{
    const qsizetype at = address.indexOf(u'@');
    if (at <= 0 || at > 64 || address.size() > 254)
        return false;
    for (qsizetype i = 0; i < at; ++i)
        if (!isLocalPartChar(address[i]))
            return false;
    // Labels of letters, digits and "-", at least two of them, the last not all digits.
    const QStringView domain = address.sliced(at + 1);
    qsizetype labelStart = 0;
    int labels = 0;
    bool lastHasLetter = false;
    for (qsizetype i = 0; i <= domain.size(); ++i) {
        if (i == domain.size() || domain[i] == u'.') {
            if (i == labelStart || domain[labelStart] == u'-' || domain[i - 1] == u'-')
                return false;
            ++labels;
            labelStart = i + 1;
            continue;
        }
        const QChar c = domain[i];
        if (i == labelStart)
            lastHasLetter = false;
        if (c.isLetter())
            lastHasLetter = true;
        else if (!c.isDigit() && c != u'-')
            return false;
    }
    return labels >= 2 && lastHasLetter;
}

} // namespace

bool isRecipientAddress(QStringView entry)
{
    entry = entry.trimmed();
    if (entry.endsWith(u'>')) {
        const qsizetype open = entry.lastIndexOf(u'<');
        if (open < 0)
            return false;
        const QStringView name = entry.first(open).trimmed();
        // A quoted name may hold anything, as Person::text() writes it.
        const bool quotedName = name.size() >= 2 && name.front() == u'"' && name.back() == u'"';
        if (!quotedName && (name.contains(u'<') || name.contains(u'>')))
            return false;
        return isPlainAddress(entry.sliced(open + 1, entry.size() - open - 2));
    }
    return isPlainAddress(entry);
}

QList<RecipientEntry> recipientEntries(QStringView text)
{
    QList<RecipientEntry> entries;
    qsizetype from = 0;
    bool quoted = false;
    bool escaped = false;
    int angle = 0;
    // Separators inside quotes or angle brackets belong to the entry, as the
    // service splits them; \" inside quotes is a quote of the name.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size()) {
            const QChar c = text[i];
            const bool literal = std::exchange(escaped, quoted && c == u'\\' && !escaped);
            if (literal)
                continue;
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted && c == u'<')
                ++angle;
            else if (!quoted && c == u'>' && angle > 0)
                --angle;
            if ((c != u',' && c != u';') || quoted || angle > 0)
                continue;
        }
        qsizetype start = from;
        qsizetype end = i;
        while (start < end && text[start].isSpace())
            ++start;
        while (end > start && text[end - 1].isSpace())
            --end;
        if (end > start)
            entries.append({start, end - start, isRecipientAddress(text.sliced(start, end - start))});
        from = i + 1;
    }
    return entries;
}

QString firstNonAddress(const QList<QStringView> &texts)
{
    for (const QStringView text : texts)
        for (const RecipientEntry &entry : recipientEntries(text))
            if (!entry.isAddress)
                return text.sliced(entry.start, entry.length).toString();
    return {};
}

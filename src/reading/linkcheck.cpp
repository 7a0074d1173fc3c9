/*
 * Decides whether a link deserves a question before it opens, by comparing the hosts its text
 * names with the host it leads to. namedHosts cuts the text into tokens, and hostInToken reduces
 * each to a bare host or drops it. linkWarning looks first at the target's own letters through
 * mixesScripts, which needs no text, and only then at the named hosts. Hosts are compared in
 * lower-case ACE form, so a Unicode spelling and its xn-- spelling count as equal. The functions
 * keep no state between calls.
 */
#include "linkcheck.h"

#include <QSet>

namespace {

// Bounds the work done on the text of one link, however long the mail makes it.
constexpr qsizetype kMaxText = 2000;

QString aceOf(const QString &host)
{
    return QString::fromLatin1(QUrl::toAce(host)).toLower();
}

// Dots that IDNA reads as dots.
QChar foldDot(QChar c)
{
    // The ideographic, fullwidth and halfwidth full stops; without this step "example。com" would
    // have a single label and name no host.
    const char16_t u = c.unicode();
    return u == 0x3002 || u == 0xff0e || u == 0xff61 ? QChar(u'.') : c;
}

bool isDelimiter(QChar c)
{
    // Brackets, quotes and commas end a token, so "(example.com)" gives example.com. Dots, colons
    // and slashes are left in, as addresses need them.
    switch (c.unicode()) {
    case u'<': case u'>': case u'(': case u')': case u'[': case u']': case u'{': case u'}':
    case u'"': case u'\'': case u',': case u';': case u'|': case 0x2018: case 0x2019: case 0x201c: case 0x201d:
    case 0xab: case 0xbb:
        return true;
    default:
        return c.isSpace();
    }
}

// Asked only for bare names, where shape alone is weak evidence: "report.pdf" looks like a host,
// but its ending is not known, so it names none.
bool knownTopLevel(const QString &tld)
{
    static const QSet<QString> generic = {
        QStringLiteral("com"),   QStringLiteral("net"),   QStringLiteral("org"),   QStringLiteral("info"),
        QStringLiteral("biz"),   QStringLiteral("edu"),   QStringLiteral("gov"),   QStringLiteral("mil"),
        QStringLiteral("int"),   QStringLiteral("io"),    QStringLiteral("co"),    QStringLiteral("ai"),
        QStringLiteral("app"),   QStringLiteral("dev"),   QStringLiteral("me"),    QStringLiteral("tv"),
        QStringLiteral("xyz"),   QStringLiteral("online"), QStringLiteral("site"), QStringLiteral("shop"),
        QStringLiteral("store"), QStringLiteral("tech"),  QStringLiteral("cloud"), QStringLiteral("email"),
        QStringLiteral("news"),  QStringLiteral("blog"),  QStringLiteral("page"),  QStringLiteral("link"),
        QStringLiteral("club"),  QStringLiteral("top"),   QStringLiteral("live"),  QStringLiteral("bank"),
        QStringLiteral("pay"),   QStringLiteral("mobi"),  QStringLiteral("asia"),  QStringLiteral("eu"),
        QStringLiteral("example"), QStringLiteral("test"),
    };
    if (generic.contains(tld) || tld.startsWith(u"xn--"))
        return true;
    if (tld.size() == 2 && tld[0].isLetter() && tld[1].isLetter() && tld[0].unicode() < 0x80 && tld[1].unicode() < 0x80)
        return true; // country codes
    // An ending with letters beyond ASCII, as in "пример.рф", is accepted without a list.
    return std::any_of(tld.begin(), tld.end(), [](QChar c) { return c.unicode() >= 0x80; });
}

// A host name's shape: two or more labels of letters, digits and hyphens,
// the last one of letters.
bool looksLikeHost(const QString &host)
{
    // DNS allows 253 characters for a name and 63 for a label.
    if (host.size() > 253)
        return false;
    const QStringList labels = host.split(u'.');
    if (labels.size() < 2)
        return false;
    for (const QString &label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        // Marks are allowed because several scripts write vowels as combining marks.
        for (const QChar c : label)
            if (!c.isLetterOrNumber() && c != u'-' && !c.isMark())
                return false;
    }
    const QString &tld = labels.last();
    return tld.size() >= 2 && (tld.startsWith(u"xn--") || std::all_of(tld.begin(), tld.end(), [](QChar c) { return c.isLetter(); }));
}

std::optional<QString> hostInToken(QStringView token)
{
    // Punctuation around a word is not part of an address.
    while (!token.isEmpty() && QStringView(u".:!?*").contains(token.last()))
        token.chop(1);
    while (!token.isEmpty() && QStringView(u".:*").contains(token.first()))
        token = token.sliced(1);
    if (token.isEmpty())
        return std::nullopt;
    const qsizetype scheme = token.indexOf(u"://");
    bool trusted = false; // named as an address, not only shaped like one
    QStringView rest = token;
    if (scheme >= 0) {
        const QStringView name = token.first(scheme);
        if (name.compare(u"http", Qt::CaseInsensitive) != 0 && name.compare(u"https", Qt::CaseInsensitive) != 0)
            return std::nullopt;
        rest = token.sliced(scheme + 3);
        trusted = true;
    } else if (token.startsWith(u"www.", Qt::CaseInsensitive)) {
        trusted = true;
    }
    qsizetype end = 0;
    // Browsers read a backslash in a web address as a slash, so it ends the host as well.
    while (end < rest.size() && !QStringView(u"/?#\\").contains(rest[end]))
        ++end;
    QStringView host = rest.first(end);
    // The last @ counts, since what stands before it is the user part, whatever it looks like.
    if (const qsizetype at = host.lastIndexOf(u'@'); at >= 0) {
        if (!trusted)
            return std::nullopt; // an e-mail address
        host = host.sliced(at + 1);
    }
    if (const qsizetype colon = host.lastIndexOf(u':'); colon >= 0)
        host = host.first(colon);
    QString folded;
    folded.reserve(host.size());
    for (const QChar c : host)
        folded += foldDot(c);
    // Dots can still end the host here: one that stood before a path or port, or one that foldDot
    // has just made.
    while (folded.endsWith(u'.'))
        folded.chop(1);
    folded = folded.toLower();
    if (!looksLikeHost(folded))
        return std::nullopt;
    if (!trusted && !knownTopLevel(folded.sliced(folded.lastIndexOf(u'.') + 1)))
        return std::nullopt;
    return folded;
}

bool sameSite(const QString &shownAce, const QString &targetAce)
{
    return shownAce == targetAce || targetAce.endsWith(u'.' + shownAce) || shownAce.endsWith(u'.' + targetAce);
}

// Zero fits with everything, such as digits and hyphens. The groups from 1 to 16 are single bits,
// so a label's mix can be gathered with OR. Any other script gets a number of its own from 32 up,
// which is compared and never combined.
int scriptGroup(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Common:
    case QChar::Script_Inherited:
    case QChar::Script_Unknown:
        return 0;
    case QChar::Script_Latin: return 1;
    case QChar::Script_Han: return 2;
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana: return 4;
    case QChar::Script_Bopomofo: return 8;
    case QChar::Script_Hangul: return 16;
    default: return 32 + int(script);
    }
}

// A label written wholly in Cyrillic letters that read as Latin ones
// ("аррӏе"): under a Latin top-level domain it passes for a Latin name.
bool imitatesLatin(QStringView label)
{
    static const QString lookalikes = QStringLiteral("асԁеһіјӏорԛѕԝхуъьҽпгѵѡ");
    bool letters = false;
    for (const QChar c : label) {
        if (c.isDigit() || c == u'-')
            continue;
        if (!lookalikes.contains(c))
            return false;
        // A label of digits and hyphens alone has no letters to imitate with, so "123" is not
        // reported.
        letters = true;
    }
    return letters;
}

} // namespace

QStringList namedHosts(QStringView text)
{
    text = text.first(std::min(text.size(), kMaxText));
    QStringList hosts;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && isDelimiter(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !isDelimiter(text[i]))
            ++i;
        // Keeps the order of the text and drops repeats; linkWarning relies on the order when it
        // reports the first host.
        if (i > start)
            if (std::optional<QString> host = hostInToken(text.sliced(start, i - start)); host && !hosts.contains(*host))
                hosts.append(*host);
    }
    return hosts;
}

bool mixesScripts(const QString &host)
{
    // Ignoring the whitelist makes the real letters visible under any top-level domain; otherwise
    // some labels would stay in xn-- form and look like plain Latin.
    const QString readable = QUrl::fromAce(host.toLatin1(), QUrl::IgnoreIDNWhitelist);
    const QList<QStringView> labels = QStringView(readable).split(u'.');
    const QStringView tld = labels.last();
    const bool latinEnd = !tld.isEmpty() && std::all_of(tld.begin(), tld.end(), [](QChar c) { return c.unicode() < 0x80; });
    for (const QStringView label : labels) {
        if (latinEnd && imitatesLatin(label))
            return true;
        int groups = 0;
        int others = 0;
        // Goes by whole code points, because the rarer Han characters take two UTF-16 units.
        for (const char32_t c : label.toUcs4()) {
            const int group = scriptGroup(QChar::script(c));
            if (group >= 32) {
                if (others != 0 && others != group)
                    return true;
                others = group;
            } else {
                groups |= group;
            }
        }
        // One Cyrillic letter among Latin ones sets both values, and the label counts as mixed.
        if (others != 0 && groups != 0)
            return true;
        // Latin goes with Han and kana (Japanese), Han and bopomofo (Chinese), Han and hangul (Korean).
        const int cjk = groups & ~1;
        if (cjk != 0 && cjk != 2 && cjk != (2 | 4) && cjk != 4 && cjk != (2 | 8) && cjk != 8 && cjk != (2 | 16)
            && cjk != 16)
            return true;
    }
    return false;
}

QString readableHost(const QString &host)
{
    // Here the whitelist does apply, so a host under a top-level domain that Qt does not list
    // stays in its ACE form.
    return QUrl::fromAce(aceOf(host).toLatin1());
}

std::optional<LinkWarning> linkWarning(const QUrl &target, QStringView visibleText)
{
    const QString scheme = target.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    const QString targetAce = aceOf(target.host());
    if (targetAce.isEmpty())
        return std::nullopt;
    // Comes before the text is read, so such a host is reported even when the text is "click here"
    // or spells the same host. The ACE form goes beside the Unicode form it would pass for.
    if (mixesScripts(targetAce))
        return LinkWarning{targetAce, QUrl::fromAce(targetAce.toLatin1(), QUrl::IgnoreIDNWhitelist)};
    const QStringList shown = namedHosts(visibleText);
    // Text that names no host makes no promise about where the link goes.
    if (shown.isEmpty())
        return std::nullopt;
    for (const QString &host : shown)
        if (sameSite(aceOf(host), targetAce))
            return std::nullopt;
    return LinkWarning{readableHost(targetAce), shown.first()};
}

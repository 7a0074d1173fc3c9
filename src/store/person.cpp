#include "person.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

QString Person::text() const
{
    if (name.isEmpty())
        return address;
    if (address.isEmpty())
        return name;
    // A name with a separator or address character is quoted, or a recipient
    // field would split it or take a part of it for an address.
    if (std::none_of(name.begin(), name.end(), [](QChar c) { return QStringView(u",;<>\"@:").contains(c); }))
        return name + QStringLiteral(" <") + address + QLatin1Char('>');
    QString quoted = QStringLiteral("\"");
    for (const QChar c : name) {
        if (c == u'"' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + QStringLiteral("\" <") + address + QLatin1Char('>');
}

namespace {

// A real address text is at most a header line (998 characters); anything
// longer is abuse and is cut before parsing, so a row costs the same to
// paint whatever the sender says.
constexpr qsizetype kMaxPersonText = 2048;
// An address list of a few hundred recipients still fits.
constexpr qsizetype kMaxPeopleText = 65536;

QStringView bounded(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // Never keep half of a surrogate pair.
    if (text[limit - 1].isHighSurrogate())
        --limit;
    return text.first(limit);
}

// The display name before "<address>": optional quotes at its two ends and
// none inside; no "<" at all. In a name quoted at both ends \" and \\ stand
// for a quote and a backslash, as Person::text() writes them. Nothing when
// the text is not of that shape.
std::optional<QString> displayNamePart(QStringView prefix)
{
    QStringView name = prefix.trimmed();
    if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"') {
        const QStringView inside = name.sliced(1, name.size() - 2);
        QString unquoted;
        unquoted.reserve(inside.size());
        bool complete = true;
        for (qsizetype i = 0; i < inside.size() && complete; ++i) {
            QChar c = inside[i];
            if (c == u'\\' && i + 1 < inside.size() && (inside[i + 1] == u'"' || inside[i + 1] == u'\\'))
                c = inside[++i];
            else if (c == u'"' || c == u'<')
                complete = false;
            unquoted += c;
        }
        if (complete)
            return unquoted.trimmed();
    }
    if (name.contains(u'<'))
        return std::nullopt;
    if (name.startsWith(u'"'))
        name = name.sliced(1);
    if (name.endsWith(u'"'))
        name.chop(1);
    if (name.contains(u'"'))
        return std::nullopt;
    return name.trimmed().toString();
}

} // namespace

// The shape is that of the pattern "^\s*\"?([^\"<]*?)\"?\s*<([^<>\s]+)>\s*$",
// read by one scan from the end: that pattern backtracks quadratically on
// long runs of spaces.
Person parsePerson(QStringView text)
{
    const QStringView trimmed = bounded(text.trimmed(), kMaxPersonText).trimmed();
    if (trimmed.endsWith(u'>')) {
        const qsizetype open = trimmed.lastIndexOf(u'<');
        const QStringView address = open >= 0 ? trimmed.sliced(open + 1, trimmed.size() - open - 2) : QStringView();
        const bool addressOk = !address.isEmpty()
                && std::none_of(address.begin(), address.end(), [](QChar c) { return c == u'>' || c.isSpace(); });
        if (addressOk) {
            if (const auto name = displayNamePart(trimmed.first(open))) {
                Person person{*name, address.toString()};
                if (person.name == person.address)
                    person.name.clear();
                return person;
            }
        }
    }
    if (trimmed.contains(u'@') && !trimmed.contains(u' '))
        return Person{QString(), trimmed.toString()};
    return Person{trimmed.toString(), QString()};
}

QList<Person> parsePeople(QStringView text)
{
    text = bounded(text, kMaxPeopleText);
    // A comma separates when an even number of quotes follows it, that is
    // when the quotes before it balance as they do over the whole text. A
    // quote after an odd run of backslashes is part of a quoted name.
    qsizetype totalQuotes = 0;
    qsizetype backslashes = 0;
    for (const QChar c : text) {
        if (c == u'"' && backslashes % 2 == 0)
            ++totalQuotes;
        backslashes = c == u'\\' ? backslashes + 1 : 0;
    }
    backslashes = 0;
    QList<Person> people;
    qsizetype quotesBefore = 0;
    qsizetype start = 0;
    auto take = [&](qsizetype end) {
        const Person person = parsePerson(text.sliced(start, end - start));
        if (!person.displayName().isEmpty())
            people.append(person);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' && backslashes % 2 == 0) {
            ++quotesBefore;
        } else if (c == u',' && (totalQuotes - quotesBefore) % 2 == 0) {
            take(i);
            start = i + 1;
        }
        backslashes = c == u'\\' ? backslashes + 1 : 0;
    }
    take(text.size());
    return people;
}

int stableHash(QStringView text)
{
    const QString lower = text.toString().toLower();
    quint32 hash = 0;
    for (const QChar c : lower)
        hash = (hash * 31 + c.unicode()) & 0x7fffffffu;
    return int(hash);
}

AvatarColors avatarColors(QStringView key, bool dark)
{
    static const QRgb table[8][2] = {
        {0xDCEFEE, 0x0B5D63}, {0xE6E0F6, 0x4F3A94}, {0xFBE3D3, 0x9A4210}, {0xDBEAF6, 0x215F8F},
        {0xF6DBE7, 0x8E2858}, {0xDFF0DC, 0x2F6E31}, {0xF3EAD0, 0x6C5514}, {0xE0E4F7, 0x3F4C9A},
    };
    const int index = stableHash(key) % 8;
    const QColor background(table[index][0]);
    const QColor text(table[index][1]);
    if (!dark)
        return {background, text};
    // Dark: the text colour, 35 % toward black, behind the light colour.
    const QColor deep(qRound(text.red() * 0.65), qRound(text.green() * 0.65), qRound(text.blue() * 0.65));
    return {deep, background};
}

namespace {

QString firstGrapheme(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.left(end) : text;
}

} // namespace

QString initials(QStringView name, QStringView address)
{
    QStringList pieces;
    qsizetype i = 0;
    while (i < name.size() && pieces.size() < 2) {
        while (i < name.size() && name[i].isSpace())
            ++i;
        QString piece;
        while (i < name.size() && !name[i].isSpace()) {
            // Keep letters and numbers of any script (surrogate pairs included).
            char32_t c = name[i].unicode();
            qsizetype width = 1;
            if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(name[i], name[i + 1]);
                width = 2;
            }
            // Marks stay with the letter they belong to, so "é" typed as
            // e + accent keeps its accent and Indic conjuncts stay whole.
            if (QChar::isLetterOrNumber(c) || (QChar::isMark(c) && !piece.isEmpty()))
                piece.append(name.sliced(i, width));
            i += width;
        }
        if (!piece.isEmpty())
            pieces.append(piece);
    }
    if (pieces.size() >= 2)
        return (firstGrapheme(pieces[0]) + firstGrapheme(pieces[1])).toUpper();
    if (pieces.size() == 1)
        return firstGrapheme(pieces[0]).toUpper();
    if (address.isEmpty())
        return QStringLiteral("?");
    return firstGrapheme(address.toString()).toUpper();
}

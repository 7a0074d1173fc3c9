/*
 * Turns the colours in CSS text dark by moving their lightness in CIE Lab, and copies the text
 * around them as it stands. mapSheet() walks a style sheet and hands its declaration blocks to
 * mapDeclarations(), which picks a role from the property and has mapValue() replace the colours
 * through mapColour(). preferDark() takes the same walk but rewrites only media conditions on the
 * colour scheme. A string, comment or block that isn't closed runs to the end of the text. The one
 * state kept between calls is mapColour()'s table, one per thread.
 */
#include "darkcolours.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <cmath>

namespace darkmail {

namespace {

// CIE Lab: l runs from 0 for black to 100 for white, while a and b carry the colour and are zero
// for a grey. Here lightness can be moved without touching the hue.
struct Lab
{
    double l, a, b;
};

// Undoes the sRGB transfer curve for one channel from 0 to 1, since luminance and the matrices
// below need linear light: 0.5 becomes about 0.214.
double toLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The inverse of toLinear(), split at the same point: 0.04045 / 12.92 is about 0.0031308.
double fromLinear(double c)
{
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// The D65 white point with Y taken as 1, so Y needs no constant. It has to match the matrices: the
// X row of toLab() adds up to 0.95047 and the Z row to 1.08883, which gives white and greys an a
// and b of about zero.
constexpr double kXn = 0.95047, kZn = 1.08883;
constexpr double kDelta = 6.0 / 29.0;

// A cube root, with a straight line below kDelta cubed, about 0.0089, where the root would be too
// steep. Both pieces give kDelta at that point, which is why labFInverse() splits on kDelta
// itself.
double labF(double t)
{
    return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}

double labFInverse(double t)
{
    return t > kDelta ? t * t * t : 3 * kDelta * kDelta * (t - 4.0 / 29.0);
}

Lab toLab(const QColor &colour)
{
    const double r = toLinear(colour.redF()), g = toLinear(colour.greenF()), b = toLinear(colour.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fy = labF(y);
    return {116 * fy - 16, 500 * (labF(x / kXn) - fy), 200 * (fy - labF(z / kZn))};
}

// Linear sRGB of a Lab colour; out of gamut when a channel leaves [0, 1].
void toLinearRgb(const Lab &lab, double rgb[3])
{
    const double fy = (lab.l + 16) / 116;
    const double x = kXn * labFInverse(fy + lab.a / 500);
    const double y = labFInverse(fy);
    const double z = kZn * labFInverse(fy - lab.b / 200);
    rgb[0] = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    rgb[1] = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    rgb[2] = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
}

// The tolerance absorbs rounding in the matrices, so a channel of 1.0000001 still counts as 1.
bool inGamut(const Lab &lab)
{
    double rgb[3];
    toLinearRgb(lab, rgb);
    return std::all_of(rgb, rgb + 3, [](double c) { return c >= -1e-6 && c <= 1 + 1e-6; });
}

// The colour at that lightness with as much of its chroma as sRGB holds:
// lightness (and so luminance) is what the contrast rests on.
QColor fromLab(double l, double a, double b, double alpha)
{
    // Halving looks for the largest share of a and b that fits. low always fits, since a share of
    // 0 is a grey, provided l is within [0, 100] as mapUncached() ensures. Sixteen rounds narrow
    // it to 1/65536, and scaling both by the same share keeps the hue.
    double scale = 1;
    if (!inGamut({l, a, b})) {
        double low = 0, high = 1;
        for (int i = 0; i < 16; ++i) {
            const double mid = (low + high) / 2;
            (inGamut({l, a * mid, b * mid}) ? low : high) = mid;
        }
        scale = low;
    }
    double rgb[3];
    toLinearRgb({l, a * scale, b * scale}, rgb);
    const auto channel = [](double c) { return std::clamp(fromLinear(std::clamp(c, 0.0, 1.0)), 0.0, 1.0); };
    QColor out = QColor::fromRgbF(float(channel(rgb[0])), float(channel(rgb[1])), float(channel(rgb[2])), float(alpha));
    // Round to the 8-bit value CSS text will carry.
    return QColor(out.red(), out.green(), out.blue(), out.alpha());
}

// Background takes white from 100 to 13 and a light grey from 60 to 20.2, so the lightest areas
// end up darkest. Text always lands between 68 and 100: black goes to 92, white stays at 100, and
// both branches give 68 at 50, so there is no jump. Border runs from 60 for black down to 20 for
// white.
double mappedLightness(double l, Role role)
{
    switch (role) {
    case Role::Background:
        // Dark colours stay, middle ones go down to the band's top, light ones below it.
        return l <= 50 ? std::min(l, kBackgroundMaxL) : 13 + (100 - l) * 0.18;
    case Role::Text:
        return l >= 50 ? 68 + (l - 50) * 0.64 : 92 - l * 0.48;
    case Role::Border:
        return 20 + (100 - l) * 0.4;
    }
    return l;
}

bool isHexDigit(QChar c)
{
    // Setting this bit turns an ASCII capital into its small letter, so one range covers both
    // cases.
    const char16_t u = c.unicode() | 0x20;
    return (c.unicode() >= u'0' && c.unicode() <= u'9') || (u >= u'a' && u <= u'f');
}

// Decides where a word in a value ends. The hyphen belongs to it, so "red-box" is one word and its
// "red" isn't taken for a colour.
bool isIdentChar(QChar c)
{
    const char16_t u = c.unicode();
    return c.isLetterOrNumber() || u == u'-' || u == u'_' || u >= 0x80;
}

// Only for characters that passed isHexDigit(); others give a meaningless number.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    return (u | 0x20) - u'a' + 10;
}

// Takes the digits without "#". In the short forms a digit stands for itself doubled: 8 gives 8 *
// 17 = 136, the same as 88. With four or eight digits the last part is alpha. Other lengths, an
// empty text included, are no colour.
std::optional<QColor> parseHex(QStringView digits)
{
    if (!std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    const auto pair = [&](int i) { return hexValue(digits[i]) * 16 + hexValue(digits[i + 1]); };
    const auto single = [&](int i) { return hexValue(digits[i]) * 17; };
    switch (digits.size()) {
    case 3: return QColor(single(0), single(1), single(2));
    case 4: return QColor(single(0), single(1), single(2), single(3));
    case 6: return QColor(pair(0), pair(2), pair(4));
    case 8: return QColor(pair(0), pair(2), pair(4), pair(6));
    default: return std::nullopt;
    }
}

// One number of a colour function: a plain number, a percentage or an angle.
struct Component
{
    double value = 0;
    bool percent = false;
};

// Reads both ways of writing arguments, as commas, spaces and "/" all merely separate: "255, 0, 0,
// 0.5" and "255 0 0 / 50%" each give four numbers. Fewer than three, more than four or a unit
// other than deg refuses the whole list, and the caller then leaves the text as it was.
std::optional<QList<Component>> components(QStringView args)
{
    QList<Component> out;
    qsizetype i = 0;
    const qsizetype n = args.size();
    while (i < n) {
        const QChar c = args[i];
        if (c.isSpace() || c == u',' || c == u'/') {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && (args[i].isDigit() || args[i] == u'.' || args[i] == u'-' || args[i] == u'+'
                         || args[i] == u'e' || args[i] == u'E'))
            ++i;
        bool ok = false;
        const double value = args.sliced(start, i - start).toDouble(&ok);
        if (!ok || out.size() >= 4)
            return std::nullopt;
        Component component{value, false};
        if (i < n && args[i] == u'%') {
            component.percent = true;
            ++i;
        } else {
            const qsizetype unit = i;
            while (i < n && args[i].isLetter())
                ++i;
            const QStringView name = args.sliced(unit, i - unit);
            if (!name.isEmpty() && name.compare(u"deg", Qt::CaseInsensitive) != 0)
                return std::nullopt;
        }
        out.append(component);
    }
    if (out.size() < 3)
        return std::nullopt;
    return out;
}

// A missing fourth number means opaque; out-of-range values are clamped, so 150% counts as 1.
double alphaOf(const QList<Component> &parts)
{
    if (parts.size() < 4)
        return 1;
    const Component &a = parts[3];
    return std::clamp(a.percent ? a.value / 100 : a.value, 0.0, 1.0);
}

// A name that isn't rgb or rgba is read as hsl, so callers check it with isColourFunction() first.
std::optional<QColor> parseFunction(QStringView name, QStringView args)
{
    const std::optional<QList<Component>> parts = components(args);
    if (!parts)
        return std::nullopt;
    const QList<Component> &p = *parts;
    const bool rgb = name.compare(u"rgb", Qt::CaseInsensitive) == 0 || name.compare(u"rgba", Qt::CaseInsensitive) == 0;
    QColor colour;
    if (rgb) {
        const auto channel = [](const Component &c) {
            return std::clamp(c.percent ? c.value * 2.55 : c.value, 0.0, 255.0);
        };
        colour = QColor::fromRgbF(float(channel(p[0]) / 255), float(channel(p[1]) / 255), float(channel(p[2]) / 255));
    } else {
        // fmod() keeps the sign, so a hue of -30 stays negative and is turned to 330, within the
        // range fromHslF() accepts.
        double hue = std::fmod(p[0].value, 360);
        if (hue < 0)
            hue += 360;
        colour = QColor::fromHslF(float(hue / 360), float(std::clamp(p[1].value / 100, 0.0, 1.0)),
                                  float(std::clamp(p[2].value / 100, 0.0, 1.0)));
    }
    colour.setAlphaF(float(alphaOf(p)));
    // An hsl colour is converted here, so callers get 8-bit RGB whichever function was written.
    return QColor(colour.toRgb().red(), colour.toRgb().green(), colour.toRgb().blue(), colour.toRgb().alpha());
}

bool isColourFunction(QStringView name)
{
    for (const QStringView f : {u"rgb", u"rgba", u"hsl", u"hsla"})
        if (name.compare(f, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<QColor> namedColour(QStringView name)
{
    // A cheap length test spares most words of a value the conversion and lookup below.
    if (name.size() < 3 || name.size() > 20)
        return std::nullopt;
    const QString lower = name.toString().toLower();
    // Has no colour to map, so it is reported as none and the word stays in the text.
    if (lower == u"transparent")
        return std::nullopt;
    const QColor colour = QColor::fromString(lower);
    if (!colour.isValid())
        return std::nullopt;
    return colour;
}

// The end of a quoted string starting at `i`, past its closing quote.
qsizetype skipString(QStringView text, qsizetype i)
{
    // The caller must stand on the opening quote, as whichever character is here is the one looked
    // for at the end.
    const QChar quote = text[i];
    ++i;
    while (i < text.size() && text[i] != quote) {
        // The character after a backslash is skipped, so an escaped quote doesn't end the string.
        // At the end of the text this can step past it, hence the min() below.
        if (text[i] == u'\\')
            ++i;
        ++i;
    }
    return std::min(i + 1, text.size());
}

qsizetype skipComment(QStringView text, qsizetype i)
{
    const qsizetype end = text.indexOf(u"*/", i + 2);
    return end < 0 ? text.size() : end + 2;
}

bool startsComment(QStringView text, qsizetype i)
{
    return text[i] == u'/' && i + 1 < text.size() && text[i + 1] == u'*';
}

QString lowerTrimmed(QStringView text)
{
    return text.trimmed().toString().toLower();
}

// The blocks of these at-rules hold rules, not declarations.
bool holdsRules(QStringView prelude)
{
    // A block whose at-rule isn't listed, such as @font-face, is read as declarations.
    const QString p = lowerTrimmed(prelude);
    for (const QStringView at : {u"@media", u"@supports", u"@document", u"@-moz-document", u"@layer", u"@container",
                                 u"@keyframes", u"@-webkit-keyframes", u"@-moz-keyframes", u"@-o-keyframes"})
        if (p.startsWith(at))
            return true;
    return false;
}

// "(prefers-color-scheme: dark)" always true, "(… light)" never.
QString preferDarkInPrelude(QStringView prelude)
{
    // Replaces just the bracketed condition and keeps what surrounds it: "@media screen and
    // (prefers-color-scheme: dark)" becomes "@media screen and (min-width:0px)". A value other
    // than dark gets the condition that never holds.
    QString out;
    qsizetype done = 0;
    for (qsizetype at = prelude.indexOf(u"prefers-color-scheme", 0, Qt::CaseInsensitive); at >= 0;
         at = prelude.indexOf(u"prefers-color-scheme", at + 1, Qt::CaseInsensitive)) {
        const qsizetype open = prelude.lastIndexOf(u'(', at);
        const qsizetype close = prelude.indexOf(u')', at);
        // Without a bracket on either side, or with one that lies in a part already written, the
        // text is left alone. This also covers the -1 that lastIndexOf() gives.
        if (open < done || close < 0)
            continue;
        const qsizetype colon = prelude.indexOf(u':', at);
        if (colon < 0 || colon > close)
            continue;
        const QString value = lowerTrimmed(prelude.sliced(colon + 1, close - colon - 1));
        out += prelude.sliced(done, open - done);
        out += value == u"dark" ? u"(min-width:0px)" : u"(max-width:-1px)";
        done = close + 1;
        at = close;
    }
    if (done == 0)
        return prelude.toString();
    out += prelude.sliced(done);
    return out;
}

QColor mapUncached(const QColor &colour, Role role)
{
    const Lab lab = toLab(colour);
    const double l = std::clamp(mappedLightness(lab.l, role), 0.0, 100.0);
    // Backgrounds and borders lose some of their colour so that large areas and lines stay quiet;
    // text keeps its own.
    const double chroma = role == Role::Background ? 0.8 : role == Role::Border ? 0.6 : 1.0;
    double alpha = colour.alphaF();
    // Half-seen text would undo the contrast; invisible text stays invisible.
    if (role == Role::Text && alpha >= 0.05)
        alpha = 1;
    return fromLab(l, lab.a * chroma, lab.b * chroma, alpha);
}

// One pass, where each round copies a prelude and then perhaps a block. For "@media
// print{p{color:red}}" the first round writes "@media print{" and goes on inside, the second
// handles p with its block, and the third copies the last "}". colours turns on the mapping of
// declarations, darkMedia the rewriting of @media conditions.
QString rewriteSheet(QStringView sheet, bool colours, bool darkMedia)
{
    QString out;
    out.reserve(sheet.size() + sheet.size() / 16);
    const qsizetype n = sheet.size();
    qsizetype i = 0;
    while (i < n) {
        // The prelude: up to "{", ";" or "}" outside strings and comments.
        const qsizetype start = i;
        while (i < n && sheet[i] != u'{' && sheet[i] != u';' && sheet[i] != u'}') {
            if (sheet[i] == u'"' || sheet[i] == u'\'')
                i = skipString(sheet, i);
            else if (startsComment(sheet, i))
                i = skipComment(sheet, i);
            else
                ++i;
        }
        const QStringView prelude = sheet.sliced(start, i - start);
        // No block follows: this is a statement such as @import, the "}" of a nesting rule or the
        // end of the sheet. The stop character is copied with it, which also moves the scan on.
        if (i >= n || sheet[i] != u'{') {
            out += sheet.sliced(start, std::min(i + 1, n) - start);
            i = std::min(i + 1, n);
            continue;
        }
        const bool nested = holdsRules(prelude);
        if (darkMedia && nested && lowerTrimmed(prelude).startsWith(u"@media"))
            out += preferDarkInPrelude(prelude);
        else
            out += prelude;
        out += u'{';
        ++i;
        if (nested)
            continue; // its rules follow; its "}" is copied as it comes
        // A declaration block, to its "}" (braces inside counted).
        const qsizetype blockStart = i;
        // Counts inner braces, so a nested block is handed on together with the one around it.
        int depth = 0;
        while (i < n && (sheet[i] != u'}' || depth > 0)) {
            if (sheet[i] == u'"' || sheet[i] == u'\'') {
                i = skipString(sheet, i);
                continue;
            }
            if (startsComment(sheet, i)) {
                i = skipComment(sheet, i);
                continue;
            }
            if (sheet[i] == u'{')
                ++depth;
            else if (sheet[i] == u'}')
                --depth;
            ++i;
        }
        const QStringView block = sheet.sliced(blockStart, i - blockStart);
        out += colours ? mapDeclarations(block) : block.toString();
        // A block cut off by the end of the sheet gets no "}" added.
        if (i < n) {
            out += u'}';
            ++i;
        }
    }
    return out;
}

} // namespace

// Accepts a text that is one colour and nothing else. No value means it wasn't understood or is
// "transparent", which callers can't tell apart.
std::optional<QColor> parseColour(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.startsWith(u'#'))
        return parseHex(t.sliced(1));
    const qsizetype open = t.indexOf(u'(');
    if (open > 0 && t.endsWith(u')')) {
        const QStringView name = t.first(open).trimmed();
        if (!isColourFunction(name))
            return std::nullopt;
        return parseFunction(name, t.sliced(open + 1, t.size() - open - 2));
    }
    // Limited to ASCII letters, so a word with digits or signs never reaches the name lookup.
    if (!std::all_of(t.begin(), t.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; }))
        return std::nullopt;
    return namedColour(t);
}

std::optional<QColor> parseAttributeColour(QStringView text)
{
    // CSS forms go first; then bare digits are tried, since HTML attributes may leave out the "#",
    // as in "ffffff".
    if (std::optional<QColor> colour = parseColour(text))
        return colour;
    const QStringView t = text.trimmed();
    if (t.size() == 3 || t.size() == 6)
        return parseHex(t);
    return std::nullopt;
}

QColor mapColour(const QColor &colour, Role role)
{
    // Mail repeats a handful of colours many times; each mapping costs a
    // search for the gamut's edge.
    thread_local QHash<quint64, QColor> known;
    // The 32-bit colour with alpha moves up two bits to make room for the role, so the same colour
    // as text and as background has separate entries.
    const quint64 key = (quint64(colour.rgba()) << 2) | quint64(role);
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    // Keeps a mail with very many colours from growing the table without end; entries lost are
    // simply worked out again.
    if (known.size() > 4096)
        known.clear();
    return known[key] = mapUncached(colour, role);
}

QString colourText(const QColor &colour)
{
    // Only an opaque colour can use the short hex form. Otherwise alpha is written with three
    // significant digits, so 128 becomes 0.502.
    if (colour.alpha() == 255)
        return colour.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue())
            .arg(QString::number(colour.alphaF(), 'g', 3));
}

// The role decides which way a colour's lightness moves, and no role leaves the declaration
// untouched. Shadows count as background, so a light one doesn't glow on a dark page.
std::optional<Role> propertyRole(QStringView property)
{
    const QString p = lowerTrimmed(property);
    if (p == u"background" || p == u"background-color" || p == u"box-shadow" || p == u"text-shadow")
        return Role::Background;
    if (p == u"color" || p == u"-webkit-text-fill-color" || p == u"caret-color" || p == u"text-decoration-color"
        || p == u"text-decoration" || p == u"text-emphasis-color" || p == u"-webkit-text-stroke-color")
        return Role::Text;
    // The prefix catches shorthands and single sides such as "border-left"; the list then drops
    // properties like "border-left-width" that carry no colour.
    if (p.startsWith(u"border") || p.startsWith(u"outline") || p.startsWith(u"column-rule"))
        return p.contains(u"radius") || p.contains(u"width") || p.contains(u"style") || p.contains(u"image")
                       || p.contains(u"spacing") || p.contains(u"collapse") || p.contains(u"offset")
                   ? std::nullopt
                   : std::optional<Role>(Role::Border);
    return std::nullopt;
}

// Text glued to "<" or "</" is a tag name to whatever reads style text as
// markup; a colour there is no colour, and its rewrite ("#..." for a word,
// "rgba(...)" for "#...") would end that tag or open one, letting the next
// tag through.
namespace {
bool afterTagOpen(QStringView value, qsizetype i)
{
    // The i > 0 and i > 1 tests come first, as they guard the look back at the start of the value.
    return i > 0 && (value[i - 1] == u'<' || (value[i - 1] == u'/' && i > 1 && value[i - 2] == u'<'));
}
} // namespace

// Scans once from left to right, replacing colours and copying the rest: in "1px solid red" only
// "red" is looked up with success. Strings and comments are copied whole, so colour words inside
// them stay.
QString mapValue(QStringView value, Role role)
{
    QString out;
    out.reserve(value.size() + 8);
    const qsizetype n = value.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = value[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = skipString(value, i);
            out += value.sliced(i, end - i);
            i = end;
            continue;
        }
        if (startsComment(value, i)) {
            const qsizetype end = skipComment(value, i);
            out += value.sliced(i, end - i);
            i = end;
            continue;
        }
        if (c == u'#') {
            qsizetype j = i + 1;
            // Takes the whole word after "#", so "#fffoo" is refused as one piece and not read as
            // "#fff" with a tail.
            while (j < n && isIdentChar(value[j]))
                ++j;
            const std::optional<QColor> colour =
                    afterTagOpen(value, i) ? std::nullopt : parseHex(value.sliced(i + 1, j - i - 1));
            if (colour)
                out += colourText(mapColour(*colour, role));
            else
                out += value.sliced(i, j - i);
            i = j;
            continue;
        }
        if (c.isLetter() || c == u'-' || c == u'_') {
            qsizetype j = i;
            while (j < n && isIdentChar(value[j]))
                ++j;
            const QStringView name = value.sliced(i, j - i);
            if (afterTagOpen(value, i)) {
                out += name;
                i = j;
                continue;
            }
            if (j < n && value[j] == u'(') {
                const qsizetype close = value.indexOf(u')', j);
                const qsizetype end = close < 0 ? n : close + 1;
                // Copied up to the closing bracket, as a word such as "red" in an address is no
                // colour.
                if (name.compare(u"url", Qt::CaseInsensitive) == 0) {
                    out += value.sliced(i, end - i);
                    i = end;
                    continue;
                }
                if (isColourFunction(name)) {
                    // Without a closing bracket the rest of the value is copied as it is.
                    const std::optional<QColor> colour =
                            close < 0 ? std::nullopt : parseFunction(name, value.sliced(j + 1, close - j - 1));
                    out += colour ? colourText(mapColour(*colour, role)) : value.sliced(i, end - i).toString();
                    i = end;
                    continue;
                }
                // Gradients and the like: their colours are read as the scan goes on.
                out += value.sliced(i, j + 1 - i);
                i = j + 1;
                continue;
            }
            // A word straight after "!" is a flag such as "!important", never a colour.
            const std::optional<QColor> colour = (i == 0 || value[i - 1] != u'!') ? namedColour(name) : std::nullopt;
            out += colour ? colourText(mapColour(*colour, role)) : name.toString();
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Works for a block of a sheet and for any bare list of declarations. Only the value after the
// colon can change; property names, spacing and semicolons are copied.
QString mapDeclarations(QStringView declarations)
{
    QString out;
    out.reserve(declarations.size() + declarations.size() / 8);
    const qsizetype n = declarations.size();
    qsizetype i = 0;
    while (i < n) {
        // One declaration: up to ";" outside strings, comments and brackets.
        const qsizetype start = i;
        qsizetype colon = -1;
        int depth = 0;
        // Brackets are counted so that the semicolon in "url(data:image/png;base64,...)" doesn't
        // split the declaration. Only the first colon outside brackets divides property from
        // value.
        while (i < n && (declarations[i] != u';' || depth > 0)) {
            const QChar c = declarations[i];
            if (c == u'"' || c == u'\'') {
                i = skipString(declarations, i);
                continue;
            }
            if (startsComment(declarations, i)) {
                i = skipComment(declarations, i);
                continue;
            }
            // A stray ")" is ignored; a depth below zero would cancel out the next "(".
            if (c == u'(')
                ++depth;
            else if (c == u')' && depth > 0)
                --depth;
            else if (c == u':' && depth == 0 && colon < 0)
                colon = i;
            ++i;
        }
        const qsizetype end = i;
        const std::optional<Role> role =
                colon < 0 ? std::nullopt : propertyRole(declarations.sliced(start, colon - start));
        if (role) {
            out += declarations.sliced(start, colon + 1 - start);
            out += mapValue(declarations.sliced(colon + 1, end - colon - 1), *role);
        } else {
            out += declarations.sliced(start, end - start);
        }
        if (i < n) {
            out += u';';
            ++i;
        }
    }
    return out;
}

QString mapSheet(QStringView sheet)
{
    return rewriteSheet(sheet, true, false);
}

QString preferDark(QStringView sheet)
{
    return rewriteSheet(sheet, false, true);
}

// Looks at each "color-scheme" in the raw HTML, whether in a media condition, a CSS property or a
// meta tag. A plain text search is enough, as nothing has to be parsed or changed.
bool declaresDarkScheme(QStringView html)
{
    constexpr QStringView kName = u"color-scheme";
    constexpr qsizetype kWindow = 120;
    const qsizetype n = html.size();
    for (qsizetype at = html.indexOf(kName, 0, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(kName, at + kName.size(), Qt::CaseInsensitive)) {
        qsizetype j = at + kName.size();
        const auto skipSpaces = [&] {
            while (j < n && html[j].isSpace())
                ++j;
        };
        // In a media condition the value has to start with "dark" right after the colon. Testing
        // at >= 8 first keeps the slice from starting before the text.
        if (at >= 8 && html.sliced(at - 8, 8).compare(u"prefers-", Qt::CaseInsensitive) == 0) {
            skipSpaces();
            if (j < n && html[j] == u':') {
                ++j;
                skipSpaces();
                if (html.sliced(j).startsWith(u"dark", Qt::CaseInsensitive))
                    return true;
            }
            continue;
        }
        if (j < n && (html[j] == u's' || html[j] == u'S'))
            ++j; // the older "supported-color-schemes"
        skipSpaces();
        // The colon tells a CSS property from a meta name. Quotes end a property's value, which
        // may sit in a style attribute, but must not end a meta's, because its content is in
        // quotes of its own: in name="color-scheme" content="light dark" the scan has to run on to
        // ">".
        const bool property = j < n && html[j] == u':';
        // A property's value ends at ";" or "}"; a meta's content at the tag's end.
        const QStringView window = html.sliced(j, std::min(kWindow, n - j));
        qsizetype end = 0;
        while (end < window.size()) {
            const QChar c = window[end];
            if (c == u'>' || c == u'<' || (property && (c == u';' || c == u'}' || c == u'"' || c == u'\'')))
                break;
            ++end;
        }
        // "light dark" counts as well, since the mail then says it can handle both.
        if (window.first(end).contains(u"dark", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The Lab lightness from 0 to 100, the scale mappedLightness() works on; alpha plays no part.
double lightness(const QColor &colour)
{
    return toLab(colour).l;
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 +
// 0.05). The order of the two doesn't matter, and alpha is ignored, so a see-through colour has to
// be blended by the caller first.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        return 0.2126 * toLinear(c.redF()) + 0.7152 * toLinear(c.greenF()) + 0.0722 * toLinear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace darkmail

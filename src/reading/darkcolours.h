#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <optional>

// Mail designed for a light page, turned dark by rewriting its own colours:
// backgrounds become dark, text light, borders dim; pictures are not
// touched. Each colour keeps its hue; only its lightness (CIE L*) moves into
// a band, so every text colour against every background colour keeps a
// contrast of at least 4.5:1 (WCAG), whatever the pair:
//   backgrounds end at L* <= 22 (luminance <= 0.036),
//   text starts at L* >= 68 (luminance >= 0.38): (0.38+0.05)/(0.036+0.05) > 5.
namespace darkmail {

enum class Role { Background, Text, Border };

// Bounds of the bands above, for the tests.
inline constexpr double kBackgroundMaxL = 22;
inline constexpr double kTextMinL = 68;

// A CSS colour: #rgb, #rgba, #rrggbb, #rrggbbaa, rgb()/rgba(), hsl()/hsla()
// or a named colour. Keywords (transparent, currentcolor, inherit) are none.
std::optional<QColor> parseColour(QStringView text);
// An HTML attribute colour (bgcolor, color, text, link): CSS forms and bare hex.
std::optional<QColor> parseAttributeColour(QStringView text);

QColor mapColour(const QColor &colour, Role role);
// As CSS text: #rrggbb, or rgba() when not opaque.
QString colourText(const QColor &colour);

// The role a CSS property's colours play, or none for properties without
// colours worth changing.
std::optional<Role> propertyRole(QStringView property);

// A CSS value with every colour in it mapped; urls, strings and comments
// stay as written.
QString mapValue(QStringView value, Role role);
// A declaration list ("color: #333; background: #fff"), as in a style
// attribute or a rule's block.
QString mapDeclarations(QStringView declarations);
// A whole style sheet: every rule's declarations, inside @media and the like.
QString mapSheet(QStringView sheet);

// The mail says it has a dark design of its own: a color-scheme property or
// meta naming "dark", or a prefers-color-scheme: dark media rule. Looks at a
// bounded stretch after each mention, so it stays linear.
bool declaresDarkScheme(QStringView html);
// A sheet whose "prefers-color-scheme: dark" rules apply and whose "light"
// ones do not: the engine reports a light preference whatever the app's theme.
QString preferDark(QStringView sheet);

// WCAG contrast of two opaque colours.
double contrast(const QColor &a, const QColor &b);
double lightness(const QColor &colour); // CIE L*, 0-100

} // namespace darkmail

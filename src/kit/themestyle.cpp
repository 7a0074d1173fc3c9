// The application style sheet, built from a palette.
#include "theme.h"

#include <QList>
#include <QPair>

#include <algorithm>

namespace {

// Writes a colour the way a style sheet reads it. The short hex form has no alpha, so it serves
// opaque colours only; others become rgba() with alpha as a whole number from 0 to 255. The light
// brand at 0.08 opacity gives "rgba(11, 110, 117, 20)".
QString css(const QColor &colour)
{
    if (colour.alpha() == 255)
        return colour.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

// Works on its own copy of the colour. The opacity, from 0 to 1, replaces the alpha the colour
// had; it does not multiply it.
QColor withAlpha(QColor colour, qreal opacity)
{
    colour.setAlphaF(opacity);
    return colour;
}

// Placeholders are "$name"; longer names are replaced first so "$brandDark"
// is not taken for "$brand" followed by "Dark".
QString fill(QString text, QList<QPair<QString, QColor>> values)
{
    // The list is taken by value, so sorting leaves the caller's untouched. `std::sort` may swap
    // names of equal length, which does no harm: two different names of the same length cannot be
    // the start of one another.
    std::sort(values.begin(), values.end(), [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    // Each pass replaces every occurrence of one name. The inserted text is "#rrggbb" or
    // "rgba(...)" and holds no "$", so a later pass cannot change it. A name the list lacks is not
    // reported: it stays in the sheet, or loses its beginning to a shorter name that matches.
    for (const auto &[name, colour] : values)
        text.replace(QLatin1Char('$') + name, css(colour));
    return text;
}

// Borders that thicken on focus take the pixel back elsewhere, so nothing shifts: a plain button
// is 34 + 2 * 1 = 36 high and focused 32 + 2 * 2 = 36, a field's edge is 11 + 1 or 10 + 2. Filled,
// danger and text buttons have a 2px border at all times, so their focus rules restate the padding
// that `QPushButton:focus` would shrink. Between rules of equal weight the later one wins, so
// `:pressed` must follow `:hover`. `kind` and `tone` are widget properties; set them before the
// widget is first shown, or it must be polished again.
const char *const kTemplate = R"(
QToolTip {
    background-color: $tooltip; color: $onTooltip; border: none; border-radius: 4px;
    padding: 5px 8px; font-size: 12px;
}

QPushButton {
    min-height: 34px; padding: 0px 16px; border: 1px solid $line; border-radius: 6px;
    background: transparent; color: $ink; font-size: 14px; font-weight: 500;
}
QPushButton:hover { background: $hoverTint; }
QPushButton:pressed { background: $selection; }
QPushButton:focus { border: 2px solid $brand; padding: 0px 15px; min-height: 32px; }
QPushButton:disabled { color: $faint; border-color: $line; background: transparent; }

QPushButton[kind="filled"], QPushButton[kind="danger"] {
    min-height: 32px; border: 2px solid transparent; font-weight: 600;
}
QPushButton[kind="filled"] { background: $brand; color: $onBrand; }
QPushButton[kind="filled"]:hover { background: $brandHover; }
QPushButton[kind="filled"]:pressed { background: $brandPressed; }
QPushButton[kind="filled"]:focus { border-color: $onBrand; padding: 0px 16px; min-height: 32px; }
QPushButton[kind="filled"]:disabled { background: $brandDisabled; color: $onBrandDisabled; }
QPushButton[kind="danger"] { background: $flagRed; color: $onDanger; }
QPushButton[kind="danger"]:hover { background: $dangerHover; }
QPushButton[kind="danger"]:pressed { background: $dangerPressed; }
QPushButton[kind="danger"]:focus { border-color: $onDanger; padding: 0px 16px; min-height: 32px; }
QPushButton[kind="danger"]:disabled { background: $dangerDisabled; color: $onBrandDisabled; }

QPushButton[kind="text"] {
    min-height: 32px; padding: 0px 10px; border: 2px solid transparent; background: transparent; color: $brand;
    font-weight: 600;
}
QPushButton[kind="text"]:hover { background: $brandTint; }
QPushButton[kind="text"]:focus { background: $brandTint; border-color: $brand; padding: 0px 10px; min-height: 32px; }
QPushButton[kind="text"]:pressed { background: $brandTintStrong; }
QPushButton[kind="text"]:disabled { color: $faint; background: transparent; }

QToolButton:focus { border: 2px solid $brand; border-radius: 6px; }

QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox {
    background: $surface; color: $ink; border: 1px solid $fieldBorder; border-radius: 6px;
    selection-background-color: $textSelection; selection-color: $ink;
    lineedit-password-character: 8226;
}
QLineEdit, QAbstractSpinBox { padding: 11px 11px; }
QLineEdit:focus, QAbstractSpinBox:focus { border: 2px solid $brand; padding: 10px 10px; }
QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid $brand; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QAbstractSpinBox:disabled {
    border-color: $line; color: $faint; background: $canvas;
}
QLineEdit[kind="floating"], QLineEdit[kind="floating"]:focus, QLineEdit[kind="floating"]:disabled {
    border: none; background: transparent; padding: 0px;
}

QMenu {
    background: $surface; color: $ink; border: 1px solid $line; border-radius: 8px; padding: 5px; font-size: 14px;
}
QMenu::item { padding: 7px 28px 7px 12px; border-radius: 4px; background: transparent; }
QMenu::item:selected { background: $hoverTint; }
QMenu::item:disabled { color: $faint; }
QMenu::separator { height: 1px; background: $line; margin: 5px 8px; }

QDialog, QMessageBox { background: $surface; }

QScrollArea { border: none; }
QScrollBar:vertical { background: transparent; width: 12px; margin: 0px; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 0px; }
QScrollBar::handle { background: $scrollHandle; border-radius: 3px; margin: 3px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: $faint; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QFrame[frameShape="4"], QFrame[frameShape="5"] { border: none; background: $line; }
QFrame[frameShape="4"] { max-height: 1px; }
QFrame[frameShape="5"] { max-width: 1px; }

QLabel[tone="sub"] { color: $sub; }
QLabel[tone="faint"] { color: $faint; }
QLabel[tone="error"] { color: $flagRed; }
QLabel[tone="brand"] { color: $brand; }
)";

} // namespace

// Depends on its arguments alone, not on the selected palette, so `c` and `dark` must belong
// together. Each "$name" in the template needs an entry here; the derived colours are worked out
// on the spot and have no field in `Palette`.
QString themeStyleSheet(const Palette &c, bool dark)
{
    const QColor onAccent = dark ? QColor(QLatin1String("#04262A")) : QColor(Qt::white);
    // Hovered and pressed buttons move away from the background: darker in light mode, lighter in
    // dark mode. The light brand #0B6E75 with 8 % black becomes #0A656C when hovered, and with 16
    // % #095C62 when pressed.
    const QColor shade = dark ? QColor(Qt::white) : QColor(Qt::black);
    // `blend()` gives fixed opaque colours, computed against the canvas for disabled buttons and
    // against the surface for selected text. `withAlpha()` leaves the colour translucent, so text
    // button tints and the scroll handle take on whatever lies under them. The template must stay
    // within Latin-1 because of how it is converted here.
    return fill(QString::fromLatin1(kTemplate),
                {
                    {QStringLiteral("brand"), c.brand},
                    {QStringLiteral("ink"), c.ink},
                    {QStringLiteral("sub"), c.sub},
                    {QStringLiteral("faint"), c.faint},
                    {QStringLiteral("line"), c.line},
                    {QStringLiteral("canvas"), c.canvas},
                    {QStringLiteral("surface"), c.surface},
                    {QStringLiteral("selection"), c.selection},
                    {QStringLiteral("hoverTint"), c.hoverTint},
                    {QStringLiteral("flagRed"), c.flagRed},
                    {QStringLiteral("fieldBorder"), c.fieldBorder},
                    {QStringLiteral("tooltip"), blend(c.ink, c.surface, 0.92)},
                    {QStringLiteral("onTooltip"), dark ? c.canvas : QColor(Qt::white)},
                    {QStringLiteral("onBrand"), onAccent},
                    {QStringLiteral("onBrandDisabled"), withAlpha(onAccent, 0.75)},
                    {QStringLiteral("onDanger"), dark ? c.canvas : QColor(Qt::white)},
                    {QStringLiteral("brandHover"), blend(shade, c.brand, 0.08)},
                    {QStringLiteral("brandPressed"), blend(shade, c.brand, 0.16)},
                    {QStringLiteral("brandDisabled"), blend(c.brand, c.canvas, 0.55)},
                    {QStringLiteral("dangerHover"), blend(shade, c.flagRed, 0.08)},
                    {QStringLiteral("dangerPressed"), blend(shade, c.flagRed, 0.16)},
                    {QStringLiteral("dangerDisabled"), blend(c.flagRed, c.canvas, 0.55)},
                    {QStringLiteral("brandTint"), withAlpha(c.brand, 0.08)},
                    {QStringLiteral("brandTintStrong"), withAlpha(c.brand, 0.16)},
                    {QStringLiteral("textSelection"), blend(c.brand, c.surface, 0.25)},
                    {QStringLiteral("scrollHandle"), withAlpha(c.faint, 0.45)},
                });
}

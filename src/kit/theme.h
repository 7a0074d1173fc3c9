#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

// The 21 colours of the light or dark appearance. Screens take their colours
// from here rather than from the toolkit, which is why every screen is built
// again when the appearance changes.
struct Palette
{
    QColor brand;                 // accent: buttons, links, unread marks, selection bar
    QColor brandDark;             // deep accent
    QColor ink;                   // main text
    QColor sub;                   // secondary text
    QColor faint;                 // tertiary text and icons
    QColor line;                  // dividers and borders
    QColor canvas;                // window background
    QColor rail;                  // sidebar background
    QColor selection;             // selected row
    QColor hoverTint;             // hovered row
    QColor flagRed;               // flags, errors, destructive actions
    QColor surface;               // panels, dialogs, menus
    QColor rowSeparator;          // line under list rows
    QColor fieldBorder;           // border of an enabled text field
    QColor statusStripBackground;
    QColor statusStripBorder;
    QColor statusStripText;
    QColor statusStripIcon;
    QColor emptyStateIcon;        // large icon of empty states
    QColor infoTint;              // accent-tinted background of information boxes
    QColor errorTint;             // error-tinted background

    static const Palette &light();
    static const Palette &dark();

    bool operator==(const Palette &other) const = default;
};

// The current palette: the light one until the first theme is built.
const Palette &palette();
// True while the current palette is the dark one.
bool isDark();

QColor brand();
QColor brandDark();
QColor ink();
QColor sub();
QColor faint();
QColor line();
QColor canvas();
QColor rail();
QColor selection();
QColor hoverTint();
QColor flagRed();
QColor surface();
QColor rowSeparator();
QColor fieldBorder();
QColor statusStripBackground();
QColor statusStripBorder();
QColor statusStripText();
QColor statusStripIcon();
QColor emptyStateIcon();
QColor infoTint();
QColor errorTint();
// Text on a filled brand button: white in light mode, a deep teal in dark mode.
QColor onBrand();
// Text on a tooltip: white on the dark tooltip of light mode, canvas on the light one of dark mode.
QColor onTooltip();

// `top` painted over `bottom` at the given opacity, as one opaque colour
// (top-level windows such as tooltips cannot blend with what lies under them).
QColor blend(const QColor &top, const QColor &bottom, qreal opacity);

// Makes `palette()` the light or dark palette without touching the application.
void selectPalette(bool dark);

// The toolkit palette and the application style sheet for a palette.
QPalette toolkitPalette(const Palette &colours, bool dark);
QString themeStyleSheet(const Palette &colours, bool dark);

// Selects the palette for the brightness and applies the application theme
// (style, toolkit palette, style sheet, font). Needs a QApplication.
void pellmoraTheme(bool dark);

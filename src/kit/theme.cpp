/*
 * Holds the light and dark colour sets and a pointer to the one in use. `selectPalette()` moves
 * that pointer and the colour functions read through it when called, returning copies, so a colour
 * fetched before a switch keeps its old value. `toolkitPalette()` stands apart: it builds a
 * QPalette from the set it is handed, whatever is selected.
 */
#include "theme.h"

namespace {

QColor hex(const char *text)
{
    return QColor(QLatin1String(text));
}

// Points at one of the two function statics and owns nothing. `isDark()` compares this address,
// not the colours, so it must not point at a copy.
const Palette *current = &Palette::light();

} // namespace

const Palette &Palette::light()
{
    // The values fill the fields by position, so they must keep the order declared in `Palette`:
    // the eleventh, #C4314B, becomes `flagRed`, the twelfth `surface`. A new field needs its
    // colour at the same place in both sets.
    static const Palette colours{
        hex("#0B6E75"), hex("#0D3B45"), hex("#1C2B33"), hex("#5A6A73"), hex("#8B9AA2"), hex("#E2E7EA"),
        hex("#F2F4F5"), hex("#F7F9FA"), hex("#D9EBED"), hex("#EEF3F4"), hex("#C4314B"), hex("#FFFFFF"),
        hex("#EDF0F2"), hex("#CFD7DB"), hex("#FFF6E5"), hex("#F3DFB5"), hex("#6B4700"), hex("#8A5A00"),
        hex("#B9C7CC"), hex("#EEF6F6"), hex("#FDECEE"),
    };
    return colours;
}

const Palette &Palette::dark()
{
    static const Palette colours{
        hex("#3FB3BA"), hex("#0A2A31"), hex("#E3E9EC"), hex("#A3B1B8"), hex("#7A8A92"), hex("#2D3A41"),
        hex("#12191D"), hex("#161F24"), hex("#1F4A4F"), hex("#1F2A30"), hex("#FF6B81"), hex("#1A2328"),
        hex("#243036"), hex("#3A4A52"), hex("#3A2F17"), hex("#5A4A22"), hex("#F3D9A4"), hex("#E0B45E"),
        hex("#4A5A62"), hex("#1D3236"), hex("#3D1D24"),
    };
    return colours;
}

const Palette &palette()
{
    return *current;
}

bool isDark()
{
    return current == &Palette::dark();
}

void selectPalette(bool dark)
{
    current = dark ? &Palette::dark() : &Palette::light();
}

QColor brand() { return current->brand; }
QColor brandDark() { return current->brandDark; }
QColor ink() { return current->ink; }
QColor sub() { return current->sub; }
QColor faint() { return current->faint; }
QColor line() { return current->line; }
QColor canvas() { return current->canvas; }
QColor rail() { return current->rail; }
QColor selection() { return current->selection; }
QColor hoverTint() { return current->hoverTint; }
QColor flagRed() { return current->flagRed; }
QColor surface() { return current->surface; }
QColor rowSeparator() { return current->rowSeparator; }
QColor fieldBorder() { return current->fieldBorder; }
QColor statusStripBackground() { return current->statusStripBackground; }
QColor statusStripBorder() { return current->statusStripBorder; }
QColor statusStripText() { return current->statusStripText; }
QColor statusStripIcon() { return current->statusStripIcon; }
QColor emptyStateIcon() { return current->emptyStateIcon; }
QColor infoTint() { return current->infoTint; }
QColor errorTint() { return current->errorTint; }

// `toolkitPalette()` and `themeStyleSheet()` repeat these two colours because they go by their own
// `dark` argument; change all three together.
QColor onBrand()
{
    return isDark() ? hex("#04262A") : QColor(Qt::white);
}

// Mixes each channel as top * opacity + bottom * (1 - opacity), rounded, and ignores the alpha of
// both inputs. The light tooltip, ink #1C2B33 at 0.92 over white, has red 28 * 0.92 + 255 * 0.08 =
// 46 and comes out as #2E3C43.
QColor blend(const QColor &top, const QColor &bottom, qreal opacity)
{
    const auto mix = [opacity](int a, int b) { return qRound(a * opacity + b * (1.0 - opacity)); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

QPalette toolkitPalette(const Palette &c, bool dark)
{
    const QColor onAccent = dark ? hex("#04262A") : QColor(Qt::white);
    QPalette p;
    // `setColor()` writes one group at a time, so each role is set three times; the disabled group
    // differs only in its fainter text and its grey highlight.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, c.canvas);
        p.setColor(group, QPalette::WindowText, off ? c.faint : c.ink);
        p.setColor(group, QPalette::Base, c.surface);
        p.setColor(group, QPalette::AlternateBase, c.rail);
        p.setColor(group, QPalette::Text, off ? c.faint : c.ink);
        p.setColor(group, QPalette::PlaceholderText, c.faint);
        p.setColor(group, QPalette::Button, c.surface);
        p.setColor(group, QPalette::ButtonText, off ? c.faint : c.ink);
        p.setColor(group, QPalette::BrightText, c.flagRed);
        p.setColor(group, QPalette::Highlight, off ? c.line : c.brand);
        p.setColor(group, QPalette::HighlightedText, onAccent);
        p.setColor(group, QPalette::ToolTipBase, blend(c.ink, c.surface, 0.92));
        p.setColor(group, QPalette::ToolTipText, dark ? c.canvas : QColor(Qt::white));
        p.setColor(group, QPalette::Link, c.brand);
        p.setColor(group, QPalette::LinkVisited, c.brand);
        p.setColor(group, QPalette::Light, c.surface);
        p.setColor(group, QPalette::Midlight, c.hoverTint);
        p.setColor(group, QPalette::Mid, c.fieldBorder);
        p.setColor(group, QPalette::Dark, c.line);
        p.setColor(group, QPalette::Shadow, dark ? QColor(Qt::black) : c.sub);
    }
    return p;
}

QColor onTooltip()
{
    return isDark() ? current->canvas : QColor(Qt::white);
}

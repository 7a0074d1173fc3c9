#pragma once

#include <QColor>
#include <QIcon>

// The compose screen's own icons, drawn in code on the 24-unit grid of the
// app's other glyphs.
enum class ComposeGlyph {
    Undo,
    Redo,
    Bold,
    Italic,
    Underline,
    Strike,
    ClearFormat,
    NumberedList,
    BulletedList,
    Link,
    Attach,
    Save,
    SendLater, // a paper plane with a small clock
};

QIcon composeIcon(ComposeGlyph glyph, const QColor &color);

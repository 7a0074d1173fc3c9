#pragma once

// Pieces shared by the glyph painters, private to the icon module.
#include "glyphs.h"

#include <QIcon>
#include <QPainterPath>
#include <QPen>

#include <functional>
#include <initializer_list>

namespace GlyphParts {

QPen roundPen(const QColor &color, qreal width);
// Starts a new subpath at the first point and runs straight through the rest.
void trace(QPainterPath &path, std::initializer_list<QPointF> points);
QPainterPath polyline(std::initializer_list<QPointF> points);

// The fixed-stroke outline glyphs, drawn in grid units on a prepared painter.
void paintOutlineGlyph(QPainter &p, Glyph glyph, const QColor &color);

// An icon drawn afresh at whatever size a view asks for, so its strokes
// follow that size. `paint` draws into the box in the colour given, which
// the disabled mode fades to `disabledAlpha`.
using BoxPainter = std::function<void(QPainter &, const QRectF &box, const QColor &color)>;
QIcon paintedIcon(BoxPainter paint, const QColor &color, qreal disabledAlpha);

} // namespace GlyphParts

#pragma once

// Pieces shared by the glyph painters, private to the icon module.
#include "glyphs.h"

#include <QPainterPath>
#include <QPen>

#include <initializer_list>

namespace GlyphParts {

QPen roundPen(const QColor &color, qreal width);
// Starts a new subpath at the first point and runs straight through the rest.
void trace(QPainterPath &path, std::initializer_list<QPointF> points);
QPainterPath polyline(std::initializer_list<QPointF> points);

// The fixed-stroke outline glyphs, drawn in grid units on a prepared painter.
void paintOutlineGlyph(QPainter &p, Glyph glyph, const QColor &color);

} // namespace GlyphParts

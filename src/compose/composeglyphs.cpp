/*
 * Draws the compose screen's icons from strokes and letters. composeIcon hands paintedIcon a
 * callback that fits the 24-unit grid into the box it gets and calls paintComposeGlyph, which
 * picks the shape. Coordinates, pen widths and font sizes are all in grid units, so they scale
 * together. letter leaves its own pen and font on the painter, so a stroke drawn after it needs
 * its pen set again.
 */
#include "composeglyphs.h"

#include "glyphparts.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

using namespace GlyphParts;

namespace {

// A letter of the formatting buttons, drawn with the app's font so it reads
// like the text it changes.
void letter(QPainter &p, const QString &text, bool bold, bool italic, const QColor &color)
{
    QFont font = QGuiApplication::font();
    // Grid units, not screen pixels: the painter is already scaled, so in an 18-pixel box these 17
    // come out as 12.75.
    font.setPixelSize(17);
    font.setBold(bold);
    font.setItalic(italic);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(0, 0, 24, 23), Qt::AlignCenter, text);
}

// Mirroring maps x to 24 - x: the tip at 4.5 lands at 19.5, and Redo is the exact reflection of
// Undo. The save and restore keep the flip away from whatever is painted next.
void arrowBack(QPainter &p, bool mirrored)
{
    p.save();
    if (mirrored) {
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    QPainterPath path = polyline({{8.5, 5}, {4.5, 9}, {8.5, 13}});
    // Starts a new subpath at the tip; without it the shaft would be joined to the lower end of
    // the arrowhead.
    path.moveTo(4.5, 9);
    path.lineTo(14, 9);
    path.cubicTo(17.6, 9, 20, 11.4, 20, 14.5);
    path.cubicTo(20, 17.6, 17.6, 20, 14, 20);
    path.lineTo(9, 20);
    p.drawPath(path);
    p.restore();
}

void paintComposeGlyph(QPainter &p, ComposeGlyph glyph, const QColor &color)
{
    p.setPen(roundPen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case ComposeGlyph::Undo:
        arrowBack(p, false);
        break;
    case ComposeGlyph::Redo:
        arrowBack(p, true);
        break;
    case ComposeGlyph::Bold:
        letter(p, QStringLiteral("B"), true, false, color);
        break;
    case ComposeGlyph::Italic:
        letter(p, QStringLiteral("I"), false, true, color);
        break;
    case ComposeGlyph::Underline:
        letter(p, QStringLiteral("U"), false, false, color);
        p.setPen(roundPen(color, 1.6));
        p.drawLine(QPointF(7, 20.5), QPointF(17, 20.5));
        break;
    case ComposeGlyph::Strike:
        letter(p, QStringLiteral("S"), false, false, color);
        p.setPen(roundPen(color, 1.6));
        p.drawLine(QPointF(5.5, 12), QPointF(18.5, 12));
        break;
    case ComposeGlyph::ClearFormat:
        letter(p, QStringLiteral("T"), false, false, color);
        p.setPen(roundPen(color, 1.6));
        p.drawLine(QPointF(4.5, 4.5), QPointF(19.5, 19.5));
        break;
    case ComposeGlyph::NumberedList: {
        QFont font = QGuiApplication::font();
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.setPen(color);
        // The digit boxes are centred on y 7 (3 + 8 / 2) and y 17 (13 + 8 / 2), the heights of the
        // two lines.
        p.drawText(QRectF(2, 3, 6, 8), Qt::AlignCenter, QStringLiteral("1"));
        p.drawText(QRectF(2, 13, 6, 8), Qt::AlignCenter, QStringLiteral("2"));
        p.setPen(roundPen(color, 1.8));
        p.drawLine(QPointF(10, 7), QPointF(20.5, 7));
        p.drawLine(QPointF(10, 17), QPointF(20.5, 17));
        break;
    }
    case ComposeGlyph::BulletedList:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(5, 7), 1.6, 1.6);
        p.drawEllipse(QPointF(5, 17), 1.6, 1.6);
        p.setBrush(Qt::NoBrush);
        p.setPen(roundPen(color, 1.8));
        p.drawLine(QPointF(10, 7), QPointF(20.5, 7));
        p.drawLine(QPointF(10, 17), QPointF(20.5, 17));
        break;
    case ComposeGlyph::Link: {
        p.save();
        p.translate(12, 12);
        p.rotate(-45);
        // The radius is half the height of 7, so the ends are full half circles. The two links
        // meet at the origin and the short bar ties them together.
        p.drawRoundedRect(QRectF(-10, -3.5, 10, 7), 3.5, 3.5);
        p.drawRoundedRect(QRectF(0, -3.5, 10, 7), 3.5, 3.5);
        p.drawLine(QPointF(-3.5, 0), QPointF(3.5, 0));
        p.restore();
        break;
    }
    case ComposeGlyph::Attach: {
        p.save();
        // Turns the grid about its centre, so the path below can keep upright coordinates.
        p.translate(12, 12);
        p.rotate(40);
        p.translate(-12, -12);
        QPainterPath clip;
        clip.moveTo(15, 8);
        clip.lineTo(15, 17);
        // A negative sweep runs clockwise: from (15, 17), where the line stopped, round the bottom
        // to (8, 17).
        clip.arcTo(QRectF(8, 13.5, 7, 7), 0, -180);
        clip.lineTo(8, 6.5);
        clip.arcTo(QRectF(8, 2, 4.5, 4.5), 180, -180);
        clip.lineTo(12.5, 15.5);
        p.drawPath(clip);
        p.restore();
        break;
    }
    case ComposeGlyph::Save: {
        QPainterPath disk = polyline({{5, 4}, {16, 4}, {20, 8}, {20, 20}, {4, 20}, {4, 4}});
        p.drawPath(disk);
        p.drawRect(QRectF(8, 4, 7, 5));
        p.drawRoundedRect(QRectF(7.5, 13, 9, 7), 1, 1);
        break;
    }
    case ComposeGlyph::SendLater: {
        QPainterPath plane = polyline({{3, 5}, {17, 11}, {3, 17}, {5.2, 11}});
        plane.closeSubpath();
        p.drawPath(plane);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(17.5, 17.5), 4.2, 4.2);
        p.setPen(roundPen(color, 1.4));
        p.drawPath(polyline({{17.5, 15.3}, {17.5, 17.7}, {19.2, 18.6}}));
        break;
    }
    }
}

} // namespace

QIcon composeIcon(ComposeGlyph glyph, const QColor &color)
{
    const auto paint = [glyph](QPainter &p, const QRectF &box, const QColor &c) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const qreal side = qMin(box.width(), box.height());
        p.translate(box.center());
        // The shorter side sets the scale, so a box that is not square still gets an undistorted,
        // centred glyph: 30 by 18 gives a scale of 0.75.
        p.scale(side / 24.0, side / 24.0);
        p.translate(-12, -12);
        paintComposeGlyph(p, glyph, c);
        p.restore();
    };
    return paintedIcon(paint, color, 0.35);
}

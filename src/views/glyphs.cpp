/*
 * Draws the icons as vector strokes, so that they stay sharp at any size and can take any colour.
 * path describes a glyph on a grid of 24 by 24 units, and paintGlyph maps that grid onto the
 * target box and strokes it. glyphIcon wraps a glyph and a colour in an icon engine that calls
 * paintGlyph for each size and mode asked for, so icons and directly painted glyphs share one
 * drawing.
 */
#include "glyphs.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Returns outlines for stroking, with y growing downwards. Many subpaths are left open on purpose,
// so filling the result would not give a solid icon.
QPainterPath path(Glyph glyph)
{
    QPainterPath p;
    switch (glyph) {
    case Glyph::Archive:
        p.addRoundedRect(QRectF(3, 4, 18, 4.5), 1, 1);
        p.moveTo(4.5, 8.5);
        p.lineTo(4.5, 18.5);
        p.quadTo(4.5, 20, 6, 20);
        p.lineTo(18, 20);
        p.quadTo(19.5, 20, 19.5, 18.5);
        p.lineTo(19.5, 8.5);
        p.moveTo(10, 12.5);
        p.lineTo(14, 12.5);
        break;
    case Glyph::Delete:
        p.moveTo(4, 6.5);
        p.lineTo(20, 6.5);
        p.moveTo(9, 6.5);
        p.lineTo(9.5, 4);
        p.lineTo(14.5, 4);
        p.lineTo(15, 6.5);
        p.moveTo(6, 6.5);
        p.lineTo(7, 19);
        p.quadTo(7.1, 20.5, 8.5, 20.5);
        p.lineTo(15.5, 20.5);
        p.quadTo(16.9, 20.5, 17, 19);
        p.lineTo(18, 6.5);
        p.moveTo(10.2, 10);
        p.lineTo(10.2, 17);
        p.moveTo(13.8, 10);
        p.lineTo(13.8, 17);
        break;
    case Glyph::MarkRead:
        p.moveTo(3, 10);
        p.lineTo(12, 4);
        p.lineTo(21, 10);
        p.lineTo(21, 19);
        p.quadTo(21, 20.5, 19.5, 20.5);
        p.lineTo(4.5, 20.5);
        p.quadTo(3, 20.5, 3, 19);
        // Closing draws the left side, from (3, 19) back up to (3, 10).
        p.closeSubpath();
        p.moveTo(3.5, 10.5);
        p.lineTo(12, 15.5);
        p.lineTo(20.5, 10.5);
        break;
    case Glyph::MarkUnread:
        p.addRoundedRect(QRectF(3, 5.5, 18, 13.5), 2, 2);
        p.moveTo(3.5, 7);
        p.lineTo(12, 12.8);
        p.lineTo(20.5, 7);
        break;
    case Glyph::Flag:
    case Glyph::FlagFilled:
        p.moveTo(5.5, 21);
        p.lineTo(5.5, 3.5);
        p.moveTo(5.5, 4);
        p.lineTo(18.5, 4);
        p.lineTo(15.5, 8.75);
        p.lineTo(18.5, 13.5);
        p.lineTo(5.5, 13.5);
        break;
    case Glyph::Attachment:
        // A paper clip, drawn upright and turned by the painter.
        p.moveTo(15, 7);
        p.lineTo(15, 16.5);
        // Negative sweeps run clockwise. This arc starts at (15, 16.5), where the line ended, and
        // passes the bottom to (9, 16.5); the next one goes from the left over the top to (17.5,
        // 6.25).
        p.arcTo(QRectF(9, 13.5, 6, 6), 0, -180);
        p.lineTo(9, 5.5);
        p.arcTo(QRectF(9, 2, 8.5, 8.5), 180, -180);
        p.lineTo(17.5, 17);
        break;
    case Glyph::CloudUpload:
        p.moveTo(7, 18.5);
        p.cubicTo(3.5, 18.5, 2.5, 15.5, 3.2, 13.8);
        p.cubicTo(3.8, 12.2, 5.2, 11.3, 6.6, 11.2);
        p.cubicTo(7.2, 7.8, 9.6, 5.5, 12.6, 5.5);
        p.cubicTo(15.6, 5.5, 17.8, 7.6, 18.2, 10.4);
        p.cubicTo(20.5, 10.7, 21.8, 12.6, 21.5, 14.7);
        p.cubicTo(21.2, 17, 19.5, 18.5, 17.2, 18.5);
        // The bottom edge stops at 15 and resumes from 9 to 7, which leaves a gap for the arrow's
        // stem at 12.
        p.lineTo(15, 18.5);
        p.moveTo(9, 18.5);
        p.lineTo(7, 18.5);
        p.moveTo(12, 20);
        p.lineTo(12, 11.5);
        p.moveTo(9.2, 14.2);
        p.lineTo(12, 11.4);
        p.lineTo(14.8, 14.2);
        break;
    case Glyph::Search:
        p.addEllipse(QPointF(10.5, 10.5), 6, 6);
        // The circle's edge on the diagonal lies at about 14.74, so the handle starts just outside
        // it.
        p.moveTo(15, 15);
        p.lineTo(20, 20);
        break;
    case Glyph::SearchOff:
        p.addEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        p.moveTo(15.3, 15.3);
        p.lineTo(20.5, 20.5);
        p.moveTo(8.2, 8.2);
        p.lineTo(12.8, 12.8);
        p.moveTo(12.8, 8.2);
        p.lineTo(8.2, 12.8);
        break;
    case Glyph::ManageSearch:
        p.moveTo(3, 6.5);
        p.lineTo(9, 6.5);
        // The middle line ends at 7.5 instead of 9, because the lens reaches furthest left, to 10,
        // at about this height.
        p.moveTo(3, 11.5);
        p.lineTo(7.5, 11.5);
        p.moveTo(3, 16.5);
        p.lineTo(9, 16.5);
        p.addEllipse(QPointF(14.5, 11), 4.5, 4.5);
        p.moveTo(17.8, 14.3);
        p.lineTo(21, 17.5);
        break;
    case Glyph::Drafts:
        p.moveTo(14, 3.5);
        p.lineTo(6.5, 3.5);
        p.quadTo(5, 3.5, 5, 5);
        p.lineTo(5, 19);
        p.quadTo(5, 20.5, 6.5, 20.5);
        p.lineTo(17.5, 20.5);
        p.quadTo(19, 20.5, 19, 19);
        p.lineTo(19, 8.5);
        // Closing cuts the corner with the diagonal from (19, 8.5) to (14, 3.5); the lines after
        // it add the folded edge.
        p.closeSubpath();
        p.moveTo(14, 3.5);
        p.lineTo(14, 8.5);
        p.lineTo(19, 8.5);
        p.moveTo(8.5, 12.5);
        p.lineTo(15.5, 12.5);
        p.moveTo(8.5, 16);
        p.lineTo(13.5, 16);
        break;
    case Glyph::DoneAll:
        p.moveTo(1.8, 12.8);
        p.lineTo(6.3, 17.3);
        p.lineTo(15.3, 7.8);
        // Only a short piece of the second tick's left arm is drawn, since the full arm would
        // cross the first tick.
        p.moveTo(10.8, 16.3);
        p.lineTo(11.8, 17.3);
        p.lineTo(21.8, 6.8);
        break;
    case Glyph::Inbox:
        p.addRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        p.moveTo(4, 13.5);
        p.lineTo(8.3, 13.5);
        p.quadTo(9, 16.5, 12, 16.5);
        p.quadTo(15, 16.5, 15.7, 13.5);
        p.lineTo(20, 13.5);
        break;
    case Glyph::Close:
        p.moveTo(6.5, 6.5);
        p.lineTo(17.5, 17.5);
        p.moveTo(17.5, 6.5);
        p.lineTo(6.5, 17.5);
        break;
    }
    return p;
}

class GlyphEngine : public QIconEngine
{
public:
    GlyphEngine(Glyph glyph, QColor color)
        : m_glyph(glyph)
        , m_color(color)
    {
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // Works on a copy, so the dimming of a disabled icon does not stick to the engine.
        QColor c = m_color;
        if (mode == QIcon::Disabled)
            c.setAlphaF(0.4);
        paintGlyph(*painter, m_glyph, rect, c);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // Without an application object there is no pixel ratio to ask for, so 1.0 is used.
        return scaledPixmap(size, mode, state, qApp ? qApp->devicePixelRatio() : 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Size 18 at scale 2 gives 36 by 36 pixels, painted through a logical rectangle of 18 by
        // 18. The fill is needed because a new pixmap has undefined content.
        QPixmap pm(size * scale);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pm;
    }
    // QIcon asks for a copy when a shared icon is about to change, and the caller owns the result.
    QIconEngine *clone() const override { return new GlyphEngine(m_glyph, m_color); }

private:
    Glyph m_glyph;
    QColor m_color;
};

} // namespace

// The transforms apply to points in reverse order: the grid centre (12, 12) moves to the origin,
// is turned and scaled there, and lands on the centre of the box. The rotation therefore has to
// stand between the two translations to turn the clip about its middle. A box that is not square
// uses its shorter side.
void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(box.width(), box.height());
    painter.translate(box.center());
    painter.scale(side / 24.0, side / 24.0);
    if (glyph == Glyph::Attachment)
        painter.rotate(40);
    painter.translate(-12, -12);
    // Strokes stay about 1.6 device pixels wide at list sizes, a little
    // heavier at large sizes so the outline keeps its weight.
    const qreal width = side <= 20 ? 1.6 * 24.0 / side : 1.5;
    // The width is in grid units and is scaled with the drawing: side 18 gives 2.13 units, which
    // come out 1.6 wide, and side 40 gives 1.5 units, which come out 2.5 wide.
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPainterPath p = path(glyph);
    // The filled area repeats the cloth corners from the Flag case in path, so both must change
    // together. It is painted first, and the outline with the pole goes on top.
    if (glyph == Glyph::FlagFilled) {
        QPainterPath flag;
        flag.moveTo(5.5, 4);
        flag.lineTo(18.5, 4);
        flag.lineTo(15.5, 8.75);
        flag.lineTo(18.5, 13.5);
        flag.lineTo(5.5, 13.5);
        flag.closeSubpath();
        painter.fillPath(flag, color);
    }
    painter.drawPath(p);
    painter.restore();
}

QIcon glyphIcon(Glyph glyph, const QColor &color, int)
{
    // QIcon takes ownership of the engine.
    return QIcon(new GlyphEngine(glyph, color));
}

/*
 * Turns a Glyph value into strokes on a 24-unit grid and delivers them on a painter, as a pixmap
 * or as an icon. paintGlyph fits the grid to the box and picks a route: values from ListArchive on
 * go to paintListGlyph, whose path comes from listPath or, for reader and file glyphs, readerPath;
 * earlier values go to paintOutlineGlyph. glyphIcon follows the same split and returns either an
 * engine that repaints at the requested size or a set of ready pixmaps. The path builders only
 * append geometry; pen, brush and fill are chosen by their caller.
 */
#include "glyphs.h"
#include "glyphparts.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

#include <cmath>

using namespace GlyphParts;

QPen GlyphParts::roundPen(const QColor &color, qreal width)
{
    // The width is in painter units, so under paintGlyph's scaling it counts grid units and grows
    // with the box.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void GlyphParts::trace(QPainterPath &path, std::initializer_list<QPointF> points)
{
    // The path's current point ends on the last point, so callers can carry on with lineTo or
    // quadTo. An empty list leaves the path untouched.
    bool first = true;
    for (const QPointF &point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
}

QPainterPath GlyphParts::polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    trace(path, points);
    return path;
}

namespace {

bool isListGlyph(Glyph glyph)
{
    // Relies on the enum's order: reader and file glyphs follow ListArchive and count as list
    // glyphs too. An outline glyph must be declared before ListArchive, or it would be sent to
    // listPath and draw nothing.
    return glyph >= Glyph::ListArchive;
}

// Appends the cloth with its left side open, since the pole's stroke at x = 5.5 already covers
// that edge. The filled flag closes the subpath itself.
void flagCloth(QPainterPath &p)
{
    trace(p, {{5.5, 4}, {18.5, 4}, {15.5, 8.75}, {18.5, 13.5}, {5.5, 13.5}});
}

// A sheet with a folded corner, the outline of every file icon.
void sheet(QPainterPath &p)
{
    // Runs from the top of the fold round the left and bottom to (19, 8), so closing the subpath
    // draws the slanted fold edge. Each quadTo has the square corner as its control point, which
    // rounds it by 1.5 units.
    trace(p, {{14, 3}, {6.5, 3}});
    p.quadTo(5, 3, 5, 4.5);
    p.lineTo(5, 19.5);
    p.quadTo(5, 21, 6.5, 21);
    p.lineTo(17.5, 21);
    p.quadTo(19, 21, 19, 19.5);
    p.lineTo(19, 8);
    p.closeSubpath();
    // Closing a subpath resets the current point, so the flap has to begin with a move of its own.
    trace(p, {{14, 3}, {14, 8}, {19, 8}});
}

// Appends the reader and file glyphs in grid units. It is reached through listPath's default case;
// a glyph with no case here leaves the path empty.
void readerPath(QPainterPath &p, Glyph glyph)
{
    switch (glyph) {
    case Glyph::ReaderReply:
        trace(p, {{9.5, 6}, {4, 11.5}, {9.5, 17}});
        // The head ended at its lower barb, so the shaft moves back to the tip before it starts.
        p.moveTo(4, 11.5);
        p.lineTo(14, 11.5);
        p.quadTo(20, 11.5, 20, 17.5);
        p.lineTo(20, 19);
        break;
    case Glyph::ReaderReplyAll:
        trace(p, {{7.5, 6}, {2, 11.5}, {7.5, 17}});
        trace(p, {{12.5, 6}, {7, 11.5}, {12.5, 17}});
        p.moveTo(7, 11.5);
        p.lineTo(15, 11.5);
        p.quadTo(21, 11.5, 21, 17.5);
        p.lineTo(21, 19);
        break;
    // Mirror image of ReaderReply, with x replaced by 24 - x: the tip at 4 becomes 20. Change the
    // two together.
    case Glyph::ReaderForward:
        trace(p, {{14.5, 6}, {20, 11.5}, {14.5, 17}});
        p.moveTo(20, 11.5);
        p.lineTo(10, 11.5);
        p.quadTo(4, 11.5, 4, 17.5);
        p.lineTo(4, 19);
        break;
    case Glyph::ReaderMore:
        // These dots depend on paintListGlyph setting a solid brush for ReaderMore; other glyphs
        // are only stroked.
        for (const qreal x : {5.5, 12.0, 18.5})
            p.addEllipse(QPointF(x, 12), 0.9, 0.9);
        break;
    case Glyph::ReaderCopy:
        p.addRoundedRect(QRectF(8.5, 8.5, 11.5, 12.5), 2, 2);
        // The rear sheet is traced only where it shows, starting and ending on the front sheet's
        // edge, because strokes alone cannot hide what lies behind.
        trace(p, {{15.5, 8.5}, {15.5, 5}});
        p.quadTo(15.5, 3.5, 14, 3.5);
        p.lineTo(5.5, 3.5);
        p.quadTo(4, 3.5, 4, 5);
        p.lineTo(4, 15);
        p.quadTo(4, 16.5, 5.5, 16.5);
        p.lineTo(8.5, 16.5);
        break;
    case Glyph::ReaderThumbUp:
        p.addRoundedRect(QRectF(3, 10, 4, 10.5), 1, 1);
        trace(p, {{7, 11}, {11, 3.5}});
        p.quadTo(13.8, 3.8, 13, 7);
        p.lineTo(12.3, 9.5);
        p.lineTo(18.5, 9.5);
        p.quadTo(21, 9.8, 20.5, 12.5);
        p.lineTo(19, 18.5);
        p.quadTo(18.4, 20.5, 16.5, 20.5);
        p.lineTo(7, 20.5);
        break;
    case Glyph::ReaderAlarmOff:
        p.addEllipse(QPointF(12, 13), 7.4, 7.4);
        trace(p, {{3.8, 6.6}, {6.8, 3.9}});
        trace(p, {{20.2, 6.6}, {17.2, 3.9}});
        trace(p, {{3.5, 3.5}, {20.5, 21.5}});
        break;
    case Glyph::ReaderMove:
        // The folder outline stays open at its lower right to leave room for the arrow.
        trace(p, {{11, 19.5}, {4.5, 19.5}});
        p.quadTo(3, 19.5, 3, 18);
        p.lineTo(3, 6);
        p.quadTo(3, 4.5, 4.5, 4.5);
        p.lineTo(9, 4.5);
        p.lineTo(11, 7);
        p.lineTo(19.5, 7);
        p.quadTo(21, 7, 21, 8.5);
        p.lineTo(21, 11);
        trace(p, {{13, 16}, {21, 16}});
        trace(p, {{18, 13}, {21, 16}, {18, 19}});
        break;
    case Glyph::ReaderLockSync:
        p.addRoundedRect(QRectF(3.5, 10.5, 11, 9), 1.5, 1.5);
        p.moveTo(6, 10.5);
        p.lineTo(6, 8);
        // Arc angles are in degrees from three o'clock, and a negative sweep runs clockwise. This
        // one goes from (6, 8) over the top to (12, 8), meeting both legs of the shackle.
        p.arcTo(QRectF(6, 4.5, 6, 7), 180, -180);
        p.lineTo(12, 10.5);
        p.moveTo(21, 13.5);
        // The arc starts at (21, 15.5), so arcTo first draws a short line down from (21, 13.5),
        // then sweeps anticlockwise over the top to (18.5, 18.5).
        p.arcTo(QRectF(16, 12.5, 5, 6), 0, 270);
        trace(p, {{21, 11.5}, {21, 13.5}, {19, 13.5}});
        break;
    case Glyph::ReaderConversation:
        p.moveTo(4, 4.5);
        p.lineTo(15, 4.5);
        p.quadTo(16.5, 4.5, 16.5, 6);
        p.lineTo(16.5, 11.5);
        p.quadTo(16.5, 13, 15, 13);
        p.lineTo(8, 13);
        p.lineTo(4.5, 16);
        p.lineTo(4.5, 13);
        p.quadTo(2.5, 13, 2.5, 11.5);
        p.lineTo(2.5, 6);
        p.quadTo(2.5, 4.5, 4, 4.5);
        // The second bubble is an open line that starts right of the first and ends below it, so
        // the two outlines do not cross.
        trace(p, {{19, 8.5}, {20, 8.5}});
        p.quadTo(21.5, 8.5, 21.5, 10);
        p.lineTo(21.5, 16);
        p.quadTo(21.5, 17.5, 20, 17.5);
        p.lineTo(19.5, 17.5);
        p.lineTo(19.5, 20.5);
        p.lineTo(16, 17.5);
        p.lineTo(10.5, 17.5);
        p.quadTo(9, 17.5, 9, 16);
        break;
    case Glyph::ReaderReceived:
        trace(p, {{18, 6}, {6, 18}});
        trace(p, {{6, 9}, {6, 18}, {15, 18}});
        break;
    case Glyph::ReaderSent:
        trace(p, {{6, 18}, {18, 6}});
        trace(p, {{9, 6}, {18, 6}, {18, 15}});
        break;
    case Glyph::ReaderTranslate:
        trace(p, {{3, 6}, {13, 6}});
        trace(p, {{8, 3.5}, {8, 6}});
        p.moveTo(11, 6);
        p.quadTo(9.5, 11.5, 4, 15);
        p.moveTo(6, 9.5);
        p.quadTo(8.5, 13, 11.5, 14.5);
        trace(p, {{12.5, 21}, {16.5, 11}, {20.5, 21}});
        trace(p, {{14, 17.5}, {19, 17.5}});
        break;
    case Glyph::ReaderContrast:
        p.addEllipse(QPointF(12, 12), 8.5, 8.5);
        trace(p, {{12, 3.5}, {12, 20.5}});
        // Each shading line ends 1.2 units inside the circle: at y = 7 the half chord is
        // sqrt(72.25 - 25), about 6.87, so the line stops near x = 17.67. Any y used here must
        // stay within 8.5 of the centre, or the root has no real value.
        for (const qreal y : {7.0, 10.3, 13.7, 17.0})
            trace(p, {{12, y}, {12 + std::sqrt(8.5 * 8.5 - (y - 12) * (y - 12)) - 1.2, y}});
        break;
    case Glyph::ReaderImageOff:
        p.addRoundedRect(QRectF(3.5, 4.5, 17, 15), 2, 2);
        trace(p, {{3.8, 17}, {9, 12.5}, {12.5, 15.5}, {15.5, 12.5}, {20.2, 16.8}});
        trace(p, {{3, 3}, {21, 21}});
        break;
    case Glyph::FileImage:
        p.addRoundedRect(QRectF(3.5, 4.5, 17, 15), 2, 2);
        p.addEllipse(QPointF(9, 9.5), 1.6, 1.6);
        trace(p, {{3.8, 17}, {9, 12.5}, {12.5, 15.5}, {15.5, 12.5}, {20.2, 16.8}});
        break;
    case Glyph::FilePdf:
        sheet(p);
        // Draws the letters P and F; the two curves after this stem form the bowl of the P.
        trace(p, {{8.5, 17.5}, {8.5, 12.5}, {10.5, 12.5}});
        p.quadTo(12, 12.5, 12, 14);
        p.quadTo(12, 15.5, 10.5, 15.5);
        p.lineTo(8.5, 15.5);
        trace(p, {{14.5, 17.5}, {14.5, 12.5}, {16, 12.5}});
        trace(p, {{14.5, 15}, {15.8, 15}});
        break;
    case Glyph::FileArchive:
        sheet(p);
        // The teeth alternate on either side of x = 11.5, which is also the centre line of the
        // pull below them.
        for (const qreal y : {5.0, 8.0, 11.0})
            trace(p, {{10, y}, {11.5, y}});
        for (const qreal y : {6.5, 9.5})
            trace(p, {{11.5, y}, {13, y}});
        p.addRoundedRect(QRectF(9.8, 13, 3.4, 4.5), 0.8, 0.8);
        break;
    case Glyph::FileTable:
        p.addRoundedRect(QRectF(3.5, 4.5, 17, 15), 2, 2);
        trace(p, {{3.5, 9.5}, {20.5, 9.5}});
        trace(p, {{3.5, 14.5}, {20.5, 14.5}});
        trace(p, {{9.5, 4.5}, {9.5, 19.5}});
        break;
    case Glyph::FileGeneric:
        sheet(p);
        trace(p, {{8.5, 13}, {15.5, 13}});
        trace(p, {{8.5, 16.5}, {13, 16.5}});
        break;
    default:
        break;
    }
}

// Builds the outline in grid units, unscaled and unrotated, and passes glyphs it has no case for
// to readerPath.
QPainterPath listPath(Glyph glyph)
{
    QPainterPath p;
    switch (glyph) {
    case Glyph::ListArchive:
        p.addRoundedRect(QRectF(3, 4, 18, 4.5), 1, 1);
        trace(p, {{4.5, 8.5}, {4.5, 18.5}});
        p.quadTo(4.5, 20, 6, 20);
        p.lineTo(18, 20);
        p.quadTo(19.5, 20, 19.5, 18.5);
        p.lineTo(19.5, 8.5);
        trace(p, {{10, 12.5}, {14, 12.5}});
        break;
    case Glyph::ListDelete:
        trace(p, {{4, 6.5}, {20, 6.5}});
        trace(p, {{9, 6.5}, {9.5, 4}, {14.5, 4}, {15, 6.5}});
        trace(p, {{6, 6.5}, {7, 19}});
        p.quadTo(7.1, 20.5, 8.5, 20.5);
        p.lineTo(15.5, 20.5);
        p.quadTo(16.9, 20.5, 17, 19);
        p.lineTo(18, 6.5);
        trace(p, {{10.2, 10}, {10.2, 17}});
        trace(p, {{13.8, 10}, {13.8, 17}});
        break;
    case Glyph::ListMarkRead:
        trace(p, {{3, 10}, {12, 4}, {21, 10}, {21, 19}});
        p.quadTo(21, 20.5, 19.5, 20.5);
        p.lineTo(4.5, 20.5);
        p.quadTo(3, 20.5, 3, 19);
        p.closeSubpath();
        trace(p, {{3.5, 10.5}, {12, 15.5}, {20.5, 10.5}});
        break;
    case Glyph::ListMarkUnread:
        p.addRoundedRect(QRectF(3, 5.5, 18, 13.5), 2, 2);
        trace(p, {{3.5, 7}, {12, 12.8}, {20.5, 7}});
        break;
    // Both flags share this outline; paintListGlyph lays the fill under it for the filled one.
    case Glyph::ListFlag:
    case Glyph::ListFlagFilled:
        trace(p, {{5.5, 21}, {5.5, 3.5}});
        flagCloth(p);
        break;
    case Glyph::ListAttachment:
        // A paper clip, drawn upright and turned by the painter.
        trace(p, {{15, 7}, {15, 16.5}});
        // Both arcs sweep clockwise: the first along the bottom from (15, 16.5) to (9, 16.5), the
        // second over the top to (17.5, 6.25).
        p.arcTo(QRectF(9, 13.5, 6, 6), 0, -180);
        p.lineTo(9, 5.5);
        p.arcTo(QRectF(9, 2, 8.5, 8.5), 180, -180);
        p.lineTo(17.5, 17);
        break;
    case Glyph::ListCloudUpload:
        p.moveTo(7, 18.5);
        p.cubicTo(3.5, 18.5, 2.5, 15.5, 3.2, 13.8);
        p.cubicTo(3.8, 12.2, 5.2, 11.3, 6.6, 11.2);
        p.cubicTo(7.2, 7.8, 9.6, 5.5, 12.6, 5.5);
        p.cubicTo(15.6, 5.5, 17.8, 7.6, 18.2, 10.4);
        p.cubicTo(20.5, 10.7, 21.8, 12.6, 21.5, 14.7);
        p.cubicTo(21.2, 17, 19.5, 18.5, 17.2, 18.5);
        p.lineTo(15, 18.5);
        // The cloud's base is left open between x = 9 and x = 15 so that the arrow can pass
        // through.
        trace(p, {{9, 18.5}, {7, 18.5}});
        trace(p, {{12, 20}, {12, 11.5}});
        trace(p, {{9.2, 14.2}, {12, 11.4}, {14.8, 14.2}});
        break;
    case Glyph::ListSearchOff:
        p.addEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        // The handle begins just outside the lens, whose rim crosses this diagonal at about 15.1.
        trace(p, {{15.3, 15.3}, {20.5, 20.5}});
        trace(p, {{8.2, 8.2}, {12.8, 12.8}});
        trace(p, {{12.8, 8.2}, {8.2, 12.8}});
        break;
    case Glyph::ListManageSearch:
        trace(p, {{3, 6.5}, {9, 6.5}});
        trace(p, {{3, 11.5}, {7.5, 11.5}});
        trace(p, {{3, 16.5}, {9, 16.5}});
        p.addEllipse(QPointF(14.5, 11), 4.5, 4.5);
        trace(p, {{17.8, 14.3}, {21, 17.5}});
        break;
    case Glyph::ListDrafts:
        trace(p, {{14, 3.5}, {6.5, 3.5}});
        p.quadTo(5, 3.5, 5, 5);
        p.lineTo(5, 19);
        p.quadTo(5, 20.5, 6.5, 20.5);
        p.lineTo(17.5, 20.5);
        p.quadTo(19, 20.5, 19, 19);
        p.lineTo(19, 8.5);
        p.closeSubpath();
        trace(p, {{14, 3.5}, {14, 8.5}, {19, 8.5}});
        trace(p, {{8.5, 12.5}, {15.5, 12.5}});
        trace(p, {{8.5, 16}, {13.5, 16}});
        break;
    case Glyph::ListDoneAll:
        trace(p, {{1.8, 12.8}, {6.3, 17.3}, {15.3, 7.8}});
        // The second tick keeps only the last unit of its short arm; at full length it would cross
        // the first tick.
        trace(p, {{10.8, 16.3}, {11.8, 17.3}, {21.8, 6.8}});
        break;
    case Glyph::ListInbox:
        p.addRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        trace(p, {{4, 13.5}, {8.3, 13.5}});
        p.quadTo(9, 16.5, 12, 16.5);
        p.quadTo(15, 16.5, 15.7, 13.5);
        p.lineTo(20, 13.5);
        break;
    default:
        readerPath(p, glyph);
        break;
    }
    return p;
}

void paintListGlyph(QPainter &painter, Glyph glyph, qreal side, const QColor &color)
{
    // Strokes stay about 1.6 device pixels wide at list sizes, a little
    // heavier at large sizes so the outline keeps its weight.
    const qreal width = side <= 20 ? 1.6 * 24.0 / side : 1.5;
    // The painter is already scaled by side / 24, which the small-size formula cancels: at side 16
    // the pen is 2.4 grid units, or 1.6 after scaling. Above 20 the fixed 1.5 grows with the
    // glyph, giving 2.0 at side 32.
    painter.setPen(roundPen(color, width));
    // drawPath also fills open subpaths when a brush is set, so an inherited brush would flood the
    // outlines.
    painter.setBrush(Qt::NoBrush);
    // The fill goes down first so that the outline is stroked over its edge.
    if (glyph == Glyph::ListFlagFilled) {
        QPainterPath flag;
        flagCloth(flag);
        flag.closeSubpath();
        painter.fillPath(flag, color);
    }
    if (glyph == Glyph::ReaderMore) {
        painter.setBrush(color);
    }
    painter.drawPath(listPath(glyph));
}

QPixmap transparentPixmap(const QSize &size, qreal devicePixelRatio)
{
    // `size` is in logical units: 20 by 20 at ratio 2 holds 40 by 40 pixels, yet a painter on it
    // still works in 0 to 20. A new pixmap's contents are undefined, hence the transparent fill.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Draws itself with its painter at whatever size a view asks for.
class PaintedEngine : public QIconEngine
{
public:
    PaintedEngine(BoxPainter paint, QColor color, qreal disabledAlpha)
        : m_paint(std::move(paint))
        , m_color(color)
        , m_disabledAlpha(disabledAlpha)
    {
    }
    // Only the disabled mode changes the look; active and selected draw like normal, and the
    // on/off state is ignored. The disabled alpha replaces the colour's own alpha instead of
    // multiplying it.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = m_color;
        if (mode == QIcon::Disabled)
            c.setAlphaF(m_disabledAlpha);
        m_paint(*painter, rect, c);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // Without an application object there is no ratio to ask for, so 1.0 is used.
        return scaledPixmap(size, mode, state, qApp ? qApp->devicePixelRatio() : 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pm = transparentPixmap(size, scale);
        QPainter painter(&pm);
        // The pixmap carries the scale, so the rectangle stays in the units of `size`.
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pm;
    }
    // The caller owns the copy, which has its own copy of the callable.
    QIconEngine *clone() const override { return new PaintedEngine(m_paint, m_color, m_disabledAlpha); }

private:
    // Kept for as long as the icon or a clone lives, so whatever it captures by reference must
    // outlive them. It must not be empty, since paint calls it unchecked.
    BoxPainter m_paint;
    QColor m_color;
    qreal m_disabledAlpha;
};

} // namespace

void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(box.width(), box.height());
    // Transforms apply to the grid in reverse order: centre it on the origin, rotate if needed,
    // scale, then move to the box's centre. A 40 by 20 box at the origin gives side 20, and the
    // grid's corner lands at (10, 0).
    painter.translate(box.center());
    painter.scale(side / 24.0, side / 24.0);
    // Turning between the two translations pivots the clip about the grid's centre, (12, 12).
    if (glyph == Glyph::ListAttachment)
        painter.rotate(40);
    painter.translate(-12, -12);
    if (isListGlyph(glyph))
        paintListGlyph(painter, glyph, side, color);
    else
        paintOutlineGlyph(painter, glyph, color);
    painter.restore();
}

QPixmap glyphPixmap(Glyph glyph, int size, const QColor &color, qreal devicePixelRatio)
{
    QPixmap pixmap = transparentPixmap(QSize(size, size), devicePixelRatio);
    QPainter painter(&pixmap);
    paintGlyph(painter, glyph, QRectF(0, 0, size, size), color);
    return pixmap;
}

// The colour is fixed when the icon is made, so a palette change calls for a new icon.
QIcon glyphIcon(Glyph glyph, const QColor &color)
{
    // A list glyph's stroke weight follows the size it is shown at.
    if (isListGlyph(glyph))
        return paintedIcon([glyph](QPainter &p, const QRectF &box, const QColor &c) { paintGlyph(p, glyph, box, c); },
                           color, 0.4);
    // Outline glyphs keep one weight on the grid, so a few drawn sizes serve.
    QIcon icon;
    // QIcon picks among these ten pixmaps and does not enlarge them beyond their size. The
    // disabled look is not supplied here, so QIcon derives it.
    for (const int size : {16, 18, 20, 24, 32})
        for (const qreal ratio : {1.0, 2.0})
            icon.addPixmap(glyphPixmap(glyph, size, color, ratio));
    return icon;
}

QIcon GlyphParts::paintedIcon(BoxPainter paint, const QColor &color, qreal disabledAlpha)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new PaintedEngine(std::move(paint), color, disabledAlpha));
}

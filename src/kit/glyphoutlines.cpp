// The outline glyphs of the sign-in and home screens: a 1.7-unit stroke on
// the 24-unit grid unless a glyph asks for another.
#include "glyphparts.h"

#include <QPainter>
#include <QtMath>

using namespace GlyphParts;

namespace {

// The usual width for this set; glyphs with few or small strokes pass a heavier one.
QPen stroke(const QColor &color, qreal width = 1.7)
{
    return roundPen(color, width);
}

// A filled dot; the pen and brush stay as they were.
void dot(QPainter &p, const QColor &color, QPointF centre, qreal radius)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

// A centred stem with a dot below or above it.
void exclamation(QPainter &p, const QColor &color, qreal stemTop, qreal stemBottom, qreal dotY)
{
    // Leaves its 1.9 pen set, so callers draw their outline first. In Info the dot at 7.7 sits
    // above a stem from 11 to 16.4, in Error the dot at 16.2 sits below one from 7.4 to 12.8.
    p.setPen(stroke(color, 1.9));
    p.drawLine(QPointF(12, stemTop), QPointF(12, stemBottom));
    dot(p, color, QPointF(12, dotY), 1.15);
}

// Three circles and a rectangle merged into one outline. The rectangle spans the centres of the
// outer circles, x 8.2 to 17.6, and ends at 18.9, exactly where both of them reach lowest (14.3 +
// 4.6 and 14.8 + 4.1), which gives the flat underside.
QPainterPath cloud()
{
    QPainterPath a;
    a.addEllipse(QPointF(8.2, 14.3), 4.6, 4.6);
    QPainterPath b;
    b.addEllipse(QPointF(13.2, 10.6), 5.8, 5.8);
    QPainterPath c;
    c.addEllipse(QPointF(17.6, 14.8), 4.1, 4.1);
    QPainterPath base;
    base.addRect(QRectF(8.2, 12.0, 9.4, 6.9));
    // Uniting drops the edges inside the shape; stroking the four parts one by one would show them
    // all.
    return a.united(b).united(c).united(base).simplified();
}

// An arrow head at `tip` for a line arriving in direction `angle` (degrees, screen coordinates).
QPainterPath arrowHead(QPointF tip, qreal angle, qreal length = 3.6)
{
    // The barbs point back along the line, 38 degrees to either side. For a tip at (20, 12) and
    // angle 0 they end near (17.2, 9.8) and (17.2, 14.2).
    const qreal back = qDegreesToRadians(angle + 180);
    const qreal spread = qDegreesToRadians(38.0);
    return polyline({tip + QPointF(std::cos(back + spread), std::sin(back + spread)) * length, tip,
                     tip + QPointF(std::cos(back - spread), std::sin(back - spread)) * length});
}

// A closed envelope whose flap reaches down to the middle.
void envelope(QPainter &p, const QRectF &box)
{
    // The flap starts a little inside the upper corners and meets at half height: for the box (3,
    // 5.5, 18, 13) it runs from (4.2, 7.3) through (12, 12) to (19.8, 7.3).
    p.drawRoundedRect(box, 2.2, 2.2);
    p.drawPath(polyline({box.topLeft() + QPointF(1.2, 1.8), QPointF(box.center().x(), box.top() + box.height() * 0.5),
                         box.topRight() + QPointF(-1.2, 1.8)}));
}

void flagShape(QPainter &p, const QColor &color, bool filled)
{
    p.drawLine(QPointF(6, 4), QPointF(6, 20.5));
    // The cloth begins and ends on the pole at x = 6, so the pole serves as its fourth side while
    // it is only an outline.
    QPainterPath cloth = polyline({{6, 4.5}, {18.5, 4.5}, {15.8, 9}, {18.5, 13.5}, {6, 13.5}});
    if (filled) {
        cloth.closeSubpath();
        p.setBrush(color);
    }
    p.drawPath(cloth);
    // Back to no brush, so that shapes drawn next are not filled.
    p.setBrush(Qt::NoBrush);
}

void folderShape(QPainter &p, const QColor &color, bool filled)
{
    // Each rounded corner is a quadratic curve whose control point is the sharp corner itself,
    // starting and ending 1.6 units away from it. The slanted step from (9.4, 5) to (11.4, 7.4)
    // forms the tab.
    QPainterPath path;
    path.moveTo(3.5, 6.6);
    path.quadTo(3.5, 5, 5.1, 5);
    path.lineTo(9.4, 5);
    path.lineTo(11.4, 7.4);
    path.lineTo(18.9, 7.4);
    path.quadTo(20.5, 7.4, 20.5, 9);
    path.lineTo(20.5, 17.4);
    path.quadTo(20.5, 19, 18.9, 19);
    path.lineTo(5.1, 19);
    path.quadTo(3.5, 19, 3.5, 17.4);
    path.closeSubpath();
    if (filled)
        p.setBrush(color);
    p.drawPath(path);
    p.setBrush(Qt::NoBrush);
}

void syncArrows(QPainter &p)
{
    // Two arcs of 150 degrees on a circle of radius 7 around (12, 12), from 40 to 190 and from 220
    // to 370, that is 10. The gaps of 30 degrees between them leave room for the arrow heads at
    // 190 and 10.
    const QRectF circle(5, 5, 14, 14);
    QPainterPath upper;
    upper.arcMoveTo(circle, 40);
    upper.arcTo(circle, 40, 150);
    p.drawPath(upper);
    QPainterPath lower;
    lower.arcMoveTo(circle, 220);
    lower.arcTo(circle, 220, 150);
    p.drawPath(lower);
    const auto at = [&](qreal deg) {
        // The sine is subtracted because arc angles run counter-clockwise while y grows downwards:
        // 190 degrees is near (5.1, 13.2), the end of the upper arc.
        return QPointF(12 + 7 * std::cos(qDegreesToRadians(deg)), 12 - 7 * std::sin(qDegreesToRadians(deg)));
    };
    // Counter-clockwise travel in screen coordinates heads along (-sin, -cos).
    const auto heading = [](qreal deg) {
        const qreal r = qDegreesToRadians(deg);
        // At 190 degrees this gives 80, almost straight down on the left side; at 10 degrees it
        // gives -100, almost straight up on the right.
        return qRadiansToDegrees(std::atan2(-std::cos(r), -std::sin(r)));
    };
    p.drawPath(arrowHead(at(190), heading(190)));
    p.drawPath(arrowHead(at(10), heading(10)));
}

void junkSign(QPainter &p, const QColor &color)
{
    QPainterPath octagon;
    for (int k = 0; k < 8; ++k) {
        // The half step of 22.5 degrees puts flat sides, not corners, at the top, bottom, left and
        // right. The first point is near (20.3, 15.4).
        const qreal a = qDegreesToRadians(22.5 + 45.0 * k);
        const QPointF point(12 + 9.0 * std::cos(a), 12 + 9.0 * std::sin(a));
        if (k == 0)
            octagon.moveTo(point);
        else
            octagon.lineTo(point);
    }
    octagon.closeSubpath();
    p.drawPath(octagon);
    exclamation(p, color, 7.6, 12.8, 16.2);
}

void mailRead(QPainter &p, const QColor &color)
{
    // Drawn point by point: its flap sits a little deeper than envelope() places it.
    p.drawRoundedRect(QRectF(2.2, 4.6, 18.6, 14.0), 2.2, 2.2);
    p.drawPath(polyline({{3.4, 6.4}, {11.5, 12.2}, {19.6, 6.4}}));
    // Cut the envelope away around the badge so the check stands free.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // Without a pen, the hole is exactly the ellipse. The brush colour has no effect in Clear
    // mode, only the area covered counts. Clear wipes whatever the target already holds there, so
    // the glyph needs a layer of its own.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(18.6, 18.2), 5.6, 5.6);
    // Back to normal painting first, or the check mark would erase as well.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(stroke(color, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(polyline({{14.8, 18.1}, {17.4, 20.6}, {22.4, 15.4}}));
}

void swapArrows(QPainter &p, const QColor &color)
{
    p.setPen(stroke(color, 1.9));
    QPainterPath arrows;
    // The lower arrow is the upper one turned by 180 degrees around (12, 12): the tip at (19, 8)
    // becomes (5, 16).
    trace(arrows, {{4, 8}, {19, 8}});
    trace(arrows, {{15.5, 4.5}, {19, 8}, {15.5, 11.5}});
    trace(arrows, {{20, 16}, {5, 16}});
    trace(arrows, {{8.5, 12.5}, {5, 16}, {8.5, 19.5}});
    p.drawPath(arrows);
}

void historyClock(QPainter &p, const QColor &color)
{
    // The arc below is given in sixteenths of a degree, and a negative span runs clockwise: from
    // 150 degrees through 300 to 210, so 60 degrees stay open.
    p.setPen(stroke(color, 1.9));
    // An open circle, its gap at the upper left where the arrow head sits.
    p.drawArc(QRectF(4, 4, 16, 16), 150 * 16, -300 * 16);
    p.drawPath(polyline({{3.2, 5.8}, {5.0, 9.5}, {8.8, 8.3}}));
    // The two hands, joined at the centre.
    p.drawPath(polyline({{12, 8}, {12, 12.2}, {15, 14.2}}));
}

} // namespace

// Expects a painter already scaled to the 24-unit grid. Each glyph starts with the normal stroke
// and no brush and may change both; neither is restored at the end, so a caller that goes on
// painting must set its own. A glyph without a case here paints nothing.
void GlyphParts::paintOutlineGlyph(QPainter &p, Glyph glyph, const QColor &color)
{
    p.setPen(stroke(color));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Menu:
        p.setPen(stroke(color, 1.9));
        for (const qreal y : {7.0, 12.0, 17.0})
            p.drawLine(QPointF(4, y), QPointF(20, y));
        break;
    case Glyph::Search:
        p.setPen(stroke(color, 1.9));
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20, 20));
        break;
    case Glyph::Close:
        p.setPen(stroke(color, 1.9));
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    case Glyph::CloudDone:
        p.drawPath(cloud());
        p.drawPath(polyline({{10, 14.4}, {12.2, 16.5}, {16, 12.6}}));
        break;
    case Glyph::CloudOff:
        p.drawPath(cloud());
        // Erases a band 4.2 wide along the slash before drawing it 1.7 wide, which leaves a gap of
        // 1.25 on either side between slash and cloud. As in mailRead(), this cuts through all
        // that the target holds.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(stroke(Qt::black, 4.2));
        p.drawLine(QPointF(4, 4), QPointF(20.5, 20.5));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(stroke(color));
        p.drawLine(QPointF(4, 4), QPointF(20.5, 20.5));
        break;
    case Glyph::Sync:
        syncArrows(p);
        break;
    case Glyph::At: {
        p.drawEllipse(QPointF(12, 12), 3.6, 3.6);
        QPainterPath tail;
        tail.moveTo(15.6, 9);
        tail.lineTo(15.6, 13.4);
        // The curve ends at (20.6, 12), which is where the arc at angle 0 begins, so no connecting
        // line appears. The arc then runs 300 degrees counter-clockwise and stops at the lower
        // right, near (16.3, 19.4).
        tail.cubicTo(15.6, 16.8, 20.6, 16.8, 20.6, 12);
        tail.arcTo(QRectF(3.4, 3.4, 17.2, 17.2), 0, 300);
        p.drawPath(tail);
        break;
    }
    case Glyph::OpenInNew:
        // The frame stays open at the upper right, between (10.5, 5) and (19, 13.5), for the arrow
        // that leaves through it.
        p.drawPath(polyline({{10.5, 5}, {6.5, 5}, {5, 6.5}, {5, 17.5}, {6.5, 19}, {17.5, 19}, {19, 17.5}, {19, 13.5}}));
        p.drawPath(polyline({{13.5, 5}, {19, 5}, {19, 10.5}}));
        p.drawLine(QPointF(19, 5), QPointF(11, 13));
        break;
    case Glyph::Logout:
        // The frame is open on the right, where the arrow comes out.
        p.drawPath(polyline({{10, 4.5}, {6.5, 4.5}, {5, 6}, {5, 18}, {6.5, 19.5}, {10, 19.5}}));
        p.drawLine(QPointF(10, 12), QPointF(20, 12));
        p.drawPath(polyline({{16.3, 8.3}, {20, 12}, {16.3, 15.7}}));
        break;
    case Glyph::Pen: {
        QPainterPath body = polyline({{4.5, 19.5}, {5.4, 15.6}, {15.4, 5.6}, {18.4, 8.6}, {8.4, 18.6}});
        // Draws the last edge, from (8.4, 18.6) back to the nib.
        body.closeSubpath();
        p.drawPath(body);
        p.drawLine(QPointF(13.2, 7.8), QPointF(16.2, 10.8));
        break;
    }
    case Glyph::PenSquare: {
        // Starts at (11.5, 4.5) and ends at (19.5, 12.5), so the upper right corner is free for
        // the pen.
        p.drawPath(polyline({{11.5, 4.5}, {6.5, 4.5}, {4.5, 6.5}, {4.5, 17.5}, {6.5, 19.5}, {17.5, 19.5}, {19.5, 17.5},
                             {19.5, 12.5}}));
        QPainterPath pen = polyline({{9.2, 14.8}, {9.8, 12.2}, {17.3, 4.7}, {19.3, 6.7}, {11.8, 14.2}});
        pen.closeSubpath();
        p.drawPath(pen);
        break;
    }
    case Glyph::Delete:
        p.drawLine(QPointF(4.5, 6.5), QPointF(19.5, 6.5));
        p.drawPath(polyline({{9.5, 6.5}, {9.5, 4.5}, {14.5, 4.5}, {14.5, 6.5}}));
        p.drawPath(polyline({{6.5, 6.5}, {7.3, 18.3}, {8.7, 19.6}, {15.3, 19.6}, {16.7, 18.3}, {17.5, 6.5}}));
        p.drawLine(QPointF(10.2, 10.2), QPointF(10.2, 15.8));
        p.drawLine(QPointF(13.8, 10.2), QPointF(13.8, 15.8));
        break;
    case Glyph::Add:
        p.setPen(stroke(color, 1.9));
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::Info:
        p.drawEllipse(QPointF(12, 12), 8.6, 8.6);
        exclamation(p, color, 11, 16.4, 7.7);
        break;
    case Glyph::Error:
        p.drawEllipse(QPointF(12, 12), 8.6, 8.6);
        exclamation(p, color, 7.4, 12.8, 16.2);
        break;
    case Glyph::Inbox:
        p.drawRoundedRect(QRectF(4.5, 4.5, 15, 15), 2.2, 2.2);
        p.drawPath(polyline({{4.5, 13.5}, {8.6, 13.5}, {9.8, 15.8}, {14.2, 15.8}, {15.4, 13.5}, {19.5, 13.5}}));
        break;
    case Glyph::MarkUnread:
        envelope(p, QRectF(3, 6.5, 15.5, 12));
        // Centred close to the envelope's upper right corner at (18.5, 6.5), which it covers.
        dot(p, color, QPointF(19, 6.2), 3);
        break;
    case Glyph::Flag:
    case Glyph::FlagFilled:
        flagShape(p, color, glyph == Glyph::FlagFilled);
        break;
    case Glyph::Send: {
        // The last point lies inside the left edge and makes the notch from which the middle line
        // starts.
        QPainterPath plane = polyline({{4.2, 4.8}, {20.5, 12}, {4.2, 19.2}, {6.6, 12}});
        plane.closeSubpath();
        p.drawPath(plane);
        p.drawLine(QPointF(6.6, 12), QPointF(12.5, 12));
        break;
    }
    case Glyph::Snooze:
        p.drawEllipse(QPointF(12, 13), 7.4, 7.4);
        p.drawLine(QPointF(3.8, 6.6), QPointF(6.8, 3.9));
        p.drawLine(QPointF(20.2, 6.6), QPointF(17.2, 3.9));
        // Set after the clock is drawn, so only the letter inside gets the thinner line.
        p.setPen(stroke(color, 1.6));
        p.drawPath(polyline({{9.6, 10.6}, {14.4, 10.6}, {9.6, 15.4}, {14.4, 15.4}}));
        break;
    case Glyph::Drafts:
        p.drawPath(polyline({{13.5, 3.5}, {7.5, 3.5}, {5.5, 5.5}, {5.5, 18.5}, {7.5, 20.5}, {16.5, 20.5}, {18.5, 18.5},
                             {18.5, 8.5}, {13.5, 3.5}}));
        // The folded corner; its ends stop 0.3 short of the sheet's outline, so the lines do not
        // double up there.
        p.drawPath(polyline({{13.5, 3.8}, {13.5, 8.5}, {18.2, 8.5}}));
        p.drawLine(QPointF(8.8, 12.8), QPointF(15.2, 12.8));
        p.drawLine(QPointF(8.8, 16.4), QPointF(12.8, 16.4));
        break;
    case Glyph::Junk:
        junkSign(p, color);
        break;
    case Glyph::Archive:
        p.drawRoundedRect(QRectF(3.5, 4.5, 17, 4.6), 1.2, 1.2);
        // The box begins at 9.1, the lower edge of the lid (4.5 + 4.6), and needs no top line of
        // its own.
        p.drawPath(polyline({{5, 9.1}, {5, 18.2}, {6.4, 19.6}, {17.6, 19.6}, {19, 18.2}, {19, 9.1}}));
        p.drawLine(QPointF(10, 12.8), QPointF(14, 12.8));
        break;
    case Glyph::Rule:
        for (const qreal y : {6.5, 12.0, 17.5})
            p.drawLine(QPointF(11, y), QPointF(20, y));
        // The marks stand left of the three lines: a check for each of the first two, a cross for
        // the last.
        p.drawPath(polyline({{3.6, 6.4}, {5.2, 8}, {8, 5}}));
        p.drawPath(polyline({{3.6, 11.9}, {5.2, 13.5}, {8, 10.5}}));
        p.drawPath(polyline({{4, 15.5}, {7.6, 19.1}}));
        p.drawPath(polyline({{7.6, 15.5}, {4, 19.1}}));
        break;
    case Glyph::ChevronDown:
        p.setPen(stroke(color, 2.0));
        p.drawPath(polyline({{7, 9.5}, {12, 14.5}, {17, 9.5}}));
        break;
    case Glyph::ChevronRight:
        p.setPen(stroke(color, 2.0));
        p.drawPath(polyline({{9.5, 7}, {14.5, 12}, {9.5, 17}}));
        break;
    case Glyph::GroupList:
        for (const qreal y : {6.5, 12.0, 17.5}) {
            p.drawLine(QPointF(9, y), QPointF(20, y));
            // dot() restores the pen, so the line of the next row is still stroked.
            dot(p, color, QPointF(5, y), 1.5);
        }
        break;
    case Glyph::Folder:
    case Glyph::FolderFilled:
        folderShape(p, color, glyph == Glyph::FolderFilled);
        break;
    case Glyph::MailOutline:
        // Thinner than the shared stroke, which was set before the switch.
        p.setPen(stroke(color, 1.4));
        envelope(p, QRectF(3, 5.5, 18, 13));
        break;
    case Glyph::Person: {
        p.drawEllipse(QPointF(12, 8.4), 3.6, 3.6);
        QPainterPath shoulders;
        shoulders.moveTo(5, 19.6);
        // The two curves mirror each other around x = 12 and meet at (12, 13.6) with level control
        // points on both sides, so the top of the shoulders has no kink.
        shoulders.cubicTo(5, 15.6, 8.4, 13.6, 12, 13.6);
        shoulders.cubicTo(15.6, 13.6, 19, 15.6, 19, 19.6);
        p.drawPath(shoulders);
        break;
    }
    case Glyph::Shield: {
        QPainterPath shield;
        shield.moveTo(12, 3.5);
        shield.lineTo(19, 6.2);
        shield.lineTo(19, 11.5);
        // The sides mirror each other around x = 12 and meet in the point at (12, 20.5).
        shield.cubicTo(19, 16, 16, 19, 12, 20.5);
        shield.cubicTo(8, 19, 5, 16, 5, 11.5);
        shield.lineTo(5, 6.2);
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawPath(polyline({{9, 12}, {11.2, 14.2}, {15.2, 10}}));
        break;
    }
    case Glyph::Back:
        p.setPen(stroke(color, 1.9));
        p.drawLine(QPointF(19, 12), QPointF(5.5, 12));
        p.drawPath(polyline({{11, 6.5}, {5.5, 12}, {11, 17.5}}));
        break;
    case Glyph::MailRead:
        mailRead(p, color);
        break;
    case Glyph::Swap:
        swapArrows(p, color);
        break;
    case Glyph::History:
        historyClock(p, color);
        break;
    case Glyph::Tune:
        // Each slider's knob sits at another place along its track.
        for (const auto &[y, knob] : {std::pair{6.5, 15.5}, std::pair{12.0, 8.5}, std::pair{17.5, 13.0}}) {
            // The track is drawn in two pieces that stop at the knob's rim, 2.2 from its centre,
            // so no line crosses the hollow knob. In the first row they run from 4 to 13.3 and
            // from 17.7 to 20.
            p.drawLine(QPointF(4, y), QPointF(knob - 2.2, y));
            p.drawLine(QPointF(knob + 2.2, y), QPointF(20, y));
            p.drawEllipse(QPointF(knob, y), 2.2, 2.2);
        }
        break;
    default:
        // The list glyphs have a painter of their own.
        break;
    }
}

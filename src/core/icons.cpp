/*
 * Draws three line icons from painter calls on a 24-unit grid. Each public function hands a lambda
 * to draw, which prepares a transparent pixmap and a scaled painter for it. mailRead makes one
 * pixmap for the requested size and ratio, while swap and history go through iconFrom, which
 * repeats the drawing for a fixed set of sizes.
 */
#include "icons.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

// Draws on a 24-unit grid scaled to the pixmap.
QPixmap draw(int size, qreal ratio, const std::function<void(QPainter &)> &paint)
{
    // The ratio enlarges only the pixel buffer. Once it is set on the pixmap the painter works in
    // logical units, so the scale below uses size alone: size 24 at ratio 2 gives 48 pixels a side
    // and a scale of 1.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    paint(painter);
    return pixmap;
}

QPen stroke(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QIcon iconFrom(const std::function<void(QPainter &)> &paint)
{
    // Five sizes at two ratios give ten pixmaps, each drawn afresh instead of resampled from
    // another.
    QIcon icon;
    for (const int size : {16, 18, 20, 24, 32})
        for (const qreal ratio : {1.0, 2.0})
            icon.addPixmap(draw(size, ratio, paint));
    return icon;
}

} // namespace

QPixmap Icons::mailRead(int size, const QColor &color, qreal devicePixelRatio)
{
    return draw(size, devicePixelRatio, [color](QPainter &p) {
        p.setPen(stroke(color, 1.7));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.2, 4.6, 18.6, 14.0), 2.2, 2.2);
        QPainterPath flap;
        flap.moveTo(3.4, 6.4);
        flap.lineTo(11.5, 12.2);
        flap.lineTo(19.6, 6.4);
        p.drawPath(flap);
        // Cut the envelope away around the badge so the check stands free.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(Qt::NoPen);
        // Clear mode erases whatever the brush covers, so black only has to be opaque and never
        // shows.
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(18.6, 18.2), 5.6, 5.6);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(stroke(color, 2.0));
        p.setBrush(Qt::NoBrush);
        QPainterPath check;
        check.moveTo(14.8, 18.1);
        check.lineTo(17.4, 20.6);
        check.lineTo(22.4, 15.4);
        p.drawPath(check);
    });
}

QIcon Icons::swap(const QColor &color)
{
    return iconFrom([color](QPainter &p) {
        p.setPen(stroke(color, 1.9));
        QPainterPath arrows;
        arrows.moveTo(4, 8);
        // Each moveTo starts a new subpath, so shafts and heads stay unjoined.
        arrows.lineTo(19, 8);
        arrows.moveTo(15.5, 4.5);
        arrows.lineTo(19, 8);
        arrows.lineTo(15.5, 11.5);
        arrows.moveTo(20, 16);
        arrows.lineTo(5, 16);
        arrows.moveTo(8.5, 12.5);
        arrows.lineTo(5, 16);
        arrows.lineTo(8.5, 19.5);
        p.drawPath(arrows);
    });
}

QIcon Icons::history(const QColor &color)
{
    return iconFrom([color](QPainter &p) {
        p.setPen(stroke(color, 1.9));
        const QRectF circle(4, 4, 16, 16);
        // An open circle, its gap at the upper left where the arrow head sits.
        p.drawArc(circle, 150 * 16, -300 * 16);
        QPainterPath head;
        head.moveTo(3.2, 5.8);
        head.lineTo(5.0, 9.5);
        head.lineTo(8.8, 8.3);
        p.drawPath(head);
        QPainterPath hands;
        hands.moveTo(12, 8);
        hands.lineTo(12, 12.2);
        hands.lineTo(15, 14.2);
        p.drawPath(hands);
    });
}

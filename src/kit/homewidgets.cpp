/*
 * Provides a font helper, a focus ring and a round icon button that paints itself. The button's
 * setters and hover events store state and request a repaint, and paintEvent turns that state into
 * a hover disc, the glyph and the ring, in that order. Theme colours are read once in the
 * constructor, so later changes must come through the setters.
 */
#include "homewidgets.h"

#include "plaintext.h"
#include "textscale.h"
#include "theme.h"

#include <QApplication>
#include <QPainter>

QFont homeFont(qreal pixelSize, QFont::Weight weight)
{
    // Starting from the application font keeps its family; only size and weight are replaced.
    QFont font = QApplication::font();
    font.setPixelSize(textSized(pixelSize));
    font.setWeight(weight);
    return font;
}

void paintFocusRing(QPainter &painter, const QRectF &shape, qreal radius, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color.isValid() ? color : brand(), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2-unit pen straddles its path, so insetting by 1 keeps the ring inside `shape`: a
    // 40-unit circle is drawn with radius 19 and its outer edge reaches 20.
    const QRectF ring = shape.adjusted(1, 1, -1, -1);
    painter.drawRoundedRect(ring, std::max(0.0, radius - 1), std::max(0.0, radius - 1));
    painter.restore();
}

IconButton::IconButton(Glyph glyph, const QString &tooltip, int iconSize, int diameter, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_iconSize(iconSize)
    , m_diameter(diameter)
    , m_color(sub())
    , m_focus(brand())
{
    setPlainToolTip(this, tooltip);
    // The button shows no text, so the tooltip doubles as its name for screen readers.
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(diameter, diameter);
    QColor hover = ink();
    hover.setAlphaF(0.08);
    m_hover = hover;
}

void IconButton::setGlyph(Glyph glyph)
{
    if (m_glyph == glyph)
        return;
    m_glyph = glyph;
    update();
}

void IconButton::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void IconButton::setHoverColor(const QColor &color)
{
    if (m_hover == color)
        return;
    m_hover = color;
    update();
}

void IconButton::setFocusColor(const QColor &color)
{
    if (m_focus == color)
        return;
    m_focus = color;
    update();
}

QSize IconButton::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void IconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (m_hovered || isDown())) {
        QColor fill = m_hover;
        // Pressing deepens the hover tint, from 0.08 to 0.144 by default; the cap covers hover
        // colours that are nearly opaque.
        if (isDown())
            fill.setAlphaF(std::min(1.0, fill.alphaF() * 1.8));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    QColor color = m_color;
    // Scales the existing alpha, so a translucent colour still fades further.
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.45);
    // Rendered afresh at the widget's own pixel ratio, which keeps it sharp after a move between
    // screens.
    const QPixmap pixmap = glyphPixmap(m_glyph, m_iconSize, color, devicePixelRatioF());
    p.drawPixmap(QPointF((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0), pixmap);
    // A click does not focus the button: focus here came from the keyboard.
    if (hasFocus())
        paintFocusRing(p, rect(), height() / 2.0, m_focus);
}

/*
 * Paints an outline and a moving label over what QLineEdit draws, and leaves the text, cursor and
 * hint to the base class. One number, m_float, drives the label's size and height as well as the
 * width of the opening in the top border. Changes of focus, text and hint go through settle, which
 * picks the end value from isFloating and either starts the animation or jumps there. The
 * animation writes m_float back and asks for a repaint, so paintEvent only reads the state.
 */
#include "textfield.h"

#include "textscale.h"
#include "theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Lengths that hold text, at the design's text size.
constexpr int kTop = 8;        // room above the box for the floated label
constexpr int kBoxHeight = 44; // 12 px of padding around a line of text
constexpr int kInset = 12;     // text and label distance from the left border
constexpr qreal kRadius = 6.0;
constexpr int kRestingSize = 14;
constexpr int kFloatingSize = 12;

} // namespace

TextField::TextField(const QString &label, QWidget *parent)
    : QLineEdit(parent)
    , m_label(label)
{
    setProperty("kind", QStringLiteral("floating"));
    setAccessibleName(label);
    // The top margin keeps the base class's text centred in the box rather than in the whole
    // widget: at scale 1 the widget is 52 high, with 8 above the box and 44 for it.
    setTextMargins(kInset, textSized(kTop), kInset, 0);
    setFixedHeight(textSized(kTop + kBoxHeight));
    setAttribute(Qt::WA_Hover);
    m_animation.setDuration(150);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_float = value.toReal();
        update();
    });
    // Text set by the program appears with its label already in place; only focus animates.
    connect(this, &QLineEdit::textChanged, this, [this] { settle(false); });
    settle(false);
}

void TextField::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    update();
}

void TextField::setHint(const QString &hint)
{
    m_hint = hint;
    // Whether the hint may show depends on the floating state, so settle passes it on as the
    // placeholder or holds it back.
    settle(false);
}

bool TextField::isFloating() const
{
    return hasFocus() || !text().isEmpty();
}

QSize TextField::sizeHint() const
{
    return {QLineEdit::sizeHint().width(), textSized(kTop + kBoxHeight)};
}

QSize TextField::minimumSizeHint() const
{
    return {QLineEdit::minimumSizeHint().width(), textSized(kTop + kBoxHeight)};
}

// The outline at rest, moved in by half a pixel so that a 1 px pen fills whole pixels. At scale 1
// a field of 200 by 52 gives x 0.5, y 8.5, width 199 and height 43.
QRectF TextField::box() const
{
    const int top = textSized(kTop);
    return QRectF(0.5, top + 0.5, width() - 1.0, height() - top - 1.0);
}

void TextField::settle(bool animate)
{
    const bool floating = isFloating();
    const QString placeholder = floating ? m_hint : QString();
    if (placeholderText() != placeholder)
        setPlaceholderText(placeholder);
    const qreal target = floating ? 1.0 : 0.0;
    // A running glide is stopped first so it cannot overwrite m_float later. The next one starts
    // from the value reached so far, so a quick change of focus turns the label round without a
    // jump.
    m_animation.stop();
    // Both sides are shifted by 1 because qFuzzyCompare does not work against 0. A field with text
    // that loses focus is already at its target and does not animate.
    if (animate && !qFuzzyCompare(m_float + 1.0, target + 1.0)) {
        m_animation.setStartValue(m_float);
        m_animation.setEndValue(target);
        m_animation.start();
    } else {
        m_float = target;
        update();
    }
}

void TextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    settle(true);
}

void TextField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    settle(true);
}

void TextField::enterEvent(QEnterEvent *event)
{
    QLineEdit::enterEvent(event);
    m_hovered = true;
    update();
}

void TextField::leaveEvent(QEvent *event)
{
    QLineEdit::leaveEvent(event);
    m_hovered = false;
    update();
}

void TextField::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
}

void TextField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = hasFocus();
    const bool enabled = isEnabled();

    QFont labelFont = font();
    // Halfway through the glide, at scale 1, this is 14 + (12 - 14) * 0.5 = 13 px.
    labelFont.setPixelSize(textSized(kRestingSize + (kFloatingSize - kRestingSize) * m_float));
    const QFontMetricsF labelMetrics(labelFont);
    QFont smallFont = font();
    smallFont.setPixelSize(textSized(kFloatingSize));
    // Measured at the final small size, with 4 px to spare on each side, so the opening grows
    // evenly with m_float and is closed at rest.
    const qreal gapWidth = (QFontMetricsF(smallFont).horizontalAdvance(m_label) + 8.0) * m_float;

    // The border, open on top where the floated label sits.
    const QRectF b = box();
    QColor borderColor = !enabled ? line() : focused ? brand() : m_hovered ? sub() : fieldBorder();
    const qreal borderWidth = focused ? 1.5 : 1.0;
    // The thicker focus pen moves in by 0.25, which keeps its outer edge where the 1 px pen has it
    // and inside the widget.
    const QRectF r = b.adjusted(borderWidth / 2 - 0.5, borderWidth / 2 - 0.5, -(borderWidth / 2 - 0.5), -(borderWidth / 2 - 0.5));
    const qreal gapStart = r.left() + kInset - 4.0;
    QPainterPath border;
    // The path runs clockwise from the right end of the opening to its left end and is not closed,
    // which leaves the gap undrawn. The opening starts 8 px from the left, just clear of the 6 px
    // corner.
    border.moveTo(gapStart + gapWidth, r.top());
    border.lineTo(r.right() - kRadius, r.top());
    border.arcTo(QRectF(r.right() - 2 * kRadius, r.top(), 2 * kRadius, 2 * kRadius), 90, -90);
    border.lineTo(r.right(), r.bottom() - kRadius);
    border.arcTo(QRectF(r.right() - 2 * kRadius, r.bottom() - 2 * kRadius, 2 * kRadius, 2 * kRadius), 0, -90);
    border.lineTo(r.left() + kRadius, r.bottom());
    border.arcTo(QRectF(r.left(), r.bottom() - 2 * kRadius, 2 * kRadius, 2 * kRadius), 270, -90);
    border.lineTo(r.left(), r.top() + kRadius);
    border.arcTo(QRectF(r.left(), r.top(), 2 * kRadius, 2 * kRadius), 180, -90);
    border.lineTo(gapStart, r.top());
    p.setPen(QPen(borderColor, borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(border);

    if (m_label.isEmpty())
        return;
    // The label glides from the middle of the box to the middle of its top border.
    const qreal restingCentre = b.center().y();
    const qreal floatingCentre = b.top();
    const qreal centre = restingCentre + (floatingCentre - restingCentre) * m_float;
    // drawText wants the baseline, not the middle: with an ascent of 11 and a descent of 3 it lies
    // 4 below the centre, and the text reaches 7 to either side.
    const qreal baseline = centre + (labelMetrics.ascent() - labelMetrics.descent()) / 2.0;
    const QColor labelColor = !enabled ? faint() : focused ? brand() : sub();
    p.setFont(labelFont);
    p.setPen(labelColor);
    p.drawText(QPointF(b.left() + kInset, baseline), m_label);
}

#include "progressring.h"

#include "theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kCycleMs = 1333.0;   // one grow-and-shrink of the arc
constexpr qreal kTurnMs = 1568.0;    // one full turn of the whole ring
constexpr qreal kMaxSweep = 270.0;
constexpr qreal kMinSweep = 12.0;
constexpr qreal kStartMs = 450.0;

qreal easeInOut(qreal t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

} // namespace

ProgressRing::ProgressRing(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_stroke(std::max(2.0, diameter / 9.0))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(diameter, diameter);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ProgressRing::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QColor ProgressRing::color() const
{
    return m_color.isValid() ? m_color : brand();
}

void ProgressRing::setStrokeWidth(qreal width)
{
    m_stroke = width;
    update();
}

QSize ProgressRing::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void ProgressRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_clock.isValid())
        m_clock.start();
    m_timer.start();
}

void ProgressRing::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    // Starting a little into the cycle shows an arc from the first frame rather than a dot.
    const qreal t = kStartMs + (m_clock.isValid() ? qreal(m_clock.elapsed()) : 0.0);
    const qreal cycles = std::floor(t / kCycleMs);
    const qreal phase = (t - cycles * kCycleMs) / kCycleMs;
    const qreal head = easeInOut(phase * 2) * kMaxSweep;
    const qreal tail = easeInOut((phase - 0.5) * 2) * kMaxSweep;
    // Each cycle starts where the last one ended, so the arc never jumps.
    const qreal start = std::fmod(t / kTurnMs * 360.0 + cycles * kMaxSweep + tail, 360.0);
    const qreal sweep = std::max(head - tail, kMinSweep);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color(), m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal inset = m_stroke / 2 + 0.5;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt counts angles anticlockwise from three o'clock; the ring turns clockwise from twelve.
    painter.drawArc(box, qRound((90.0 - start) * 16), qRound(-sweep * 16));
}

#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// An indeterminate progress ring: an arc that grows, shrinks and turns while
// the ring is visible. The animation stops while it is hidden.
class ProgressRing : public QWidget
{
    Q_OBJECT
public:
    // `diameter` in pixels; the colour defaults to the palette's brand colour.
    explicit ProgressRing(int diameter = 20, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const;
    void setStrokeWidth(qreal width);
    // True while the animation timer runs (visible rings only).
    bool isSpinning() const { return m_timer.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    qreal m_stroke;
    QColor m_color;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

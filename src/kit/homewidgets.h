#pragma once

#include "glyphs.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

// A flat round button showing one glyph, with a soft circle under the pointer.
class IconButton : public QAbstractButton
{
    Q_OBJECT
public:
    IconButton(Glyph glyph, const QString &tooltip, int iconSize = 18, int diameter = 32, QWidget *parent = nullptr);

    void setGlyph(Glyph glyph);
    void setColor(const QColor &color);
    // The tint of the hover circle (the ink colour at a low opacity by default).
    void setHoverColor(const QColor &color);
    // The ring that shows the keyboard focus (the accent by default).
    void setFocusColor(const QColor &color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Glyph m_glyph;
    int m_iconSize;
    int m_diameter;
    QColor m_color;
    QColor m_hover;
    QColor m_focus;
    bool m_hovered = false;
};

// A font of the application's family at a design pixel size (grown with the
// desktop's text size) and weight.
QFont homeFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

class QPainter;
// The keyboard focus on a widget that paints itself: a ring of the accent
// (or `color`) just inside `shape`, rounded by `radius`.
void paintFocusRing(QPainter &painter, const QRectF &shape, qreal radius, const QColor &color = QColor());

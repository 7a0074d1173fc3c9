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
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    Glyph m_glyph;
    int m_iconSize;
    int m_diameter;
    QColor m_color;
    QColor m_hover;
    bool m_hovered = false;
    bool m_keyboardFocus = false; // focus reached by the keyboard shows the circle
};

// A font of the application's family at a pixel size and weight.
QFont homeFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

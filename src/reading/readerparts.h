#pragma once

#include "glyphs.h"

#include <QColor>
#include <QFont>
#include <QLayout>
#include <QToolButton>
#include <QWidget>

#include <optional>

// A font of the application's family at a pixel size and weight.
QFont readingFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

// Plain text cut to at most `maxLines` lines, the last one ending in an
// ellipsis when the text does not fit.
class ClampedText : public QWidget
{
    Q_OBJECT
public:
    ClampedText(const QString &text, int maxLines, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    // The palette role's colour is read at paint time; a fixed colour wins.
    void setColor(const QColor &color);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList lines(int width) const;

    QString m_text;
    int m_maxLines;
    QColor m_color;
};

// Lays its items out left to right and wraps to a new row when one is full.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    int m_gap;
};

// A flat toolbar button: the icon in the given colour (the accent by
// default), with the label beside it in wide windows; the label is always
// its tooltip.
class ToolButton : public QToolButton
{
    Q_OBJECT
public:
    ToolButton(Glyph glyph, const QString &label, bool wide, std::optional<QColor> color = std::nullopt,
               QWidget *parent = nullptr);
};

// A short vertical line between toolbar groups.
class ToolDivider : public QWidget
{
    Q_OBJECT
public:
    explicit ToolDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The address of the mailbox that holds a message, as a pill tinted with the
// account's colour.
class AccountChip : public QWidget
{
    Q_OBJECT
public:
    explicit AccountChip(const QString &address, QWidget *parent = nullptr);
    QString address() const { return m_address; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_address;
};

// A glyph in a fixed colour.
class GlyphIcon : public QWidget
{
    Q_OBJECT
public:
    GlyphIcon(Glyph glyph, int size, const QColor &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Glyph m_glyph;
    QColor m_color;
};

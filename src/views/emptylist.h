#pragma once

#include "glyphs.h"
#include "listcontent.h"

#include <QLabel>
#include <QWidget>

class QPushButton;

// A glyph drawn in a palette colour that is read at paint time, so it
// follows the light and dark appearance.
class GlyphLabel : public QWidget
{
    Q_OBJECT
public:
    GlyphLabel(Glyph glyph, int size, QWidget *parent = nullptr);
    void setGlyph(Glyph glyph);
    Glyph glyph() const { return m_glyph; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Glyph m_glyph;
    int m_size;
};

// One line of text cut with an ellipsis when the room is too small.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The "Search all folders" button with its caption below.
class SearchAllButton : public QWidget
{
    Q_OBJECT
public:
    explicit SearchAllButton(QWidget *parent = nullptr);
    QPushButton *button() const { return m_button; }

Q_SIGNALS:
    void clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    QPushButton *m_button;
};

// The centred icon, title and text of an empty list, with the search-all
// button when a search may be widened.
class EmptyList : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyList(QWidget *parent = nullptr);
    void setState(const EmptyState &state);

    QString title() const { return m_title->text(); }
    QString text() const { return m_text->text(); }
    Glyph glyph() const { return m_icon->glyph(); }
    SearchAllButton *searchAll() const { return m_searchAll; }

Q_SIGNALS:
    void searchAllClicked();

private:
    GlyphLabel *m_icon;
    QLabel *m_title;
    QLabel *m_text;
    SearchAllButton *m_searchAll;
};

#pragma once

#include "glyphs.h"

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

// One clickable row of the sidebar: an icon (or a coloured dot), the label,
// an optional error mark, an optional trailing control and a count.
class NavItem : public QWidget
{
    Q_OBJECT
public:
    explicit NavItem(const QString &label, QWidget *parent = nullptr);

    void setIcon(Glyph icon, std::optional<Glyph> selectedIcon = std::nullopt);
    // A dot of this colour stands in place of the icon.
    void setDot(const QColor &color);
    void setLabel(const QString &label);
    QString label() const { return m_label; }
    // Shown as a tooltip after the pointer rests 900 ms.
    void setHint(const QString &hint);
    QString hint() const { return m_hint; }
    void setError(const QString &error);
    QString error() const { return m_error; }
    void setCount(int count, bool quiet);
    // What the count means, for a screen reader ("3 unread"); empty without one.
    void setCountDescription(const QString &description);
    int count() const { return m_count; }
    bool quietCount() const { return m_quiet; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setIndent(int indent);
    // A small control placed after the label (kept, not owned by the caller).
    void setTrailing(QWidget *control);

    // The label is shown bold: selected, or a count that calls for attention.
    bool isEmphasised() const { return m_selected || (m_count > 0 && !m_quiet); }
    QRect errorRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void describe();
    QRectF shape() const;
    QRect labelRect() const;
    int countWidth() const;
    void placeTrailing();

    QString m_label;
    QString m_hint;
    QString m_error;
    Glyph m_icon = Glyph::Inbox;
    std::optional<Glyph> m_selectedIcon;
    std::optional<QColor> m_dot;
    int m_count = 0;
    bool m_quiet = false;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_pressed = false;
    QString m_countDescription;
    int m_indent = 0;
    QPointer<QWidget> m_trailing;
    QTimer m_hintTimer;
    QPoint m_hintAt;
};

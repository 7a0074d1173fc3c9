#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

// A panel that slides in from the left over a dimmed window; a click on the
// dimmed part or Escape closes it. While open it holds the keyboard.
class Drawer : public QWidget
{
    Q_OBJECT
public:
    Drawer(int panelWidth, QWidget *host);

    // The panel's content; the drawer takes it over.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    QWidget *panel() const { return m_panel; }
    void open();
    void close(bool animate = true);
    bool isOpen() const { return m_open; }

Q_SIGNALS:
    void openChanged(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Tab stays in the panel while it is open.
    bool focusNextPrevChild(bool next) override;

private:
    void place();

    int m_width;
    QWidget *m_panel;
    QPointer<QWidget> m_content;
    QVariantAnimation m_slide;
    qreal m_shown = 0.0; // 0 closed, 1 open
    bool m_open = false;
};

/*
 * Lays a translucent black child widget over a top-level window, and uses an event filter to
 * follow the window's size and to delete itself once the screen hides or is destroyed.
 */
#include "windowshade.h"

#include <QEvent>
#include <QPainter>

WindowShade::WindowShade(QWidget *window, QWidget *screen)
    : QWidget(window->window())
{
    setObjectName(QStringLiteral("windowShade"));
    setGeometry(parentWidget()->rect());
    parentWidget()->installEventFilter(this);
    if (screen) {
        connect(screen, &QObject::destroyed, this, &QObject::deleteLater);
        screen->installEventFilter(this);
    }
    show();
    raise();
}

bool WindowShade::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    else if (watched != parentWidget() && event->type() == QEvent::Hide)
        deleteLater();
    // The filter only observes; returning true would keep these events from the window and the
    // screen.
    return false;
}

void WindowShade::place()
{
    setGeometry(parentWidget()->rect());
}

void WindowShade::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, kAlpha));
}

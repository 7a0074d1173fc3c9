#include "taborder.h"

#include <QWidget>

namespace {

bool takesTab(const QWidget *w)
{
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// The area's stops in the order the window's Tab chain has them.
QList<QWidget *> stopsOf(QWidget *area)
{
    QList<QWidget *> stops;
    if (takesTab(area))
        stops << area;
    for (QWidget *w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain())
        if (area->isAncestorOf(w) && takesTab(w))
            stops << w;
    return stops;
}

QWidget *nextStop(QWidget *from)
{
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if (takesTab(w))
            return w;
    return nullptr;
}

} // namespace

void orderTabs(const QList<QWidget *> &areas)
{
    QList<QWidget *> stops;
    for (QWidget *area : areas)
        if (area)
            for (QWidget *stop : stopsOf(area))
                if (!stops.contains(stop))
                    stops << stop;
    if (stops.isEmpty())
        return;
    // They go where the first of them stands in the window's order, after
    // the stop before it (a part made later stands at the end).
    QWidget *window = stops.constFirst()->window();
    QWidget *before = window;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (stops.contains(w))
            break;
        if (takesTab(w))
            before = w;
    }
    stops.prepend(before);
    // Screens ask again on every change: only pairs out of order are moved.
    for (qsizetype i = 1; i < stops.size(); ++i)
        if (nextStop(stops[i - 1]) != stops[i])
            QWidget::setTabOrder(stops[i - 1], stops[i]);
}

bool tabWithin(QWidget *area, bool next)
{
    QList<QWidget *> shown;
    for (QWidget *stop : stopsOf(area))
        if (stop->isVisible() && stop->isEnabled())
            shown << stop;
    if (shown.isEmpty())
        return false;
    QWidget *focus = area->focusWidget();
    qsizetype at = shown.indexOf(focus);
    if (at < 0)
        at = next ? -1 : 0;
    const qsizetype count = shown.size();
    shown[((at + (next ? 1 : -1)) % count + count) % count]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

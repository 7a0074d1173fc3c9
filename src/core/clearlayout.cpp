/*
 * Drains the layout item by item; deleting an item leaves its widget alive.
 */
#include "clearlayout.h"

#include <QLayout>
#include <QWidget>

void clearLayoutLater(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

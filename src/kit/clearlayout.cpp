/*
 * Empties layouts that are to be filled again and sets up scroll areas that hold a column of rows.
 */
#include "clearlayout.h"

#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

void clearLayoutLater(QLayout *layout)
{
    // Taking item 0 moves the rest up, until null ends the loop. Deleting an item does not delete
    // its widget.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QVBoxLayout *scrolledRows(QScrollArea *scroll)
{
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes to the rows' controls; the area scrolls to the one with the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget(scroll);
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    scroll->setWidget(content);
    // setWidget() switches the fill on, so this has to come after it.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return rows;
}

#pragma once

#include <QList>

class QWidget;

// Tab goes through `areas` in this order, and through each area in the
// order its own stops have among themselves (hidden ones keep their place
// for when they show). Widgets made after their screen was built join the
// window's order at its end; a screen that fills itself later calls this
// again.
void orderTabs(const QList<QWidget *> &areas);

// For an overlay that holds the keyboard while it is open (a drawer, the
// command palette): moves the focus to the next (or previous) of `area`'s
// shown stops, from the last back to the first. False when it has none.
bool tabWithin(QWidget *area, bool next);

#pragma once

class QLayout;
class QScrollArea;
class QVBoxLayout;

// Empties a layout that is drawn again from the store. Its widgets are hidden
// at once and deleted later: a click inside one of them may be what led here.
void clearLayoutLater(QLayout *layout);

// The column of rows inside a scroll area, on the area's own background.
QVBoxLayout *scrolledRows(QScrollArea *scroll);

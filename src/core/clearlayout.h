#pragma once

class QLayout;

// Empties a layout that is drawn again from the store. Its widgets are hidden
// at once and deleted later: a click inside one of them may be what led here.
void clearLayoutLater(QLayout *layout);

#pragma once

#include <QAccessible>

class QWidget;

// What a screen reader learns of the widgets that paint themselves: a
// sidebar entry, a chip, a header that opens a menu. Such a widget reads as
// a control of the given role, named by its accessibleName and described by
// its accessibleDescription; its press action is the Space key, which every
// one of them answers.
namespace Accessibility {

void setRole(QWidget *widget, QAccessible::Role role);
// The checked state of a toggle, or the chosen one among entries (a
// sidebar view): read as checked.
void setChecked(QWidget *widget, bool checked);
// A control that folds something open or shut (an account's folders, a group).
void setExpanded(QWidget *widget, bool expanded);
// A notice has come on screen or changed its words: a screen reader reads
// it out (as a notification that shows). The widget reads as a
// notification named by its text (a label: by its own text).
void announce(QWidget *notice, const QString &text);
// A label that tells why something failed is read out each time it shows.
void announceWhenShown(QWidget *label);

} // namespace Accessibility

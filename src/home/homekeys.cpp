/*
 * Decides whether a key press may run a single-key binding of the message list. messageKey turns
 * the event away step by step and asks typingInTextField, which climbs from the focused widget
 * through its parents, so a letter meant for an editable field stays text.
 */
#include "homekeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool editable(const QWidget *widget)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return false;
}

} // namespace

bool typingInTextField()
{
    // The climb covers focus that sits on an inner child of an editable widget; with no focused
    // widget the answer is false.
    for (const QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (editable(widget))
            return true;
    return false;
}

bool messageKey(const QKeyEvent &event, const KeyBindings &bindings)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    if (typingInTextField())
        return false;
    // The keypad modifier is not in the mask, so keypad keys still find their bindings.
    constexpr auto held = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;
    if (event.modifiers() & held)
        return false;
    const auto binding = bindings.constFind(event.key());
    // A key bound to an empty function counts as unbound; calling it would throw.
    if (binding == bindings.constEnd() || !*binding)
        return false;
    (*binding)();
    return true;
}

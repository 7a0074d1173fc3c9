#pragma once

#include <QHash>

#include <functional>

class QKeyEvent;

// Single keys of the message list, by key code.
using KeyBindings = QHash<int, std::function<void()>>;

// True when the widget with the keyboard focus, or one around it, takes typed text.
bool typingInTextField();

// Runs the binding of a key press when no text field has the focus and no
// modifier (Command, Control, Option, Shift) is held; true when it did.
bool messageKey(const QKeyEvent &event, const KeyBindings &bindings);

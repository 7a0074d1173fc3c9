#pragma once

#include <QString>

#include <functional>

class QWidget;

// How long a notice stays: plain results 2 s, failures 4 s, Undo 6 s; an Undo
// notice with an action stays until its action is used, it is closed (it has
// a close button) or it is replaced.
enum class NoticeKind {
    Result,
    Failure,
    Undo,
};

// Shows a transient notice at the bottom of `window`'s top-level window,
// replacing the notice shown there before. With an action label a button runs
// `action` and closes the notice. Returns the notice widget (object name
// "notice"), owned by the window.
QWidget *showNotice(QWidget *window, const QString &text, NoticeKind kind = NoticeKind::Result,
                    const QString &actionLabel = {}, std::function<void()> action = {});

// A notice that stays exactly `lifetimeMs` (an offer that ends at a known
// time), with the look of an Undo notice and no close button.
QWidget *showTimedNotice(QWidget *window, const QString &text, int lifetimeMs, const QString &actionLabel,
                         std::function<void()> action);

// Like showNotice, but waits behind a notice already on screen: this one
// shows once that one has gone (timed out, used or replaced).
void queueNotice(QWidget *window, const QString &text, NoticeKind kind = NoticeKind::Result,
                 const QString &actionLabel = {}, std::function<void()> action = {});

// The notice currently shown in `window`'s top-level window, or null.
QWidget *currentNotice(QWidget *window);

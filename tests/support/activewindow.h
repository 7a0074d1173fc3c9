#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// Makes `window` the active window, as a click on it would, and waits until
// it is: another window's activation may still be on its way (a window
// that just closed, one that was just shown), and window shortcuts only
// reach the active window.
inline bool makeActive(QWidget *window, int timeoutMs = 5000)
{
    return QTest::qWaitFor(
            [window] {
                window->activateWindow();
                return QApplication::activeWindow() == window;
            },
            timeoutMs);
}

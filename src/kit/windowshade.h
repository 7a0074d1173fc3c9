#pragma once

#include <QWidget>

// The shade laid over a window while a modal screen sits on it: black at
// 26 % opacity in both palettes, covering the whole window and following its
// size. It goes with the screen it was made for.
class WindowShade : public QWidget
{
public:
    static constexpr int kAlpha = 66; // 26 % of 255

    // Covers `window`'s top-level window until `screen` is destroyed or hidden.
    WindowShade(QWidget *window, QWidget *screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The window changed size or place.
    virtual void place();
};

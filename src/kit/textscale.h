#pragma once

#include <QString>

class QFont;
class QWidget;

// Text follows the desktop's font size setting. The design's sizes are those
// of the usual desktop text size (10 points here, 13 on macOS); a larger
// setting makes every text and every length that holds text grow with it. A
// smaller one keeps the design's sizes, which are the smallest it reads at.

// How much larger than the design's text the desktop asks for: 1 at the
// usual size, 1.5 at one and a half times it.
qreal textScale();
// A design size (a font's pixels, a text line's height, a text column's
// width) at the desktop's text size.
int textSized(qreal designPixels);
qreal textSizedF(qreal designPixels);
// A dialog's width: the design's, grown with the text, but no wider than
// the window it opens over (less a margin) unless the design's is.
int textWidth(int designWidth, const QWidget *over);
// Every "font-size: Npx" of a style sheet at the desktop's text size.
QString scaledFontSizes(const QString &styleSheet);
// The same, and every "min-height: Npx" too: for sheets whose heights hold a line of text.
QString scaledTextBoxes(const QString &styleSheet);

// Takes the desktop's font (its point or pixel size); true when the scale changed.
bool takeDesktopFont(const QFont &font);

/*
 * Keeps one factor for the whole process, the desktop's font size against the usual one, and
 * applies it to design pixels, widths and style sheet lengths. It is 1 until takeDesktopFont
 * accepts a larger font. Results already handed out do not follow a later change, which that
 * function reports by returning true.
 */
#include "textscale.h"

#include <QFont>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

#ifdef Q_OS_MACOS
constexpr qreal kUsualPoints = 13;
#else
constexpr qreal kUsualPoints = 10;
#endif
// Beyond three times the text no longer fits the window's panes at all.
constexpr qreal kLargest = 3;

qreal s_scale = 1;

} // namespace

qreal textScale()
{
    return s_scale;
}

qreal textSizedF(qreal designPixels)
{
    return designPixels * s_scale;
}

int textSized(qreal designPixels)
{
    return int(std::lround(designPixels * s_scale));
}

int textWidth(int designWidth, const QWidget *over)
{
    const int wanted = textSized(designWidth);
    if (!over || wanted == designWidth)
        return wanted;
    // At scale 1.5 a design width of 400 asks for 600; a window of 500 limits it to 452, while one
    // of 420 would allow 372 and so gets the full 400.
    return std::max(designWidth, std::min(wanted, over->window()->width() - 48));
}

namespace {

// Every "`key` Npx" of a style sheet at the desktop's text size.
QString scaledLengths(const QString &styleSheet, const QString &key)
{
    if (s_scale == 1)
        return styleSheet;
    QString out;
    out.reserve(styleSheet.size());
    qsizetype from = 0;
    while (true) {
        const qsizetype at = styleSheet.indexOf(key, from);
        if (at < 0)
            break;
        qsizetype i = at + key.size();
        while (i < styleSheet.size() && styleSheet.at(i) == u' ')
            ++i;
        qsizetype end = i;
        while (end < styleSheet.size() && (styleSheet.at(end).isDigit() || styleSheet.at(end) == u'.'))
            ++end;
        out += QStringView(styleSheet).sliced(from, i - from);
        bool ok = false;
        const double value = QStringView(styleSheet).sliced(i, end - i).toDouble(&ok);
        // Only numbers directly followed by px change: at 1.5, "font-size: 14px" becomes
        // "font-size: 21.0px", while "12pt" is copied as it is.
        if (ok && QStringView(styleSheet).sliced(end).startsWith(u"px"))
            out += QString::number(textSizedF(value), 'f', 1);
        else
            out += QStringView(styleSheet).sliced(i, end - i);
        from = end;
    }
    out += QStringView(styleSheet).sliced(from);
    return out;
}

} // namespace

QString scaledFontSizes(const QString &styleSheet)
{
    return scaledLengths(styleSheet, QStringLiteral("font-size:"));
}

QString scaledTextBoxes(const QString &styleSheet)
{
    return scaledLengths(scaledFontSizes(styleSheet), QStringLiteral("min-height:"));
}

bool takeDesktopFont(const QFont &font)
{
    qreal points = font.pointSizeF();
    // A font set in pixels has no point size, so it is converted at 96 pixels to the inch: 16 px
    // count as 12 points.
    if (points <= 0 && font.pixelSize() > 0)
        points = font.pixelSize() * 72.0 / 96.0;
    if (points <= 0)
        return false;
    const qreal scale = std::clamp(points / kUsualPoints, qreal(1), kLargest);
    if (qFuzzyCompare(scale, s_scale))
        return false;
    s_scale = scale;
    return true;
}

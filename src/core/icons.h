#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// Small line icons drawn in code, in any colour and at any size.
namespace Icons {

// An envelope with a check mark: mail that has been read.
QPixmap mailRead(int size, const QColor &color, qreal devicePixelRatio = 1.0);
// Two opposed arrows: switching between two things.
QIcon swap(const QColor &color);
// A clock inside a turning arrow: going back to something earlier.
QIcon history(const QColor &color);

} // namespace Icons

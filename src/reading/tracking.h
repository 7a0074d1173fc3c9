#pragma once

#include "htmlscan.h"

#include <QStringView>

// Pictures that tell a sender their mail was opened: ones nobody can see
// (zero or one pixel, hidden) and addresses of the shapes the common mailing
// services use for that.
namespace tracking {

// An <img> tag that shows nothing: a width or height of 0 or 1 by attribute
// or style, display:none, visibility:hidden, opacity:0, or "hidden".
bool isInvisible(const html::Token &image);

// An address of a known open-tracking shape (a tracking host, or a path
// such as /track/open.php, /wf/open, /e/o/…, …/open.gif, …/pixel.png).
bool isTrackerAddress(QStringView url);

} // namespace tracking

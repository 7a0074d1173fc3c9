/*
 * Maps a window width to a layout, where 720 is already Medium and 1080 already Wide.
 */
#include "homelayout.h"

#include <algorithm>
#include <cmath>

HomeLayout homeLayoutFor(int width)
{
    if (width < HomeMetrics::mediumFrom)
        return HomeLayout::Narrow;
    if (width < HomeMetrics::wideFrom)
        return HomeLayout::Medium;
    return HomeLayout::Wide;
}

int listPaneWidth(int width)
{
    // A width of 1200 gives 360; for 1000 the result 300 is raised to 320.
    return std::clamp(int(std::lround(0.3 * width)), 320, 400);
}

#pragma once

// How the home screen arranges its panes for a window width.
enum class HomeLayout {
    Narrow, // one column: the list, or the reader while reading
    Medium, // list and reader; the sidebar lives in the drawer
    Wide,   // sidebar, list and reader
};

namespace HomeMetrics {
constexpr int mediumFrom = 720;
constexpr int wideFrom = 1080;
constexpr int sidebarWidth = 248;
constexpr int drawerWidth = 280;
constexpr int topBarHeight = 50;
} // namespace HomeMetrics

HomeLayout homeLayoutFor(int width);
// The list pane takes 30 % of the width, kept between 320 and 400.
int listPaneWidth(int width);

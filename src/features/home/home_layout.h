#pragma once

#include <QSize>

namespace tavrik::ui {

// How the home screen's body is arranged for the size it is given.
struct HomeBodyLayout {
    enum class Inner { mainOnly, sideBySide, stacked };
    static constexpr int wideAbove = 760;
    static constexpr int minHeight = 360;
    static constexpr double stackedMainShare = 0.47;

    Inner inner = Inner::mainOnly;
    // Below the least height the whole body scrolls, laid out at that height.
    bool scrolls = false;
    int contentHeight = 0;
    // The main section's height in the stacked arrangement.
    int mainHeight = 0;
};

HomeBodyLayout homeBodyLayout(QSize body, bool showLists);

} // namespace tavrik::ui

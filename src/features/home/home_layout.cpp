/*
 * Works out from the body's size, without touching widgets, how the home sections are placed and
 * whether the body scrolls.
 */
#include "features/home/home_layout.h"

#include <algorithm>
#include <cmath>

namespace tavrik::ui {

HomeBodyLayout homeBodyLayout(QSize body, bool showLists)
{
    HomeBodyLayout layout;
    layout.scrolls = body.height() < HomeBodyLayout::minHeight;
    layout.contentHeight = std::max(body.height(), HomeBodyLayout::minHeight);
    if (!showLists)
        layout.inner = HomeBodyLayout::Inner::mainOnly;
    else if (body.width() > HomeBodyLayout::wideAbove)
        layout.inner = HomeBodyLayout::Inner::sideBySide;
    else
        layout.inner = HomeBodyLayout::Inner::stacked;
    // A body of 700 by 300 is laid out 360 high, and the main section gets 0.47 of that: 169.2,
    // rounded to 169.
    if (layout.inner == HomeBodyLayout::Inner::stacked)
        layout.mainHeight = int(std::lround(HomeBodyLayout::stackedMainShare * layout.contentHeight));
    return layout;
}

} // namespace tavrik::ui

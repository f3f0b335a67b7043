#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace tavrik::ui {

// Where the main window stands: its normal (not maximised) geometry and whether it is maximised.
struct WindowPlacement {
    QRect geometry;
    bool maximised = false;

    bool operator==(const WindowPlacement&) const = default;
};

// "x,y,width,height,maximised" with maximised 1 or 0; decoding refuses anything else.
QString encodePlacement(const WindowPlacement& placement);
std::optional<WindowPlacement> decodePlacement(const QString& text);

// The window's size on a screen's available area: the preferred size, shrunk where the screen is
// smaller, with room left for the window manager's frame, centred. Never below the minimum.
QRect fittedGeometry(const QSize& preferred, const QSize& minimum, const QRect& available);

// A remembered geometry on the screens there are now. It stays where it was when its title bar lies on
// one of the screens (shrunk and moved inside that screen where it overhangs); otherwise it is fitted
// to the first screen, as at a first start.
QRect restoredGeometry(const QRect& saved, const QSize& minimum, const QList<QRect>& availableScreens);

} // namespace tavrik::ui

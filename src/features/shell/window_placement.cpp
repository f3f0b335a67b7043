/*
 * Turns a window placement into text and back, and works out where a window can stand on the
 * screens at hand. Sizes are settled before positions, and the minimum size wins over the room a
 * screen offers. Both geometry functions end in shrunkInto(), except that a saved rectangle comes
 * back unchanged when there are no screens.
 */
#include "features/shell/window_placement.h"

#include <QStringList>

#include <algorithm>

namespace tavrik::ui {

namespace {

// Room for the window manager's borders and title bar, which the window's own geometry leaves out.
constexpr int frameSide = 16;
constexpr int frameTop = 40;
// How much of the top edge must lie on a screen for the title bar to be reachable.
constexpr int reachableTitle = 120;
constexpr int titleBarHeight = 32;

QRect usableArea(const QRect& available)
{
    return available.adjusted(frameSide, frameTop, -frameSide, -frameSide);
}

QRect shrunkInto(const QRect& geometry, const QSize& minimum, const QRect& area)
{
    const QSize size(std::max(minimum.width(), std::min(geometry.width(), area.width())),
                     std::max(minimum.height(), std::min(geometry.height(), area.height())));
    // std::clamp needs ordered bounds, so the upper one is raised to the lower where the minimum
    // size exceeds the area; the window then starts at the area's edge and overhangs on the far
    // side. With an area from 16 to 1349 and a width of 1280, x may run from 16 to 70.
    const int x =
        std::clamp(geometry.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    const int y =
        std::clamp(geometry.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

} // namespace

QString encodePlacement(const WindowPlacement& placement)
{
    const QRect& g = placement.geometry;
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height())
        .arg(placement.maximised ? 1 : 0);
}

std::optional<WindowPlacement> decodePlacement(const QString& text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 5)
        return std::nullopt;
    int values[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Negative x and y pass, since a screen can lie left of or above the primary one.
    if (values[2] <= 0 || values[3] <= 0 || (values[4] != 0 && values[4] != 1))
        return std::nullopt;
    return WindowPlacement{QRect(values[0], values[1], values[2], values[3]), values[4] == 1};
}

QRect fittedGeometry(const QSize& preferred, const QSize& minimum, const QRect& available)
{
    const QRect area = usableArea(available);
    const QSize size(std::max(minimum.width(), std::min(preferred.width(), area.width())),
                     std::max(minimum.height(), std::min(preferred.height(), area.height())));
    QRect geometry(QPoint(0, 0), size);
    geometry.moveCenter(area.center());
    return shrunkInto(geometry, minimum, area);
}

QRect restoredGeometry(const QRect& saved, const QSize& minimum, const QList<QRect>& availableScreens)
{
    if (availableScreens.isEmpty())
        return saved;
    // The strip starts above the geometry, which excludes the title bar: a saved top of 100 gives
    // rows 76 to 107.
    const QRect titleBar(saved.left(), saved.top() - frameTop + frameSide, saved.width(), titleBarHeight);
    for (const QRect& screen : availableScreens) {
        const QRect shown = screen.intersected(titleBar);
        // A window narrower than 120 must show its whole width. The first screen in the list that
        // qualifies wins, even if another shows more of the window.
        if (shown.width() >= std::min(reachableTitle, saved.width()) && shown.height() > 0)
            return shrunkInto(saved, minimum, screen.adjusted(0, titleBarHeight, 0, 0));
    }
    return fittedGeometry(saved.size(), minimum, availableScreens.first());
}

} // namespace tavrik::ui

/*
 * Writes a window's rectangle as JSON and reads it back, and brings a rectangle whose top strip is
 * out of reach onto the first screen. Text that does not hold four numbers with a positive size
 * yields no rectangle.
 */
#include "windows/sticky_bounds.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tavrik::windows {

namespace {

// Enough of the bar to take hold of it.
constexpr int minimumVisible = 48;
// The same number as StickyBar::height; the two have to change together.
constexpr int barHeight = 36;

} // namespace

QString encodeStickyBounds(const QRectF& bounds)
{
    nlohmann::ordered_json wire;
    wire["x"] = double(bounds.x());
    wire["y"] = double(bounds.y());
    wire["w"] = double(bounds.width());
    wire["h"] = double(bounds.height());
    return QString::fromStdString(wire.dump());
}

std::optional<QRectF> decodeStickyBounds(const QString& text)
{
    // With exceptions turned off, broken text gives a discarded value, which is not an object and
    // so ends at the next check.
    const auto wire = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!wire.is_object())
        return std::nullopt;
    double values[4];
    const char* names[4] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i) {
        const auto found = wire.find(names[i]);
        if (found == wire.end() || !found->is_number())
            return std::nullopt;
        values[i] = found->get<double>();
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRectF(values[0], values[1], values[2], values[3]);
}

QRect keptOnScreen(const QRect& bounds, const QList<QRect>& screens)
{
    // The bar must stay within reach: that is where the window is taken to move it.
    const QRect bar(bounds.left(), bounds.top(), bounds.width(), barHeight);
    for (const QRect& screen : screens) {
        const QRect shown = screen.intersected(bar);
        // One screen alone must show at least 48 by 18 pixels of the bar; parts on several screens
        // are not added up.
        if (shown.width() >= minimumVisible && shown.height() >= barHeight / 2)
            return bounds;
    }
    if (screens.isEmpty())
        return bounds;
    const QRect& screen = screens.first();
    // Cutting the size down first keeps each upper limit below from falling under its lower one,
    // as std::clamp requires. On a screen 1920 wide starting at 0, a window 300 wide at x 1880
    // shows only 40 pixels and moves to 1919 - 300 + 1 = 1620.
    QRect kept(bounds.topLeft(), bounds.size().boundedTo(screen.size()));
    kept.moveLeft(std::clamp(kept.left(), screen.left(), screen.right() - kept.width() + 1));
    kept.moveTop(std::clamp(kept.top(), screen.top(), screen.bottom() - kept.height() + 1));
    return kept;
}

} // namespace tavrik::windows

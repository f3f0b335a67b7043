#pragma once

#include <QColor>
#include <QPixmap>

namespace tavrik::ui::resultIcons {

// Outline shapes for shapePixmap (features/shared/icons.h) of the search and archive rows; the folder
// of project rows is the list pages' (features/shared/list_icons.h).
inline constexpr const char* note =
    R"(<path d="M6 3.5h8.5l4 4V20a.5.5 0 0 1-.5.5H6a.5.5 0 0 1-.5-.5V4a.5.5 0 0 1 .5-.5z"/><path d="M8.5 11h7M8.5 14.5h7M8.5 18h4"/>)";
inline constexpr const char* microphone =
    R"(<rect x="9" y="3" width="6" height="11" rx="3"/><path d="M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21M9 21h6"/>)";
inline constexpr const char* videoCamera =
    R"(<rect x="3" y="6.5" width="12.5" height="11" rx="2"/><path d="M15.5 10.5l5-3v9l-5-3z"/>)";
inline constexpr const char* checklist =
    R"(<path d="M4 6.5l2 2 3.5-3.5M4 14.5l2 2 3.5-3.5M12.5 7h8M12.5 15h8"/>)";
inline constexpr const char* checkCircle =
    R"(<circle cx="12" cy="12" r="9.5" fill="C"/><path d="M7.5 12.3l3 3 6-6.3" stroke="B"/>)";

// The shape in that colour, drawn once per shape, colour, size and pixel ratio and then kept.
QPixmap cachedShape(const char* shape, const QColor& color, int size, qreal devicePixelRatio);

} // namespace tavrik::ui::resultIcons

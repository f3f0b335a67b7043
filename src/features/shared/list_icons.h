/*
 * Holds SVG fragments without an svg element or a stroke colour, since shapePixmap() adds both
 * around them. Coordinates must stay within its 24 by 24 view box, and an attribute value of
 * exactly "C", as in the star's fill, is replaced by the icon colour.
 */
#pragma once

namespace tavrik::ui::listIcons {

// Outline shapes for shapeIcon (features/shared/icons.h) of the list pages, the note page and the
// search rows.
inline constexpr const char* star =
    R"(<path d="M12 3.5l2.6 5.3 5.9.9-4.3 4.1 1 5.8L12 16.9l-5.2 2.7 1-5.8-4.3-4.1 5.9-.9z" fill="C"/>)";
inline constexpr const char* folder =
    R"(<path d="M3 6.5a1 1 0 0 1 1-1h5l2 2h9a1 1 0 0 1 1 1V18a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1z"/>)";
inline constexpr const char* sortOpenFirst = R"(<path d="M4 7h10M4 12h7M4 17h4M17 5v14M14 16l3 3 3-3"/>)";
inline constexpr const char* download = R"(<path d="M12 4v11M7 10l5 5 5-5M5 20h14"/>)";
inline constexpr const char* eye =
    R"(<path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="3"/>)";
// Repeats both elements of the eye and adds a slash, so the two shapes need to change together.
inline constexpr const char* eyeOff =
    R"(<path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="3"/><path d="M4 4l16 16"/>)";
inline constexpr const char* add = R"(<path d="M12 5v14M5 12h14"/>)";

} // namespace tavrik::ui::listIcons

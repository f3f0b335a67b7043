/*
 * Holds SVG fragments without an enclosing svg element, drawn with coordinates between 0 and 24.
 * The letter C in a fill attribute is no SVG colour, so the strings go through shapeIcon, which is
 * given the colour and the size.
 */
#pragma once

namespace tavrik::ui::projectIcons {

// Outline shapes for shapeIcon (features/shared/icons.h) that only the project screens use.
inline constexpr const char* dragHandle =
    R"(<g fill="C" stroke="none"><circle cx="9" cy="6" r="1.6"/><circle cx="15" cy="6" r="1.6"/><circle cx="9" cy="12" r="1.6"/><circle cx="15" cy="12" r="1.6"/><circle cx="9" cy="18" r="1.6"/><circle cx="15" cy="18" r="1.6"/></g>)";
// The second subpath, the needle, is a bare line without area, so the fill shows on the head
// alone.
inline constexpr const char* pin = R"(<path d="M9 3h6l-1 6 3 3v2H7v-2l3-3zM12 14v7" fill="C"/>)";
// Without a stroke the dots keep their drawn radius of 1.8.
inline constexpr const char* moreVert =
    R"(<g fill="C" stroke="none"><circle cx="12" cy="5.5" r="1.8"/><circle cx="12" cy="12" r="1.8"/><circle cx="12" cy="18.5" r="1.8"/></g>)";
// The cloth ends at x 6, on the pole, whose line closes the outline.
inline constexpr const char* flag = R"(<path d="M6 21V4M6 4h11l-2 4 2 4H6"/>)";
// The path of flag, closed and filled, so both line up.
inline constexpr const char* flagFilled = R"(<path d="M6 21V4M6 4h11l-2 4 2 4H6z" fill="C"/>)";
inline constexpr const char* calendarDay =
    R"(<rect x="4" y="5.5" width="16" height="14.5" rx="2"/><path d="M4 10h16M8 3.5v4M16 3.5v4"/><rect x="8" y="13" width="3" height="3" fill="C"/>)";
// Has the same frame as calendarDay, so a button that swaps the two does not jump.
inline constexpr const char* calendarCheck =
    R"(<rect x="4" y="5.5" width="16" height="14.5" rx="2"/><path d="M4 10h16M8 3.5v4M16 3.5v4M9 15l2 2 4-4"/>)";
inline constexpr const char* tick = R"(<path d="M5 12.5l4.5 4.5L19 7.5"/>)";
inline constexpr const char* circle = R"(<circle cx="12" cy="12" r="8"/>)";
// The ring equals that of circle and radioOn: centre 12,12 and radius 8.
inline constexpr const char* circleTick =
    R"(<circle cx="12" cy="12" r="8"/><path d="M8.5 12.2l2.4 2.4 4.6-4.8"/>)";
inline constexpr const char* radioOn =
    R"(<circle cx="12" cy="12" r="8"/><circle cx="12" cy="12" r="4" fill="C"/>)";
inline constexpr const char* arrowDown = R"(<path d="M7 10l5 5 5-5"/>)";
inline constexpr const char* star =
    R"(<path d="M12 3.5l2.6 5.3 5.9.9-4.3 4.1 1 5.8L12 16.9l-5.2 2.7 1-5.8-4.3-4.1 5.9-.9z"/>)";
// The outline is that of star, so switching between them changes the fill alone.
inline constexpr const char* starFilled =
    R"(<path d="M12 3.5l2.6 5.3 5.9.9-4.3 4.1 1 5.8L12 16.9l-5.2 2.7 1-5.8-4.3-4.1 5.9-.9z" fill="C"/>)";
inline constexpr const char* link =
    R"(<path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1"/>)";
inline constexpr const char* note = R"(<path d="M5 4h14v10l-6 6H5zM13 20v-6h6"/>)";
// The lens is left open at x 16, where the right edge of the body, 3 + 13, closes it.
inline constexpr const char* videocam =
    R"(<rect x="3" y="6.5" width="13" height="11" rx="2"/><path d="M16 10.5l5-3v9l-5-3"/>)";
inline constexpr const char* personAdd =
    R"(<circle cx="10" cy="8" r="3.5"/><path d="M3.5 19.5c.8-3.4 3.4-5 6.5-5s5.7 1.6 6.5 5M19 8v6M16 11h6"/>)";
inline constexpr const char* assignment =
    R"(<rect x="5" y="4.5" width="14" height="16" rx="2"/><path d="M9 4.5V3h6v1.5M8.5 12.5l2.2 2.2 4.8-4.8"/>)";
inline constexpr const char* edit = R"(<path d="M4 20h4L19 9l-4-4L4 16zM13.5 6.5l4 4"/>)";
inline constexpr const char* folderMove =
    R"(<path d="M3 6.5a1 1 0 0 1 1-1h5l2 2h9a1 1 0 0 1 1 1V18a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1zM10 13h6M13.5 10.5L16 13l-2.5 2.5"/>)";
inline constexpr const char* bin = R"(<path d="M5 7h14M10 7V4.5h4V7M7 7l1 13h8l1-13"/>)";
inline constexpr const char* hash = R"(<path d="M9 4L7 20M17 4l-2 16M4.5 9h15M4 15h15"/>)";

} // namespace tavrik::ui::projectIcons

/*
 * Holds the meeting views' icons as SVG elements without an enclosing svg tag or a colour; the
 * caller gives colour and size when drawing them.
 */
#pragma once

// The meetings' own outline shapes on the 24-unit grid of shapePixmap.
namespace tavrik::ui::meeting_icons {

inline constexpr const char* clock = R"(<circle cx="12" cy="12" r="8.5"/><path d="M12 7.5V12l3 2"/>)";
inline constexpr const char* timer =
    R"(<circle cx="12" cy="13.5" r="7"/><path d="M12 10v3.5l2 1.5M10 3h4M12 3v3.5"/>)";
// Adjacent literals join into one string with nothing between them, so each break must fall where
// the markup needs no space.
inline constexpr const char* people =
    R"(<circle cx="9" cy="8.5" r="3.2"/><path d="M3 19c.6-3.4 3-5.2 6-5.2s5.4 1.8 6 5.2"/>)"
    R"(<path d="M15.5 5.6a3 3 0 0 1 0 5.8M17.5 14.2c1.8.7 3 2.3 3.4 4.8"/>)";
inline constexpr const char* pin = R"(<path d="M9 4h6M10 4v5l-3 4h10l-3-4V4M12 13v7"/>)";
inline constexpr const char* folderOff =
    R"(<path d="M4 7v10.5c0 .8.7 1.5 1.5 1.5h13M20 16V8.5c0-.8-.7-1.5-1.5-1.5h-6.5l-2-2H7M3 3l18 18"/>)";
inline constexpr const char* folder = R"(<path d="M4 6.5C4 5.7 4.7 5 5.5 5H10l2 2h6.5c.8 0 1.5.7 1.5 1.5v9)"
                                      R"(c0 .8-.7 1.5-1.5 1.5h-13C4.7 19 4 18.3 4 17.5z"/>)";
inline constexpr const char* dropDown = R"(<path d="M8 10l4 4 4-4"/>)";
// Points down and is centred on the grid, so the group header's half turn makes it point up in the
// same place.
inline constexpr const char* expand = R"(<path d="M6 9l6 6 6-6"/>)";

} // namespace tavrik::ui::meeting_icons

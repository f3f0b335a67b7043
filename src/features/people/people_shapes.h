/*
 * Holds the inner markup of SVG icons as compile-time strings, without the enclosing svg element.
 * No shape sets a stroke, fill or line width, so these have to come from the code that renders it;
 * the people view passes a shape to shapePixmap with a colour and a size. Coordinates have to stay
 * within 0 to 24, with some room for the stroke.
 */
#pragma once

// Outline shapes of the people and sharing views on the 24-unit grid of shapeIcon.
namespace tavrik::ui::peopleShape {

inline constexpr const char* person =
    R"(<circle cx="12" cy="8" r="4"/><path d="M4 21c0-4.4 3.6-7 8-7s8 2.6 8 7"/>)";
// The figure sits 2 units further left than in person, which makes room for the plus centred at
// 19,10.
inline constexpr const char* personAdd =
    R"(<circle cx="10" cy="8" r="4"/><path d="M2.5 21c0-4.4 3.4-7 7.5-7s7.5 2.6 7.5 7M19 7v6M16 10h6"/>)";
// Same figure as personAdd with only the plus's horizontal bar, so the two can be swapped without
// a jump.
inline constexpr const char* personRemove =
    R"(<circle cx="10" cy="8" r="4"/><path d="M2.5 21c0-4.4 3.4-7 7.5-7s7.5 2.6 7.5 7M16 10h6"/>)";
// The envelope's outline stops at x 14 on top and y 11 on the right, leaving the corner open for
// the dot.
inline constexpr const char* mailUnread =
    R"(<path d="M14 5H4.5A1.5 1.5 0 0 0 3 6.5v11A1.5 1.5 0 0 0 4.5 19h15a1.5 1.5 0 0 0 1.5-1.5V11"/><path d="M3.5 7l8.5 6 3.5-2.5"/><circle cx="19" cy="6" r="2.5"/>)";
inline constexpr const char* send = R"(<path d="M4 4l17 8-17 8 3-8zM7 12h8"/>)";
inline constexpr const char* people =
    R"(<circle cx="9" cy="8" r="3.5"/><path d="M2.5 20c0-3.8 2.9-6 6.5-6s6.5 2.2 6.5 6"/><path d="M15.5 4.7a3.5 3.5 0 0 1 0 6.6M18 14.4c2.1.8 3.5 2.8 3.5 5.6"/>)";
inline constexpr const char* building =
    R"(<path d="M4 21V4.5A1.5 1.5 0 0 1 5.5 3h8A1.5 1.5 0 0 1 15 4.5V21M15 9h3.5A1.5 1.5 0 0 1 20 10.5V21M2.5 21h19M8 7h3M8 11h3M8 15h3"/>)";
inline constexpr const char* folder =
    R"(<path d="M3 6.5A1.5 1.5 0 0 1 4.5 5H9l2 2.5h8.5A1.5 1.5 0 0 1 21 9v9.5a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18.5z"/>)";
// Repeats the outline of folder around a small figure; a change to one outline belongs in both.
inline constexpr const char* sharedFolder =
    R"(<path d="M3 6.5A1.5 1.5 0 0 1 4.5 5H9l2 2.5h8.5A1.5 1.5 0 0 1 21 9v9.5a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18.5z"/><circle cx="12" cy="12" r="2"/><path d="M8.5 17.5c.5-1.6 1.8-2.5 3.5-2.5s3 .9 3.5 2.5"/>)";
inline constexpr const char* checklist =
    R"(<path d="M3.5 6l1.5 1.5L8 4.5M3.5 13l1.5 1.5L8 11.5M11 6h9.5M11 13h9.5M11 19.5h9.5M4 19.5h3"/>)";
// The joining lines begin and end on the circles' rims, as the circles are hollow and would show a
// line running to their centres.
inline constexpr const char* share =
    R"(<circle cx="18" cy="5.5" r="2.5"/><circle cx="6" cy="12" r="2.5"/><circle cx="18" cy="18.5" r="2.5"/><path d="M8.2 10.8l7.6-4.1M8.2 13.2l7.6 4.1"/>)";
inline constexpr const char* admin =
    R"(<path d="M12 3l7.5 3v5.5c0 4.6-3.2 8.3-7.5 9.5-4.3-1.2-7.5-4.9-7.5-9.5V6z"/><path d="M9 12l2 2 4-4"/>)";
inline constexpr const char* eye =
    R"(<path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="3"/>)";
inline constexpr const char* sort = R"(<path d="M4 7h16M7 12h10M10 17h4"/>)";
inline constexpr const char* bin =
    R"(<path d="M4 6.5h16M9.5 6.5V4.5h5v2M6 6.5l1 13a1.5 1.5 0 0 0 1.5 1.5h7a1.5 1.5 0 0 0 1.5-1.5l1-13M10 10.5v6M14 10.5v6"/>)";
inline constexpr const char* checkCircle =
    R"(<circle cx="12" cy="12" r="9"/><path d="M8 12.5l2.7 2.7L16.5 9.5"/>)";
inline constexpr const char* lines = R"(<path d="M4 6h16M4 10h16M4 14h16M4 18h10"/>)";
inline constexpr const char* megaphone =
    R"(<path d="M3.5 10v4a1 1 0 0 0 1 1H7l8 4.5V4.5L7 9H4.5a1 1 0 0 0-1 1zM7 15l1.5 5M18.5 9.5a3.5 3.5 0 0 1 0 5"/>)";
inline constexpr const char* pencil =
    R"(<path d="M4 20l1-4.5L16 4.5a2.1 2.1 0 0 1 3 3L8 18.5zM14 6.5l3 3"/>)";
inline constexpr const char* flag = R"(<path d="M5.5 21V4M5.5 4.5h11l-2.5 4 2.5 4h-11"/>)";
inline constexpr const char* warning = R"(<path d="M12 3.5L2.5 20h19zM12 10v4.5M12 17v.5"/>)";
inline constexpr const char* chevronUp = R"(<path d="M6 15l6-6 6 6"/>)";
inline constexpr const char* chevronDown = R"(<path d="M6 9l6 6 6-6"/>)";
inline constexpr const char* chevronEnd = R"(<path d="M9.5 6l6 6-6 6"/>)";
inline constexpr const char* chevronStart = R"(<path d="M14.5 6l-6 6 6 6"/>)";

} // namespace tavrik::ui::peopleShape

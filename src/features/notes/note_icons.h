#pragma once

namespace tavrik::ui::noteIcons {

// Outline shapes for shapeIcon (features/shared/icons.h) that only the note page uses.
inline constexpr const char* pencil = R"(<path d="M4 20h4L19 9l-4-4L4 16z"/><path d="M13.5 6.5l4 4"/>)";
inline constexpr const char* alarm =
    R"(<circle cx="12" cy="13" r="7"/><path d="M12 9.5V13l2.5 2M4 5.5l3-2.5M20 5.5l-3-2.5"/>)";
inline constexpr const char* alarmAdd =
    R"(<circle cx="12" cy="13" r="7"/><path d="M12 10v6M9 13h6M4 5.5l3-2.5M20 5.5l-3-2.5"/>)";
inline constexpr const char* alarmRinging =
    R"(<circle cx="12" cy="13" r="7" fill="C"/><path d="M12 9.5V13l2.5 2" stroke="B"/><path d="M3 8l3.5-4M21 8l-3.5-4"/>)";

} // namespace tavrik::ui::noteIcons

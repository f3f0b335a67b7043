#pragma once

// The voice views' own outline shapes, for shapePixmap and shapeIcon.
namespace tavrik::ui::voiceIcons {

// The same microphone as the shared Icon::microphone, for buttons drawn from a shape.
inline constexpr const char* microphone =
    R"(<rect x="9" y="3" width="6" height="11" rx="3"/><path d="M5 11a7 7 0 0 0 14 0M12 18v3M8 21h8"/>)";
inline constexpr const char* stop = R"(<rect x="6.5" y="6.5" width="11" height="11" rx="1.5" fill="C"/>)";
inline constexpr const char* bin = R"(<path d="M4 7h16M10 11v6M14 11v6M6 7l1 13h10l1-13M9 7V4h6v3"/>)";
inline constexpr const char* sparkle =
    R"(<path d="M12 3l2 5 5 2-5 2-2 5-2-5-5-2 5-2zM19 16l.8 2 2 .8-2 .8-.8 2-.8-2-2-.8 2-.8z"/>)";
inline constexpr const char* cloudUpload =
    R"(<path d="M7 18a4 4 0 0 1-.5-8 6 6 0 0 1 11.5 1.5A3.5 3.5 0 0 1 17.5 18M12 12v8M9 15l3-3 3 3"/>)";
inline constexpr const char* openFolder = R"(<path d="M3 7V5h6l2 2h8v3M3 7v12h15l3-9H6l-3 9"/>)";

} // namespace tavrik::ui::voiceIcons

#pragma once

#include <chrono>

namespace tavrik::ui {

// How long a press is held before it counts as a long press, on task rows and cards alike.
inline constexpr std::chrono::milliseconds longPressDelay{500};

} // namespace tavrik::ui

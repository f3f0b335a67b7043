#pragma once

namespace tavrik::overlay {

// The argument that starts the program as the floating bubble alone.
inline constexpr const char* floatingBubbleArgument = "--floating-bubble";

// Runs the floating bubble until it is closed: its own container over the user's store, a window that
// floats over the desktop, and a "refresh" for it whenever the store has been written.
int overlayMain();

} // namespace tavrik::overlay

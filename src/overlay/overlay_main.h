#pragma once

#include <QString>

namespace tavrik {
struct ProviderOverrides;
}

namespace tavrik::overlay {

// The argument that starts the program as the floating bubble alone.
inline constexpr const char* floatingBubbleArgument = "--floating-bubble";

// Runs the floating bubble until it is closed: its own container over the user's store, a window that
// floats over the desktop, and a "refresh" for it whenever the store has been written.
int overlayMain();

// The bubble's container syncs only while no main window runs on the profile kept in that folder: the
// main window syncs for both. Unguarded when the main window's lock cannot be named.
void syncOnlyAlone(ProviderOverrides& overrides, const QString& profileFolder);

} // namespace tavrik::overlay

#pragma once

#include <QString>

namespace tavrik {
struct ProviderOverrides;
}

namespace tavrik::overlay {

// The argument that starts the program as the floating bubble alone.
inline constexpr const char* floatingBubbleArgument = "--floating-bubble";

// Runs the floating bubble until it is closed: its own container over the user's store, a window that
// floats over the desktop, and a "refresh" for it whenever the store has been written. Ends at once when
// another program runs the profile's bubble.
int overlayMain();

// Starts the program as the floating bubble over the same profile, apart from this one, which may end
// before it; the bubble itself ends at once when the profile's bubble already runs. False when the
// program cannot be started.
bool startBubbleProgram(const QString& program);

// The bubble's container syncs only in its turn among the programs over the profile kept in that folder:
// never beside the main window, and of several bubbles only the one that holds the profile's sync lock.
// Unguarded when the locks cannot be named.
void syncOnlyInTurn(ProviderOverrides& overrides, const QString& profileFolder);

} // namespace tavrik::overlay

#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::overlay {

// Turns the floating bubble on or off from the application menu. Only a phone lets a window float over
// other applications, so here it only says why nothing happens.
class OverlayController final {
public:
    // The message to show the user, in the catalogue's language; none when there is nothing to say. Here
    // it is always the message that the bubble is for Android only.
    static QFuture<std::optional<QString>> toggle(const AppLocalizations& l10n);
};

} // namespace tavrik::overlay

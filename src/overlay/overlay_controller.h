#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {
class DesktopWindows;
}

namespace tavrik::overlay {

// Turns the floating bubble on from the application menu. The bubble runs apart from the main window, one
// per profile, so choosing it again while it runs starts no second one.
class OverlayController final {
public:
    // The message to show the user, in the catalogue's language; none when the bubble was started. Without
    // the main window's desktop there is nothing to start it with.
    static QFuture<std::optional<QString>> toggle(const AppLocalizations& l10n, ui::DesktopWindows* desktop);
};

} // namespace tavrik::overlay

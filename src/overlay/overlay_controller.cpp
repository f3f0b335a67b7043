/*
 * Asks the given desktop to start the bubble and wraps the outcome in an already finished future;
 * a null desktop gives the same failure message as a start that failed.
 */
#include "overlay/overlay_controller.h"

#include "core/desktop_windows.h"
#include "l10n/gen/app_localizations.h"

namespace tavrik::overlay {

QFuture<std::optional<QString>> OverlayController::toggle(const AppLocalizations& l10n,
                                                          ui::DesktopWindows* desktop)
{
    const bool started = desktop && desktop->startFloatingBubble();
    return QtFuture::makeReadyFuture(started ? std::nullopt
                                             : std::optional<QString>(l10n.overlayStartFailed()));
}

} // namespace tavrik::overlay

#include "overlay/overlay_controller.h"

#include "l10n/gen/app_localizations.h"

namespace tavrik::overlay {

QFuture<std::optional<QString>> OverlayController::toggle(const AppLocalizations& l10n)
{
    return QtFuture::makeReadyFuture(std::optional<QString>(l10n.overlayAndroidOnly()));
}

} // namespace tavrik::overlay

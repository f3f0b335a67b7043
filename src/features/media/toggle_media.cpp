/*
 * Plays or pauses a media item on behalf of a widget. A missing sound output is shown as a toast,
 * while other standard exceptions go only to the debug log.
 */
#include "features/media/toggle_media.h"

#include "core/app_services.h"
#include "features/media/media_player.h"
#include "features/shared/toast.h"
#include "platform/continue_on.h"

#include <QDebug>
#include <QWidget>

namespace tavrik::ui {

void toggleMedia(AppServices& appServices, QWidget* context, const QString& mediaId, const QString& url,
                 const std::optional<QString>& title)
{
    // The failure handler runs after this function has returned, so it holds pointers, and the
    // services must still exist by then.
    AppServices* services = &appServices;
    continueOn(
        context, appServices.mediaPlayer().toggle(mediaId, url, title), [] {},
        [services, context](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const NoAudioOutput&) {
                Toast::show(context, services->localizationProvider.read().l10n().mediaNoAudioOutput(), {},
                            Toast::defaultDuration, &services->timers());
            } catch (const std::exception& failure) {
                // A failed download or load leaves the button as it was; there is nothing to add.
                qDebug().noquote() << "media: not played:" << failure.what();
            }
        });
}

} // namespace tavrik::ui

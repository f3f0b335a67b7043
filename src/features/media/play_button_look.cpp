/*
 * Works out how a media item's play button looks from the player and the stored item. Nothing is
 * kept, so callers ask again after a change.
 */
#include "features/media/play_button_look.h"

#include "core/theme/app_colors.h"
#include "features/media/media_player.h"

namespace tavrik::ui {

QColor PlayButtonLook::color() const
{
    if (current)
        return AppColors::current().accent;
    // The colour of the application's disabled texts, on a row as on a button.
    return enabled ? AppColors::neutral500() : AppColors::neutral400();
}

std::optional<QString> playableUrl(const std::optional<db::MediaItem>& item)
{
    if (item && item->url && !item->url->isEmpty())
        return item->url;
    return std::nullopt;
}

PlayButtonLook playButtonLook(const MediaPlayer& player, const QString& mediaId,
                              const std::optional<db::MediaItem>& item)
{
    // With nothing current the optional is empty and equals no id, not even an empty one.
    const bool current = player.currentId() == mediaId;
    const AudioState state = player.state();
    // The state belongs to the player's current item, so it counts only for that one.
    return {.enabled = playableUrl(item).has_value(),
            .current = current,
            .playing = current && state.playing && state.processing != AudioProcessing::completed};
}

} // namespace tavrik::ui

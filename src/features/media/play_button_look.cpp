#include "features/media/play_button_look.h"

#include "core/theme/app_colors.h"
#include "features/media/media_player.h"

namespace tavrik::ui {

QColor PlayButtonLook::color() const
{
    return current ? AppColors::current().accent : AppColors::neutral500();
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
    const bool current = player.currentId() == mediaId;
    const AudioState state = player.state();
    return {.enabled = playableUrl(item).has_value(),
            .current = current,
            .playing = current && state.playing && state.processing != AudioProcessing::completed};
}

} // namespace tavrik::ui

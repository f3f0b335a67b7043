/*
 * Keeps a tool button in step with one media item and the shared player. Changes of the item, the
 * player, the language or the theme lead to refresh(), which works out the look anew from the
 * current data instead of tracking differences. It also stores the playable address, which onTap()
 * later hands to toggleMedia(), so the tap acts on what the button last showed.
 */
#include "features/media/media_play_button.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"
#include "features/media/media_icons.h"
#include "features/media/toggle_media.h"

namespace tavrik::ui {

MediaPlayButton::MediaPlayButton(AppServices& appServices, const QString& mediaId, int size,
                                 std::optional<QString> title, QWidget* parent)
    : QToolButton(parent)
    , m_appServices(appServices)
    , m_mediaId(mediaId)
    , m_size(size)
    , m_title(std::move(title))
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(size, size));
    MediaPlayer& player = appServices.mediaPlayer();
    auto& item = appServices.mediaItemProvider(mediaId);
    connect(&item, &ProviderNotifier::changed, this, &MediaPlayButton::refresh);
    // Not filtered by item: the button that has just stopped being current must redraw too.
    connect(&player, &MediaPlayer::currentIdChanged, this, &MediaPlayButton::refresh);
    // State changes concern the current item only, so the other buttons skip the work.
    connect(&player, &MediaPlayer::stateChanged, this, [this] {
        if (isCurrent())
            refresh();
    });
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &MediaPlayButton::refresh);
    connect(&ThemeChanges::instance(), &ThemeChanges::changed, this, &MediaPlayButton::refresh);
    connect(this, &QToolButton::clicked, this, &MediaPlayButton::onTap);
    // The signals report only later changes, so the first look is set here.
    refresh();
}

PlayButtonLook MediaPlayButton::look()
{
    const auto& stored = m_appServices.mediaItemProvider(m_mediaId).value().data;
    return playButtonLook(m_appServices.mediaPlayer(), m_mediaId,
                          stored ? *stored : std::optional<db::MediaItem>());
}

bool MediaPlayButton::isCurrent() const
{
    return m_appServices.mediaPlayer().currentId() == m_mediaId;
}

bool MediaPlayButton::isPlaying()
{
    return look().playing;
}

void MediaPlayButton::refresh()
{
    const auto& stored = m_appServices.mediaItemProvider(m_mediaId).value().data;
    m_url = playableUrl(stored ? *stored : std::optional<db::MediaItem>());
    const PlayButtonLook shown = look();
    setEnabled(shown.enabled);
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    // The pixmap is registered for the mode the button is about to be in, so a disabled button
    // keeps the chosen colour.
    setIcon(makeMediaIcon(shown.playing ? MediaIcon::pauseCircleFilled : MediaIcon::playCircle, shown.color(),
                          m_size, shown.enabled ? QIcon::Normal : QIcon::Disabled));
    setToolTip(shown.playing ? l10n.mediaPause() : l10n.mediaPlayRecording());
    // The button shows no text, so screen readers get the tooltip's words, which switch between
    // play and pause.
    setAccessibleName(toolTip());
}

void MediaPlayButton::onTap()
{
    // The address is empty while the item has nothing playable, and then a tap does nothing.
    if (m_url)
        toggleMedia(m_appServices, this, m_mediaId, *m_url, m_title);
}

} // namespace tavrik::ui

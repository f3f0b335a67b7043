#pragma once

#include "features/media/media_player.h"
#include "features/media/play_button_look.h"

#include <QToolButton>

#include <optional>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// Plays or pauses one stored media item through the window's media player. Enabled only while the
// item is stored with an address (a recording not yet uploaded has none).
class MediaPlayButton final : public QToolButton {
    Q_OBJECT
public:
    MediaPlayButton(AppServices& appServices, const QString& mediaId, int size,
                    std::optional<QString> title = {}, QWidget* parent = nullptr);

    // This item is the player's current one (playing, paused or finished).
    bool isCurrent() const;
    // Current, playing and not played to its end.
    bool isPlaying();

private:
    PlayButtonLook look();
    void refresh();
    void onTap();

    AppServices& m_appServices;
    QString m_mediaId;
    int m_size;
    std::optional<QString> m_title;
    std::optional<QString> m_url;
};

} // namespace tavrik::ui

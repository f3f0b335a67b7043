#pragma once

#include "features/attachments/video_player.h"

#include <QFutureWatcher>
#include <QWidget>

#include <optional>

class QLabel;
class QSlider;
class QVariantAnimation;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class ProgressCircle;
class PlayBadge;

// The video of a media item inline: nothing without the item or its address, a spinner while the local
// copy is fetched and opened, "Video unavailable" when that fails, else the video on black with a play
// badge and a progress bar that seeks. A click plays or pauses it.
class MediaVideo final : public QWidget {
    Q_OBJECT
public:
    enum class State { none, loading, failed, ready };

    MediaVideo(AppServices& appServices, const QString& mediaId, int height, QWidget* parent = nullptr);
    MediaVideo(AppServices& appServices, const QString& mediaId, int height, VideoPlayerFactory makePlayer,
               QWidget* parent = nullptr);
    ~MediaVideo() override;

    State state() const { return m_state; }
    VideoPlayer* player() const { return m_player.get(); }
    QSlider* progressBar() const { return m_progress; }
    QWidget* tapArea() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followItem();
    void init(const QString& url);
    void open(const std::optional<QString>& path);
    void setState(State state);
    void placeChildren();
    void showPlayback();

    AppServices& m_appServices;
    QString m_mediaId;
    int m_height;
    VideoPlayerFactory m_makePlayer;
    std::optional<QString> m_url;
    // Each setup started counts, so a late answer for an address no longer shown is dropped.
    quint64 m_setup = 0;
    // Many views may wait for one download, and a future takes only one continuation.
    QFutureWatcher<std::optional<QString>> m_download;
    State m_state = State::none;
    std::unique_ptr<VideoPlayer> m_player;
    ProgressCircle* m_spinner;
    QLabel* m_unavailable;
    PlayBadge* m_badge;
    QSlider* m_progress;
};

} // namespace tavrik::ui

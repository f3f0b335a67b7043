#pragma once

#include "features/media/audio_player.h"

#include <QFuture>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavrik::api {
class ApiClient;
}

namespace tavrik::ui {

// The window's one player of recorded and uploaded media. It plays one media item at a time from a
// local copy downloaded once per media id, and publishes which item is current, its title and its
// length. Positions and lengths are in milliseconds.
class MediaPlayer final : public QObject {
    Q_OBJECT
public:
    using Probe = std::function<QFuture<std::optional<std::chrono::microseconds>>(const QString& path)>;

    struct Options {
        api::ApiClient* api = nullptr;
        std::unique_ptr<AudioPlayer> audio;
        // Where the local copies live: the system's temporary folder.
        QString cacheFolder;
        // Reads a file's length when the audio player reports none.
        Probe probe;
    };

    static constexpr qint64 longestMs = 24LL * 60 * 60 * 1000;
    // The length when it is usable: above zero and at most a day.
    static std::optional<qint64> sane(std::optional<qint64> durationMs);

    explicit MediaPlayer(Options options, QObject* parent = nullptr);
    ~MediaPlayer() override;

    const std::optional<QString>& currentId() const { return m_currentId; }
    // "" when no title came with the item or nothing is current.
    const QString& title() const { return m_title; }
    const std::optional<qint64>& duration() const { return m_duration; }
    AudioState state() const;
    qint64 position() const;

    // The current item plays or pauses (again from the start once it has ended); another item is
    // downloaded when its copy is missing and replaces the current one. A failed download or write
    // changes nothing and fails the future; a failed load leaves the new item current.
    QFuture<void> toggle(const QString& mediaId, const QString& url,
                         const std::optional<QString>& title = {});
    void playPause();
    void skip(int seconds);
    void seek(qint64 positionMs);
    // Nothing is current any more; the bar hides.
    void stop();
    // Drops the audio player; the container that made the player calls it when it ends.
    void dispose();

signals:
    void currentIdChanged();
    void titleChanged();
    void durationChanged();
    void stateChanged(tavrik::ui::AudioState state);
    void positionChanged(qint64 positionMs);

private:
    void makeCurrent(const QString& mediaId, const QString& title);
    void setDuration(std::optional<qint64> durationMs);
    void onLoaded(const QString& mediaId, const QString& path, qint64 reportedMs);

    Options m_options;
    std::optional<QString> m_currentId;
    QString m_title;
    std::optional<qint64> m_duration;
    std::optional<qint64> m_lastReportedDuration;
    AudioProcessing m_lastProcessing = AudioProcessing::idle;
};

} // namespace tavrik::ui

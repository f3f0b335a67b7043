/*
 * Plays a sample from a URL or from MP3 bytes in memory through one lazily made media player. Both
 * play methods clear the old source, set the new one and then start. The m_active flag ties the
 * player's signals to the current sample: it is set on start and cleared by a stop, a replacement,
 * the end or an error, and signals that arrive while it is false are dropped.
 */
#include "features/settings/sample_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>

namespace tavrik::ui {

namespace {

class MediaSamplePlayer final : public SamplePlayer {
public:
    // Members are destroyed in reverse order, the buffer before the player, so playback has to end
    // here while the buffer still exists.
    ~MediaSamplePlayer() override
    {
        if (m_player)
            m_player->stop();
    }

    bool hasOutputDevice() const override { return !QMediaDevices::audioOutputs().isEmpty(); }

    void playUrl(const QUrl& url) override
    {
        replaceSource();
        player().setSource(url);
        start();
    }

    void playBytes(const QByteArray& mp3) override
    {
        replaceSource();
        m_buffer = std::make_unique<QBuffer>();
        // The buffer keeps its own QByteArray, so the caller's may go away during playback.
        m_buffer->setData(mp3);
        m_buffer->open(QIODevice::ReadOnly);
        // The player reads from the buffer without owning it. The URL is not opened; its ending
        // only hints at the format.
        player().setSourceDevice(m_buffer.get(), QUrl(QStringLiteral("sample.mp3")));
        start();
    }

    void stop() override
    {
        // Cleared before the player stops, so that a signal raised by stopping is not reported.
        m_active = false;
        if (m_player)
            m_player->stop();
    }

private:
    // Made at the first sample only: opening the picker needs no media back end, and a system without
    // sound output never gets one.
    QMediaPlayer& player()
    {
        if (m_player)
            return *m_player;
        m_output = std::make_unique<QAudioOutput>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
        connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) {
                    if (status == QMediaPlayer::EndOfMedia && m_active) {
                        // Cleared before the signal goes out: a slot may start the next sample at
                        // once, and clearing afterwards would wipe the flag that sample has just
                        // set.
                        m_active = false;
                        emit finished();
                    }
                });
        connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error error, const QString& message) {
                    if (error == QMediaPlayer::NoError || !m_active)
                        return;
                    // Further errors from the same sample are now ignored, so failed() comes once
                    // per start.
                    m_active = false;
                    emit failed(message);
                });
        return *m_player;
    }

    void replaceSource()
    {
        m_active = false;
        if (m_player) {
            m_player->stop();
            // The player has to let go of the buffer before reset() below destroys it.
            m_player->setSource(QUrl());
        }
        m_buffer.reset();
    }

    void start()
    {
        // Set before play(), so that an error raised inside that call already counts.
        m_active = true;
        m_player->play();
    }

    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QBuffer> m_buffer;
    bool m_active = false;
};

} // namespace

std::unique_ptr<SamplePlayer> makeMediaSamplePlayer()
{
    return std::make_unique<MediaSamplePlayer>();
}

} // namespace tavrik::ui

/*
 * Plays audio from a URL or from bytes in memory through Qt's QMediaPlayer. Both ways of loading
 * first stop and clear the old source, then return a future that is settled later by the player's
 * status or error signal, with the length or an exception. A flag set by play() decides whether an
 * end or an error is also announced by finished() or failed(), so an error before play() reaches
 * only the future.
 */
#include "features/media/audio_player.h"

#include "platform/http/future_support.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPromise>

#include <stdexcept>

namespace tavrik::ui {

namespace {

AudioProcessing processingOf(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadingMedia:
        return AudioProcessing::loading;
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::BufferingMedia:
        return AudioProcessing::buffering;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        return AudioProcessing::ready;
    case QMediaPlayer::EndOfMedia:
        return AudioProcessing::completed;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::InvalidMedia:
        break;
    }
    return AudioProcessing::idle;
}

class QtAudioPlayer final : public AudioPlayer {
public:
    ~QtAudioPlayer() override
    {
        if (m_player)
            m_player->stop();
        // A caller still waiting for a load gets this exception.
        settleLoad(std::make_exception_ptr(std::runtime_error("the player was closed")));
    }

    bool hasOutputDevice() const override { return !QMediaDevices::audioOutputs().isEmpty(); }

    QFuture<qint64> load(const QUrl& url) override
    {
        // Refused before replaceSource, so whatever was loaded earlier stays untouched.
        if (!hasOutputDevice())
            return http::failedFuture<qint64>(NoAudioOutput());
        // The promise must exist before the source is set, since the status signal that settles it
        // can come from then on.
        QFuture<qint64> loaded = replaceSource();
        player().setSource(url);
        return loaded;
    }

    QFuture<qint64> loadBytes(const QByteArray& mp3) override
    {
        if (!hasOutputDevice())
            return http::failedFuture<qint64>(NoAudioOutput());
        QFuture<qint64> loaded = replaceSource();
        // Made after replaceSource, whose stop() drops the buffer. The player reads from it
        // without owning it, so it is kept as a member while the source is in use.
        m_buffer = std::make_unique<QBuffer>();
        m_buffer->setData(mp3);
        m_buffer->open(QIODevice::ReadOnly);
        player().setSourceDevice(m_buffer.get(), QUrl(QStringLiteral("sample.mp3")));
        return loaded;
    }

    void play() override
    {
        if (!m_player)
            return;
        m_active = true;
        m_player->play();
    }

    void pause() override
    {
        if (m_player)
            m_player->pause();
    }

    void seek(qint64 positionMs) override
    {
        if (m_player)
            m_player->setPosition(positionMs);
    }

    void stop() override
    {
        // Cleared first, so that signals raised by the stopping below are not announced as an end
        // or a failure. The source is then emptied before the buffer it may read from is freed.
        m_active = false;
        settleLoad(std::make_exception_ptr(std::runtime_error("playback was stopped")));
        if (m_player) {
            m_player->stop();
            m_player->setSource(QUrl());
        }
        m_buffer.reset();
    }

    AudioState state() const override
    {
        if (!m_player)
            return {};
        return {m_player->playbackState() == QMediaPlayer::PlayingState,
                processingOf(m_player->mediaStatus())};
    }

    qint64 position() const override { return m_player ? m_player->position() : 0; }

private:
    // Made at the first source only: a screen with a player needs no media back end until something
    // plays, and a system without sound output never gets one.
    QMediaPlayer& player()
    {
        if (m_player)
            return *m_player;
        m_output = std::make_unique<QAudioOutput>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
        connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) {
                    // Both statuses can arrive for one source; the first settles the load and the
                    // second finds nothing to settle. The empty exception pointer means success.
                    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
                        settleLoad({});
                    if (status == QMediaPlayer::EndOfMedia && m_active) {
                        // Cleared before the signal goes out, because a slot may call play()
                        // again, and clearing it afterwards would undo that.
                        m_active = false;
                        emit finished();
                    }
                    emit stateChanged(state());
                });
        connect(m_player.get(), &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState) { emit stateChanged(state()); });
        connect(m_player.get(), &QMediaPlayer::positionChanged, this, &AudioPlayer::positionChanged);
        connect(m_player.get(), &QMediaPlayer::durationChanged, this, &AudioPlayer::durationChanged);
        connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error error, const QString& message) {
                    if (error == QMediaPlayer::NoError)
                        return;
                    // An error while loading fails the future; once play() has been called it is
                    // announced by failed() as well.
                    settleLoad(std::make_exception_ptr(std::runtime_error(message.toStdString())));
                    if (!m_active)
                        return;
                    m_active = false;
                    emit failed(message);
                });
        return *m_player;
    }

    QFuture<qint64> replaceSource()
    {
        // Fails a load still in progress, so there is at most one open promise.
        stop();
        m_loading = std::make_unique<QPromise<qint64>>();
        m_loading->start();
        return m_loading->future();
    }

    // Ends the load in progress: with the reported length, or with the error.
    void settleLoad(std::exception_ptr error)
    {
        if (!m_loading)
            return;
        // Taken out of the member before it is finished, so that code run by the finishing can
        // start another load without its new promise being lost.
        std::unique_ptr<QPromise<qint64>> loading = std::move(m_loading);
        if (error)
            loading->setException(error);
        else
            loading->addResult(m_player ? m_player->duration() : 0);
        loading->finish();
    }

    // Declared before the player, so it outlives the player that uses it.
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPromise<qint64>> m_loading;
    // True from play() until a stop, the end or an error; pausing leaves it set.
    bool m_active = false;
};

} // namespace

std::unique_ptr<AudioPlayer> makeQtAudioPlayer()
{
    return std::make_unique<QtAudioPlayer>();
}

} // namespace tavrik::ui

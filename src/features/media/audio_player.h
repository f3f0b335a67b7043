#pragma once

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace tavrik::ui {

// The system has no sound output to play on.
class NoAudioOutput : public std::runtime_error {
public:
    NoAudioOutput()
        : std::runtime_error("no audio output device")
    {
    }
};

// Where the loaded media stands: nothing loaded (idle), being opened (loading), waiting for data
// (buffering), able to play (ready) or played to its end (completed).
enum class AudioProcessing { idle, loading, buffering, ready, completed };

struct AudioState {
    bool playing = false;
    AudioProcessing processing = AudioProcessing::idle;

    bool operator==(const AudioState&) const = default;
};

// The platform's playback of one sound at a time: a local file, a web address or an MP3 in memory.
// Loading a new source replaces the one before. Positions and lengths are in milliseconds.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False when the system offers no sound output at all.
    virtual bool hasOutputDevice() const = 0;
    // Completes with the length the source reports once it can play (0 when it reports none), and
    // fails when it cannot be played or was replaced before it could; with NoAudioOutput at once on a
    // system without sound output.
    virtual QFuture<qint64> load(const QUrl& url) = 0;
    virtual QFuture<qint64> loadBytes(const QByteArray& mp3) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;
    // Ends playback and releases the source; reports neither finished() nor failed().
    virtual void stop() = 0;
    virtual AudioState state() const = 0;
    virtual qint64 position() const = 0;

    // Plays at once; a source that cannot be played reports failed().
    void playUrl(const QUrl& url)
    {
        load(url);
        play();
    }
    void playBytes(const QByteArray& mp3)
    {
        loadBytes(mp3);
        play();
    }

signals:
    void stateChanged(tavrik::ui::AudioState state);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    // The source played to its end.
    void finished();
    void failed(const QString& message);
};

// The system's media player and default sound output.
std::unique_ptr<AudioPlayer> makeQtAudioPlayer();

} // namespace tavrik::ui

#pragma once

#include "data/domain/settings_values.h"
#include "features/media/audio_player.h"
#include "features/media/device_tts.h"

#include <QFuture>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tavrik::api {
class ApiClient;
}

namespace tavrik::ui {

// The window's read-aloud player: reads a list of texts one after the other, with the server's voices
// (each text synthesised to an MP3 and played, the next one fetched while the current one plays) or
// with the device's speech engine. Engine and voice are asked for at the start of every reading.
class TtsPlayer final : public QObject {
    Q_OBJECT
public:
    struct Options {
        api::ApiClient* api = nullptr;
        std::function<domain::SpeechEngine()> engine;
        std::function<std::optional<domain::TtsVoice>()> voice;
        std::unique_ptr<AudioPlayer> audio;
        std::unique_ptr<DeviceTts> device;
        // Where the synthesised speech files go: the system's temporary folder.
        QString speechFolder;
    };

    explicit TtsPlayer(Options options, QObject* parent = nullptr);
    ~TtsPlayer() override;

    // The position of the text being spoken in the cleaned list; -1 when idle.
    int index() const { return m_index; }
    bool playing() const { return m_playing; }

    // Stops what plays, then reads the trimmed, non-empty texts in order. Completes when the reading
    // has ended or was stopped; fails when a voice, a text or a speech file cannot be used. A text whose
    // speech cannot be fetched is logged and skipped.
    QFuture<void> play(const QStringList& texts);
    // Ends the reading at once; it never resumes.
    void stop();
    // Drops the audio player; the container that made the player calls it when it ends.
    void dispose();

    // The speech file of one text: "tts_", the voice id or "default", the text's hash, the position.
    static QString speechFileName(const std::optional<QString>& voiceId, const QString& text, int position);

signals:
    void indexChanged(int index);
    void playingChanged(bool playing);

private:
    struct Reading;

    void speakFrom(std::shared_ptr<Reading> reading, int position);
    void playFrom(std::shared_ptr<Reading> reading, int position);
    void fetch(const std::shared_ptr<Reading>& reading, int position);
    void end(const std::shared_ptr<Reading>& reading, std::exception_ptr error = {});
    void setIndex(int index);
    void setPlaying(bool playing);

    Options m_options;
    std::shared_ptr<Reading> m_reading;
    int m_index = -1;
    bool m_playing = false;
};

} // namespace tavrik::ui

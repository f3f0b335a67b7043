#pragma once

#include "data/api/api_client.h"
#include "data/domain/settings_actions.h"
#include "features/media/audio_player.h"

#include <QObject>

#include <optional>
#include <vector>

namespace tavrik::ui {

// The read-aloud voices of one engine: listed from the server, chosen at once as a setting, and each
// previewed with a sample on the picker's own player.
class VoicePickerController final : public QObject {
    Q_OBJECT
public:
    struct Services {
        api::ApiClient* api = nullptr;
        domain::SettingsRef settings;
        std::function<std::unique_ptr<AudioPlayer>()> makePlayer = makeQtAudioPlayer;
    };

    // The sentence every sample reads.
    static QString sampleSentence();
    // The voices of a server answer, in its order; throws ApiFormatError for any other shape.
    static std::vector<domain::TtsVoice> voicesOf(const Json& answer);

    VoicePickerController(Services services, domain::SpeechEngine engine, QObject* parent = nullptr);
    ~VoicePickerController() override;

    domain::SpeechEngine engine() const { return m_engine; }
    void load();
    // None until loaded, and after a failure.
    const std::optional<std::vector<domain::TtsVoice>>& voices() const { return m_voices; }
    // The latest failure in the server client's words; empty when none.
    const QString& error() const { return m_error; }
    // A preview was asked for on a system without any sound output.
    bool noAudioDevice() const { return m_noAudioDevice; }
    const std::optional<QString>& previewingId() const { return m_previewing; }
    std::optional<QString> chosenId() const;

    void choose(const std::optional<domain::TtsVoice>& voice);
    void preview(const domain::TtsVoice& voice);

signals:
    void changed();

private:
    void endPreview(quint64 serial);
    void fail(quint64 serial, const QString& message);

    Services m_services;
    domain::SpeechEngine m_engine;
    std::unique_ptr<AudioPlayer> m_player;
    std::optional<std::vector<domain::TtsVoice>> m_voices;
    QString m_error;
    bool m_noAudioDevice = false;
    std::optional<QString> m_previewing;
    quint64 m_serial = 0;
};

} // namespace tavrik::ui

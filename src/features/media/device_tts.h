#pragma once

#include "data/domain/settings_values.h"
#include "features/media/speech_synthesizer.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <memory>
#include <optional>
#include <vector>

namespace tavrik::ui {

// The device's speech synthesis as the read-aloud player and the voice picker use it: voices as
// TtsVoice values and utterances that complete when they have been spoken.
class DeviceTts final : public QObject {
    Q_OBJECT
public:
    explicit DeviceTts(std::unique_ptr<SpeechSynthesizer> engine = makeQtSpeechSynthesizer(),
                       QObject* parent = nullptr);
    ~DeviceTts() override;

    // Named voices, id = name "|" locale and detail = locale, ordered by locale. Fails with
    // NoSpeechEngine when the device has none.
    QFuture<std::vector<domain::TtsVoice>> voices();
    // The voice whose name and locale the id holds, split at its first "|"; none or an id without "|"
    // keeps the engine's voice.
    QFuture<void> setVoice(const std::optional<domain::TtsVoice>& voice);
    // Completes when the text has been spoken to its end or stopped; fails when it cannot be spoken.
    QFuture<void> speak(const QString& text);
    QFuture<void> stop();

private:
    void settle(std::exception_ptr error);

    std::unique_ptr<SpeechSynthesizer> m_engine;
    std::unique_ptr<QPromise<void>> m_speaking;
};

} // namespace tavrik::ui

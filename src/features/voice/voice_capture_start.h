#pragma once

#include "features/voice/device_stt.h"
#include "features/voice/voice_recorder.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace tavrik {
class AppLocalizations;
namespace domain {
class Settings;
}
} // namespace tavrik

namespace tavrik::ui {

enum class VoiceCaptureStart { denied, unavailable, dictating, recording };

// Whether the user's speech engine is the device's own recognizer rather than the server.
bool dictatesOnDevice(const domain::Settings& settings);

// What the user is told when a capture could not start: no microphone, or no recognizer on the device.
std::optional<QString> refusalOf(VoiceCaptureStart how, const AppLocalizations& l10n);

// What every voice view does at its microphone: asks for the microphone, then dictates with the device's
// recognizer (onDevice) or records. `started` says how it went; a recorder or recognizer that fails to
// start goes to `failed`. Nothing runs once the context is gone.
void startVoiceCapture(QObject* context, VoiceRecorder& recorder, DeviceStt* dictation, bool onDevice,
                       std::function<void(const QString& words)> onWords,
                       std::function<void(VoiceCaptureStart how)> started,
                       std::function<void(std::exception_ptr error)> failed);

} // namespace tavrik::ui

/*
 * Starts a capture as one chain of asynchronous steps: the permission first, then the recognizer
 * or the recorder. Each branch that gets an answer ends in one call of started with the outcome,
 * and an error at any step goes to failed instead. refusalOf() then turns the outcome into the
 * message to show.
 */
#include "features/voice/voice_capture_start.h"

#include "data/domain/settings.h"
#include "l10n/gen/app_localizations.h"
#include "platform/continue_on.h"

namespace tavrik::ui {

bool dictatesOnDevice(const domain::Settings& settings)
{
    return settings.speechEngine() == domain::SpeechEngine::device;
}

std::optional<QString> refusalOf(VoiceCaptureStart how, const AppLocalizations& l10n)
{
    if (how == VoiceCaptureStart::denied)
        return l10n.voiceMicDenied();
    if (how == VoiceCaptureStart::unavailable)
        return l10n.voiceSttUnavailable();
    // Dictating and recording are successes, so there is nothing to tell the user.
    return std::nullopt;
}

void startVoiceCapture(QObject* context, VoiceRecorder& recorder, DeviceStt* dictation, bool onDevice,
                       std::function<void(const QString& words)> onWords,
                       std::function<void(VoiceCaptureStart how)> started,
                       std::function<void(std::exception_ptr error)> failed)
{
    // The recorder is held by reference and must live until the permission is answered. The
    // dictation pointer is used only when onDevice is true, so it may be null for a recording.
    continueOn(
        context, recorder.hasPermission(),
        [context, &recorder, dictation, onDevice, onWords = std::move(onWords), started,
         failed](bool permitted) {
            if (!permitted) {
                started(VoiceCaptureStart::denied);
                return;
            }
            if (onDevice) {
                continueOn(
                    context, dictation->start(onWords),
                    [started](bool available) {
                        started(available ? VoiceCaptureStart::dictating : VoiceCaptureStart::unavailable);
                    },
                    failed);
                return;
            }
            continueOn(
                context, recorder.start(), [started] { started(VoiceCaptureStart::recording); }, failed);
        },
        failed);
}

} // namespace tavrik::ui

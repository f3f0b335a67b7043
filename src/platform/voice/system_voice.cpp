#include "platform/voice/audio_recorder.h"
#include "platform/voice/speech_recognizer.h"

#include "platform/http/future_support.h"

namespace tavrik::voice {
namespace {

class NoAudioRecorder final : public AudioRecorder {
public:
    QFuture<bool> hasPermission() override { return QtFuture::makeReadyFuture(false); }
    QFuture<void> start(const QString&) override
    {
        return http::failedFuture<void>(VoiceCaptureError("no microphone"));
    }
    QFuture<std::optional<QString>> stop() override
    {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
    QFuture<void> cancel() override { return QtFuture::makeReadyFuture(); }
};

class NoSpeechRecognizer final : public SpeechRecognizer {
public:
    QFuture<bool> initialize(ErrorHandler) override
    {
        return http::failedFuture<bool>(VoiceCaptureError("no speech recognition model"));
    }
    QFuture<void> listen(const ListenOptions&, WordsHandler) override
    {
        return http::failedFuture<void>(VoiceCaptureError("no speech recognition model"));
    }
    void stop() override {}
    void cancel() override {}
};

} // namespace

std::unique_ptr<AudioRecorder> makeSystemAudioRecorder()
{
    return std::make_unique<NoAudioRecorder>();
}

SpeechRecognizer& systemSpeechRecognizer()
{
    static NoSpeechRecognizer recognizer;
    return recognizer;
}

} // namespace tavrik::voice

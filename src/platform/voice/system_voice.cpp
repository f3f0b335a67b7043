#include "platform/voice/audio_recorder.h"
#include "platform/voice/gst_audio_recorder.h"
#include "platform/voice/speech_recognizer.h"
#include "platform/voice/sphinx_recognizer.h"

namespace tavrik::voice {

std::unique_ptr<AudioRecorder> makeSystemAudioRecorder()
{
    return std::make_unique<GstAudioRecorder>();
}

SpeechRecognizer& systemSpeechRecognizer()
{
    // Never destroyed: its audio source and decoding thread must not outlive the application object
    // inside a static destructor, and the process ends right after.
    static auto* recognizer = new SphinxRecognizer();
    return *recognizer;
}

} // namespace tavrik::voice

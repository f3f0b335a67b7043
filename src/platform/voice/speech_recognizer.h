#pragma once

#include <QFuture>
#include <QObject>

#include <chrono>
#include <functional>

namespace tavrik::voice {

// How one listening runs. Both limits end it by themselves: a pause without speech, and the whole time.
struct ListenOptions {
    std::chrono::milliseconds pauseFor{std::chrono::seconds(20)};
    std::chrono::milliseconds listenFor{std::chrono::seconds(300)};
    bool dictation = true;
    bool partialResults = true;
    bool onDeviceOnly = false;
    int sampleRate = 0; // 0: the platform's choice
    bool cancelOnError = false;
    bool autoPunctuation = false;
    bool hapticFeedback = false;
};

// The device's speech recognition, one per process and shared by every dictation. Results reach only the
// words handler of the latest listen().
class SpeechRecognizer : public QObject {
    Q_OBJECT
public:
    using WordsHandler = std::function<void(const QString& words)>;
    using ErrorHandler = std::function<void(const QString& message)>;

    using QObject::QObject;

    // Loads the recognizer; true when it can listen. Fails with VoiceCaptureError saying why it cannot
    // (no model installed, no input device). Errors while listening go to onError.
    virtual QFuture<bool> initialize(ErrorHandler onError) = 0;
    // Starts listening; every result, partial or final, passes all the words heard so far.
    virtual QFuture<void> listen(const ListenOptions& options, WordsHandler onWords) = 0;
    // Ends listening; a last result may still follow shortly.
    virtual void stop() = 0;
    // Ends listening without further results.
    virtual void cancel() = 0;
};

// The process-wide recognizer of the system.
SpeechRecognizer& systemSpeechRecognizer();

} // namespace tavrik::voice

#pragma once

#include "platform/voice/speech_recognizer.h"

#include <QFuture>
#include <QObject>

#include <functional>

namespace tavrik::ui {

// One view's dictation over the process-wide recognizer. Views that go away do not stop it: a listening
// still running ends by its own limits.
class DeviceStt final : public QObject {
    Q_OBJECT
public:
    explicit DeviceStt(voice::SpeechRecognizer& recognizer, QObject* parent = nullptr);

    // True once the recognizer is ready; a failure is logged and answered with false, and tried again
    // at the next call.
    QFuture<bool> init();
    // False when the recognizer cannot be used; else true once listening has begun. Every result gives
    // onWords all the words heard so far. Fails when the listen request fails.
    QFuture<bool> start(std::function<void(const QString& words)> onWords);
    void stop();
    void cancel();

    bool isInitialised() const { return m_initialised; }

private:
    voice::SpeechRecognizer& m_recognizer;
    bool m_initialised = false;
};

} // namespace tavrik::ui

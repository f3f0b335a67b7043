#pragma once

#include "features/voice/voice_recorder.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>

namespace tavrik {
class AppLocalizations;
class AppServices;
class Timer;
namespace domain {
class Settings;
}
} // namespace tavrik

namespace tavrik::ui {

class DeviceStt;

// Whether the user's speech engine is the device's own recognizer rather than the server.
bool dictatesOnDevice(const domain::Settings& settings);

// The voice capture of one view: asks for the microphone, then dictates with the device's recognizer or
// records into a new file of the private recordings folder, as the speech-engine setting says at that
// moment, and counts the seconds while it runs. Whatever keeps a capture from starting or a recording from
// being kept ends in failed() with the reason in the interface's language, for the view to tell the user
// in its own place.
class VoiceCaptureSession final : public QObject {
    Q_OBJECT
public:
    enum class State { idle, starting, capturing, finishing };

    explicit VoiceCaptureSession(AppServices& appServices, QObject* parent = nullptr);
    // A recording still running or still being finished goes with its file. A dictation still running
    // is not stopped: it ends by its own limits.
    ~VoiceCaptureSession() override;

    State state() const { return m_state; }
    // The capture under way, or the last one, is a dictation rather than a recording.
    bool dictating() const { return m_dictating; }
    // Whole seconds since the capture began.
    int seconds() const { return m_seconds; }

    // Only when idle; started() or failed() follows.
    void start();
    // A dictation stops listening at once, and late words may still come; a recording is finished into
    // recorded(), or failed() when no complete file came out.
    void stop();
    // Ends the capture without a result; a recording's file is deleted.
    void cancel();

    // A copy of a file of the user's own in the recordings folder; see VoiceRecorder::privateCopyOf.
    QFuture<QString> privateCopyOf(const QString& source);

signals:
    void started();
    void ticked();
    // All the words heard so far, at every delivery of the dictation.
    void wordsHeard(const QString& words);
    void recorded(const tavrik::ui::VoiceRecording& recording);
    void failed(const QString& reason);

private:
    VoiceRecorder& recorder();
    void startDictation();
    void begin(bool dictating);
    void fail(const QString& reason);
    void couldNotStart(std::exception_ptr error);
    const AppLocalizations& texts() const;

    AppServices& m_appServices;
    std::unique_ptr<VoiceRecorder> m_recorder;
    std::unique_ptr<DeviceStt> m_dictation;
    std::unique_ptr<Timer> m_tick;
    State m_state = State::idle;
    bool m_dictating = false;
    int m_seconds = 0;
};

} // namespace tavrik::ui

#pragma once

#include "platform/clock.h"
#include "platform/voice/audio_recorder.h"

#include <QFuture>
#include <QObject>

#include <memory>
#include <optional>

namespace tavrik::ui {

// A finished recording: its file and how long it ran.
struct VoiceRecording {
    QString path;
    qint64 durationMs = 0;
};

// One view's microphone: records into a new file of the recordings folder each time, and removes what a
// cancelled or interrupted recording left behind.
class VoiceRecorder final : public QObject {
    Q_OBJECT
public:
    VoiceRecorder(std::unique_ptr<voice::AudioRecorder> recorder, const Clock& clock, QString folder,
                  QObject* parent = nullptr);
    ~VoiceRecorder() override;

    QFuture<bool> hasPermission();
    // Records into "voice_<milliseconds since the epoch>.m4a" in the folder, made private first. Fails
    // with VoiceCaptureError, or MediaCacheError when the folder cannot be made.
    QFuture<void> start();
    // The file and the time since start; none when the recorder produced no complete file.
    QFuture<std::optional<VoiceRecording>> stop();
    // Abandons the recording and deletes its file; never fails for the deletion.
    QFuture<void> cancel();
    // Releases the platform recorder; a recording still running or still being finished ends with it and
    // its file is removed.
    void dispose();

    std::optional<QString> currentPath() const { return m_currentPath; }
    // Copies a file of the user's own into the recordings folder, private to them, so that what the
    // upload queue sends and then deletes is never the user's file. The copy runs off the interface
    // thread and gives its path; it fails with MediaCacheError.
    QFuture<QString> privateCopyOf(const QString& source) const;

signals:
    // The recording ended by itself (a full disk, a removed device); its file is already removed.
    void interrupted(const QString& reason);

private:
    void removeCurrentFile() const;

    std::unique_ptr<voice::AudioRecorder> m_recorder;
    const Clock& m_clock;
    QString m_folder;
    std::optional<QString> m_currentPath;
    std::optional<QDateTime> m_startedAt;
    // Stopped, and the platform is still finishing the file.
    bool m_finishing = false;
    bool m_interrupted = false;
};

// Where recordings wait for their upload: "recordings" in the user's own cache folder, private to them.
QString voiceRecordingsFolder();

} // namespace tavrik::ui

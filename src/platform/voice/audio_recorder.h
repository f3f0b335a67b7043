#pragma once

#include <QFuture>
#include <QObject>

#include <memory>
#include <optional>
#include <stdexcept>

namespace tavrik::voice {

// A capture that could not start or stop, with the platform's reason.
class VoiceCaptureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's microphone recorder. Every recording is AAC-LC at 128 kbit/s, 44.1 kHz, one channel,
// in an ".m4a" file, with gain control, echo cancellation and noise suppression off, from the default
// input device.
class AudioRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the microphone may be used now; false when there is no input device or it is busy.
    virtual QFuture<bool> hasPermission() = 0;
    // Completes once recording into path has begun; fails with VoiceCaptureError when it cannot.
    virtual QFuture<void> start(const QString& path) = 0;
    // Completes with the file the recording was written to, none when no complete file came out.
    virtual QFuture<std::optional<QString>> stop() = 0;
    // Abandons the recording; deleting what was written is the caller's job.
    virtual QFuture<void> cancel() = 0;

signals:
    // The recording ended by itself (a full disk, a removed device): what was written is not complete,
    // and a later stop() gives none.
    void interrupted(const QString& reason);
};

// The system's microphone, recorded through GStreamer.
std::unique_ptr<AudioRecorder> makeSystemAudioRecorder();

} // namespace tavrik::voice

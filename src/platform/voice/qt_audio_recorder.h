/*
 * Declares a recorder whose start and stop are asynchronous: the recorder's signals settle the
 * promises kept here, and two flags decide whether stop() yields a path.
 */
#pragma once

#include "platform/voice/audio_recorder.h"

#include <QAudioInput>
#include <QMediaCaptureSession>
#include <QMediaRecorder>
#include <QPromise>

namespace tavrik::voice {

// The default input device recorded by Qt Multimedia into AAC-LC in an MPEG-4 audio file.
class QtAudioRecorder final : public AudioRecorder {
    Q_OBJECT
public:
    QtAudioRecorder();
    ~QtAudioRecorder() override;

    QFuture<bool> hasPermission() override;
    QFuture<void> start(const QString& path) override;
    QFuture<std::optional<QString>> stop() override;
    QFuture<void> cancel() override;

private:
    void onStateChanged(QMediaRecorder::RecorderState state);
    void onError(QMediaRecorder::Error error, const QString& text);
    void interrupt(const QString& reason);
    void settleStopped();

    QMediaCaptureSession m_session;
    QAudioInput m_input;
    QMediaRecorder m_recorder;
    QString m_path;
    // An error ended this recording, so stop() gives no path; cleared by start().
    bool m_interrupted = false;
    // The result is unwanted, after cancel() or in the destructor; also silences interrupted().
    bool m_discard = false;
    std::shared_ptr<QPromise<void>> m_starting;
    std::shared_ptr<QPromise<std::optional<QString>>> m_stopping;
};

} // namespace tavrik::voice

#pragma once

#include "platform/voice/audio_recorder.h"

#include <QPromise>

class QSocketNotifier;
typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

namespace tavrik::voice {

// The default input device recorded by a GStreamer pipeline of its own into one channel of AAC-LC in an
// MPEG-4 audio file. Qt Multimedia's recorder would be simpler, but its GStreamer backend encodes two
// channels whatever it is asked for.
class GstAudioRecorder final : public AudioRecorder {
    Q_OBJECT
public:
    GstAudioRecorder();
    ~GstAudioRecorder() override;

    QFuture<bool> hasPermission() override;
    QFuture<void> start(const QString& path) override;
    QFuture<std::optional<QString>> stop() override;
    QFuture<void> cancel() override;

private:
    void readBus();
    void onMessage(GstMessage* message);
    void onError(const QString& reason);
    void tearDown();
    void settleStopped(bool complete);

    GstElement* m_pipeline = nullptr;
    GstBus* m_bus = nullptr;
    QSocketNotifier* m_busNotifier = nullptr;
    QString m_path;
    bool m_interrupted = false;
    std::shared_ptr<QPromise<void>> m_starting;
    std::shared_ptr<QPromise<std::optional<QString>>> m_stopping;
};

} // namespace tavrik::voice

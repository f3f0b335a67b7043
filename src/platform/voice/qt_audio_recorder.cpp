/*
 * Records the default microphone through a QMediaRecorder and turns its signals into futures.
 * start() gives a future that onStateChanged() finishes once recording runs, or fails if the
 * recorder stops first. stop() gives one that settleStopped() fills with the file's path, or with
 * nothing after an interruption or a cancel. m_starting and m_stopping mark the two transitions
 * under way, and a new start is refused while either is set. Errors arrive in onError(), which
 * fails a pending start or hands over to interrupt().
 */
#include "platform/voice/qt_audio_recorder.h"

#include "platform/http/future_support.h"

#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QUrl>

namespace tavrik::voice {
namespace {

// Fails and clears a pending promise; a null one is left alone, so callers need not check first.
template <class T>
void failPromise(std::shared_ptr<QPromise<T>>& promise, const QString& reason)
{
    if (!promise)
        return;
    promise->setException(std::make_exception_ptr(VoiceCaptureError(reason.toStdString())));
    promise->finish();
    promise.reset();
}

} // namespace

QtAudioRecorder::QtAudioRecorder()
{
    m_session.setAudioInput(&m_input);
    m_session.setRecorder(&m_recorder);
    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    m_recorder.setMediaFormat(format);
    m_recorder.setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
    m_recorder.setAudioBitRate(128000);
    m_recorder.setAudioSampleRate(44100);
    // Qt 6.4's GStreamer backend keeps the rate and bit rate but still encodes two (equal) channels.
    m_recorder.setAudioChannelCount(1);
    connect(&m_recorder, &QMediaRecorder::recorderStateChanged, this, &QtAudioRecorder::onStateChanged);
    connect(&m_recorder, &QMediaRecorder::errorOccurred, this, &QtAudioRecorder::onError);
}

QtAudioRecorder::~QtAudioRecorder()
{
    // Set before stopping, so that an error raised meanwhile does not emit interrupted() from an
    // object being destroyed.
    m_discard = true;
    m_recorder.stop();
}

QFuture<bool> QtAudioRecorder::hasPermission()
{
    // No permission to ask on this desktop: the microphone may be used when an input device is there and
    // opens.
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return QtFuture::makeReadyFuture(false);
    // Opening the device for a moment also catches one that is listed but does not open.
    QAudioSource probe(device, device.preferredFormat());
    probe.start();
    const bool opens = probe.error() == QAudio::NoError;
    probe.stop();
    return QtFuture::makeReadyFuture(opens);
}

QFuture<void> QtAudioRecorder::start(const QString& path)
{
    if (m_recorder.recorderState() != QMediaRecorder::StoppedState || m_starting || m_stopping)
        return http::failedFuture<void>(VoiceCaptureError("a recording is already running"));
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return http::failedFuture<void>(VoiceCaptureError("no microphone"));
    m_input.setDevice(device);
    m_path = path;
    m_interrupted = false;
    m_discard = false;
    // The promise must exist before record(), because the recorder may report its state or an
    // error within that call.
    m_starting = std::make_shared<QPromise<void>>();
    m_starting->start();
    QFuture<void> started = m_starting->future();
    m_recorder.setOutputLocation(QUrl::fromLocalFile(path));
    m_recorder.record();
    return started;
}

QFuture<std::optional<QString>> QtAudioRecorder::stop()
{
    if (m_stopping)
        return m_stopping->future();
    m_stopping = std::make_shared<QPromise<std::optional<QString>>>();
    m_stopping->start();
    QFuture<std::optional<QString>> stopped = m_stopping->future();
    // A recorder already at rest, as after an interruption, sends no further state change, so the
    // promise is settled here.
    if (m_recorder.recorderState() == QMediaRecorder::StoppedState && !m_starting)
        settleStopped();
    else
        m_recorder.stop();
    return stopped;
}

QFuture<void> QtAudioRecorder::cancel()
{
    m_discard = true;
    failPromise(m_starting, QStringLiteral("the recording was cancelled"));
    return stop().then([](const std::optional<QString>&) {});
}

void QtAudioRecorder::onStateChanged(QMediaRecorder::RecorderState state)
{
    if (state == QMediaRecorder::RecordingState && m_starting) {
        m_starting->finish();
        m_starting.reset();
    } else if (state == QMediaRecorder::StoppedState) {
        // Does nothing once the start has succeeded, since m_starting is null by then.
        failPromise(m_starting, QStringLiteral("the recording could not start"));
        if (m_stopping)
            settleStopped();
    }
}

// A write that fails (a full disk) or an input that goes away with nothing to fall back on (PulseAudio
// moves a recording to another input when it can) ends the recording here.
void QtAudioRecorder::onError(QMediaRecorder::Error, const QString& text)
{
    const QString reason = text.isEmpty() ? QStringLiteral("the recording failed") : text;
    if (m_starting) {
        // Failed before stop(), so the state change that follows finds no promise to fail with its
        // more general reason.
        failPromise(m_starting, reason);
        m_recorder.stop();
        return;
    }
    interrupt(reason);
}

void QtAudioRecorder::interrupt(const QString& reason)
{
    if (m_interrupted || m_discard)
        return;
    m_interrupted = true;
    m_recorder.stop();
    emit interrupted(reason);
}

void QtAudioRecorder::settleStopped()
{
    // Moved out first: a continuation run by finish() may call start(), which refuses while
    // m_stopping is set.
    auto promise = std::move(m_stopping);
    // The recorder may write somewhere other than the location asked for; the requested path
    // serves when it reports none.
    const QString written = m_recorder.actualLocation().toLocalFile();
    const QString path = written.isEmpty() ? m_path : written;
    const bool complete = !m_interrupted && !m_discard && !path.isEmpty() && QFile(path).size() > 0;
    promise->addResult(complete ? std::optional<QString>(path) : std::nullopt);
    promise->finish();
}

} // namespace tavrik::voice

// Compiled here, where the multimedia headers are seen.
#include "moc_qt_audio_recorder.cpp"

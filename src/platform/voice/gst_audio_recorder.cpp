#include "platform/voice/gst_audio_recorder.h"

#include "platform/http/future_support.h"

#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>
#include <QSocketNotifier>
#include <QTimer>

#include <gst/gst.h>

#include <mutex>

namespace tavrik::voice {

namespace {

// How long a stopped recording may take to finish its file.
constexpr std::chrono::seconds stopLimit{10};

template <class T>
void failPromise(std::shared_ptr<QPromise<T>>& promise, const QString& reason)
{
    if (!promise)
        return;
    // Out of the member first: what the promise's continuation does at once may end the recording again.
    const std::shared_ptr<QPromise<T>> failing = std::move(promise);
    failing->setException(std::make_exception_ptr(VoiceCaptureError(reason.toStdString())));
    failing->finish();
}

// The first AAC-LC encoder this system has; each takes its bit rate in bit/s.
const char* aacEncoder()
{
    for (const char* name : {"avenc_aac", "voaacenc", "fdkaacenc"}) {
        if (GstElementFactory* factory = gst_element_factory_find(name)) {
            gst_object_unref(factory);
            return name;
        }
    }
    return nullptr;
}

QString errorText(GstMessage* message)
{
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = error && error->message ? QString::fromUtf8(error->message) : QString();
    g_clear_error(&error);
    return text.isEmpty() ? QStringLiteral("the recording failed") : text;
}

} // namespace

GstAudioRecorder::GstAudioRecorder()
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { gst_init(nullptr, nullptr); });
}

GstAudioRecorder::~GstAudioRecorder()
{
    tearDown();
}

QFuture<bool> GstAudioRecorder::hasPermission()
{
    // No permission to ask on this desktop: the microphone may be used when an input device is there and
    // opens.
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return QtFuture::makeReadyFuture(false);
    QAudioSource probe(device, device.preferredFormat());
    probe.start();
    const bool opens = probe.error() == QAudio::NoError;
    probe.stop();
    return QtFuture::makeReadyFuture(opens);
}

QFuture<void> GstAudioRecorder::start(const QString& path)
{
    if (m_pipeline || m_starting || m_stopping)
        return http::failedFuture<void>(VoiceCaptureError("a recording is already running"));
    const char* encoder = aacEncoder();
    if (!encoder)
        return http::failedFuture<void>(VoiceCaptureError("no AAC encoder is installed"));
    // The capture's own rate and channels are converted to what every recording holds.
    const QByteArray description = QByteArray("pulsesrc name=source ! audioconvert ! audioresample ! "
                                              "audio/x-raw,rate=44100,channels=1 ! ") +
                                   encoder + " bitrate=128000 ! mp4mux ! filesink name=file";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.constData(), &error);
    if (error) {
        const QString reason = QString::fromUtf8(error->message);
        g_clear_error(&error);
        if (pipeline)
            gst_object_unref(pipeline);
        return http::failedFuture<void>(VoiceCaptureError(reason.toStdString()));
    }
    m_pipeline = pipeline;
    GstElement* file = gst_bin_get_by_name(GST_BIN(m_pipeline), "file");
    g_object_set(file, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(file);

    // The bus is read on this thread's event loop, woken by the descriptor it signals new messages on.
    m_bus = gst_element_get_bus(m_pipeline);
    GPollFD poll{};
    gst_bus_get_pollfd(m_bus, &poll);
    m_busNotifier = new QSocketNotifier(poll.fd, QSocketNotifier::Read, this);
    connect(m_busNotifier, &QSocketNotifier::activated, this, &GstAudioRecorder::readBus);

    m_path = path;
    m_interrupted = false;
    m_starting = std::make_shared<QPromise<void>>();
    m_starting->start();
    QFuture<void> started = m_starting->future();
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        GstMessage* failure = gst_bus_pop_filtered(m_bus, GST_MESSAGE_ERROR);
        const QString reason =
            failure ? errorText(failure) : QStringLiteral("the microphone could not be opened");
        if (failure)
            gst_message_unref(failure);
        failPromise(m_starting, reason);
        tearDown();
    }
    return started;
}

QFuture<std::optional<QString>> GstAudioRecorder::stop()
{
    if (m_stopping)
        return m_stopping->future();
    m_stopping = std::make_shared<QPromise<std::optional<QString>>>();
    m_stopping->start();
    QFuture<std::optional<QString>> stopped = m_stopping->future();
    if (m_starting) {
        failPromise(m_starting, QStringLiteral("the recording was stopped before it began"));
        tearDown();
    }
    if (!m_pipeline) {
        settleStopped(false);
        return stopped;
    }
    // The end of the stream lets the muxer write the file's index; the file is complete once it has
    // reached the sink.
    gst_element_send_event(m_pipeline, gst_event_new_eos());
    // A source that stops sending without an error would keep the end from ever reaching the sink.
    QTimer::singleShot(stopLimit, this, [this, waiting = std::weak_ptr(m_stopping)] {
        if (!waiting.expired() && waiting.lock() == m_stopping)
            onError(QStringLiteral("the recording did not finish"));
    });
    return stopped;
}

QFuture<void> GstAudioRecorder::cancel()
{
    failPromise(m_starting, QStringLiteral("the recording was cancelled"));
    tearDown();
    settleStopped(false);
    return QtFuture::makeReadyFuture();
}

void GstAudioRecorder::readBus()
{
    while (m_bus) {
        GstMessage* message = gst_bus_pop(m_bus);
        if (!message)
            return;
        onMessage(message);
        gst_message_unref(message);
    }
}

void GstAudioRecorder::onMessage(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_STATE_CHANGED: {
        GstState state = GST_STATE_NULL;
        gst_message_parse_state_changed(message, nullptr, &state, nullptr);
        // The recording has begun once the microphone plays: the sink only follows with the muxer's
        // first output, which may be a while later, and nothing heard meanwhile is lost.
        const bool fromSource = g_strcmp0(GST_OBJECT_NAME(GST_MESSAGE_SRC(message)), "source") == 0;
        if (fromSource && state == GST_STATE_PLAYING && m_starting) {
            // The continuation runs within finish() and may stop the recording at once: it must find the
            // recording begun, and the promise must outlive the call.
            const std::shared_ptr<QPromise<void>> started = std::move(m_starting);
            started->finish();
        }
        break;
    }
    case GST_MESSAGE_EOS:
        tearDown();
        if (m_stopping)
            settleStopped(!m_interrupted && QFile(m_path).size() > 0);
        else
            onError(QStringLiteral("the microphone stopped"));
        break;
    case GST_MESSAGE_ERROR:
        onError(errorText(message));
        break;
    default:
        break;
    }
}

// A write that fails (a full disk) or an input that goes away with nothing to fall back on (PulseAudio
// moves a recording to another input when it can) ends the recording here.
void GstAudioRecorder::onError(const QString& reason)
{
    tearDown();
    if (m_starting) {
        failPromise(m_starting, reason);
    } else if (!m_interrupted) {
        m_interrupted = true;
        emit interrupted(reason);
    }
    settleStopped(false);
}

void GstAudioRecorder::tearDown()
{
    if (m_busNotifier) {
        // Possibly called from the notifier's own signal.
        m_busNotifier->setEnabled(false);
        m_busNotifier->deleteLater();
        m_busNotifier = nullptr;
    }
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }
    if (m_bus) {
        gst_object_unref(m_bus);
        m_bus = nullptr;
    }
}

void GstAudioRecorder::settleStopped(bool complete)
{
    if (!m_stopping)
        return;
    auto promise = std::move(m_stopping);
    promise->addResult(complete ? std::optional<QString>(m_path) : std::nullopt);
    promise->finish();
}

} // namespace tavrik::voice

// Compiled here, where the multimedia headers are seen.
#include "moc_gst_audio_recorder.cpp"

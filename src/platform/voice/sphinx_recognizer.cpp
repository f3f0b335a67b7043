/*
 * Listens to the microphone and hands the recognised words to a handler. Audio is read on this
 * object's thread and queued by decode() to a pool of one thread; the words come back through
 * onHeard() on this object's thread. The decoder is reset, fed and finished only by tasks of that
 * pool, so the order in which they are queued is the order in which it works. m_listening numbers
 * the listenings, so that a late result of an older one is recognised and dropped. initialize()
 * must have succeeded before listen().
 */
#include "platform/voice/sphinx_recognizer.h"

#include "platform/http/future_support.h"
#include "platform/voice/audio_recorder.h"

#include <QMediaDevices>
#include <QtConcurrent>

#include <variant>

namespace tavrik::voice {

SphinxRecognizer::SphinxRecognizer(QString modelFolder, TimerFactory& timers, QObject* parent)
    : SpeechRecognizer(parent)
    , m_modelFolder(std::move(modelFolder))
    , m_pauseLimit(timers.create())
    , m_listenLimit(timers.create())
{
    m_decoding.setMaxThreadCount(1);
}

SphinxRecognizer::~SphinxRecognizer()
{
    cancel();
    // The queued tasks use this object, so they must be over before its members go.
    m_decoding.waitForDone();
}

QFuture<bool> SphinxRecognizer::initialize(ErrorHandler onError)
{
    // The handler is replaced even when the model is already loaded, so the latest caller gets the
    // errors.
    m_onError = std::move(onError);
    if (m_decoder)
        return QtFuture::makeReadyFuture(true);
    if (QMediaDevices::defaultAudioInput().isNull())
        return http::failedFuture<bool>(VoiceCaptureError("no microphone"));
    // Loading the model takes a good part of a second: never on the interface thread.
    // A pool thread would wrap the error into one that no longer says why, so it crosses as an exception
    // pointer and is thrown again here.
    using Loaded = std::variant<std::shared_ptr<SphinxDecoder>, std::exception_ptr>;
    // The task takes a copy of the folder and touches no member; m_decoder is set in the
    // continuation, on this object's thread.
    return QtConcurrent::run(&m_decoding,
                             [folder = m_modelFolder]() -> Loaded {
                                 try {
                                     return std::make_shared<SphinxDecoder>(folder);
                                 } catch (...) {
                                     return std::current_exception();
                                 }
                             })
        .then(this, [this](const Loaded& loaded) {
            if (const auto* error = std::get_if<std::exception_ptr>(&loaded))
                std::rethrow_exception(*error);
            m_decoder = std::get<std::shared_ptr<SphinxDecoder>>(loaded);
            return true;
        });
}

QFuture<void> SphinxRecognizer::listen(const ListenOptions& options, WordsHandler onWords)
{
    if (!m_decoder)
        return http::failedFuture<void>(VoiceCaptureError("the recognizer is not initialised"));
    endListening();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return http::failedFuture<void>(VoiceCaptureError("no microphone"));
    QAudioFormat format;
    format.setSampleRate(SphinxDecoder::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    auto source = std::make_unique<QAudioSource>(device, format);
    QIODevice* input = source->start();
    if (!input || source->error() != QAudio::NoError)
        return http::failedFuture<void>(VoiceCaptureError("the microphone does not open"));

    // From here on, results still queued from the previous listening carry an old number and are
    // ignored.
    ++m_listening;
    m_onWords = std::move(onWords);
    m_lastWords.clear();
    m_source = std::move(source);
    m_input = input;
    connect(m_source.get(), &QAudioSource::stateChanged, this, &SphinxRecognizer::onSourceState);
    connect(input, &QIODevice::readyRead, this, [this] {
        if (m_input)
            decode(m_input->readAll());
    });
    // Queued behind the previous listening's pieces and ahead of the new ones, so no old words
    // leak into this listening.
    m_decoding.start([decoder = m_decoder] { decoder->reset(); });
    m_pauseFor = options.pauseFor;
    m_pauseLimit->setRepeating(false);
    // Runs from the start, so a listening in which nothing is said ends too, after 20 seconds by
    // default.
    m_pauseLimit->start(m_pauseFor, [this] { stop(); });
    m_listenLimit->setRepeating(false);
    m_listenLimit->start(options.listenFor, [this] { stop(); });
    return QtFuture::makeReadyFuture();
}

void SphinxRecognizer::decode(QByteArray samples)
{
    // Read here, on the object's thread, so the piece keeps the number of the listening it was
    // recorded in.
    const int listening = m_listening;
    m_decoding.start([this, decoder = m_decoder, samples = std::move(samples), listening] {
        const auto* data = reinterpret_cast<const std::int16_t*>(samples.constData());
        // Two bytes make a sample: 3200 bytes are 1600 samples, a tenth of a second at 16 kHz.
        const bool speech = decoder->process({data, static_cast<std::size_t>(samples.size()) / 2});
        // words() is called on the decoding thread, as the decoder may not be used by two at once;
        // just the text crosses over.
        QMetaObject::invokeMethod(
            this, [this, listening, words = decoder->words(), speech] { onHeard(listening, words, speech); });
    });
}

void SphinxRecognizer::onHeard(int listening, const QString& words, bool speech)
{
    if (listening != m_listening || !m_onWords)
        return;
    // Speech restarts the pause limit, but not after stop(), when late results still arrive and
    // there is no source left to end.
    if (speech && m_source)
        m_pauseLimit->start(m_pauseFor, [this] { stop(); });
    if (words == m_lastWords)
        return;
    m_lastWords = words;
    m_onWords(words);
}

void SphinxRecognizer::onSourceState(QAudio::State state)
{
    if (state != QAudio::StoppedState || !m_source || m_source->error() == QAudio::NoError)
        return;
    // Chosen before stop(), which destroys the source that holds the error.
    const QString message = m_source->error() == QAudio::OpenError
                                ? QStringLiteral("the microphone does not open")
                                : QStringLiteral("the microphone stopped");
    stop();
    if (m_onError)
        m_onError(message);
}

void SphinxRecognizer::stop()
{
    if (!m_source)
        return;
    // Audio already captured but not yet read is decoded too; endListening() would drop it.
    if (m_input)
        decode(m_input->readAll());
    endListening();
    // The utterance under way becomes final: its words are the last result of this listening.
    const int listening = m_listening;
    m_decoding.start([this, decoder = m_decoder, listening] {
        decoder->finish();
        QMetaObject::invokeMethod(
            this, [this, listening, words = decoder->words()] { onHeard(listening, words, false); });
    });
}

void SphinxRecognizer::cancel()
{
    endListening();
    // Unlike stop(), this makes results already on their way stale, so none reaches the handler.
    ++m_listening;
    m_onWords = nullptr;
}

void SphinxRecognizer::endListening()
{
    m_pauseLimit->stop();
    m_listenLimit->stop();
    if (!m_source)
        return;
    // Disconnected before stopping, so the source's own change to stopped does not come back as
    // onSourceState().
    m_source->disconnect(this);
    if (m_input)
        m_input->disconnect(this);
    m_source->stop();
    m_source.reset();
    m_input = nullptr;
}

} // namespace tavrik::voice

// Compiled here, where the multimedia headers are seen.
#include "moc_sphinx_recognizer.cpp"

#pragma once

#include "platform/timers.h"
#include "platform/voice/speech_recognizer.h"
#include "platform/voice/sphinx_decoder.h"

#include <QAudioSource>
#include <QPointer>
#include <QThreadPool>

#include <memory>

namespace tavrik::voice {

// Dictation from the default input device, decoded by pocketsphinx on a thread of its own. Words reach
// the handler on this object's thread as they are heard.
class SphinxRecognizer final : public SpeechRecognizer {
    Q_OBJECT
public:
    explicit SphinxRecognizer(QString modelFolder = defaultSpeechModelFolder(),
                              TimerFactory& timers = QtTimerFactory::instance(), QObject* parent = nullptr);
    ~SphinxRecognizer() override;

    QFuture<bool> initialize(ErrorHandler onError) override;
    QFuture<void> listen(const ListenOptions& options, WordsHandler onWords) override;
    void stop() override;
    void cancel() override;

    bool isListening() const { return m_source != nullptr; }

private:
    void decode(QByteArray samples);
    void onHeard(int listening, const QString& words, bool speech);
    void onSourceState(QAudio::State state);
    void endListening();

    QString m_modelFolder;
    // One decoding thread, so pieces of audio are decoded in the order they were heard.
    QThreadPool m_decoding;
    std::shared_ptr<SphinxDecoder> m_decoder;
    ErrorHandler m_onError;
    WordsHandler m_onWords;
    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_input;
    std::unique_ptr<Timer> m_pauseLimit;
    std::unique_ptr<Timer> m_listenLimit;
    std::chrono::milliseconds m_pauseFor{0};
    QString m_lastWords;
    // Counts listenings; results of an ended one are dropped.
    int m_listening = 0;
};

} // namespace tavrik::voice

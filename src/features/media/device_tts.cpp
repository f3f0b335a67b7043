/*
 * Turns the engine's signals into futures. speak() stores a promise and hands the text to the
 * engine; the engine's end or failure signal, stop(), a newer speak() or the destructor then
 * closes it through settle(). There is one slot for a pending utterance, so at most one is open at
 * a time.
 */
#include "features/media/device_tts.h"

#include "platform/http/future_support.h"

#include <algorithm>

namespace tavrik::ui {

DeviceTts::DeviceTts(std::unique_ptr<SpeechSynthesizer> engine, QObject* parent)
    : QObject(parent)
    , m_engine(std::move(engine))
{
    connect(m_engine.get(), &SpeechSynthesizer::utteranceEnded, this, [this] { settle({}); });
    connect(m_engine.get(), &SpeechSynthesizer::failed, this, [this](const QString& message) {
        settle(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    });
}

DeviceTts::~DeviceTts()
{
    // A QPromise destroyed unfinished cancels its future, so a pending speak() is completed
    // normally first.
    settle({});
}

QFuture<std::vector<domain::TtsVoice>> DeviceTts::voices()
{
    if (!m_engine->isAvailable())
        return http::failedFuture<std::vector<domain::TtsVoice>>(NoSpeechEngine());
    std::vector<domain::TtsVoice> voices;
    for (const QVariantMap& entry : m_engine->voices()) {
        const QString name = entry.value(QStringLiteral("name")).toString();
        const QString locale = entry.value(QStringLiteral("locale")).toString();
        if (name.isEmpty())
            continue;
        voices.push_back({.id = name + u'|' + locale, .name = name, .detail = locale});
    }
    // The stable sort keeps the engine's own order among voices of one locale.
    std::stable_sort(voices.begin(), voices.end(), [](const domain::TtsVoice& a, const domain::TtsVoice& b) {
        return a.detail < b.detail;
    });
    return QtFuture::makeReadyFuture(std::move(voices));
}

QFuture<void> DeviceTts::setVoice(const std::optional<domain::TtsVoice>& voice)
{
    if (!m_engine->isAvailable())
        return http::failedFuture<void>(NoSpeechEngine());
    // For the id "Anna|de_DE" the bar is at 4: the name is the first 4 characters and the locale
    // starts at 5.
    const qsizetype bar = voice ? voice->id.indexOf(u'|') : -1;
    if (bar >= 0)
        m_engine->setVoice({{QStringLiteral("name"), voice->id.left(bar)},
                            {QStringLiteral("locale"), voice->id.mid(bar + 1)}});
    return QtFuture::makeReadyFuture();
}

QFuture<void> DeviceTts::speak(const QString& text)
{
    if (!m_engine->isAvailable())
        return http::failedFuture<void>(NoSpeechEngine());
    settle({});
    // Stored before say(), so that a signal sent from within that call already finds it.
    m_speaking = std::make_unique<QPromise<void>>();
    m_speaking->start();
    QFuture<void> spoken = m_speaking->future();
    m_engine->say(text);
    return spoken;
}

QFuture<void> DeviceTts::stop()
{
    m_engine->stop();
    // Some engines report nothing for an utterance stopped before it began.
    settle({});
    return QtFuture::makeReadyFuture();
}

void DeviceTts::settle(std::exception_ptr error)
{
    if (!m_speaking)
        return;
    // The slot is emptied before finishing: a continuation that calls speak() again from finish()
    // gets a free slot for its own promise.
    std::unique_ptr<QPromise<void>> speaking = std::move(m_speaking);
    if (error)
        speaking->setException(error);
    speaking->finish();
}

} // namespace tavrik::ui

/*
 * Speaks text through Qt's QTextToSpeech, which engine() makes when first needed and then keeps.
 * The engine's state changes are turned into utteranceEnded() and failed(), and a flag separates
 * the end of an utterance from a Ready state that no speech came before.
 */
#include "features/media/speech_synthesizer.h"

#include <QTextToSpeech>
#include <QVoice>

#include <memory>

namespace tavrik::ui {

namespace {

// "en_US" as "en-US", the form stored with a device voice.
QString localeText(const QLocale& locale)
{
    return locale.name().replace(u'_', u'-');
}

// The engine starts at its first use: connecting to the speech service takes long, and most windows
// never speak.
class QtSpeechSynthesizer final : public SpeechSynthesizer {
public:
    bool isAvailable() const override
    {
        // Even this question starts the engine, since its state cannot be known otherwise.
        const QTextToSpeech& speech = engine();
        return !speech.engine().isEmpty() && speech.state() != QTextToSpeech::Error;
    }

    void say(const QString& text) override
    {
        if (!isAvailable()) {
            emit failed(QString::fromLatin1(NoSpeechEngine().what()));
            return;
        }
        engine().say(text);
    }

    void stop() override
    {
        // Looks at the member and not through engine(), so stopping before any use does not start
        // the engine.
        if (m_engine)
            m_engine->stop(QTextToSpeech::BoundaryHint::Immediate);
    }

    QList<QVariantMap> voices() const override
    {
        QList<QVariantMap> voices;
        for (const QVoice& voice : engine().availableVoices())
            voices.append({{QStringLiteral("name"), voice.name()},
                           {QStringLiteral("locale"), localeText(voice.locale())}});
        return voices;
    }

    void setVoice(const QVariantMap& wanted) override
    {
        const QString name = wanted.value(QStringLiteral("name")).toString();
        const QString locale = wanted.value(QStringLiteral("locale")).toString();
        for (const QVoice& voice : engine().availableVoices()) {
            // Both parts must match, in the form voices() hands out, since voices of different
            // locales may share a name.
            if (voice.name() == name && localeText(voice.locale()) == locale) {
                engine().setVoice(voice);
                return;
            }
        }
    }

private:
    QTextToSpeech& engine() const
    {
        if (!m_engine) {
            m_engine = std::make_unique<QTextToSpeech>();
            connect(m_engine.get(), &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
                // This method is const because isAvailable() and voices() call it, but the flag
                // and the signals need an object that can be changed.
                auto* self = const_cast<QtSpeechSynthesizer*>(this);
                if (state == QTextToSpeech::Speaking) {
                    self->m_speaking = true;
                } else if (state == QTextToSpeech::Ready && m_speaking) {
                    // Reset before the signal, so a slot can start the next text straight away.
                    self->m_speaking = false;
                    emit self->utteranceEnded();
                } else if (state == QTextToSpeech::Error) {
                    self->m_speaking = false;
                    emit self->failed(m_engine->errorString());
                }
            });
        }
        return *m_engine;
    }

    mutable std::unique_ptr<QTextToSpeech> m_engine;
    bool m_speaking = false;
};

} // namespace

std::unique_ptr<SpeechSynthesizer> makeQtSpeechSynthesizer()
{
    return std::make_unique<QtSpeechSynthesizer>();
}

} // namespace tavrik::ui

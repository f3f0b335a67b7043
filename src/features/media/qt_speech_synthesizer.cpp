#include "features/media/speech_synthesizer.h"

#include <QTextToSpeech>
#include <QVoice>

namespace tavrik::ui {

namespace {

// "en_US" as "en-US", the form stored with a device voice.
QString localeText(const QLocale& locale)
{
    return locale.name().replace(u'_', u'-');
}

class QtSpeechSynthesizer final : public SpeechSynthesizer {
public:
    QtSpeechSynthesizer()
    {
        connect(&m_engine, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Speaking) {
                m_speaking = true;
            } else if (state == QTextToSpeech::Ready && m_speaking) {
                m_speaking = false;
                emit utteranceEnded();
            } else if (state == QTextToSpeech::Error) {
                m_speaking = false;
                emit failed(m_engine.errorString());
            }
        });
    }

    bool isAvailable() const override
    {
        return !m_engine.engine().isEmpty() && m_engine.state() != QTextToSpeech::Error;
    }

    void say(const QString& text) override
    {
        if (!isAvailable()) {
            emit failed(QString::fromLatin1(NoSpeechEngine().what()));
            return;
        }
        m_engine.say(text);
    }

    void stop() override { m_engine.stop(QTextToSpeech::BoundaryHint::Immediate); }

    QList<QVariantMap> voices() const override
    {
        QList<QVariantMap> voices;
        for (const QVoice& voice : m_engine.availableVoices())
            voices.append({{QStringLiteral("name"), voice.name()},
                           {QStringLiteral("locale"), localeText(voice.locale())}});
        return voices;
    }

    void setVoice(const QVariantMap& wanted) override
    {
        const QString name = wanted.value(QStringLiteral("name")).toString();
        const QString locale = wanted.value(QStringLiteral("locale")).toString();
        for (const QVoice& voice : m_engine.availableVoices()) {
            if (voice.name() == name && localeText(voice.locale()) == locale) {
                m_engine.setVoice(voice);
                return;
            }
        }
    }

private:
    QTextToSpeech m_engine;
    bool m_speaking = false;
};

} // namespace

std::unique_ptr<SpeechSynthesizer> makeQtSpeechSynthesizer()
{
    return std::make_unique<QtSpeechSynthesizer>();
}

} // namespace tavrik::ui

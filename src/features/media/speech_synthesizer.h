#pragma once

#include <QList>
#include <QObject>
#include <QVariantMap>

#include <memory>
#include <stdexcept>

namespace tavrik::ui {

// The system has no speech engine that can speak.
class NoSpeechEngine : public std::runtime_error {
public:
    NoSpeechEngine()
        : std::runtime_error("no speech engine")
    {
    }
};

// The device's speech synthesis: one utterance at a time.
class SpeechSynthesizer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False when no engine is installed or it failed to start.
    virtual bool isAvailable() const = 0;
    // Reports utteranceEnded() when the text has been spoken to its end or stopped, failed() when it
    // cannot be spoken.
    virtual void say(const QString& text) = 0;
    virtual void stop() = 0;
    // Maps with at least "name" and "locale".
    virtual QList<QVariantMap> voices() const = 0;
    // The voice with that name and locale; nothing changes when there is none.
    virtual void setVoice(const QVariantMap& voice) = 0;

signals:
    void utteranceEnded();
    void failed(const QString& message);
};

// The system's engine through Qt's speech module (speech-dispatcher on Linux).
std::unique_ptr<SpeechSynthesizer> makeQtSpeechSynthesizer();

} // namespace tavrik::ui

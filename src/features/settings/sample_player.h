#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <memory>

namespace tavrik::ui {

// Plays one voice sample at a time; a new sample replaces the one playing. finished() comes when a
// sample has played to its end, failed() when it cannot be played; stop() reports neither.
class SamplePlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False when the system offers no sound output at all.
    virtual bool hasOutputDevice() const = 0;
    virtual void playUrl(const QUrl& url) = 0;
    // One synthesised MP3.
    virtual void playBytes(const QByteArray& mp3) = 0;
    virtual void stop() = 0;

signals:
    void finished();
    void failed(const QString& message);
};

// The system's media player and default sound output.
std::unique_ptr<SamplePlayer> makeMediaSamplePlayer();

} // namespace tavrik::ui

#pragma once

#include <QFuture>
#include <QObject>
#include <QSize>

#include <functional>
#include <memory>

class QWidget;

namespace tavrik::ui {

// The platform's playback of one local video file into a widget of its own. Positions and lengths are
// in milliseconds.
class VideoPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The surface the picture is drawn on; the caller places it.
    virtual QWidget* surface() = 0;
    // Completes once the file can play; fails with the player's error when it cannot.
    virtual QFuture<void> open(const QString& path) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    // Empty when the video reports no usable size.
    virtual QSize videoSize() const = 0;

signals:
    // Playing state, position, length or size changed.
    void changed();
};

using VideoPlayerFactory = std::function<std::unique_ptr<VideoPlayer>(QWidget* parent)>;

// Qt Multimedia's player drawing into a video widget.
std::unique_ptr<VideoPlayer> makeQtVideoPlayer(QWidget* parent);

} // namespace tavrik::ui

/*
 * Plays a local file with QMediaPlayer on a QVideoWidget behind the VideoPlayer interface. open()
 * stores a promise and sets the source; the player's status and error signals then settle it. At
 * most one opening is pending, and settle() is the only place that ends it, whether by success,
 * failure, replacement or destruction. Playback signals are merged into changed(), after which
 * listeners read the current values.
 */
#include "features/attachments/video_player.h"

#include "platform/http/future_support.h"

#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPointer>
#include <QPromise>
#include <QUrl>
#include <QVideoWidget>

namespace tavrik::ui {

namespace {

class QtVideoPlayer final : public VideoPlayer {
public:
    explicit QtVideoPlayer(QWidget* parent)
        : m_surface(new QVideoWidget(parent))
    {
        m_surface->setAspectRatioMode(Qt::KeepAspectRatio);
        m_player.setVideoOutput(m_surface);
        connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayer::changed);
        connect(&m_player, &QMediaPlayer::positionChanged, this, &VideoPlayer::changed);
        connect(&m_player, &QMediaPlayer::durationChanged, this, &VideoPlayer::changed);
        connect(&m_player, &QMediaPlayer::metaDataChanged, this, &VideoPlayer::changed);
        // Loaded or buffered media means the file can play. These statuses can come again during
        // playback, when settle() has nothing pending and does nothing.
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
                settle({});
            else if (status == QMediaPlayer::InvalidMedia)
                settle(std::make_exception_ptr(std::runtime_error(m_player.errorString().toStdString())));
        });
        // An error may be reported here and as InvalidMedia too; whichever comes first settles the
        // opening.
        connect(&m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString& text) {
                    settle(std::make_exception_ptr(std::runtime_error(text.toStdString())));
                });
    }
    ~QtVideoPlayer() override
    {
        // The output is detached before the surface goes. A pending opening is failed so that its
        // waiter gets an answer, and deleting the surface is harmless if the parent already did,
        // as the pointer is then null.
        m_player.stop();
        m_player.setVideoOutput(nullptr);
        settle(std::make_exception_ptr(std::runtime_error("the player was closed")));
        delete m_surface.data();
    }

    QWidget* surface() override { return m_surface; }

    QFuture<void> open(const QString& path) override
    {
        // An earlier opening still pending is failed first, so its future does not stay
        // unanswered.
        settle(std::make_exception_ptr(std::runtime_error("replaced by another video")));
        m_opening = std::make_unique<QPromise<void>>();
        m_opening->start();
        // Taken before the source is set: a status signal during setSource may settle the opening,
        // which empties m_opening.
        QFuture<void> opened = m_opening->future();
        m_player.setSource(QUrl::fromLocalFile(path));
        return opened;
    }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void seek(qint64 positionMs) override { m_player.setPosition(positionMs); }
    bool isPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    qint64 position() const override { return m_player.position(); }
    qint64 duration() const override { return m_player.duration(); }
    QSize videoSize() const override
    {
        // Without a resolution in the metadata this is an invalid size; it and sizes with a zero
        // side come back as an empty QSize.
        const QSize size = m_player.metaData().value(QMediaMetaData::Resolution).toSize();
        return size.isValid() && !size.isEmpty() ? size : QSize();
    }

private:
    void settle(std::exception_ptr error)
    {
        if (!m_opening)
            return;
        // Out of the member first: the continuation runs within finish() and may open another video.
        const std::unique_ptr<QPromise<void>> opening = std::move(m_opening);
        // The exception has to be stored before finish(), since a finished promise accepts no
        // more.
        if (error)
            opening->setException(error);
        opening->finish();
    }

    QMediaPlayer m_player;
    // The parent may take the surface down first.
    QPointer<QVideoWidget> m_surface;
    std::unique_ptr<QPromise<void>> m_opening;
};

} // namespace

std::unique_ptr<VideoPlayer> makeQtVideoPlayer(QWidget* parent)
{
    return std::make_unique<QtVideoPlayer>(parent);
}

} // namespace tavrik::ui

/*
 * Shows a media item's video inline and follows the item as it changes. followItem compares the
 * item's address with the last one; a new address goes through init, which fetches the local file,
 * and open, which creates the player. setState decides which children are visible and how tall the
 * widget is, and showPlayback copies the player's state to the badge and slider. A change of
 * address drops the player and raises m_setup, by which late answers from an earlier opening are
 * recognised.
 */
#include "features/attachments/media_video.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "data/api/api_client.h"
#include "features/attachments/play_badge.h"
#include "features/attachments/video_files.h"
#include "features/shared/progress_circle.h"
#include "platform/continue_on.h"
#include "platform/error_text.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>

namespace tavrik::ui {

namespace {

constexpr qreal cornerRadius = 12;

} // namespace

MediaVideo::MediaVideo(AppServices& appServices, const QString& mediaId, int height, QWidget* parent)
    : MediaVideo(appServices, mediaId, height, makeQtVideoPlayer, parent)
{
}

MediaVideo::MediaVideo(AppServices& appServices, const QString& mediaId, int height,
                       VideoPlayerFactory makePlayer, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_mediaId(mediaId)
    , m_height(height)
    , m_makePlayer(std::move(makePlayer))
    , m_spinner(new ProgressCircle(20, this))
    , m_unavailable(new QLabel(this))
    , m_badge(new PlayBadge(
          [this] {
              // There is no player before the file is fetched, after a failure or while the
              // address changes.
              if (!m_player)
                  return;
              if (m_player->isPlaying())
                  m_player->pause();
              else
                  m_player->play();
          },
          this))
    , m_progress(new QSlider(Qt::Horizontal, this))
{
    m_unavailable->setTextFormat(Qt::PlainText);
    m_unavailable->setAlignment(Qt::AlignCenter);
    QFont small = m_unavailable->font();
    small.setPixelSize(12);
    m_unavailable->setFont(small);
    const auto retext = [this] {
        m_unavailable->setText(m_appServices.localizationProvider.read().l10n().videoUnavailable());
        QPalette palette = m_unavailable->palette();
        palette.setColor(QPalette::WindowText, AppColors::neutral500());
        m_unavailable->setPalette(palette);
    };
    // Run once by hand for the first text, then again on each localization change, which also
    // renews the colour.
    retext();
    connect(&appServices.localizationProvider.read(), &Localization::changed, this, retext);
    m_progress->setObjectName(QStringLiteral("videoProgress"));
    m_progress->setFocusPolicy(Qt::NoFocus);
    // sliderMoved fires only while the user drags, so the values set by showPlayback never cause a
    // seek.
    connect(m_progress, &QSlider::sliderMoved, this, [this](int position) {
        if (m_player)
            m_player->seek(position);
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Connected before followItem can set a future, so that no finish is missed. A future that
    // ended without a result, through failure or cancellation, counts as no file; asking it for
    // result() would not be valid.
    connect(&m_download, &QFutureWatcherBase::finished, this, [this] {
        if (m_state == State::loading && !m_player)
            open(m_download.future().resultCount() > 0 ? m_download.result() : std::nullopt);
    });
    connect(&appServices.mediaItemProvider(mediaId), &ProviderNotifier::changed, this,
            &MediaVideo::followItem);
    // Hides the children, which would otherwise appear together with the widget, and takes the
    // height down to zero.
    setState(State::none);
    followItem();
}

MediaVideo::~MediaVideo() = default;

QWidget* MediaVideo::tapArea() const
{
    return m_badge;
}

QSize MediaVideo::sizeHint() const
{
    return m_state == State::none ? QSize(0, 0) : QSize(m_height, m_height);
}

// A missing item, a missing address and an empty address all count as none. Changes to the item
// that leave its address alone return early, so playback is not disturbed.
void MediaVideo::followItem()
{
    const auto& stored = m_appServices.mediaItemProvider(m_mediaId).value().data;
    const std::optional<db::MediaItem> item = stored ? *stored : std::nullopt;
    const std::optional<QString> url =
        item && item->url && !item->url->isEmpty() ? std::optional<QString>(item->url) : std::nullopt;
    if (url == m_url)
        return;
    // Remembered before any waiting, so that each address is set up once.
    m_url = url;
    m_player.reset();
    // Answers that arrive later for the previous opening no longer match. If that one started as
    // setup 1 and this makes it 2, both handlers in open() see 1 against 2 and return.
    ++m_setup;
    if (!m_url) {
        setState(State::none);
        return;
    }
    init(*m_url);
}

void MediaVideo::init(const QString& url)
{
    // The finished handler accepts a file only in the loading state, so this comes before the
    // future is set. Setting it also detaches the watcher from any earlier download.
    setState(State::loading);
    m_download.setFuture(
        localVideoFile(m_appServices.apiClientProvider.read(), m_appServices.mediaFolder(), m_mediaId, url));
}

void MediaVideo::open(const std::optional<QString>& path)
{
    if (!path) {
        setState(State::failed);
        return;
    }
    m_player = m_makePlayer(this);
    m_player->surface()->hide();
    // Keeps the picture below the badge, which must receive the clicks. The slider was created
    // after the badge and so lies above it, which lets a drag reach the slider instead of toggling
    // playback.
    m_player->surface()->stackUnder(m_badge);
    const quint64 setup = m_setup;
    continueOn(
        this, m_player->open(*path),
        [this, setup] {
            if (setup != m_setup)
                return;
            // Connected only once the file can play; the direct call to showPlayback below then
            // picks up what changed before that.
            connect(m_player.get(), &VideoPlayer::changed, this, &MediaVideo::showPlayback);
            setState(State::ready);
            showPlayback();
        },
        [this, setup](std::exception_ptr error) {
            if (setup != m_setup)
                return;
            qDebug().noquote() << QStringLiteral("video init failed: ") + errorText(error);
            m_player.reset();
            setState(State::failed);
        });
}

void MediaVideo::showPlayback()
{
    if (!m_player)
        return;
    m_badge->setPlaying(m_player->isPlaying());
    // While the user holds the handle, playback must not pull it away. Badge and layout are still
    // updated.
    if (!m_progress->isSliderDown()) {
        const QSignalBlocker quiet(m_progress);
        m_progress->setRange(0, int(std::max<qint64>(0, m_player->duration())));
        m_progress->setValue(int(m_player->position()));
    }
    // The picture size may become known only during playback, so the surface is fitted again on
    // each change.
    placeChildren();
}

void MediaVideo::setState(State state)
{
    m_state = state;
    m_spinner->setVisible(state == State::loading);
    m_unavailable->setVisible(state == State::failed);
    m_badge->setVisible(state == State::ready);
    m_progress->setVisible(state == State::ready);
    if (m_player)
        m_player->surface()->setVisible(state == State::ready);
    // With no video the widget takes up no height. The children are placed explicitly afterwards,
    // since an unchanged height brings no resize event.
    setFixedHeight(state == State::none ? 0 : m_height);
    placeChildren();
    updateGeometry();
    update();
}

void MediaVideo::placeChildren()
{
    const QRect box = rect();
    m_spinner->move(box.center() - m_spinner->rect().center());
    m_unavailable->setGeometry(box);
    m_badge->setGeometry(box);
    const int barHeight = m_progress->sizeHint().height();
    m_progress->setGeometry(box.left() + 8, box.bottom() - barHeight - 4, box.width() - 16, barHeight);
    if (m_player) {
        QSize picture = m_player->videoSize();
        // Until a size is known the surface is a centred square.
        if (picture.isEmpty())
            picture = QSize(1, 1);
        // Fits the whole picture into the box. A 1920x1080 video in a 400x200 box becomes 355x200
        // and starts 22 pixels from the left.
        const QSize fitted = picture.scaled(box.size(), Qt::KeepAspectRatio);
        m_player->surface()->setGeometry(
            QRect(QPoint((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2), fitted));
    }
}

void MediaVideo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void MediaVideo::paintEvent(QPaintEvent*)
{
    if (m_state == State::none)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Black fills the bars around the picture; loading and failure use the theme's alternate base
    // colour.
    painter.setBrush(m_state == State::ready ? QColor(Qt::black) : palette().color(QPalette::AlternateBase));
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

} // namespace tavrik::ui

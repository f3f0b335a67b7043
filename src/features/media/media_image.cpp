/*
 * Follows a stored media item and shows its image through four states. A change of the item runs
 * followItem(), which starts a lookup when the address is new; the watcher's finished signal then
 * turns the path into a pixmap or a failure. setState() is the one place that changes the state,
 * and it keeps the spinner, the label, the height and the cursor in step with it. Painting and
 * tapping act only in the shown state.
 */
#include "features/media/media_image.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "data/api/api_client.h"
#include "features/media/image_lookups.h"
#include "features/media/image_viewer.h"
#include "features/shared/progress_circle.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr qreal imageCornerRadius = 12;

} // namespace

MediaImage::MediaImage(AppServices& appServices, const QString& mediaId, int height, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_mediaId(mediaId)
    , m_height(height)
    , m_spinner(new ProgressCircle(20, this))
    , m_unavailable(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
    layout->addWidget(m_unavailable, 0, Qt::AlignCenter);
    m_unavailable->setTextFormat(Qt::PlainText);
    QFont small = m_unavailable->font();
    small.setPixelSize(12);
    m_unavailable->setFont(small);
    // Runs once now and again on a language change, when the grey is read afresh too.
    const auto retext = [this] {
        m_unavailable->setText(m_appServices.localizationProvider.read().l10n().imageUnavailable());
        QPalette palette = m_unavailable->palette();
        palette.setColor(QPalette::WindowText, AppColors::neutral500());
        m_unavailable->setPalette(palette);
    };
    retext();
    connect(&appServices.localizationProvider.read(), &Localization::changed, this, retext);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An item that loses its address during a lookup goes to none without cancelling the watcher;
    // the state test drops that late result.
    connect(&m_lookup, &QFutureWatcherBase::finished, this, [this] {
        if (m_state != State::loading)
            return;
        // A cancelled future finishes without a result, and reading one from it would be invalid.
        const std::optional<QString> path =
            m_lookup.future().resultCount() > 0 ? m_lookup.result() : std::optional<QString>();
        // A file that cannot be decoded also gives a null pixmap, so it ends as failed just like a
        // missing path.
        m_image = path ? QPixmap(*path) : QPixmap();
        setState(m_image.isNull() ? State::failed : State::shown);
    });
    connect(&appServices.mediaItemProvider(mediaId), &ProviderNotifier::changed, this,
            &MediaImage::followItem);
    followItem();
}

QSize MediaImage::sizeHint() const
{
    return m_state == State::none ? QSize(0, 0) : QSize(m_height, m_height);
}

void MediaImage::followItem()
{
    // Two levels of optional: the outer is empty while the provider has no data, the inner when
    // there is no such item. Both count as no item here.
    const auto& stored = m_appServices.mediaItemProvider(m_mediaId).value().data;
    const std::optional<db::MediaItem> item = stored ? *stored : std::nullopt;
    std::optional<QString> url = item && item->url && !item->url->isEmpty() ? item->url : std::nullopt;
    // Changes to other fields of the item must not restart the lookup. The state test lets the
    // first call through, when both addresses are still empty, so that the initial layout gets
    // set.
    if (url == m_url && m_state != State::none)
        return;
    m_url = url;
    if (!m_url) {
        m_image = {};
        setState(State::none);
        return;
    }
    startLookup();
}

void MediaImage::startLookup()
{
    // Set before the future is watched, because the finished handler ignores results in any other
    // state. The address must be present here; both callers check it.
    setState(State::loading);
    m_lookup.setFuture(
        lookupImage(m_appServices.apiClientProvider.read(), m_appServices.mediaFolder(), m_mediaId, *m_url));
}

void MediaImage::setState(State state)
{
    m_state = state;
    m_spinner->setVisible(state == State::loading);
    m_unavailable->setVisible(state == State::failed);
    // Without an image to expect, the widget takes no height in its layout.
    setFixedHeight(state == State::none ? 0 : m_height);
    setCursor(state == State::shown ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
    update();
}

void MediaImage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown again after a failure: try once more.
    if (m_state == State::failed && m_url)
        startLookup();
}

void MediaImage::paintEvent(QPaintEvent*)
{
    if (m_state != State::shown)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), imageCornerRadius, imageCornerRadius);
    painter.setClipPath(clip);
    // Scales the image until it covers the widget and centres it, cropping the excess. A 400x400
    // image in a 300x200 widget becomes 300x300 at y = (200 - 300) / 2 = -50, losing 50 pixels at
    // the top and at the bottom.
    const QSize covering = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - covering.width()) / 2, (height() - covering.height()) / 2),
                       covering);
    painter.drawPixmap(target, m_image);
}

void MediaImage::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the widget cancels the tap. The viewer gets the full pixmap, not the
    // cropped view.
    if (m_state == State::shown && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        openImageViewer(this, m_image, m_appServices.localizationProvider.read().l10n().close());
    QWidget::mouseReleaseEvent(event);
}

} // namespace tavrik::ui

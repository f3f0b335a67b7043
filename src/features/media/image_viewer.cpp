/*
 * Shows a pixmap in a graphics scene and lets the view do the panning and scaling. Wheel events
 * are caught on the view's viewport and turned into zoom steps, while each resize fits the image
 * to the window again and puts the close button back in its corner. openImageViewer() is the usual
 * way in and makes the dialog own its lifetime.
 */
#include "features/media/image_viewer.h"

#include "features/media/media_icons.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tavrik::ui {

namespace {

constexpr int viewerCloseInset = 8;
// Zooming out uses the reciprocal, so one step in and one step out return to the same scale.
constexpr qreal zoomStep = 1.15;

} // namespace

ImageViewer::ImageViewer(const QPixmap& image, const QString& closeLabel, QWidget* parent)
    : QDialog(parent)
    , m_view(new QGraphicsView(this))
    , m_close(new QToolButton(this))
{
    setWindowFlag(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("ImageViewer, QGraphicsView { background: black; border: none; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    auto* scene = new QGraphicsScene(m_view);
    scene->addPixmap(image)->setTransformationMode(Qt::SmoothTransformation);
    m_view->setScene(scene);
    m_view->setBackgroundBrush(Qt::black);
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setDragMode(QGraphicsView::ScrollHandDrag);
    m_view->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    // Hidden bars still carry the scroll position, so dragging goes on working without them.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll area receives its wheel events on the viewport, so the filter has to sit there and
    // not on the view.
    m_view->viewport()->installEventFilter(this);
    m_close->setAutoRaise(true);
    m_close->setIconSize(QSize(24, 24));
    m_close->setIcon(makeMediaIcon(MediaIcon::close, Qt::white, 24));
    m_close->setToolTip(closeLabel);
    m_close->setAccessibleName(closeLabel);
    m_close->raise();
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
}

void ImageViewer::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // This replaces the current zoom, so a resize returns to the whole image.
    m_view->fitInView(m_view->sceneRect(), Qt::KeepAspectRatio);
    placeCloseButton();
}

bool ImageViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Wheel) {
        const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y();
        const qreal factor = steps > 0 ? zoomStep : 1 / zoomStep;
        if (steps != 0)
            m_view->scale(factor, factor);
        // Consumed even without a vertical step, or the view would scroll the image as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ImageViewer::placeCloseButton()
{
    m_close->adjustSize();
    // The button is in no layout, so its place is computed: at width 1920 and button width 32, x
    // is 1920 - 8 - 32 = 1880; right to left it is 8.
    const int x = layoutDirection() == Qt::RightToLeft ? viewerCloseInset
                                                       : width() - viewerCloseInset - m_close->width();
    m_close->move(x, viewerCloseInset);
    m_close->raise();
}

ImageViewer* openImageViewer(QWidget* anyWidgetOfWindow, const QPixmap& image, const QString& closeLabel)
{
    auto* viewer = new ImageViewer(image, closeLabel, anyWidgetOfWindow->window());
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowState(Qt::WindowFullScreen);
    // open() returns at once, so the caller gets the pointer while the viewer is showing; it
    // dangles once the dialog has closed.
    viewer->open();
    return viewer;
}

} // namespace tavrik::ui

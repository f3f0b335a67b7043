/*
 * Draws a tinted SVG as a stack of layers, each rendered once to a pixmap and then moved by a
 * painter transform on each frame. load() reads and parses the file and drops the old pixmaps, and
 * the next paint renders new ones. The ticker sets the time and asks for a repaint. It runs only
 * while shouldAnimate() holds, so whatever changes one of its conditions has to call
 * updateTicker().
 */
#include "features/shared/animated_svg.h"

#include "features/shared/anim_frame.h"
#include "features/shared/reduced_motion.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <numbers>

namespace tavrik::ui {

AnimatedSvg::AnimatedSvg(const QString& assetPath, QSize size, const QColor& accent, QWidget* parent)
    : QWidget(parent)
    , m_assetPath(assetPath)
    , m_accent(accent)
    , m_sizeHint(size)
    , m_reducedMotion(motionEnvironment().reducedMotion)
    , m_ticker([this](std::chrono::milliseconds elapsed) {
        m_time = double(elapsed.count()) / 1000.0;
        update();
    })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(size);
    // The repaint is needed as well as the ticker change: once the ticker stops, no further tick
    // would bring the parts back to their resting pose.
    connect(m_reducedMotion, &ReducedMotion::changed, this, [this] {
        updateTicker();
        update();
    });
    load();
}

AnimatedSvg::~AnimatedSvg() = default;

void AnimatedSvg::setAssetPath(const QString& assetPath)
{
    m_assetPath = assetPath;
    load();
}

void AnimatedSvg::setAccent(const QColor& accent)
{
    m_accent = accent;
    load();
}

void AnimatedSvg::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void AnimatedSvg::load()
{
    // The key joins the two inputs of the drawing, so setting the same path or accent again costs
    // no file read.
    const QString key = m_assetPath + u'|' + accentHex(m_accent);
    if (key == m_lastLoadKey)
        return;
    // A failed load stays recorded, so the same file and accent are not read again.
    m_lastLoadKey = key;
    QFile file(m_assetPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    auto doc = tintAndParse(QString::fromUtf8(file.readAll()), m_accent);
    if (!doc)
        return;
    m_doc = std::move(doc);
    // The pictures belong to the old document. Kept, they would still be drawn if the new one had
    // the same number of layers, since paintEvent compares only the counts.
    m_pictures.clear();
    updateTicker();
    update();
}

bool AnimatedSvg::shouldAnimate() const
{
    return m_doc && m_doc->moves() && !m_reducedMotion->isReduced() && isVisible();
}

void AnimatedSvg::updateTicker()
{
    const bool animate = shouldAnimate();
    if (animate && !m_ticker.isRunning())
        m_ticker.start();
    else if (!animate && m_ticker.isRunning())
        m_ticker.stop();
}

void AnimatedSvg::showEvent(QShowEvent*)
{
    updateTicker();
}

void AnimatedSvg::hideEvent(QHideEvent*)
{
    updateTicker();
}

void AnimatedSvg::resizeEvent(QResizeEvent*)
{
    // The pixmaps are drawn for one widget size, so an empty list makes the next paint render them
    // again.
    m_pictures.clear();
}

void AnimatedSvg::renderPictures()
{
    const qreal ratio = devicePixelRatioF();
    for (const SvgLayer& layer : m_doc->layers) {
        // Sized in device pixels, while the ratio set below lets the painter go on using widget
        // coordinates: a 100 by 100 widget at ratio 2 gets a 200 by 200 pixmap.
        QPixmap pixmap(size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QSvgRenderer renderer(layer.svg.toUtf8());
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size())));
        m_pictures.push_back(std::move(pixmap));
    }
}

// Maps a layer's pivot from the viewBox to the widget with the fit the renderer uses. For a 100 by
// 50 box at (0, 0) in a 200 by 200 widget, s is 2 and the offset (0, 50), so the default pivot
// (50, 25) lands at (100, 100), the widget's centre.
QPointF AnimatedSvg::mappedOrigin(const SvgLayer& layer) const
{
    const QRectF box = m_doc->viewBox;
    const double s = std::min(width() / box.width(), height() / box.height());
    const QPointF offset((width() - box.width() * s) / 2, (height() - box.height() * s) / 2);
    const QPointF point = layer.origin.value_or(box.center());
    return offset + (point - box.topLeft()) * s;
}

void AnimatedSvg::paintEvent(QPaintEvent*)
{
    // An empty viewBox would make the scale below divide by zero.
    if (!m_doc || m_doc->viewBox.isEmpty() || size().isEmpty())
        return;
    if (m_pictures.size() != m_doc->layers.size())
        renderPictures();
    const bool animate = m_ticker.isRunning();
    const QRectF box = m_doc->viewBox;
    const double s = std::min(width() / box.width(), height() / box.height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_opacity);
    for (std::size_t i = 0; i < m_doc->layers.size(); ++i) {
        const SvgLayer& layer = m_doc->layers[i];
        const QPixmap& pixmap = m_pictures[i];
        // At rest a layer is drawn untransformed, whatever m_time was when the ticker stopped.
        if (!animate || !layer.kind) {
            painter.drawPixmap(0, 0, pixmap);
            continue;
        }
        const AnimFrame frame = animFrame(*layer.kind, m_time - layer.delay);
        const QPointF origin = mappedOrigin(layer);
        painter.save();
        // Painter transforms apply to the picture in reverse order: the pivot moves to (0, 0), the
        // picture is scaled and turned there, then goes back with the offset added. The offset is
        // in viewBox units, hence the factor s.
        painter.translate(origin.x(), origin.y() + frame.offsetY * s);
        painter.rotate(frame.rotation * 180.0 / std::numbers::pi);
        painter.scale(frame.scale, frame.scale);
        painter.translate(-origin);
        // setOpacity replaces the current value, so the widget's own opacity has to be multiplied
        // in. restore() brings it back for the next layer.
        if (frame.opacity < 1)
            painter.setOpacity(m_opacity * frame.opacity);
        painter.drawPixmap(0, 0, pixmap);
        painter.restore();
    }
}

} // namespace tavrik::ui

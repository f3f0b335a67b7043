#include "core/theme/tinted_icon.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace tavrik::ui {

QPixmap tintedIcon(const QString& svgPath, const QColor& color, int size, qreal devicePixelRatio)
{
    // The same icons are tinted again whenever a widget is placed or restyled: parsing and drawing
    // the SVG once per look is enough.
    const QString key = QStringLiteral("tinted:%1:%2:%3:%4")
                            .arg(svgPath)
                            .arg(color.rgba(), 0, 16)
                            .arg(size)
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    const int pixels = qRound(size * devicePixelRatio);
    pixmap = QPixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svgPath);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace tavrik::ui

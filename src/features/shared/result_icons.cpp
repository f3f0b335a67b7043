#include "features/shared/result_icons.h"

#include "features/shared/icons.h"

#include <QHash>

namespace tavrik::ui::resultIcons {

QPixmap cachedShape(const char* shape, const QColor& color, int size, qreal devicePixelRatio)
{
    // Rows repaint on every scroll step; rendering the SVG each time would cost more than the row.
    static QHash<QString, QPixmap> cache;
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(quintptr(shape)).arg(color.rgba()).arg(size).arg(devicePixelRatio);
    auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;
    if (cache.size() > 256)
        cache.clear();
    QPixmap pixmap = shapePixmap(shape, color, size, devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace tavrik::ui::resultIcons

/*
 * Scales a picture until it fills the box in both directions, then cuts away the overhang equally.
 */
#include "features/shared/cover_image.h"

#include <QRect>

namespace tavrik::ui {

QImage coverImage(const QImage& picture, const QSize& pixels)
{
    if (picture.isNull() || pixels.isEmpty())
        return {};
    const QImage scaled = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // A 400 by 200 picture for a 100 by 100 box scales to 200 by 100 and is cut from x = 50.
    QRect middle(QPoint(0, 0), pixels);
    middle.moveCenter(scaled.rect().center());
    return scaled.copy(middle);
}

} // namespace tavrik::ui

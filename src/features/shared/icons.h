#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

#include <functional>

class QPainter;

namespace tavrik::ui {

// The line icons of the shared views and the settings, drawn in one colour.
enum class Icon {
    search,
    key,
    person,
    phone,
    edit,
    chevron,
    calendar,
    copy,
    plus,
    tag,
    play,
    stop,
    close,
    sync,
    linkOff,
    keyboard,
    palette,
    voice,
    review,
    microphone,
};

QPixmap iconPixmap(Icon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);
// The icon's outline, for a button that draws shapes as its neighbours do.
const char* shapeOf(Icon icon);
QIcon makeIcon(Icon icon, const QColor& color, int size = 18);

// One outline shape on a 24-unit grid, as SVG elements stroked in the colour; in the shape, "C" stands
// for the colour and "B" for black or white, whichever stands out on it. Features draw their own
// icons with it.
QPixmap shapePixmap(const char* shape, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon shapeIcon(const char* shape, const QColor& color, int size);

// An icon drawn by code into a square box, sharp at one and two device pixels per pixel.
QIcon paintedIcon(int size, const std::function<void(QPainter&, const QRectF&)>& draw);

} // namespace tavrik::ui

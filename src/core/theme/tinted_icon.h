#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace tavrik::ui {

// A one-colour SVG icon drawn in the given colour at the given logical size.
QPixmap tintedIcon(const QString& svgPath, const QColor& color, int size, qreal devicePixelRatio = 1.0);

} // namespace tavrik::ui

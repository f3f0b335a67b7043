#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace tavrik::windows {

// A sticky window's place and size as stored under "sticky_bounds:" and its key: the compact JSON of
// "x", "y", "w" and "h", each a number with a fractional part.
QString encodeStickyBounds(const QRectF& bounds);
// None unless the text is such an object whose four members are numbers.
std::optional<QRectF> decodeStickyBounds(const QString& text);

// The bounds as they are while enough of their bar lies on a screen; else (a screen since unplugged)
// moved onto the first of the screens' available areas, and shrunk to fit it.
QRect keptOnScreen(const QRect& bounds, const QList<QRect>& screens);

} // namespace tavrik::windows

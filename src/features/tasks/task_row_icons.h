#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

#include <functional>

class QPainter;

namespace tavrik::ui {

// What a check box that cannot be used keeps of its edge and of its tick colour; every tick box of the
// application fades by these.
inline constexpr qreal unusableCheckEdgeOpacity = 0.5;
inline constexpr qreal unusableCheckTickOpacity = 0.45;

// The small marks a task row paints for itself, each drawn into a square box.
// One that cannot be used keeps only a trace of its edge and tick colour on a grey ground, as the
// toolkit's own disabled controls look.
void drawCheckBox(QPainter& painter, const QRectF& box, bool done, const QColor& accent, const QColor& border,
                  bool usable = true);
void drawSelectionMark(QPainter& painter, const QRectF& box, bool selected, const QColor& filled,
                       const QColor& empty);
void drawGrip(QPainter& painter, const QRectF& box, const QColor& color);
void drawMoreDots(QPainter& painter, const QRectF& box, const QColor& color);
void drawPlayButton(QPainter& painter, const QRectF& box, bool playing, const QColor& color);
void drawChecklistMark(QPainter& painter, const QRectF& box, const QColor& color);
QIcon checkMarkIcon(const QColor& color, int size);
void drawTrash(QPainter& painter, const QRectF& box, const QColor& color);
void drawPencil(QPainter& painter, const QRectF& box, const QColor& color);

} // namespace tavrik::ui

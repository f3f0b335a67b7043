#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

#include <functional>

class QPainter;

namespace tavrik::ui {

// The small marks a task row paints for itself, each drawn into a square box.
void drawCheckBox(QPainter& painter, const QRectF& box, bool done, const QColor& accent,
                  const QColor& border);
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

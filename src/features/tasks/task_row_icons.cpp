/*
 * Paints the small marks of a task row from points on a 24-unit grid, so one set of coordinates
 * serves different box sizes. The draw functions save the painter's state first and restore it at
 * the end, so the caller's pen and brush survive. Colours come from the caller, except for the
 * white ticks and the ground of an unusable empty check box. checkMarkIcon() instead hands its
 * drawing to paintedIcon() and returns an icon.
 */
#include "features/tasks/task_row_icons.h"

#include "core/theme/app_colors.h"
#include "features/shared/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tavrik::ui {

namespace {

// Paths below are drawn on a 24-unit grid scaled into the box.
QPointF at(const QRectF& box, qreal x, qreal y)
{
    // In a box 48 wide and high, the point (12, 6) lands 24 right of and 12 below the top left
    // corner.
    return box.topLeft() + QPointF(x * box.width() / 24.0, y * box.height() / 24.0);
}

QPen line(const QRectF& box, const QColor& color, qreal width = 2.0)
{
    return QPen(color, width * box.width() / 24.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

void drawCheckBox(QPainter& painter, const QRectF& box, bool done, const QColor& accent, const QColor& border,
                  bool usable)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1.5 wide edge is centred on the outline, so an inset of half that, 0.75, keeps it inside
    // the box.
    const QRectF square = box.adjusted(0.75, 0.75, -0.75, -0.75);
    QColor tick = accent;
    QColor edge = border;
    if (!usable) {
        tick.setAlphaF(unusableCheckTickOpacity);
        edge.setAlphaF(unusableCheckEdgeOpacity);
    }
    painter.setPen(QPen(done ? tick : edge, 1.5));
    // done is tested first: a done box is filled with the tick colour, faded if unusable. Of the
    // empty ones, a usable box stays transparent and an unusable one gets the theme's fill.
    painter.setBrush(done ? QBrush(tick) : usable ? QBrush(Qt::NoBrush) : QBrush(AppColors::current().fill));
    painter.drawRoundedRect(square, 6, 6);
    if (done) {
        // A 13-unit check centred in the box.
        const QRectF mark(box.center() - QPointF(6.5, 6.5), QSizeF(13, 13));
        QPainterPath check;
        // The grid is laid over the mark, not the box, so the tick keeps its size whatever the
        // size of the box.
        check.moveTo(at(mark, 4, 12.5));
        check.lineTo(at(mark, 9.5, 18));
        check.lineTo(at(mark, 20, 6.5));
        // 3.2 units of a 13 wide mark make a line about 1.7 thick.
        painter.setPen(line(mark, Qt::white, 3.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    }
    painter.restore();
}

// filled is used only when selected and empty only when not; the tick is white in either theme.
void drawSelectionMark(QPainter& painter, const QRectF& box, bool selected, const QColor& filled,
                       const QColor& empty)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves room for half the outline's width: in a box of 24 the 1.8 wide line reaches 0.9
    // outwards.
    const QRectF circle = box.adjusted(1, 1, -1, -1);
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(filled);
        painter.drawEllipse(circle);
        QPainterPath check;
        check.moveTo(at(box, 7, 12.5));
        check.lineTo(at(box, 10.5, 16));
        check.lineTo(at(box, 17, 8.5));
        painter.setPen(line(box, Qt::white, 2.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    } else {
        painter.setPen(line(box, empty, 1.8));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
    painter.restore();
}

// Two columns of three dots. The radius is 2 grid units and the centres lie 6 apart, which leaves
// gaps of 2 both ways.
void drawGrip(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal r = box.width() / 12.0;
    for (qreal x : {9.0, 15.0})
        for (qreal y : {6.0, 12.0, 18.0})
            painter.drawEllipse(at(box, x, y), r, r);
    painter.restore();
}

// Three dots of radius 2 units on the middle line, 7 units between centres, so the gaps are 3.
void drawMoreDots(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal r = box.width() / 12.0;
    for (qreal x : {5.0, 12.0, 19.0})
        painter.drawEllipse(at(box, x, 12), r, r);
    painter.restore();
}

void drawPlayButton(QPainter& painter, const QRectF& box, bool playing, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(line(box, color, 1.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(
        box.adjusted(box.width() / 12, box.width() / 12, -box.width() / 12, -box.width() / 12));
    // The symbol is filled without an outline, so its shapes keep exactly the sizes given below.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (playing) {
        // Two bars 2.3 units wide with 2.4 between them, spanning 8.5 to 15.5 and so centred on
        // 12.
        painter.drawRect(QRectF(at(box, 8.5, 7.5), at(box, 10.8, 16.5)));
        painter.drawRect(QRectF(at(box, 13.2, 7.5), at(box, 15.5, 16.5)));
    } else {
        QPainterPath triangle;
        // The triangle reaches further right than left, but its centre of mass is at x = (9.5 + 17
        // + 9.5) / 3 = 12, so it looks centred in the ring.
        triangle.moveTo(at(box, 9.5, 7.5));
        triangle.lineTo(at(box, 17, 12));
        triangle.lineTo(at(box, 9.5, 16.5));
        triangle.closeSubpath();
        painter.drawPath(triangle);
    }
    painter.restore();
}

void drawChecklistMark(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(line(box, color, 2.2));
    // One path holds four separate strokes, each begun by a moveTo. The second tick and line
    // repeat the first 9 units lower.
    QPainterPath path;
    path.moveTo(at(box, 3, 7));
    path.lineTo(at(box, 5, 9));
    path.lineTo(at(box, 8.5, 5));
    path.moveTo(at(box, 3, 16));
    path.lineTo(at(box, 5, 18));
    path.lineTo(at(box, 8.5, 14));
    path.moveTo(at(box, 12, 7));
    path.lineTo(at(box, 21, 7));
    path.moveTo(at(box, 12, 16));
    path.lineTo(at(box, 21, 16));
    painter.drawPath(path);
    painter.restore();
}

// The colour is captured by value, so the drawing function does not depend on the caller's
// variable.
QIcon checkMarkIcon(const QColor& color, int size)
{
    return paintedIcon(size, [color](QPainter& painter, const QRectF& box) {
        QPainterPath check;
        check.moveTo(at(box, 4.5, 12.5));
        check.lineTo(at(box, 9.5, 17.5));
        check.lineTo(at(box, 19.5, 7));
        painter.setPen(line(box, color, 2.4));
        painter.drawPath(check);
    });
}

void drawTrash(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(line(box, color));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(at(box, 4, 6.5), at(box, 20, 6.5));
    painter.drawLine(at(box, 9.5, 6.5), at(box, 10, 3.5));
    painter.drawLine(at(box, 10, 3.5), at(box, 14, 3.5));
    painter.drawLine(at(box, 14, 3.5), at(box, 14.5, 6.5));
    // The can is left open at the top, where the lid line at y = 6.5 already closes it.
    QPainterPath can;
    can.moveTo(at(box, 6, 6.5));
    can.lineTo(at(box, 7.2, 20.5));
    can.lineTo(at(box, 16.8, 20.5));
    can.lineTo(at(box, 18, 6.5));
    painter.drawPath(can);
    painter.drawLine(at(box, 10, 10), at(box, 10, 17));
    painter.drawLine(at(box, 14, 10), at(box, 14, 17));
    painter.restore();
}

void drawPencil(QPainter& painter, const QRectF& box, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(line(box, color));
    painter.setBrush(Qt::NoBrush);
    QPainterPath pencil;
    pencil.moveTo(at(box, 4, 20));
    pencil.lineTo(at(box, 5, 15.5));
    pencil.lineTo(at(box, 16, 4.5));
    pencil.lineTo(at(box, 19.5, 8));
    pencil.lineTo(at(box, 8.5, 19));
    pencil.closeSubpath();
    painter.drawPath(pencil);
    // Both ends lie on the pencil's long edges, so the stroke crosses the shaft at a right angle
    // to them.
    painter.drawLine(at(box, 13.5, 7), at(box, 17, 10.5));
    painter.restore();
}

} // namespace tavrik::ui

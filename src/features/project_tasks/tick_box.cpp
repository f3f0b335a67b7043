/*
 * Paints a check box with a rounded square of its own and a white tick, while the style still
 * supplies the geometry and the label. The drawing function works on any painter and rectangle, so
 * it can be used apart from the widget.
 */
#include "features/project_tasks/tick_box.h"

#include "core/theme/app_colors.h"
#include "features/tasks/task_row_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace tavrik::ui {

namespace {

constexpr qreal edgeWidth = 1.5;

} // namespace

void drawTickBox(QPainter& painter, const QRectF& square, bool ticked, const TickBoxLook& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path. Moving the path in by 0.75 keeps the whole 1.5 wide edge
    // inside the square.
    const qreal inset = edgeWidth / 2;
    const QRectF box = square.adjusted(inset, inset, -inset, -inset);
    // A third of the width, up to 6: a square of 12 gets a radius of 4, one of 18 or more gets 6.
    const qreal radius = std::min<qreal>(6, square.width() / 3);
    QColor tick = look.ticked;
    QColor edge = look.edge;
    if (!look.usable) {
        tick.setAlphaF(unusableCheckTickOpacity);
        edge.setAlphaF(unusableCheckEdgeOpacity);
    }
    painter.setPen(QPen(ticked ? tick : edge, edgeWidth));
    // A ticked box is filled in its tick colour, a usable empty one shows what lies behind it, and
    // an unusable empty one gets the palette's fill.
    painter.setBrush(ticked        ? QBrush(tick)
                     : look.usable ? QBrush(Qt::NoBrush)
                                   : QBrush(AppColors::current().fill));
    painter.drawRoundedRect(box, radius, radius);
    if (ticked) {
        const QRectF mark = square.adjusted(square.width() * 0.14, square.height() * 0.14,
                                            -square.width() * 0.14, -square.height() * 0.14);
        // Maps points of a 24 by 24 grid onto the mark's rectangle, so the tick scales with the
        // box.
        const auto at = [&mark](qreal x, qreal y) {
            return mark.topLeft() + QPointF(x * mark.width() / 24, y * mark.height() / 24);
        };
        QPainterPath path;
        path.moveTo(at(5, 12.5));
        path.lineTo(at(9.5, 17));
        path.lineTo(at(19, 7.5));
        // An eighth of the mark's width, but at least 1.5, so the tick stays visible in small
        // boxes.
        painter.setPen(QPen(Qt::white, std::max<qreal>(1.5, mark.width() / 8), Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}

void TickBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style lays out and writes the label; the box is ours.
    QStyleOptionButton label = option;
    // The label control draws into the rectangle it is given, so it gets the contents area without
    // the indicator.
    label.rect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    painter.drawControl(QStyle::CE_CheckBoxLabel, label);
    const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    const AppPalette& colors = AppColors::current();
    drawTickBox(painter, QRectF(indicator), isChecked(), {colors.accent, colors.neutral500, isEnabled()});
}

} // namespace tavrik::ui

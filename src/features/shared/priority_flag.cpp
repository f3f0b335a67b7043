/*
 * Maps a priority to its colour and draws, names and offers it as a flag. priorityColor decides
 * what counts as a set priority: paint fills the flag only when it gives a colour, and menu uses
 * the same test to find the row to tick. The menu's icons come from icon, which hands paint to
 * paintedIcon, so a flag looks the same in a row and in the menu.
 */
#include "features/shared/priority_flag.h"

#include "core/theme/app_colors.h"
#include "features/shared/icons.h"
#include "l10n/gen/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QWidgetAction>

namespace tavrik::ui {

std::optional<QColor> priorityColor(qint64 priority)
{
    switch (priority) {
    case 3:
        return QColor(0xE5, 0x39, 0x35);
    case 2:
        return QColor(0xF9, 0xA8, 0x25);
    case 1:
        return QColor(0x4F, 0xC3, 0xF7);
    default:
        return std::nullopt;
    }
}

void PriorityFlag::paint(QPainter& painter, const QRectF& box, int priority)
{
    const auto color = priorityColor(priority);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape is laid out on a grid of 24 units and scaled by the width alone, so the box should
    // be square. At 18 pixels s is 0.75: the pole stands at x 4.5 and runs from y 3 to y 15.75.
    const qreal s = box.width() / 24.0;
    const QPointF o = box.topLeft();
    QPainterPath pennant;
    pennant.moveTo(o + QPointF(6 * s, 4 * s));
    pennant.lineTo(o + QPointF(19 * s, 4 * s));
    // This point lies further in than the two corners beside it, which cuts the notch into the
    // flag's free edge.
    pennant.lineTo(o + QPointF(16 * s, 8.5 * s));
    pennant.lineTo(o + QPointF(19 * s, 13 * s));
    pennant.lineTo(o + QPointF(6 * s, 13 * s));
    pennant.closeSubpath();
    const QColor ink = color.value_or(AppColors::neutral400());
    painter.setPen(QPen(ink, 1.8 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(color ? QBrush(*color) : Qt::NoBrush);
    painter.drawPath(pennant);
    painter.drawLine(o + QPointF(6 * s, 4 * s), o + QPointF(6 * s, 21 * s));
    painter.restore();
}

QIcon PriorityFlag::icon(int priority, int size)
{
    return paintedIcon(size,
                       [priority](QPainter& painter, const QRectF& box) { paint(painter, box, priority); });
}

QString PriorityFlag::tooltip(const AppLocalizations& l10n, int priority)
{
    return l10n.taskPriorityTooltip(AppColors::priorityLabelL10n(l10n, priority));
}

QMenu* PriorityFlag::menu(QWidget* parent, const AppLocalizations& l10n, int current,
                          std::function<void(int priority)> onChoose)
{
    auto* menu = new QMenu(parent);
    // The menu deletes itself once closed, so a caller must not use the pointer after that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int priority : {3, 2, 1, 0}) {
        auto* action = menu->addAction(icon(priority, 18), AppColors::priorityLabelL10n(l10n, priority));
        action->setCheckable(true);
        // A current value outside the scale ticks the "none" row: 7 has no colour and is compared
        // as 0, while 2 has one and ticks its own row.
        action->setChecked(priority == (priorityColor(current) ? current : 0));
        action->setData(priority);
        // Each action holds its own copy of onChoose, so the callback lives as long as the menu
        // does.
        QObject::connect(action, &QAction::triggered, menu, [onChoose, priority] { onChoose(priority); });
    }
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 40px; font-size: 13px; padding: 0 12px; }"
                                       " QMenu::indicator:checked { color: %1; }")
                            .arg(AppColors::current().accent.name()));
    return menu;
}

} // namespace tavrik::ui

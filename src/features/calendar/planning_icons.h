#pragma once

#include <QIcon>

namespace tavrik::ui {

// The line icons of the calendar and the review, drawn in one colour.
enum class PlanningIcon {
    chevronStart,
    chevronEnd,
    add,
    close,
    checkCircle,
    checkCircleFilled,
    event,
    folder
};

// Chevrons point by the reading direction: the start one leftwards in a left-to-right layout.
QIcon planningIcon(PlanningIcon icon, const QColor& color, int size, Qt::LayoutDirection direction);

} // namespace tavrik::ui

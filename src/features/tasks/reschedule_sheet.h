#pragma once

#include "data/db/gen/tables.h"

#include <QDate>

#include <optional>

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BottomSheet;

// The days the reschedule sheet offers, counted from today.
struct RescheduleDays {
    QDate today;
    QDate tomorrow;
    // The first Monday after today: a week ahead on a Monday.
    QDate nextMonday;
    // Only for a task planned for a later day than today.
    bool offerBackToToday = false;
    // The last day the date picker offers: 1 January five years on.
    QDate lastPickable;
};

RescheduleDays rescheduleDays(const QDate& today, const std::optional<QDateTime>& scheduledDate);

// Moves the task to another day with undo; the writes go through the window's write path.
BottomSheet* showRescheduleSheet(QWidget* context, AppServices& appServices, const db::Task& task);

} // namespace tavrik::ui

#pragma once

#include "data/db/gen/tables.h"

#include <QFuture>

#include <functional>

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BottomSheet;

// Everything that can be done to one task. onSelect, when given, adds "Select tasks". Each entry
// closes the sheet first and then acts on the context that opened it.
BottomSheet* showTaskActions(QWidget* context, AppServices& appServices, const db::Task& task,
                             std::function<void()> onSelect = {});

// The choice offered for a task carried over carryDays days: do it today, reschedule, or drop it.
BottomSheet* showCarrySheet(QWidget* context, AppServices& appServices, const db::Task& task, int carryDays);

// Deletes the task; while the context is still shown, "Task deleted" offers to restore it.
QFuture<void> deleteWithUndo(QWidget* context, AppServices& appServices, const db::Task& task);

// The sheet as tall as its entries, at most 85% of the window, scrolling beyond that.
BottomSheet* openEntrySheet(QWidget* context, QWidget* content);

} // namespace tavrik::ui

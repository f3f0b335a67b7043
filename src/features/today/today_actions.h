#pragma once

#include "data/db/gen/tables.h"

#include <QFuture>

#include <optional>

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// Puts the item on Today, or takes its reference off when it has one. "Added to Today" shows only after
// a reference was written and while the context is still shown; without a main list nothing happens. An
// item of a list or project shared to view only stays off Today, and the context says why.
QFuture<void> toggleOnToday(QWidget* context, AppServices& appServices,
                            const std::optional<db::ProjectTask>& projectTask,
                            const std::optional<db::Task>& task);

} // namespace tavrik::ui

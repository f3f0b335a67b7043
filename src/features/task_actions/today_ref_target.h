#pragma once

#include "data/db/gen/tables.h"

#include <QFuture>

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// Opens the item a reference stands for; the reference itself when it is a plain task or its target is
// gone. Completes when the opened editor closes.
QFuture<void> openTodayRefTarget(QWidget* context, AppServices& appServices, const db::Task& task);

} // namespace tavrik::ui

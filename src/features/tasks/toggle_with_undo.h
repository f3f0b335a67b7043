#pragma once

#include "data/db/gen/tables.h"

#include <QFuture>

#include <functional>

class QObject;

namespace tavrik {
class Providers;
}

namespace tavrik::ui {

using OfferUndo = std::function<void(const QString& message, std::function<void()> undo)>;

// Ticks or unticks the task through the write path. A tick offers its undo, which opens the task again;
// an untick offers none. A tick refused because the task, or the item a Today reference stands for, is
// shared with the user to view only is told with no undo, and the returned future fails. The offer is made
// only while context lives.
QFuture<void> toggleWithUndo(Providers& providers, QObject* context, const db::Task& before, OfferUndo offer);

} // namespace tavrik::ui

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
// an untick offers none. The offer is made only while context lives.
QFuture<void> toggleWithUndo(Providers& providers, QObject* context, const db::Task& before, OfferUndo offer);

} // namespace tavrik::ui

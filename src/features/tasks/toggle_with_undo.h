#pragma once

#include "data/db/gen/tables.h"

#include <QFuture>

#include <functional>

class QObject;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

using OfferUndo = std::function<void(const QString& message, std::function<void()> undo)>;
using TellRefusal = std::function<void(const QString& message)>;

// Ticks or unticks the task through the write path, offering no undo. A tick refused because the task, or
// the item a Today reference stands for, is shared with the user to view only is told, and the returned
// future fails. It is told only while context lives.
QFuture<void> toggleOrTellViewOnly(AppServices& appServices, QObject* context, const db::Task& task,
                                   TellRefusal tell);

// The same, and a tick offers its undo, which opens the task again; an untick offers none, and a refusal
// is told with no undo. The offer is made only while context lives.
QFuture<void> toggleWithUndo(AppServices& appServices, QObject* context, const db::Task& before,
                             OfferUndo offer);

} // namespace tavrik::ui

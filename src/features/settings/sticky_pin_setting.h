#pragma once

#include "data/db/app_database.h"

#include <QFuture>

namespace tavrik::ui {

// Whether sticky notes opened at start are pinned on top: anything but "0", absence included, is on.
QFuture<bool> stickyPinOnStart(db::AppDatabase& database);
QFuture<void> setStickyPinOnStart(db::AppDatabase& database, bool on);

} // namespace tavrik::ui

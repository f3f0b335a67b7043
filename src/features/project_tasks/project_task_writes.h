#pragma once

#include "data/db/gen/tables.h"

#include <QFuture>

#include <optional>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// What the project task editor and the update dialog write, through the single write path.
QFuture<void> saveProjectTask(AppServices& appServices, const db::ProjectTask& row);
// The day's update of the project, with its voice note when one was recorded.
QFuture<db::ProjectUpdate> postProjectUpdate(AppServices& appServices, const db::Project& project,
                                             const QString& body, const std::optional<QString>& mediaId);

} // namespace tavrik::ui

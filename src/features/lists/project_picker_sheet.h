#pragma once

#include <QFuture>
#include <QString>

#include <optional>

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The sheet that links a list to a project of the active space: gives the chosen project's id, the
// empty text for "No project", or none when dismissed.
QFuture<std::optional<QString>> pickProjectForList(QWidget* context, AppServices& providers,
                                                   const std::optional<QString>& currentProjectId);

} // namespace tavrik::ui

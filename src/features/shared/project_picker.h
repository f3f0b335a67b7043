#pragma once

#include "data/db/gen/tables.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// One row of a project picker; the empty value stands for the "none" row.
struct ProjectChoice {
    QString value;
    QString name;
    QString color;
    bool current = false;
    bool operator==(const ProjectChoice&) const = default;
};

// Whether a picker offers a project other than the current one.
using ProjectOffered = std::function<bool(const db::Project&)>;

// Every project; and those the user may change, leaving out the ones shared with them to view only.
bool anyProject(const db::Project& project);
bool editableProject(const db::Project& project);

// The rows of a picker, after the "none" row: the projects not deleted that are offered, and the current
// one whatever the filter says, marked as current so that the picker shows where the item is.
std::vector<ProjectChoice> projectChoices(const std::vector<db::Project>& projects,
                                          const std::optional<QString>& currentProjectId,
                                          const QString& noneName, const ProjectOffered& offered);

// The sheet that links an item to a project of the active space, following the projects while it is
// open: gives the chosen project's id, the empty text for the "none" row, or none when dismissed.
QFuture<std::optional<QString>> pickProject(QWidget* context, AppServices& appServices, const QString& title,
                                            const QString& noneName,
                                            const std::optional<QString>& currentProjectId,
                                            ProjectOffered offered);

} // namespace tavrik::ui

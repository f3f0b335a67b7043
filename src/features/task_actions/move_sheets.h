#pragma once

#include "data/db/gen/tables.h"

#include <QFuture>

#include <optional>
#include <vector>

class QWidget;

namespace tavrik {
class AppLocalizations;
class AppServices;
} // namespace tavrik

namespace tavrik::ui {

class BottomSheet;

// A list offered by the list-move sheet, with the name it shows.
struct MoveTarget {
    db::TaskList list;
    QString name;
    bool operator==(const MoveTarget&) const = default;
};

// The lists the tasks may move to: the main list first, then the other lists, never a list shared
// as viewer, nor the own list of a single task; with a search text only the names containing it.
std::vector<MoveTarget> moveTargets(const std::optional<db::TaskList>& mainList,
                                    const std::vector<db::TaskList>& otherLists,
                                    const std::vector<db::Task>& tasks, const QString& search,
                                    const AppLocalizations& l10n);
// The search field takes the focus when the other lists are more than six.
bool focusesListSearch(const std::vector<db::TaskList>& otherLists);

// The projects tasks may become part of: neither completed nor shared as viewer.
std::vector<db::Project> projectTargets(const std::vector<db::Project>& projects);

// One awaited write per task, in order, skipping those already in the list; the first failing write
// ends the run and fails the result.
QFuture<void> moveTasksTo(AppServices& appServices, const std::vector<db::Task>& tasks,
                          const db::TaskList& list);
QFuture<void> moveTasksToProject(AppServices& appServices, const std::vector<db::Task>& tasks,
                                 const db::Project& project);

BottomSheet* showBulkMoveSheet(QWidget* context, AppServices& appServices,
                               const std::vector<db::Task>& tasks);
BottomSheet* showMoveSheet(QWidget* context, AppServices& appServices, const db::Task& task);
// "Moved to " and the project's name follow once every task has moved, while the context is shown.
BottomSheet* showMoveToProjectSheet(QWidget* context, AppServices& appServices,
                                    const std::vector<db::Task>& tasks);

} // namespace tavrik::ui

#pragma once

#include "data/db/gen/tables.h"

#include <QFuture>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// One row of the sheet that links a note to a project; the empty value stands for "No project".
struct NoteProjectChoice {
    QString value;
    QString name;
    QString color;
    bool current = false;
    bool operator==(const NoteProjectChoice&) const = default;
};

// The projects a note may be linked to, after the "No project" row: those not deleted, and none shared
// with the user to view only unless the note is already in it, where the sheet marks it as current.
std::vector<NoteProjectChoice> noteProjectChoices(const std::vector<db::Project>& projects,
                                                  const std::optional<QString>& currentProjectId,
                                                  const QString& noProjectName);

// The sheet that links a note to a project of the active space, following the projects while it is open:
// gives the chosen project's id, the empty text for "No project", or none when dismissed.
QFuture<std::optional<QString>> pickNoteProject(QWidget* context, AppServices& providers,
                                                const std::optional<QString>& currentProjectId);

} // namespace tavrik::ui

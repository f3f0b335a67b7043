#pragma once

#include "data/db/gen/tables.h"

#include <QPoint>
#include <QStringList>

class QMenu;
class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BottomSheet;

// The pop-up menus and sheets of a project task row. Every change goes through the single write path.
QMenu* showStatusMenu(QWidget* context, AppServices& appServices, const db::ProjectTask& task,
                      const QStringList& states, const QPoint& at);
QMenu* showPriorityMenu(QWidget* context, AppServices& appServices, const db::ProjectTask& task,
                        const QPoint& at);
// Edit, Today, move to a list and delete; a viewer of the project gets only what changes nothing of it.
BottomSheet* showProjectTaskActions(QWidget* context, AppServices& appServices, const db::ProjectTask& task,
                                    bool readOnly);
// The lists of the active space, the main list first and none shared to view only; the tapped one receives
// the task. A refused move says why.
BottomSheet* pickTargetList(QWidget* context, AppServices& appServices, const db::ProjectTask& task);

} // namespace tavrik::ui

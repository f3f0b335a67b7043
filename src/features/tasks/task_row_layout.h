#pragma once

#include "features/tasks/task_row_info.h"

#include <QFont>
#include <QRect>
#include <QStringList>

#include <vector>

namespace tavrik::ui {

enum class TaskRowPart {
    none,
    dragHandle,
    checkBox,
    carryBadge,
    checklistChip,
    playButton,
    priorityFlag,
    moreButton,
    body
};

// Where each part of a task row sits. Laid out left to right and mirrored as a whole in a right-to-left
// interface; painting and hit-testing read the same geometry.
struct TaskRowGeometry {
    QRect row;
    QRect colorBar;
    QRect dragHandle; // empty on rows that cannot be dragged
    QRect grip;
    QRect checkBoxTarget;
    QRect checkBox;
    QRect title;
    QStringList titleLines;
    std::vector<QRect> badges;
    QRect checklistChip;
    QRect playButton;
    QRect priorityFlag;
    QRect moreButton;
    int height = 0;
};

struct TaskRowFonts {
    QFont title;
    QFont badge;
    QFont chip;
    static TaskRowFonts from(const QFont& base, bool compact);
};

inline constexpr int taskRowInset = 14;

TaskRowGeometry layoutTaskRow(const TaskRowInfo& info, const QRect& row, Qt::LayoutDirection direction,
                              const QFont& base);
TaskRowPart taskRowPartAt(const TaskRowGeometry& geometry, const TaskRowInfo& info, const QPoint& point);
// Wrapped lines of a title, at most maxLines, the last one cut with an ellipsis when text remains.
QStringList wrapTaskTitle(const QString& text, const QFont& font, int width, int maxLines);
QString checklistChipText(const ChecklistCount& count);

} // namespace tavrik::ui

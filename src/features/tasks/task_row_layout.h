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
    // The counter and the expand button of a Today group, or anywhere on a group's own header.
    groupToggle,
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
    // A Today group's counter chip and expand button; a header's folder icon.
    QRect groupChip;
    QRect groupButton;
    QRect folderIcon;
    int height = 0;
};

struct TaskRowFonts {
    QFont title;
    QFont badge;
    QFont chip;
    static TaskRowFonts from(const QFont& base, bool compact);
};

inline constexpr int taskRowInset = 14;
// How far the references of a Today group stand in from the start side.
inline constexpr int groupChildIndent = 28;

TaskRowGeometry layoutTaskRow(const TaskRowInfo& info, const QRect& row, Qt::LayoutDirection direction,
                              const QFont& base);
TaskRowPart taskRowPartAt(const TaskRowGeometry& geometry, const TaskRowInfo& info, const QPoint& point);
// Wrapped lines of a title, at most maxLines, the last one cut with an ellipsis when text remains.
QStringList wrapTaskTitle(const QString& text, const QFont& font, int width, int maxLines);
QString checklistChipText(const ChecklistCount& count);
QString groupChipText(const TodayGroupHead& group);
QFont groupChipFont(const QFont& base);
QFont groupHeaderFont(const QFont& base);

} // namespace tavrik::ui

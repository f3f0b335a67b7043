#pragma once

#include "data/db/gen/tables.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

enum class TaskKind { plain, projectUpdate, todayReference };

struct TaskBadge {
    QString text;
    QColor background;
    QColor foreground;
    // The carry badge opens the carry sheet when tapped.
    bool isCarry = false;
    bool operator==(const TaskBadge&) const = default;
};

struct ChecklistCount {
    int done = 0;
    int total = 0;
    bool operator==(const ChecklistCount&) const = default;
};

// The head of a Today group of a main list: the row of the project's own task (its update item) or a
// header of its own, followed by the references to the project's tasks unless collapsed.
struct TodayGroupHead {
    // The project's id.
    QString key;
    int done = 0;
    int total = 0;
    bool collapsed = false;
    // A header without a task: the row's task is a stand-in that only carries the row's id.
    bool headerOnly = false;
    // The header's project; none while it is not stored.
    std::optional<QString> projectName;
    QColor projectColor;
    bool operator==(const TodayGroupHead&) const = default;
};

// Everything a task row shows, derived from the task and the live values around it.
struct TaskRowInfo {
    db::Task task;
    TaskKind kind = TaskKind::plain;
    bool readOnly = false;
    // A Today reference whose target the user may only view: its tick would be refused.
    bool tickRefused = false;
    bool inGroup = false;
    bool compact = false;
    // Absent outside selection mode.
    std::optional<bool> selected;
    int carryDays = 0;
    std::vector<TaskBadge> badges;
    ChecklistCount checklist;
    bool hasPlayButton = false;
    // Set on a row that heads a Today group with at least one reference under it.
    std::optional<TodayGroupHead> group;
    // The first row after the open work, when open work stands above it: a divider parts the two.
    bool partBreak = false;

    bool isGroupHeader() const { return group && group->headerOnly; }
    bool canDrag() const { return !readOnly && !inGroup && !compact && !isGroupHeader(); }
    bool operator==(const TaskRowInfo&) const = default;
};

// The live values a row is described from; absent values count as still loading.
struct TaskRowSources {
    QDate today;
    bool readOnly = false;
    bool inGroup = false;
    bool compact = false;
    std::vector<db::Tag> tags;
    QHash<QString, ChecklistCount> checklists;
    // The name of a stored project, none while it is not stored.
    std::function<std::optional<QString>(const QString& projectId)> projectName;
};

// tagIds: the task's readable tag ids when the caller has them already.
TaskRowInfo describeTaskRow(const db::Task& task, const TaskRowSources& sources, const AppLocalizations& l10n,
                            const QStringList* tagIds = nullptr);

// The task's tag ids; none when the stored value is not a list of texts, so such a task shows untagged.
QStringList readableTagIdsOf(const db::Task& task);

// The assignee names: the "assignees" list when it holds one, else the single trimmed "assignee".
QStringList assigneeNamesOf(const db::Task& task);

} // namespace tavrik::ui

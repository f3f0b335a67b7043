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

// Everything a task row shows, derived from the task and the live values around it.
struct TaskRowInfo {
    db::Task task;
    TaskKind kind = TaskKind::plain;
    bool readOnly = false;
    bool inGroup = false;
    bool compact = false;
    // Absent outside selection mode.
    std::optional<bool> selected;
    int carryDays = 0;
    std::vector<TaskBadge> badges;
    ChecklistCount checklist;
    bool hasPlayButton = false;

    bool canDrag() const { return !readOnly && !inGroup && !compact; }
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

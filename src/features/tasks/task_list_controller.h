#pragma once

#include "data/repository/task_records.h"
#include "core/theme/app_palette.h"
#include "features/tasks/task_drag.h"
#include "features/tasks/task_list_model.h"
#include "features/tasks/task_row_hooks.h"
#include "features/today/today_entries.h"
#include "platform/sql/live_query.h"

#include <QFuture>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavrik {
class AppLocalizations;
class AppServices;
class TimerFactory;
} // namespace tavrik

namespace tavrik::ui {

// The logic of one task list on screen, without widgets: which rows show under the tag filter, the
// selection and its bulk actions, what each gesture on a row does, and where a dropped task lands.
// Every write goes through the window's single write path.
class TaskListController final : public QObject {
    Q_OBJECT
public:
    TaskListController(AppServices& appServices, QString listId, TaskRowHooks hooks = {},
                       QObject* parent = nullptr);
    ~TaskListController() override;

    using SharedTasks = std::shared_ptr<const repo::TaskRecords>;

    // The rows in the caller's order; kept as given, neither sorted nor merged.
    void setTasks(std::vector<db::Task> tasks);
    // The same without a copy: a provider's shared result.
    void setTasks(SharedTasks tasks);
    const repo::TaskRecords& tasks() const { return *m_tasks; }
    const QString& listId() const { return m_listId; }
    TaskListModel& model() { return m_model; }
    const TaskRowHooks& hooks() const { return m_hooks; }
    const AppLocalizations& l10n() const;
    TimerFactory& timers() const;
    // Rows of a list shared with the user as viewer take no gesture and no drop.
    bool readOnly() const;
    // Describes every row again unless the colours, tags, checklists and rights that the rows were
    // described with are as they were: a view placed in another pane is told of a change of palette even
    // when the colours stay, and at start the first values of the others arrive one by one.
    void refresh();

    // Today references stand under their projects (main lists); the collapsed groups are loaded once.
    void setGroupToday(bool groupToday);
    bool groupToday() const { return m_groupToday; }
    // Smaller rows without drag handle, checklist count or badges, as a sticky note shows them.
    void setCompact(bool compact);
    // The tasks, or the Today entries, with open work first, then a divider, then the rest; each part
    // in the caller's order.
    void setOpenWorkFirst(bool openWorkFirst);
    // Collapses or expands the group of that project.
    void toggleGroup(const QString& key);
    // The first row of the entry a row belongs to: a group and its references are one drop target.
    int zoneRow(int row) const;

    // The tag filter.
    std::vector<db::Tag> usedTags() const { return m_usedTags; }
    std::optional<QString> tagFilter() const { return m_tagFilter; }
    // Choosing the current filter again, or none, shows every task.
    void chooseTagFilter(const std::optional<QString>& tagId);

    // Selection mode.
    bool selecting() const { return m_selection.has_value(); }
    bool isSelected(const QString& taskId) const { return m_selection && m_selection->contains(taskId); }
    int selectedCount() const { return m_selection ? int(m_selection->size()) : 0; }
    void startSelection(const QString& taskId);
    void toggleSelect(const QString& taskId);
    void endSelection();
    // The selected tasks still shown, in the rows' order, filter or not.
    std::vector<db::Task> selectedTasks() const;
    QFuture<void> bulkDone();
    // Call only once the user has confirmed.
    QFuture<void> bulkDelete();
    void bulkMove();
    void bulkMoveToProject();

    // Gestures on the row of a task.
    void tap(const QString& taskId);
    void longPress(const QString& taskId);
    void moreButton(const QString& taskId);
    void carryBadge(const QString& taskId);
    QFuture<void> checkBox(const QString& taskId);
    // Towards the end edge: deletes; towards the start edge: opens the task.
    QFuture<void> swipeToEnd(const QString& taskId);
    void swipeToStart(const QString& taskId);
    QFuture<void> setPriority(const QString& taskId, int priority);
    void togglePlay(const QString& taskId);

    // Drag and drop, by shown row; the number of shown rows stands for the last item. The references
    // of a group drop where their group's own task stands; header-only groups take no drop.
    bool willAccept(const TaskDrag& drag, int entry) const;
    int dropIndex(int entry) const;
    QFuture<void> drop(const TaskDrag& drag, int index);

signals:
    void selectionChanged();
    void usedTagsChanged();
    void tagFilterChanged();
    // An undoable change was written; the view shows it with its undo action.
    void undoOffered(const QString& message, const std::function<void()>& undo);

private:
    // Every row described again: something they show beside the tasks has changed.
    void rebuild();
    // reuseRows: only the tasks may have changed since the last description, so a row whose task is
    // unchanged keeps its description. replaced: the places of the only tasks that changed since before,
    // the result the rows were placed over, when known.
    void describeRows(bool reuseRows, const std::vector<std::size_t>* replaced = nullptr,
                      const repo::TaskRecords* before = nullptr);
    TaskRowPlace placeOf(const db::Task& task, bool inGroup, bool listReadOnly) const;
    // The rows of a list not grouped. Its shown tasks are gathered here, so that a long list lets them go
    // before the model makes its rows from these.
    std::vector<TaskRowPlace> ungroupedPlaces(bool listReadOnly) const;
    // What a row shows, described when the model is first asked for it.
    TaskRowInfo describePlace(const TaskRowPlace& place);
    // Points the model's rows from the records of `before` to the same records now shown, after a patch
    // that replaced rows where they stood.
    void moveRowsFrom(const repo::TaskRecords& before);
    // Places again only the rows of the replaced tasks (places in m_tasks) and the heads of their
    // groups; false, having changed nothing, when a task would move to another group.
    bool patchGroupedRows(const std::vector<std::size_t>& replaced, const repo::TaskRecords& before,
                          bool listReadOnly);
    int doneChildren(const TodayEntryPlaces& entry) const;
    // The tag ids of every task and how many tasks use each, read again only where replaced says.
    void readTagIds(const std::vector<std::size_t>* replaced);
    // Of the task at that place in m_tasks.
    const QStringList& tagIdsAt(std::size_t task) const;
    // The places in m_tasks of the tasks the tag filter lets through, ascending.
    std::vector<std::size_t> shownPlaces() const;
    std::optional<db::Task> taskOf(const QString& taskId) const;
    bool takesGestures() const { return !selecting() && !readOnly(); }
    // A task of a list shared with the user as viewer takes no gesture either, wherever it is shown: the
    // server would refuse the change.
    bool takesGesturesOn(const db::Task& task) const
    {
        return takesGestures() && !m_viewerLists.contains(task.listId);
    }
    void readViewerLists();
    void watchViewOnlyRefs();
    std::optional<QString> projectName(const QString& projectId);
    std::optional<db::Project> projectOf(const QString& projectId);
    TaskRowInfo groupHeaderRow(const TodayGroupHead& head);
    std::optional<TodayEntry> entryOfRow(int row) const;
    // Of a grouped list, the entry a shown row belongs to.
    int entryAt(int row) const;
    const db::Task* lastShownTask() const;
    QFuture<void> writeEach(std::vector<db::Task> tasks, std::size_t next,
                            std::function<QFuture<void>(const db::Task&)> write);
    QFuture<void> reorderWith(const db::Task& dragged, int index, std::vector<db::Task> tasks);

    AppServices& m_appServices;
    QString m_listId;
    TaskRowHooks m_hooks;
    TaskListModel m_model;
    SharedTasks m_tasks = std::make_shared<const repo::TaskRecords>();
    // The readable tag ids of the tasks that have any, by place in m_tasks: few tasks of a long list have
    // tags. And how many tasks use each tag id.
    QHash<std::size_t, QStringList> m_tagIdsOfTask;
    QHash<QString, int> m_tagUses;
    // The model shows one row for each task, in order: no group and no filter.
    bool m_rowsAreTasks = false;
    std::vector<db::Tag> m_usedTags;
    std::optional<QString> m_tagFilter;
    std::optional<QSet<QString>> m_selection;
    QHash<QString, ChecklistCount> m_checklists;
    QSet<QString> m_viewerLists;
    std::unique_ptr<sql::LiveQuery<std::vector<db::SubTask>>> m_subTasks;
    // Of a list that shows Today references: those whose target the user may only view.
    std::unique_ptr<sql::LiveQuery<QSet<QString>>> m_viewOnlyRefsQuery;
    QSet<QString> m_viewOnlyRefs;
    QSet<QString> m_watchedProjects;
    // The day the shown rows were described on: their carry days and badges hold for that day only.
    QDate m_describedOn;
    // What beside the tasks and the day the shown rows were described with.
    struct DescribedSources {
        std::vector<db::Tag> tags;
        QHash<QString, ChecklistCount> checklists;
        bool readOnly = false;
        AppPalette colors;
        // Of a grouped list; none read yet shows every group open, as an empty list does.
        QStringList collapsedGroups;
        bool operator==(const DescribedSources&) const = default;
    };
    DescribedSources currentSources() const;
    DescribedSources m_describedWith;
    bool m_groupToday = false;
    bool m_compact = false;
    bool m_openWorkFirst = false;
    // What the rows are described from when first shown.
    TaskRowSources m_rowSources;
    // Of a grouped list, the shown entries, the first model row of each (ascending, so a row finds its
    // entry by a search), and the entry of each task by its place in m_tasks (-1 when not shown).
    std::vector<TodayEntryPlaces> m_entries;
    std::vector<int> m_entryFirstRow;
    std::vector<int> m_entryOfTask;
};

} // namespace tavrik::ui

#include "features/tasks/task_list_controller.h"

#include "core/theme/app_colors.h"
#include "features/tasks/toggle_with_undo.h"
#include "features/today/collapsed_today_groups.h"
#include "platform/sql/row_patches.h"
#include "platform/sql/table.h"
#include "providers.h"

#include <QPointer>

#include <algorithm>
#include <numeric>

namespace tavrik::ui {

namespace {

QFuture<void> done()
{
    return QtFuture::makeReadyFuture();
}

// The row the model shows for a task, found by walking the model in step with the new order and by id
// only when the order changed, so that a tick in a long list compares rows instead of describing them.
class ShownRows {
public:
    explicit ShownRows(const TaskListModel& model)
        : m_model(model)
    {
    }

    const TaskRowInfo* unchanged(const db::Task& task, bool inGroup)
    {
        const TaskRowInfo* shown = m_model.infoAt(m_next);
        if (!shown || shown->task.id != task.id) {
            if (m_rowOf.isEmpty())
                for (int row = 0; const TaskRowInfo* info = m_model.infoAt(row); ++row)
                    m_rowOf.insert(info->task.id, row);
            const auto found = m_rowOf.constFind(task.id);
            if (found == m_rowOf.cend())
                return nullptr;
            m_next = *found;
            shown = m_model.infoAt(m_next);
        }
        ++m_next;
        return shown->task == task && shown->inGroup == inGroup ? shown : nullptr;
    }

private:
    const TaskListModel& m_model;
    QHash<QString, int> m_rowOf;
    int m_next = 0;
};

const QString groupRowPrefix = QStringLiteral("todayGroup:");

} // namespace

TaskListController::TaskListController(Providers& providers, QString listId, TaskRowHooks hooks,
                                       QObject* parent)
    : QObject(parent)
    , m_providers(providers)
    , m_listId(std::move(listId))
    , m_hooks(std::move(hooks))
{
    connect(&m_providers.tagsProvider, &ProviderNotifier::changed, this, &TaskListController::refresh);
    connect(&m_providers.listProvider(m_listId), &ProviderNotifier::changed, this,
            &TaskListController::refresh);
    connect(&m_providers.localizationProvider.read(), &Localization::changed, this,
            &TaskListController::rebuild);
    m_subTasks = m_providers.repositoryProvider.read().watchAllSubTasks();
    connect(m_subTasks.get(), &sql::LiveQueryBase::changed, this, [this] {
        m_checklists.clear();
        for (const db::SubTask& item : *m_subTasks->value()) {
            ChecklistCount& count = m_checklists[item.taskId];
            ++count.total;
            count.done += item.done ? 1 : 0;
        }
        refresh();
    });
    m_hooks.watchPlayer([guard = QPointer<TaskListController>(this)] {
        if (guard)
            guard->m_model.refreshPlaying(guard->m_hooks.isPlaying);
    });
    connect(&m_providers.allListsProvider, &ProviderNotifier::changed, this,
            &TaskListController::readViewerLists);
    readViewerLists();
    rebuild();
}

TaskListController::~TaskListController() = default;

void TaskListController::setTasks(std::vector<db::Task> tasks)
{
    setTasks(std::make_shared<const std::vector<db::Task>>(std::move(tasks)));
}

void TaskListController::setTasks(SharedTasks tasks)
{
    tasks = tasks ? std::move(tasks) : std::make_shared<const std::vector<db::Task>>();
    // The same result again, as the home gives it whenever anything around its list changes: the rows
    // stand as described unless the day has turned since.
    if (tasks == m_tasks && m_providers.clock().now().date() == m_describedOn)
        return;
    // A tick or a rename in a long list replaces a row or two: the live query says which.
    const std::optional<std::vector<std::size_t>> replaced = sql::replacedRows(m_tasks, tasks);
    m_tasks = std::move(tasks);
    describeRows(true, replaced ? &*replaced : nullptr);
}

const AppLocalizations& TaskListController::l10n() const
{
    return m_providers.localizationProvider.read().l10n();
}

TimerFactory& TaskListController::timers() const
{
    return m_providers.timers();
}

bool TaskListController::readOnly() const
{
    const auto& list = m_providers.listProvider(m_listId).value();
    return list.hasData() && *list.data && (*list.data)->sharedRole == u"viewer";
}

void TaskListController::readViewerLists()
{
    const auto& lists = m_providers.allListsProvider.value();
    QSet<QString> viewer;
    if (lists.hasData()) {
        for (const db::TaskList& list : *lists.data)
            if (list.sharedRole == u"viewer")
                viewer.insert(list.id);
    }
    if (viewer == m_viewerLists)
        return;
    m_viewerLists = std::move(viewer);
    rebuild();
}

void TaskListController::refresh()
{
    if (currentSources() != m_describedWith)
        rebuild();
}

void TaskListController::rebuild()
{
    describeRows(false);
}

TaskListController::DescribedSources TaskListController::currentSources() const
{
    const auto& tags = m_providers.tagsProvider.value();
    return {tags.hasData() ? *tags.data : std::vector<db::Tag>{}, m_checklists, readOnly(),
            AppColors::current(),
            m_groupToday ? m_providers.collapsedTodayGroupsProvider.value().value_or(QStringList{})
                         : QStringList{}};
}

void TaskListController::readTagIds(const std::vector<std::size_t>* replaced)
{
    const std::vector<db::Task>& all = tasks();
    const auto count = [this](const QStringList& ids, int step) {
        for (const QString& id : ids) {
            int& uses = m_tagUses[id];
            uses += step;
            if (uses == 0)
                m_tagUses.remove(id);
        }
    };
    if (replaced && m_tagIdsOfTask.size() == all.size()) {
        for (const std::size_t i : *replaced) {
            count(m_tagIdsOfTask[i], -1);
            m_tagIdsOfTask[i] = readableTagIdsOf(all[i]);
            count(m_tagIdsOfTask[i], 1);
        }
        return;
    }
    m_tagIdsOfTask.clear();
    m_tagIdsOfTask.reserve(all.size());
    m_tagUses.clear();
    for (const db::Task& task : all) {
        m_tagIdsOfTask.push_back(readableTagIdsOf(task));
        count(m_tagIdsOfTask.back(), 1);
    }
}

void TaskListController::describeRows(bool reuseRows, const std::vector<std::size_t>* replaced)
{
    const std::vector<db::Task>& all = tasks();
    m_describedWith = currentSources();
    const std::vector<db::Tag> tags = m_describedWith.tags;

    readTagIds(replaced);
    const std::vector<QStringList>& tagIdsOfTask = m_tagIdsOfTask;
    std::vector<db::Tag> used;
    for (const db::Tag& tag : tags)
        if (m_tagUses.contains(tag.id))
            used.push_back(tag);
    if (used != m_usedTags) {
        m_usedTags = std::move(used);
        emit usedTagsChanged();
    }
    if (m_tagFilter && std::none_of(m_usedTags.begin(), m_usedTags.end(),
                                    [&](const db::Tag& tag) { return tag.id == *m_tagFilter; })) {
        m_tagFilter.reset();
        emit tagFilterChanged();
    }

    TaskRowSources sources;
    sources.today = m_providers.clock().now().date();
    reuseRows = reuseRows && sources.today == m_describedOn;
    m_describedOn = sources.today;
    sources.readOnly = m_describedWith.readOnly;
    sources.compact = m_compact;
    sources.tags = tags;
    sources.checklists = m_checklists;
    sources.projectName = [this](const QString& id) { return projectName(id); };
    const AppLocalizations& l10n = m_providers.localizationProvider.read().l10n();

    m_shown.clear();
    m_shown.reserve(all.size());
    std::vector<const QStringList*> shownTagIds;
    shownTagIds.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (m_tagFilter && !tagIdsOfTask[i].contains(*m_tagFilter))
            continue;
        m_shown.push_back(&all[i]);
        shownTagIds.push_back(&tagIdsOfTask[i]);
    }
    // None outside selection mode.
    const auto selectedMark = [this](const QString& id) {
        return m_selection ? std::optional(m_selection->contains(id)) : std::nullopt;
    };
    const auto describe = [&](const db::Task& task, bool inGroup, const TaskRowInfo* unchanged,
                              const QStringList* tagIds) {
        sources.inGroup = inGroup;
        sources.readOnly = readOnly() || m_viewerLists.contains(task.listId);
        TaskRowInfo row = unchanged ? *unchanged : describeTaskRow(task, sources, l10n, tagIds);
        // The caller marks a group's own row and the divider again.
        row.group.reset();
        row.partBreak = false;
        row.selected = selectedMark(row.task.id);
        return row;
    };

    const bool rowsWereTasks =
        std::exchange(m_rowsAreTasks, !m_groupToday && !m_tagFilter && !m_openWorkFirst);
    m_entries.clear();
    m_rowEntry.clear();
    if (m_rowsAreTasks && rowsWereTasks && reuseRows && replaced &&
        std::size_t(m_model.taskRowCount()) == all.size()) {
        // Only the replaced rows can differ from what the model shows.
        for (const std::size_t i : *replaced) {
            const TaskRowInfo* shown = m_model.infoAt(int(i));
            if (shown->task != all[i])
                m_model.replaceRow(int(i), describe(all[i], false, nullptr, &tagIdsOfTask[i]));
        }
        return;
    }
    if (m_openWorkFirst && !m_groupToday) {
        std::vector<std::size_t> order(m_shown.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return !m_shown[i]->done; });
        std::vector<const db::Task*> tasks;
        std::vector<const QStringList*> tagIds;
        for (const std::size_t i : order) {
            tasks.push_back(m_shown[i]);
            tagIds.push_back(shownTagIds[i]);
        }
        m_shown = std::move(tasks);
        shownTagIds = std::move(tagIds);
    }
    // Where the divider goes moves without any row moving: every row is described again.
    if (!m_groupToday && !m_openWorkFirst && reuseRows && m_model.showsTasksInOrder(m_shown)) {
        // The common change of a long list (a tick, a rename) moves nothing: only changed rows are
        // described and replaced.
        for (std::size_t i = 0; i < m_shown.size(); ++i) {
            const db::Task& task = *m_shown[i];
            const TaskRowInfo* shown = m_model.infoAt(int(i));
            const bool same = shown->task == task && !shown->inGroup;
            if (same && shown->selected == selectedMark(task.id))
                continue;
            m_model.replaceRow(int(i), describe(task, false, same ? shown : nullptr, shownTagIds[i]));
        }
        return;
    }

    std::vector<TaskRowInfo> rows;
    rows.reserve(m_shown.size());
    ShownRows previous(m_model);
    const auto reused = [&](const db::Task& task, bool inGroup) {
        return reuseRows ? previous.unchanged(task, inGroup) : nullptr;
    };
    if (!m_groupToday) {
        for (std::size_t i = 0; i < m_shown.size(); ++i) {
            rows.push_back(describe(*m_shown[i], false, reused(*m_shown[i], false), shownTagIds[i]));
            rows.back().partBreak = m_openWorkFirst && i > 0 && m_shown[i]->done && !m_shown[i - 1]->done;
        }
        m_model.setRows(std::move(rows));
        return;
    }

    QHash<QString, const QStringList*> tagIdsById;
    std::vector<db::Task> shown;
    shown.reserve(m_shown.size());
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        shown.push_back(*m_shown[i]);
        tagIdsById.insert(m_shown[i]->id, shownTagIds[i]);
    }
    m_entries = groupTodayRefs(shown);
    int restFrom = int(m_entries.size());
    if (m_openWorkFirst) {
        const auto rest = std::stable_partition(m_entries.begin(), m_entries.end(),
                                                [](const TodayEntry& entry) { return entry.hasOpen(); });
        restFrom = int(rest - m_entries.begin());
    }
    const QStringList& collapsed = m_describedWith.collapsedGroups;
    const auto addRow = [&](const db::Task& task, bool inGroup, int entry) {
        rows.push_back(describe(task, inGroup, reused(task, inGroup), tagIdsById.value(task.id)));
        m_rowEntry.push_back(entry);
        return &rows.back();
    };
    for (int e = 0; e < int(m_entries.size()); ++e) {
        const TodayEntry& entry = m_entries[std::size_t(e)];
        if (!entry.key || (entry.task && entry.children.empty())) {
            addRow(*entry.task, false, e);
            continue;
        }
        TodayGroupHead head;
        head.key = *entry.key;
        head.total = int(entry.children.size());
        head.done = int(std::count_if(entry.children.begin(), entry.children.end(),
                                      [](const db::Task& child) { return child.done; }));
        head.collapsed = collapsed.contains(*entry.key);
        if (entry.task) {
            addRow(*entry.task, false, e)->group = head;
        } else {
            head.headerOnly = true;
            rows.push_back(groupHeaderRow(entry, head));
            m_rowEntry.push_back(e);
        }
        if (head.collapsed)
            continue;
        for (const db::Task& child : entry.children)
            addRow(child, true, e);
    }
    if (restFrom > 0) {
        const auto rest = std::find(m_rowEntry.begin(), m_rowEntry.end(), restFrom);
        if (rest != m_rowEntry.end())
            rows[std::size_t(rest - m_rowEntry.begin())].partBreak = true;
    }
    m_model.setRows(std::move(rows));
}

TaskRowInfo TaskListController::groupHeaderRow(const TodayEntry& entry, const TodayGroupHead& head)
{
    TaskRowInfo row;
    TodayGroupHead described = head;
    const std::optional<db::Project> project = projectOf(*entry.key);
    if (project) {
        described.projectName = project->name;
        if (!project->color.isEmpty())
            described.projectColor = AppColors::fromHex(project->color);
    }
    row.task.id = groupRowPrefix + *entry.key;
    row.task.title = described.projectName.value_or(l10n().taskBadgeProject());
    row.readOnly = readOnly();
    row.group = described;
    return row;
}

void TaskListController::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    rebuild();
}

void TaskListController::setOpenWorkFirst(bool openWorkFirst)
{
    if (openWorkFirst == m_openWorkFirst)
        return;
    m_openWorkFirst = openWorkFirst;
    rebuild();
}

void TaskListController::setGroupToday(bool groupToday)
{
    if (groupToday == m_groupToday)
        return;
    m_groupToday = groupToday;
    if (groupToday) {
        connect(&m_providers.collapsedTodayGroupsProvider, &ProviderNotifier::changed, this,
                &TaskListController::refresh, Qt::UniqueConnection);
        loadCollapsedTodayGroups(m_providers);
    }
    rebuild();
}

void TaskListController::toggleGroup(const QString& key)
{
    toggleTodayGroup(m_providers, key);
}

std::optional<TodayEntry> TaskListController::entryOfRow(int row) const
{
    if (!m_groupToday) {
        if (row < 0 || row >= int(m_shown.size()))
            return std::nullopt;
        return TodayEntry{*m_shown[std::size_t(row)], std::nullopt, {}};
    }
    if (row < 0 || row >= int(m_rowEntry.size()))
        return std::nullopt;
    return m_entries[std::size_t(m_rowEntry[std::size_t(row)])];
}

const db::Task* TaskListController::lastShownTask() const
{
    if (!m_groupToday)
        return m_shown.empty() ? nullptr : m_shown.back();
    return m_entries.empty() ? nullptr : m_entries.back().first();
}

int TaskListController::zoneRow(int row) const
{
    if (row < 0 || row >= int(m_rowEntry.size()))
        return row;
    const int entry = m_rowEntry[std::size_t(row)];
    while (row > 0 && m_rowEntry[std::size_t(row - 1)] == entry)
        --row;
    return row;
}

std::optional<QString> TaskListController::projectName(const QString& projectId)
{
    const std::optional<db::Project> project = projectOf(projectId);
    return project ? std::optional(project->name) : std::nullopt;
}

std::optional<db::Project> TaskListController::projectOf(const QString& projectId)
{
    auto& provider = m_providers.projectProvider(projectId);
    if (!m_watchedProjects.contains(projectId)) {
        m_watchedProjects.insert(projectId);
        connect(&provider, &ProviderNotifier::changed, this, &TaskListController::rebuild);
    }
    const auto& value = provider.value();
    return value.hasData() ? *value.data : std::nullopt;
}

std::optional<db::Task> TaskListController::taskOf(const QString& taskId) const
{
    for (const db::Task& task : tasks())
        if (task.id == taskId)
            return task;
    return std::nullopt;
}

void TaskListController::chooseTagFilter(const std::optional<QString>& tagId)
{
    const std::optional<QString> next = tagId == m_tagFilter ? std::nullopt : tagId;
    if (next == m_tagFilter)
        return;
    m_tagFilter = next;
    emit tagFilterChanged();
    rebuild();
}

void TaskListController::startSelection(const QString& taskId)
{
    m_selection = QSet<QString>{taskId};
    emit selectionChanged();
    rebuild();
}

void TaskListController::toggleSelect(const QString& taskId)
{
    QSet<QString> next = m_selection.value_or(QSet<QString>{});
    const auto task = taskOf(taskId);
    // A viewer's task cannot be picked for a change in bulk.
    if (!next.remove(taskId) && !(task && m_viewerLists.contains(task->listId)))
        next.insert(taskId);
    m_selection = next.isEmpty() ? std::nullopt : std::optional(next);
    emit selectionChanged();
    rebuild();
}

void TaskListController::endSelection()
{
    if (!m_selection)
        return;
    m_selection.reset();
    emit selectionChanged();
    rebuild();
}

std::vector<db::Task> TaskListController::selectedTasks() const
{
    std::vector<db::Task> selected;
    for (const db::Task& task : tasks())
        if (isSelected(task.id))
            selected.push_back(task);
    return selected;
}

QFuture<void> TaskListController::writeEach(std::vector<db::Task> tasks, std::size_t next,
                                            std::function<QFuture<void>(const db::Task&)> write)
{
    if (next >= tasks.size())
        return done();
    const db::Task task = tasks[next];
    return write(task)
        .then(this,
              [this, tasks = std::move(tasks), next, write] { return writeEach(tasks, next + 1, write); })
        .unwrap();
}

QFuture<void> TaskListController::bulkDone()
{
    std::vector<db::Task> open;
    for (const db::Task& task : selectedTasks())
        if (!task.done)
            open.push_back(task);
    return writeEach(std::move(open), 0,
                     [this](const db::Task& task) {
                         return m_providers.write([task](repo::Repository& r) { return r.toggleTask(task); });
                     })
        .then(this, [this] { endSelection(); });
}

QFuture<void> TaskListController::bulkDelete()
{
    return writeEach(selectedTasks(), 0,
                     [this](const db::Task& task) {
                         return m_providers.write([task](repo::Repository& r) { return r.deleteTask(task); });
                     })
        .then(this, [this] { endSelection(); });
}

void TaskListController::bulkMove()
{
    m_hooks.showBulkMoveSheet(selectedTasks(), [guard = QPointer<TaskListController>(this)] {
        if (guard)
            guard->endSelection();
    });
}

void TaskListController::bulkMoveToProject()
{
    m_hooks.showMoveToProjectSheet(selectedTasks(), [guard = QPointer<TaskListController>(this)] {
        if (guard)
            guard->endSelection();
    });
}

void TaskListController::tap(const QString& taskId)
{
    const TaskRowInfo* tapped = m_model.infoAt(m_model.rowOf(taskId));
    if (tapped && tapped->isGroupHeader()) {
        toggleGroup(tapped->group->key);
        return;
    }
    const auto task = taskOf(taskId);
    if (!task)
        return;
    if (selecting()) {
        toggleSelect(taskId);
        return;
    }
    if (readOnly() || m_viewerLists.contains(task->listId))
        return;
    const int row = m_model.rowOf(taskId);
    const TaskRowInfo* info = m_model.infoAt(row);
    if (info && info->compact) {
        checkBox(taskId);
        return;
    }
    switch (info ? info->kind : TaskKind::plain) {
    case TaskKind::projectUpdate:
        m_hooks.postUpdateForProject(*task->projectId);
        break;
    case TaskKind::todayReference:
        m_hooks.openTodayRefTarget(*task);
        break;
    case TaskKind::plain:
        m_hooks.openEditor(*task);
        break;
    }
}

void TaskListController::longPress(const QString& taskId)
{
    const auto task = taskOf(taskId);
    if (!task || !takesGesturesOn(*task))
        return;
    m_hooks.showTaskActions(*task, [guard = QPointer<TaskListController>(this), taskId] {
        if (guard)
            guard->startSelection(taskId);
    });
}

void TaskListController::moreButton(const QString& taskId)
{
    const auto task = taskOf(taskId);
    if (task && takesGesturesOn(*task))
        m_hooks.showTaskActions(*task, {});
}

void TaskListController::carryBadge(const QString& taskId)
{
    const TaskRowInfo* info = m_model.infoAt(m_model.rowOf(taskId));
    if (info && takesGesturesOn(info->task) && info->carryDays > 1)
        m_hooks.showCarrySheet(info->task, info->carryDays);
}

QFuture<void> TaskListController::checkBox(const QString& taskId)
{
    const auto task = taskOf(taskId);
    if (!task || !takesGesturesOn(*task))
        return done();
    if (task->projectId && !task->done) {
        // Posting the day's update marks the item done.
        m_hooks.postUpdateForProject(*task->projectId);
        return done();
    }
    return toggleWithUndo(
        m_providers, this, *task,
        [this](const QString& message, std::function<void()> undo) { emit undoOffered(message, undo); });
}

QFuture<void> TaskListController::swipeToEnd(const QString& taskId)
{
    const auto task = taskOf(taskId);
    if (!task || !takesGesturesOn(*task))
        return done();
    const db::Task deleted = *task;
    return m_providers.write([deleted](repo::Repository& r) { return r.deleteTask(deleted); })
        .then(this, [this, deleted] {
            Providers* providers = &m_providers;
            emit undoOffered(
                m_providers.localizationProvider.read().l10n().taskDeleted(), [providers, deleted] {
                    providers->write([deleted](repo::Repository& r) { return r.restoreTask(deleted); });
                });
        });
}

void TaskListController::swipeToStart(const QString& taskId)
{
    const auto task = taskOf(taskId);
    if (!task || !takesGesturesOn(*task))
        return;
    if (task->refProjectTaskId || task->refTaskId)
        m_hooks.openTodayRefTarget(*task);
    else
        m_hooks.openEditor(*task);
}

QFuture<void> TaskListController::setPriority(const QString& taskId, int priority)
{
    const auto task = taskOf(taskId);
    if (!task || readOnly() || m_viewerLists.contains(task->listId))
        return done();
    return m_providers.write(
        [task = *task, priority](repo::Repository& r) { return r.setPriority(task, priority); });
}

void TaskListController::togglePlay(const QString& taskId)
{
    const auto task = taskOf(taskId);
    if (!task || !task->mediaId)
        return;
    // The row's media item may not have been read yet: the first click waits for it.
    m_providers.mediaItemProvider(*task->mediaId)
        .whenReady(this, [this, mediaId = *task->mediaId,
                          title = task->title](const AsyncValue<std::optional<db::MediaItem>>& media) {
            const std::optional<QString> url =
                media.hasData() && *media.data ? (*media.data)->url : std::nullopt;
            m_hooks.togglePlay(mediaId, url, title);
        });
}

bool TaskListController::willAccept(const TaskDrag& drag, int row) const
{
    if (readOnly())
        return false;
    if (const std::optional<TodayEntry> entry = entryOfRow(row))
        return entry->task && entry->task->id != drag.task.id;
    const db::Task* last = lastShownTask();
    return !(last && last->id == drag.task.id && drag.sourceListId == m_listId);
}

int TaskListController::dropIndex(int row) const
{
    const std::optional<TodayEntry> entry = entryOfRow(row);
    const db::Task* target = entry ? entry->first() : nullptr;
    const std::vector<db::Task>& all = tasks();
    if (!target)
        return int(all.size());
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const db::Task& task) { return task.id == target->id; });
    return int(found - all.begin());
}

QFuture<void> TaskListController::drop(const TaskDrag& drag, int index)
{
    std::vector<db::Task> tasks = this->tasks();
    if (drag.sourceListId == m_listId)
        return reorderWith(drag.task, index, std::move(tasks));
    repo::Repository* repository = &m_providers.repositoryProvider.read();
    const QString listId = m_listId;
    return m_providers.databaseProvider.read()
        .run([listId](sql::Connection& db) { return sql::selectById<db::TaskListsTable>(db, listId); })
        .then(
            this,
            [this, repository, drag, index, tasks](const std::optional<db::TaskList>& list) -> QFuture<void> {
                if (!list || list->deletedAt)
                    return done();
                const QString id = drag.task.id;
                return repository->moveTask(drag.task, *list)
                    .then(this, [repository, id] { return repository->getTask(id); })
                    .unwrap()
                    .then(this,
                          [this, drag, index, tasks](const std::optional<db::Task>& moved) {
                              return reorderWith(moved.value_or(drag.task), index, tasks);
                          })
                    .unwrap();
            })
        .unwrap();
}

QFuture<void> TaskListController::reorderWith(const db::Task& dragged, int index, std::vector<db::Task> tasks)
{
    std::erase_if(tasks, [&](const db::Task& task) { return task.id == dragged.id; });
    const int at = std::clamp(index, 0, int(tasks.size()));
    tasks.insert(tasks.begin() + at, dragged);
    return m_providers.write([tasks](repo::Repository& r) { return r.reorderTasks(tasks); });
}

} // namespace tavrik::ui

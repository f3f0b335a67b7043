/*
 * Turns a list's task records into the rows a model shows, and answers the gestures made on them.
 * New tasks, a changed source or a changed view setting can lead to describeRows, which either
 * patches the replaced rows or lays out all of them again; the content of a row is made later, in
 * describePlace. Places hold pointers into the current result, so the model has to be moved to a
 * new result before the old one is let go. Gestures find their row or task by id, then call a hook
 * or write through the app services.
 */
#include "features/tasks/task_list_controller.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "data/db/app_database.h"
#include "data/repository/repository.h"
#include "features/tasks/toggle_with_undo.h"
#include "features/today/collapsed_today_groups.h"
#include "platform/sql/row_patches.h"
#include "platform/sql/table.h"

#include <QPointer>

#include <algorithm>

namespace tavrik::ui {

namespace {

QFuture<void> finishedFuture()
{
    return QtFuture::makeReadyFuture();
}

// tagIdsAt returns a reference, so its answer for a task without tags needs an object that
// outlives the call.
const QStringList noTagIds;

} // namespace

TaskListController::TaskListController(AppServices& appServices, QString listId, TaskRowHooks hooks,
                                       QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
    , m_listId(std::move(listId))
    , m_hooks(std::move(hooks))
{
    connect(&m_appServices.tagsProvider, &ProviderNotifier::changed, this, &TaskListController::refresh);
    connect(&m_appServices.listProvider(m_listId), &ProviderNotifier::changed, this,
            &TaskListController::refresh);
    // The language is not among the sources that refresh compares, so a change of it has to go
    // straight to rebuild.
    connect(&m_appServices.localizationProvider.read(), &Localization::changed, this,
            &TaskListController::rebuild);
    m_subTasks = m_appServices.repositoryProvider.read().watchAllSubTasks();
    connect(m_subTasks.get(), &sql::LiveQueryBase::changed, this, [this] {
        // Counted afresh on each change: a task with three items, two of them done, gets total 3
        // and done 2. A task whose last item went away drops out because the map is cleared first.
        m_checklists.clear();
        for (const db::SubTask& item : *m_subTasks->value()) {
            ChecklistCount& count = m_checklists[item.taskId];
            ++count.total;
            count.done += item.done ? 1 : 0;
        }
        refresh();
    });
    // A plain callback does not end with this object as a connection to it would, so the guard
    // turns late calls into nothing.
    m_hooks.watchPlayer([guard = QPointer<TaskListController>(this)] {
        if (guard)
            guard->m_model.refreshPlaying(guard->m_hooks.playButton);
    });
    connect(&m_appServices.allListsProvider, &ProviderNotifier::changed, this,
            &TaskListController::readViewerLists);
    // This rebuilds only when it finds a viewer list, since the set starts out empty; the rebuild
    // after it makes sure that the rows are laid out in either case.
    readViewerLists();
    rebuild();
}

TaskListController::~TaskListController() = default;

void TaskListController::setTasks(std::vector<db::Task> tasks)
{
    setTasks(std::make_shared<const repo::TaskRecords>(std::move(tasks)));
}

void TaskListController::setTasks(SharedTasks tasks)
{
    // A null result is taken as an empty one, so that the code after this can always read the
    // records.
    tasks = tasks ? std::move(tasks) : std::make_shared<const repo::TaskRecords>();
    // The same result again, as the home gives it whenever anything around its list changes: the rows
    // stand as described unless the day has turned since.
    if (tasks == m_tasks && m_appServices.clock().now().date() == m_describedOn)
        return;
    // A tick or a rename in a long list replaces a row or two: the live query says which. The rows point
    // into the result before until they are told of this one.
    const std::optional<std::vector<std::size_t>> replaced = sql::replacedRows(m_tasks, tasks);
    // This share keeps the old records alive until describeRows has ended, while rows of the model
    // may still point into them.
    const SharedTasks before = std::exchange(m_tasks, std::move(tasks));
    describeRows(true, replaced ? &*replaced : nullptr, before.get());
}

const AppLocalizations& TaskListController::l10n() const
{
    return m_appServices.localizationProvider.read().l10n();
}

TimerFactory& TaskListController::timers() const
{
    return m_appServices.timers();
}

// False while the list has not been read or does not exist. The answer is part of currentSources,
// so the rows are laid out again once the list turns out to be a viewer's.
bool TaskListController::readOnly() const
{
    const auto& list = m_appServices.listProvider(m_listId).value();
    return list.hasData() && *list.data && (*list.data)->sharedRole == u"viewer";
}

void TaskListController::readViewerLists()
{
    const auto& lists = m_appServices.allListsProvider.value();
    QSet<QString> viewer;
    if (lists.hasData()) {
        for (const db::TaskList& list : *lists.data)
            if (list.sharedRole == u"viewer")
                viewer.insert(list.id);
    }
    // The lists provider also reports changes that leave the viewer lists as they were; those must
    // not cost a rebuild.
    if (viewer == m_viewerLists)
        return;
    m_viewerLists = std::move(viewer);
    rebuild();
}

// The providers report more than the rows depend on. Comparing the current sources with those of
// the last description keeps a change that no row shows from laying out the whole list again.
// Whatever is missing from DescribedSources, such as the selection or a project's name, must call
// rebuild itself.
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
    // The collapsed groups count only while the list is grouped, so folding a group elsewhere does
    // not rebuild a list that shows no groups.
    const auto& tags = m_appServices.tagsProvider.value();
    return {tags.hasData() ? *tags.data : std::vector<db::Tag>{}, m_checklists, readOnly(),
            AppColors::current(),
            m_groupToday ? m_appServices.collapsedTodayGroupsProvider.value().value_or(QStringList{})
                         : QStringList{}};
}

// Keeps two maps in step: the tag ids by a task's place in the result, and how many tasks use each
// tag. With replaced given, only those places are read again, which holds only if all other tasks
// stand where they stood in the result before.
void TaskListController::readTagIds(const std::vector<std::size_t>* replaced)
{
    const repo::TaskRecords& all = tasks();
    const auto count = [this](const QStringList& ids, int step) {
        for (const QString& id : ids) {
            int& uses = m_tagUses[id];
            uses += step;
            // An entry at zero has to go, because describeRows takes the mere presence of a tag as
            // a sign of use.
            if (uses == 0)
                m_tagUses.remove(id);
        }
    };
    const auto read = [&](std::size_t i) {
        QStringList ids = readableTagIdsOf(all[i]);
        count(ids, 1);
        if (!ids.isEmpty())
            m_tagIdsOfTask.insert(i, std::move(ids));
    };
    if (replaced) {
        for (const std::size_t i : *replaced) {
            // The old ids are taken out before the new ones are read. A tag used by this task
            // alone goes from 1 to 0 and back to 1 when the task keeps it, and stays away when the
            // task lost it.
            count(m_tagIdsOfTask.take(i), -1);
            read(i);
        }
        return;
    }
    m_tagIdsOfTask.clear();
    m_tagUses.clear();
    for (std::size_t i = 0; i < all.size(); ++i)
        read(i);
}

const QStringList& TaskListController::tagIdsAt(std::size_t task) const
{
    const auto found = m_tagIdsOfTask.constFind(task);
    return found == m_tagIdsOfTask.cend() ? noTagIds : *found;
}

// Gives places in the result, not rows: with a filter that only tasks 1 and 4 match, the answer is
// 1 and 4. Tasks without tags never match, so the number of tagged tasks is enough to reserve.
std::vector<std::size_t> TaskListController::shownPlaces() const
{
    std::vector<std::size_t> shown;
    shown.reserve(m_tagFilter ? m_tagIdsOfTask.size() : tasks().size());
    for (std::size_t i = 0; i < tasks().size(); ++i)
        if (!m_tagFilter || tagIdsAt(i).contains(*m_tagFilter))
            shown.push_back(i);
    return shown;
}

// Lays out the rows for the current tasks. reuseRows says that descriptions already made may stay;
// replaced and before describe the step from the last result and allow a patch instead of a new
// layout. The order matters: tags first, as they can end the filter, then the row sources, then
// the rows that are chosen by that filter.
void TaskListController::describeRows(bool reuseRows, const std::vector<std::size_t>* replaced,
                                      const repo::TaskRecords* before)
{
    const repo::TaskRecords& all = tasks();
    m_describedWith = currentSources();
    const std::vector<db::Tag> tags = m_describedWith.tags;

    readTagIds(replaced);
    std::vector<db::Tag> used;
    for (const db::Tag& tag : tags)
        if (m_tagUses.contains(tag.id))
            used.push_back(tag);
    if (used != m_usedTags) {
        m_usedTags = std::move(used);
        emit usedTagsChanged();
    }
    // A filter whose tag was deleted or is no longer on any task would leave an empty list, so it
    // is dropped before the rows are chosen.
    if (m_tagFilter && std::none_of(m_usedTags.begin(), m_usedTags.end(),
                                    [&](const db::Tag& tag) { return tag.id == *m_tagFilter; })) {
        m_tagFilter.reset();
        emit tagFilterChanged();
    }

    // The rows are described from these when first shown, not here: a long list costs what is on screen.
    m_rowSources.today = m_appServices.clock().now().date();
    // Descriptions depend on today's date, so once the day has turned none of them may be reused,
    // even for the same tasks.
    reuseRows = reuseRows && m_rowSources.today == m_describedOn;
    m_describedOn = m_rowSources.today;
    m_rowSources.compact = m_compact;
    m_rowSources.tags = tags;
    m_rowSources.checklists = m_checklists;
    m_rowSources.projectName = [this](const QString& id) { return projectName(id); };
    const bool listReadOnly = readOnly();

    // True when row i shows task i, with no grouping, filter or reordering. Both the layout on
    // screen and the new one must be like that before a place in the result can serve as a row
    // number, so the old value is kept here while the new one is stored, ahead of every return.
    const bool rowsWereTasks =
        std::exchange(m_rowsAreTasks, !m_groupToday && !m_tagFilter && !m_openWorkFirst);
    // A tick or a rename in a long list replaces a row or two of a result laid out as the one before.
    const bool patch = reuseRows && replaced && before && before->size() == all.size();
    // A grouped list leaves every task in its group: only the changed rows and the heads above them
    // change. The shown tasks are gathered only past this, so that a tick costs the same in any length
    // of list; a grouped list reads them only while it groups them.
    if (patch && m_groupToday && !m_tagFilter && !m_openWorkFirst &&
        patchGroupedRows(*replaced, *before, listReadOnly))
        return;
    // Only a new layout gets this far; a grouped patch returns above and goes on using these three
    // tables, which hold places in the result and not pointers.
    m_entries.clear();
    m_entryFirstRow.clear();
    m_entryOfTask.clear();
    if (m_rowsAreTasks && rowsWereTasks && patch && std::size_t(m_model.taskRowCount()) == all.size()) {
        // Only the replaced rows can differ from what the model shows.
        moveRowsFrom(*before);
        for (const std::size_t i : *replaced)
            if ((*before)[i] != all[i])
                m_model.replaceRow(int(i), placeOf(all[i], false, listReadOnly));
        return;
    }
    const TaskListModel::Describer describe = [this](const TaskRowPlace& place) {
        return describePlace(place);
    };
    // A long list read in parts shows the rows still to come as such, so that its length shows at once;
    // how many of them a tag would keep is not known before they are read, and a compact list (a sticky
    // note) is as high as the rows it holds.
    const std::size_t rowsToCome = m_tagFilter || m_compact ? 0 : all.rowsToCome();
    m_model.setToComeText(l10n().listRowLoading());
    if (!m_groupToday) {
        m_model.setPlaces(ungroupedPlaces(listReadOnly), describe, !reuseRows, rowsToCome);
        return;
    }

    m_entries = groupTodayRefPlaces(all, shownPlaces());
    int restFrom = int(m_entries.size());
    // Whole entries move, so a group with any open work stays together in the first part, and the
    // order within each part is kept.
    if (m_openWorkFirst) {
        const auto rest =
            std::stable_partition(m_entries.begin(), m_entries.end(),
                                  [&](const TodayEntryPlaces& entry) { return entry.hasOpenIn(all); });
        restFrom = int(rest - m_entries.begin());
    }
    const QStringList& collapsed = m_describedWith.collapsedGroups;
    std::vector<TaskRowPlace> places;
    std::size_t rowCount = 0;
    for (const TodayEntryPlaces& entry : m_entries)
        rowCount += 1 + entry.children().size();
    places.reserve(rowCount);
    // The reference is good only until the next row is added, so callers finish with it at once.
    const auto addRow = [&](std::size_t task, bool inGroup) -> TaskRowPlace& {
        places.push_back(placeOf(all[task], inGroup, listReadOnly));
        return places.back();
    };
    m_entryFirstRow.reserve(m_entries.size());
    // A task left out by the filter keeps -1, which makes patchGroupedRows give up on it.
    m_entryOfTask.assign(all.size(), -1);
    for (int e = 0; e < int(m_entries.size()); ++e) {
        const TodayEntryPlaces& entry = m_entries[std::size_t(e)];
        const std::optional<std::size_t> own = entry.task();
        m_entryFirstRow.push_back(int(places.size()));
        if (own)
            m_entryOfTask[*own] = e;
        // Children of a collapsed group are entered too, though they get no row: a change to one
        // of them still has to find the head that counts it.
        for (const std::size_t child : entry.children())
            m_entryOfTask[child] = e;
        // An entry without a key must have a task of its own, which is read here unchecked. A
        // project's own task without children is a plain row as well, with no head to fold.
        if (!entry.key() || (own && entry.children().empty())) {
            addRow(*own, false);
            continue;
        }
        TodayGroupHead head;
        head.key = *entry.key();
        head.total = int(entry.children().size());
        // Only children are counted. A task with two children, one of them done, shows 1 of 2 and
        // takes three rows, or one row when collapsed.
        head.done = doneChildren(entry);
        head.collapsed = collapsed.contains(head.key);
        if (own) {
            addRow(*own, false).group = SharedGroupHead(head);
        } else {
            head.headerOnly = true;
            // A place without a task stands for a bare group head; describePlace tells the two
            // kinds apart by that.
            places.push_back({.readOnly = listReadOnly, .group = SharedGroupHead(head)});
        }
        if (head.collapsed)
            continue;
        for (const std::size_t child : entry.children())
            addRow(child, true);
    }
    // Marks the first row of the part without open work. If 3 of 5 entries have open work, the
    // break goes to the first row of entry 3, counting from 0. With one part empty there is
    // nothing to divide.
    if (restFrom > 0 && restFrom < int(m_entries.size()))
        places[std::size_t(m_entryFirstRow[std::size_t(restFrom)])].partBreak = true;
    m_model.setPlaces(std::move(places), describe, !reuseRows, rowsToCome);
}

std::vector<TaskRowPlace> TaskListController::ungroupedPlaces(bool listReadOnly) const
{
    const repo::TaskRecords& all = tasks();
    std::vector<std::size_t> shown = shownPlaces();
    // For tasks open, done, open the order becomes 0, 2, 1 and the break falls on the third row,
    // the first done task that follows an open one. If all are done, no row gets it.
    if (m_openWorkFirst)
        std::stable_partition(shown.begin(), shown.end(), [&](std::size_t i) { return !all[i].done; });
    std::vector<TaskRowPlace> places;
    places.reserve(shown.size());
    for (std::size_t row = 0; row < shown.size(); ++row) {
        const db::Task& task = all[shown[row]];
        places.push_back(placeOf(task, false, listReadOnly));
        places.back().partBreak = m_openWorkFirst && row > 0 && task.done && !all[shown[row - 1]].done;
    }
    return places;
}

// The place keeps the address of the task, so pass a record of tasks() and not a copy: the model
// would be left with a dangling pointer, and describePlace finds the tag ids by that address.
// selected is empty outside a selection, which differs from false for a row not picked during one.
TaskRowPlace TaskListController::placeOf(const db::Task& task, bool inGroup, bool listReadOnly) const
{
    return {.task = &task,
            .inGroup = inGroup,
            .readOnly = listReadOnly || m_viewerLists.contains(task.listId),
            .selected = m_selection ? std::optional(m_selection->contains(task.id)) : std::nullopt};
}

int TaskListController::doneChildren(const TodayEntryPlaces& entry) const
{
    const repo::TaskRecords& all = tasks();
    return int(std::ranges::count_if(entry.children(), [&](std::size_t child) { return all[child].done; }));
}

// The model calls this for a place when it needs the row's content. It relies on what describeRows
// left in m_rowSources and sets only the two values there that differ from row to row.
TaskRowInfo TaskListController::describePlace(const TaskRowPlace& place)
{
    TaskRowInfo row;
    if (!place.task) {
        row = groupHeaderRow(*place.group);
        row.readOnly = place.readOnly;
    } else {
        const repo::TaskRecords& all = tasks();
        const std::optional<std::size_t> inTasks = all.placeOf(place.task);
        m_rowSources.inGroup = place.inGroup;
        m_rowSources.readOnly = place.readOnly;
        row = describeTaskRow(*place.task, m_rowSources, l10n(), inTasks ? &tagIdsAt(*inTasks) : nullptr);
        row.tickRefused = m_viewOnlyRefs.contains(place.task->id);
        if (place.group)
            row.group = *place.group;
    }
    row.partBreak = place.partBreak;
    row.selected = place.selected;
    return row;
}

// Re-points the model's rows from the old records to the same tasks in the new result. This has to
// cover the rows that did not change as well, as the old records can be freed once setTasks
// returns.
void TaskListController::moveRowsFrom(const repo::TaskRecords& before)
{
    tasks().forEachPieceMovedFrom(before, [this](const db::Task* from, const db::Task* to,
                                                 std::size_t count) { m_model.moveTasks(from, to, count); });
}

// Updates the replaced tasks within the groups already laid out. It returns false before anything
// has been touched if a task is not in an entry or would change its group, so the caller can still
// lay out everything from scratch.
bool TaskListController::patchGroupedRows(const std::vector<std::size_t>& replaced,
                                          const repo::TaskRecords& before, bool listReadOnly)
{
    const repo::TaskRecords& all = tasks();
    if (m_entryOfTask.size() != all.size())
        return false;
    // Where a task stands decides its group: a reference by the project it points into, any other task
    // by its own project.
    const auto groupOf = [](const db::Task& task) {
        return std::pair(isTodayReference(task) ? task.refProjectId : std::nullopt, task.projectId);
    };
    for (const std::size_t i : replaced)
        if (m_entryOfTask[i] < 0 || groupOf(before[i]) != groupOf(all[i]))
            return false;
    moveRowsFrom(before);
    for (const std::size_t i : replaced) {
        const std::size_t e = std::size_t(m_entryOfTask[i]);
        const TodayEntryPlaces& entry = m_entries[e];
        const int headRow = m_entryFirstRow[e];
        // Empty when the replaced task is the entry's own, which stands in the head row itself.
        const std::optional<std::size_t> childAt = entry.task() == i ? std::nullopt : entry.childOf(i);
        TaskRowPlace head = *m_model.placeAt(headRow);
        if (head.group) {
            TodayGroupHead counted = *head.group;
            counted.done = doneChildren(entry);
            head.group = SharedGroupHead(std::move(counted));
        }
        // The own task's row is made anew, but the group head and the part break belong to the
        // layout and are carried over from the old place.
        if (!childAt) {
            TaskRowPlace own = placeOf(all[i], false, listReadOnly);
            own.group = head.group;
            own.partBreak = head.partBreak;
            head = std::move(own);
        }
        // Read before the head is moved into the model. A renamed child leaves the head's marks
        // equal and so the head row untouched, while a ticked one changes its done count.
        const bool collapsed = head.group && head.group->collapsed;
        if (!childAt || !head.sameMarks(*m_model.placeAt(headRow)))
            m_model.replaceRow(headRow, std::move(head));
        if (childAt && !collapsed) {
            // With the head in row 4, the second child has childAt 1 and stands in row 6. In a
            // collapsed group there is no such row, so only the head is updated.
            const int row = headRow + 1 + int(*childAt);
            TaskRowPlace child = placeOf(all[i], true, listReadOnly);
            child.partBreak = m_model.placeAt(row)->partBreak;
            m_model.replaceRow(row, std::move(child));
        }
    }
    return true;
}

TaskRowInfo TaskListController::groupHeaderRow(const TodayGroupHead& head)
{
    TaskRowInfo row;
    TodayGroupHead described = head;
    // Until the project has been read the head has a general title and no colour; projectOf
    // watches the project, and its arrival rebuilds the rows.
    const std::optional<db::Project> project = projectOf(head.key);
    if (project) {
        described.projectName = project->name;
        if (!project->color.isEmpty())
            described.projectColor = AppColors::fromHex(project->color);
    }
    row.task.id = TaskListModel::groupRowId(head.key);
    row.task.title = described.projectName.value_or(l10n().taskBadgeProject());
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

// Starts the query at most once; it keeps running if grouping is turned off again. The refs are
// not part of DescribedSources, so a change calls rebuild directly.
void TaskListController::watchViewOnlyRefs()
{
    if (m_viewOnlyRefsQuery)
        return;
    m_viewOnlyRefsQuery = m_appServices.repositoryProvider.read().watchViewOnlyRefs();
    connect(m_viewOnlyRefsQuery.get(), &sql::LiveQueryBase::changed, this, [this] {
        QSet<QString> refs = m_viewOnlyRefsQuery->value().value_or(QSet<QString>());
        if (refs == m_viewOnlyRefs)
            return;
        m_viewOnlyRefs = std::move(refs);
        rebuild();
    });
}

void TaskListController::setGroupToday(bool groupToday)
{
    if (groupToday == m_groupToday)
        return;
    m_groupToday = groupToday;
    if (groupToday) {
        // Grouping can be turned on many times, and the unique connection keeps refresh from being
        // called once for each. The connection stays when grouping is off, where currentSources
        // ignores the collapsed groups.
        connect(&m_appServices.collapsedTodayGroupsProvider, &ProviderNotifier::changed, this,
                &TaskListController::refresh, Qt::UniqueConnection);
        loadCollapsedTodayGroups(m_appServices);
        watchViewOnlyRefs();
    }
    rebuild();
}

// Changes no row itself: the rows follow once collapsedTodayGroupsProvider reports the new state
// and refresh sees the difference.
void TaskListController::toggleGroup(const QString& key)
{
    toggleTodayGroup(m_appServices, key);
}

std::optional<TodayEntry> TaskListController::entryOfRow(int row) const
{
    const TaskRowPlace* place = m_model.placeAt(row);
    if (!place)
        return std::nullopt;
    // Without grouping every place has a task, so each row is an entry of its own.
    if (!m_groupToday)
        return TodayEntry{*place->task, std::nullopt, {}};
    return m_entries[std::size_t(entryAt(row))].entryIn(tasks());
}

// Finds the last entry that begins at or before the row. With first rows 0, 2 and 5, row 3 gives
// entry 1. The row must exist in a grouped layout.
int TaskListController::entryAt(int row) const
{
    const auto after = std::upper_bound(m_entryFirstRow.begin(), m_entryFirstRow.end(), row);
    return int(after - m_entryFirstRow.begin()) - 1;
}

const db::Task* TaskListController::lastShownTask() const
{
    if (!m_groupToday) {
        const TaskRowPlace* last = m_model.placeAt(m_model.taskRowCount() - 1);
        return last ? last->task : nullptr;
    }
    if (m_entries.empty())
        return nullptr;
    const TodayEntryPlaces& last = m_entries.back();
    return &tasks()[last.task().value_or(last.children().front())];
}

// Every row of a group leads to its head row, so that the group acts as one zone. Rows past the
// end are given back unchanged.
int TaskListController::zoneRow(int row) const
{
    if (!m_groupToday || !m_model.placeAt(row))
        return row;
    return m_entryFirstRow[std::size_t(entryAt(row))];
}

std::optional<QString> TaskListController::projectName(const QString& projectId)
{
    const std::optional<db::Project> project = projectOf(projectId);
    return project ? std::optional(project->name) : std::nullopt;
}

std::optional<db::Project> TaskListController::projectOf(const QString& projectId)
{
    auto& provider = m_appServices.projectProvider(projectId);
    // Rows ask for their project each time they are described, so without this set every
    // description would add one more connection.
    if (!m_watchedProjects.contains(projectId)) {
        m_watchedProjects.insert(projectId);
        connect(&provider, &ProviderNotifier::changed, this, &TaskListController::rebuild);
    }
    const auto& value = provider.value();
    return value.hasData() ? *value.data : std::nullopt;
}

// Gives a copy, which stays valid when a new result replaces the records while a write is still
// running.
std::optional<db::Task> TaskListController::taskOf(const QString& taskId) const
{
    for (const db::Task& task : tasks())
        if (task.id == taskId)
            return task;
    return std::nullopt;
}

void TaskListController::chooseTagFilter(const std::optional<QString>& tagId)
{
    // Choosing the tag that is already chosen clears the filter. A tag that no task uses is
    // dropped again by describeRows during the rebuild, with a second signal.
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

// Removing is tried first, so a picked task can always be let go, whatever list it is in. Taking
// out the last one ends the selection altogether.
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

// Writes one task after the other: each write starts when the one before it has finished. A failed
// write ends the chain and passes its error on, and the remaining tasks are not written. The chain
// also stops if the controller is destroyed, as it is the context of the continuation.
QFuture<void> TaskListController::writeEach(std::vector<db::Task> tasks, std::size_t next,
                                            std::function<QFuture<void>(const db::Task&)> write)
{
    if (next >= tasks.size())
        return finishedFuture();
    const db::Task task = tasks[next];
    return write(task)
        .then(this,
              [this, tasks = std::move(tasks), next, write] { return writeEach(tasks, next + 1, write); })
        .unwrap();
}

QFuture<void> TaskListController::bulkDone()
{
    std::vector<db::Task> open;
    // toggleTask flips the state, so tasks already done are left out; they would be opened again.
    for (const db::Task& task : selectedTasks())
        if (!task.done)
            open.push_back(task);
    return writeEach(std::move(open), 0,
                     [this](const db::Task& task) {
                         return m_appServices.write(
                             [task](repo::Repository& r) { return r.toggleTask(task); });
                     })
        .then(this, [this] { endSelection(); });
}

QFuture<void> TaskListController::bulkDelete()
{
    // The tasks are copied before the first write, so changes to the list or the selection along
    // the way do not alter what is deleted.
    return writeEach(selectedTasks(), 0,
                     [this](const db::Task& task) {
                         return m_appServices.write(
                             [task](repo::Repository& r) { return r.deleteTask(task); });
                     })
        .then(this, [this] { endSelection(); });
}

void TaskListController::bulkMove()
{
    // The selection stays until the sheet calls back, and the guard covers a controller that is
    // gone by then.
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
    // A group head has no task behind it, so it has to be handled before the lookup by id.
    // Selecting comes next, ahead of the read-only check, since toggleSelect has its own rule for
    // viewers' tasks.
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
    // No callback is passed here, so unlike longPress this does not lead to startSelection.
    if (task && takesGesturesOn(*task))
        m_hooks.showTaskActions(*task, {});
}

void TaskListController::carryBadge(const QString& taskId)
{
    const TaskRowInfo* info = m_model.infoAt(m_model.rowOf(taskId));
    // The days are worked out when the row is described, so they are read from the model. A task
    // carried for 2 days opens the sheet, one carried for 1 day does not.
    if (info && takesGesturesOn(info->task) && info->carryDays > 1)
        m_hooks.showCarrySheet(info->task, info->carryDays);
}

QFuture<void> TaskListController::checkBox(const QString& taskId)
{
    const auto task = taskOf(taskId);
    if (!task || !takesGesturesOn(*task))
        return finishedFuture();
    if (task->projectId && !task->done) {
        // Posting the day's update marks the item done.
        m_hooks.postUpdateForProject(*task->projectId);
        // Finished at once: the future does not wait for the update to be posted. A done project
        // task skips this branch and is toggled like any other.
        return finishedFuture();
    }
    return toggleWithUndo(
        m_appServices, this, *task,
        [this](const QString& message, std::function<void()> undo) { emit undoOffered(message, undo); });
}

QFuture<void> TaskListController::swipeToEnd(const QString& taskId)
{
    const auto task = taskOf(taskId);
    if (!task || !takesGesturesOn(*task))
        return finishedFuture();
    const db::Task deleted = *task;
    return m_appServices.write([deleted](repo::Repository& r) { return r.deleteTask(deleted); })
        .then(this, [this, deleted] {
            // The undo may be used after this controller is gone, so it holds the app services and
            // a copy of the task, not this.
            AppServices* appServices = &m_appServices;
            emit undoOffered(
                m_appServices.localizationProvider.read().l10n().taskDeleted(), [appServices, deleted] {
                    appServices->write([deleted](repo::Repository& r) { return r.restoreTask(deleted); });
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
        return finishedFuture();
    return m_appServices.write(
        [task = *task, priority](repo::Repository& r) { return r.setPriority(task, priority); });
}

void TaskListController::togglePlay(const QString& taskId)
{
    const auto task = taskOf(taskId);
    if (!task || !task->mediaId)
        return;
    // The row's media item may not have been read yet: the first click waits for it.
    m_appServices.mediaItemProvider(*task->mediaId)
        .whenReady(this, [this, mediaId = *task->mediaId,
                          title = task->title](const AsyncValue<std::optional<db::MediaItem>>& media) {
            // Empty when the item could not be read, does not exist or has no address; the hook is
            // called all the same and has to deal with that.
            const std::optional<QString> url =
                media.hasData() && *media.data ? (*media.data)->url : std::nullopt;
            m_hooks.togglePlay(mediaId, url, title);
        });
}

bool TaskListController::willAccept(const TaskDrag& drag, int row) const
{
    // Where a task dropped among the rows still to come would land is not known before they are read.
    if (readOnly() || (row >= m_model.taskRowCount() && m_model.rowsToComeCount() > 0))
        return false;
    // On a row, the entry needs a task of its own other than the dragged one, so a bare group head
    // takes no drop. Past the last row, only the task that already stands last in this same list
    // is refused, as nothing would move.
    if (const std::optional<TodayEntry> entry = entryOfRow(row))
        return entry->task && entry->task->id != drag.task.id;
    const db::Task* last = lastShownTask();
    return !(last && last->id == drag.task.id && drag.sourceListId == m_listId);
}

// Turns a row into a place among all tasks, which differ under a filter, grouping or reordering.
// The entry holds copies, so its first task is found by id. A row past the end gives the number of
// tasks, meaning the end of the list.
int TaskListController::dropIndex(int row) const
{
    const std::optional<TodayEntry> entry = entryOfRow(row);
    const db::Task* target = entry ? entry->first() : nullptr;
    const repo::TaskRecords& all = tasks();
    if (!target)
        return int(all.size());
    const auto found =
        std::find_if(all.begin(), all.end(), [&](const db::Task& task) { return task.id == target->id; });
    return int(found - all.begin());
}

// Within one list this only reorders. From another list the task is first moved here, then read
// again so that the reorder works with the moved record, and only then put in its place. The order
// is based on the tasks as they were at the moment of the drop.
QFuture<void> TaskListController::drop(const TaskDrag& drag, int index)
{
    std::vector<db::Task> tasks = this->tasks().toVector();
    if (drag.sourceListId == m_listId)
        return reorderWith(drag.task, index, std::move(tasks));
    repo::Repository* repository = &m_appServices.repositoryProvider.read();
    const QString listId = m_listId;
    return m_appServices.databaseProvider.read()
        .run([listId](sql::Connection& db) { return sql::selectById<db::TaskListsTable>(db, listId); })
        .then(
            this,
            [this, repository, drag, index, tasks](const std::optional<db::TaskList>& list) -> QFuture<void> {
                if (!list || list->deletedAt)
                    return finishedFuture();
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
    // The index was counted with the dragged task still in the list. For A, B, C, dropping A on C
    // gives index 2 and the order B, C, A; dropping C on A gives index 0 and C, A, B. An index of
    // 3 for the end is brought down to 2 once A is taken out.
    std::erase_if(tasks, [&](const db::Task& task) { return task.id == dragged.id; });
    const int at = std::clamp(index, 0, int(tasks.size()));
    tasks.insert(tasks.begin() + at, dragged);
    return m_appServices.write([tasks](repo::Repository& r) { return r.reorderTasks(tasks); });
}

} // namespace tavrik::ui

/*
 * Turns each new set of rows into the smallest convenient series of Qt list signals and keeps what
 * was worked out for rows that stay. setRows and setPlaces both build Row values and hand them to
 * applyRows, which matches old and new by id: applyRun handles one inserted or removed run, and a
 * slower pass handles the rest. Descriptions, heights and play looks are caches beside the rows,
 * filled on demand through const methods and dropped when a row changes. Index order is task rows,
 * rows to come, last item, so the counts of the first two must agree with every signal sent.
 */
#include "features/tasks/task_list_model.h"

#include <algorithm>

namespace tavrik::ui {

namespace {

// Sets header ids apart from task ids, since both are compared as plain strings when rows are
// matched: key "p1" gives "todayGroup:p1".
const QString groupRowPrefix = QStringLiteral("todayGroup:");

} // namespace

SharedGroupHead::SharedGroupHead(TodayGroupHead head)
    : m_data(new Data(std::move(head)))
{
}

bool SharedGroupHead::operator==(const SharedGroupHead& other) const
{
    // The shared pointer is compared first, so two empty heads, or two holders of one head, are
    // equal without reading it; an empty head never equals a filled one.
    return m_data == other.m_data || (m_data && other.m_data && m_data->head == other.m_data->head);
}

bool TaskRowPlace::sameMarks(const TaskRowPlace& other) const
{
    return inGroup == other.inGroup && readOnly == other.readOnly && partBreak == other.partBreak &&
           selected == other.selected && group == other.group;
}

TaskListModel::~TaskListModel() = default;

int TaskListModel::rowCount(const QModelIndex& parent) const
{
    // With 40 task rows and 60 to come this is 101: rows 40 to 99 are to come and row 100 is the
    // last item. A valid parent has no rows, as the list is flat.
    return parent.isValid() ? 0 : taskRowCount() + rowsToComeCount() + 1;
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const
{
    const TaskRowPlace* place = placeAt(index.row());
    // Answered before the check for a place, because the last item has none.
    if (role == IsLastItemRole)
        return index.row() == rowCount() - 1;
    if (role == Qt::AccessibleTextRole && isToCome(index))
        return m_toComeText;
    if (!place)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // A task's title comes straight from the task, so asking for it describes nothing. A
        // header without a task has its title only in the description, which infoAt then makes and
        // keeps.
        return place->task ? place->task->title : infoAt(index.row())->task.title;
    case TaskIdRole:
        return idOf(m_rows[std::size_t(index.row())]);
    case IsPlayingRole:
        return place->task && m_playLooks.value(place->task->id).playing;
    default:
        return {};
    }
}

QString TaskListModel::groupRowId(const QString& key)
{
    return groupRowPrefix + key;
}

QString TaskListModel::idOf(const Row& row)
{
    // A row needs a task or a group head; with neither, this would read through an empty head. A
    // header that has its own task goes by the task's id, not by the group's.
    return row.place.task ? row.place.task->id : groupRowId(row.place.group->key);
}

const TaskRowPlace* TaskListModel::placeAt(int row) const
{
    return row >= 0 && row < taskRowCount() ? &m_rows[std::size_t(row)].place : nullptr;
}

TaskRowInfo TaskListModel::describe(const Row& row) const
{
    return row.described ? *row.described : m_describe(row.place);
}

const TaskRowInfo* TaskListModel::infoAt(int row) const
{
    if (row < 0 || row >= taskRowCount())
        return nullptr;
    const Row& shown = m_rows[std::size_t(row)];
    // The description lives on the heap, so the returned pointer survives rows shifting in the
    // vector, but not a change of this row that replaces or drops its description.
    if (!shown.described)
        shown.described = std::make_unique<TaskRowInfo>(m_describe(shown.place));
    return shown.described.get();
}

std::optional<TaskRowInfo> TaskListModel::describedAt(int row) const
{
    if (row < 0 || row >= taskRowCount())
        return std::nullopt;
    return describe(m_rows[std::size_t(row)]);
}

int TaskListModel::describedCount() const
{
    return int(
        std::count_if(m_rows.begin(), m_rows.end(), [](const Row& row) { return bool(row.described); }));
}

int TaskListModel::rowHeight(int row, int width, const std::function<int()>& measure) const
{
    // Only one width is remembered, so a new one clears every height, and going back to the old
    // width measures again. The row must be in range, as it is not checked here.
    if (width != m_measuredWidth) {
        for (const Row& shown : m_rows)
            shown.height = 0;
        m_measuredWidth = width;
    }
    const Row& shown = m_rows[std::size_t(row)];
    if (shown.height == 0)
        shown.height = measure();
    return shown.height;
}

int TaskListModel::unmeasuredRows(int width) const
{
    if (width != m_measuredWidth)
        return taskRowCount();
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& row) { return row.height == 0; }));
}

void TaskListModel::forgetHeights()
{
    // No real width is -1, so the next rowHeight call sees a changed width and clears the heights
    // itself.
    m_measuredWidth = -1;
}

int TaskListModel::rowOf(const QString& taskId) const
{
    for (int row = 0; row < taskRowCount(); ++row) {
        const TaskRowPlace& place = m_rows[std::size_t(row)].place;
        // Follows the same rule as idOf: a header with its own task is found by the task's id
        // only, and the group's id finds only a header without one.
        if (place.task
                ? place.task->id == taskId
                : taskId.startsWith(groupRowPrefix) && taskId.mid(groupRowPrefix.size()) == place.group->key)
            return row;
    }
    return -1;
}

const TaskRowInfo* TaskListModel::infoOf(const QModelIndex& index)
{
    // The cast gives null for an invalid index and for an index of another model, such as a proxy,
    // so callers get null rather than a wrong row.
    const auto* model = qobject_cast<const TaskListModel*>(index.model());
    return model ? model->infoAt(index.row()) : nullptr;
}

bool TaskListModel::isToCome(const QModelIndex& index)
{
    const auto* model = qobject_cast<const TaskListModel*>(index.model());
    return model && index.row() >= model->taskRowCount() &&
           index.row() < model->taskRowCount() + model->rowsToComeCount();
}

const TaskRowPlace* TaskListModel::placeOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const TaskListModel*>(index.model());
    return model ? model->placeAt(index.row()) : nullptr;
}

void TaskListModel::refreshPlaying(const std::function<PlayButtonLook(const QString& mediaId)>& lookOf)
{
    QHash<QString, PlayButtonLook> looks;
    for (const Row& row : m_rows)
        if (row.place.task && row.place.task->mediaId)
            looks.insert(row.place.task->id, lookOf(*row.place.task->mediaId));
    if (looks == m_playLooks)
        return;
    QSet<QString> changed;
    // Two passes are needed: this one finds looks that are new or differ, the next finds tasks
    // that had a look and have none now. A new look equal to the default one counts as unchanged,
    // since value() returns the default for an absent task.
    for (auto it = looks.cbegin(); it != looks.cend(); ++it)
        if (m_playLooks.value(it.key()) != it.value())
            changed.insert(it.key());
    for (auto it = m_playLooks.cbegin(); it != m_playLooks.cend(); ++it)
        if (!looks.contains(it.key()))
            changed.insert(it.key());
    // Stored before the signals go out, because a view may call data() while handling them.
    m_playLooks = std::move(looks);
    for (int row = 0; row < taskRowCount(); ++row) {
        const TaskRowPlace& place = m_rows[std::size_t(row)].place;
        if (place.task && changed.contains(place.task->id))
            emit dataChanged(index(row), index(row), {IsPlayingRole});
    }
}

void TaskListModel::replaceRow(int row, TaskRowPlace place)
{
    Row& replaced = m_rows[std::size_t(row)];
    replaced.place = std::move(place);
    replaced.described.reset();
    replaced.height = 0;
    emit dataChanged(index(row), index(row));
}

void TaskListModel::moveTasks(const db::Task* from, const db::Task* to, std::size_t count)
{
    // Rows given described point at the task inside their own description, which does not move
    // with the caller's records.
    if (m_rowsGiven)
        return;
    for (Row& row : m_rows) {
        const db::Task* task = row.place.task;
        // Works by offset: a row pointing at from + 3 then points at to + 3. Pointers outside the
        // range are left alone, and no signal is sent, so the tasks must be equal in both places.
        if (task && task >= from && task < from + count)
            row.place.task = to + (task - from);
    }
}

void TaskListModel::setRows(std::vector<TaskRowInfo> rows)
{
    std::vector<Row> given;
    given.reserve(rows.size());
    for (TaskRowInfo& info : rows) {
        Row row;
        // The description goes to the heap first, so the place can point at the task inside it and
        // stay valid when the Row is moved.
        row.described = std::make_unique<TaskRowInfo>(std::move(info));
        const TaskRowInfo& described = *row.described;
        row.place = {.task = described.isGroupHeader() ? nullptr : &described.task,
                     .inGroup = described.inGroup,
                     .readOnly = described.readOnly,
                     .partBreak = described.partBreak,
                     .selected = described.selected,
                     .group = described.group ? SharedGroupHead(*described.group) : SharedGroupHead()};
        given.push_back(std::move(row));
    }
    applyRows(std::move(given), true);
    // Set after applying, since sameRow reads this flag as the kind of the rows shown until then.
    m_rowsGiven = true;
}

void TaskListModel::setPlaces(std::vector<TaskRowPlace> places, Describer describe, bool describeAll,
                              std::size_t rowsToCome)
{
    // Replaced before the rows are applied, because the signals sent on the way can make a view
    // ask for descriptions.
    m_describe = std::move(describe);
    std::vector<Row> rows(places.size());
    for (std::size_t i = 0; i < places.size(); ++i)
        rows[i].place = std::move(places[i]);
    // Moved out, the places of a long list give their room back before the rows are applied.
    places = {};
    applyRows(std::move(rows), false);
    m_rowsGiven = false;
    // Must follow applyRows, which uses up the old count. With 100 rows shown and 200 to come, 300
    // new rows fill all 200 places, and a new count of 0 leaves nothing to remove.
    setRowsToCome(rowsToCome);
    if (describeAll && !m_rows.empty()) {
        for (Row& row : m_rows) {
            row.described.reset();
            row.height = 0;
        }
        emit dataChanged(index(0), index(taskRowCount() - 1));
    }
}

void TaskListModel::setRowsToCome(std::size_t rows)
{
    const int first = taskRowCount();
    if (rows > m_rowsToCome) {
        // Grows and shrinks at the end, just before the last item: after 100 task rows, going from
        // 50 to 80 inserts 150 to 179, and going back removes the same range.
        beginInsertRows({}, first + int(m_rowsToCome), first + int(rows) - 1);
        m_rowsToCome = rows;
        endInsertRows();
    } else if (rows < m_rowsToCome) {
        beginRemoveRows({}, first + int(rows), first + int(m_rowsToCome) - 1);
        m_rowsToCome = rows;
        endRemoveRows();
    }
}

// Needs more rows than are shown, with the shown ones already brought up to date by applyRun. With
// 100 shown, 200 to come and 350 given, rows 100 to 299 are reported as changed and 300 to 349 as
// inserted.
void TaskListModel::appendRows(std::vector<Row>& rows)
{
    const std::size_t shown = m_rows.size();
    // Rows to come become the new rows where they stand, so that the view keeps its layout and scroll;
    // only new rows past them are inserted.
    const std::size_t filled = std::min(rows.size() - shown, m_rowsToCome);
    std::vector<Row> past;
    if (filled == 0) {
        beginInsertRows({}, int(shown), int(rows.size()) - 1);
    } else {
        const auto pastToCome = rows.begin() + qsizetype(shown + filled);
        past.assign(std::make_move_iterator(pastToCome), std::make_move_iterator(rows.end()));
        rows.erase(pastToCome, rows.end());
    }
    // The new rows take the shown ones in front, rather than the shown rows growing to hold a copy of
    // the rest beside the new.
    std::move(m_rows.begin(), m_rows.end(), rows.begin());
    m_rows = std::move(rows);
    if (filled == 0) {
        endInsertRows();
        return;
    }
    // Lowers the count by as much as m_rows has just grown, so rowCount is the same as before and
    // no insertion needs reporting. It must come before the signal, whose receivers may read the
    // count.
    m_rowsToCome -= filled;
    emit dataChanged(index(int(shown)), index(int(shown + filled) - 1));
    if (past.empty())
        return;
    beginInsertRows({}, taskRowCount(), taskRowCount() + int(past.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(past.begin()), std::make_move_iterator(past.end()));
    endInsertRows();
}

bool TaskListModel::sameRow(const Row& shown, const Row& next, bool nextGiven) const
{
    // Rows of different kinds are never the same, so a switch between setRows and setPlaces
    // replaces every row.
    if (m_rowsGiven || nextGiven)
        return m_rowsGiven && nextGiven && *shown.described == *next.described;
    const db::Task* before = shown.place.task;
    const db::Task* after = next.place.task;
    return (before == after || (before && after && *before == *after)) && shown.place.sameMarks(next.place);
}

void TaskListModel::updateRow(int at, Row& next, bool nextGiven)
{
    // A row that stays as it was keeps its description and takes the new place of its task.
    Row& shown = m_rows[std::size_t(at)];
    if (sameRow(shown, next, nextGiven)) {
        shown.place = std::move(next.place);
        // The new place points at the task inside the new description, so the two must be taken
        // together; the measured height stays.
        if (nextGiven)
            shown.described = std::move(next.described);
        return;
    }
    shown = std::move(next);
    emit dataChanged(index(at), index(at));
}

bool TaskListModel::applyRun(std::vector<Row>& rows, bool nextGiven)
{
    const std::size_t shownCount = m_rows.size();
    const std::size_t nextCount = rows.size();
    const std::size_t both = std::min(shownCount, nextCount);
    std::size_t head = 0;
    while (head < both && idOf(m_rows[head]) == idOf(rows[head]))
        ++head;
    std::size_t tail = 0;
    // The bound keeps the tail from counting rows already in the head. From A B C D to A B X C D,
    // head and tail are both 2 and cover the shorter list, so X is the one run; from A B to B A
    // both are 0 and the slower pass takes over.
    while (tail < both - head && idOf(m_rows[shownCount - 1 - tail]) == idOf(rows[nextCount - 1 - tail]))
        ++tail;
    if (head + tail != both)
        return false;
    // Rows before the run have the same index in both lists, so they can be updated first; those
    // after it wait until the run is in or out and the indexes agree again.
    for (std::size_t row = 0; row < head; ++row)
        updateRow(int(row), rows[row], nextGiven);
    if (nextCount > shownCount && tail == 0) {
        // The rest of a long list after its first part.
        appendRows(rows);
        return true;
    }
    if (nextCount > shownCount) {
        const int first = int(head);
        const int last = int(nextCount - tail) - 1;
        beginInsertRows({}, first, last);
        m_rows.insert(m_rows.begin() + first, std::make_move_iterator(rows.begin() + first),
                      std::make_move_iterator(rows.begin() + last + 1));
        endInsertRows();
    } else if (shownCount > nextCount) {
        const int first = int(head);
        const int last = int(shownCount - tail) - 1;
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
    }
    for (std::size_t row = nextCount - tail; row < nextCount; ++row)
        updateRow(int(row), rows[row], nextGiven);
    return true;
}

void TaskListModel::applyRows(std::vector<Row> rows, bool nextGiven)
{
    const auto update = [this, nextGiven](int at, Row& next) { updateRow(at, next, nextGiven); };
    if (m_rows.empty() && !rows.empty()) {
        // A first fill arrives as one insertion, so the view lays the rows out once.
        beginInsertRows({}, 0, int(rows.size()) - 1);
        m_rows = std::move(rows);
        endInsertRows();
        return;
    }
    // The common changes compare in place: a tick or a rename moves nothing, the rest of a long list
    // arrives after its first part, a task is added or deleted.
    if (applyRun(rows, nextGiven))
        return;
    // From here on, rows are matched by id alone, so an id must occur only once among the new
    // rows.
    QSet<QString> wanted;
    for (const Row& row : rows)
        wanted.insert(idOf(row));

    // Rows that went away, removed in runs from the bottom so the indexes above stay valid.
    for (int row = taskRowCount() - 1; row >= 0;) {
        if (wanted.contains(idOf(m_rows[std::size_t(row)]))) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !wanted.contains(idOf(m_rows[std::size_t(first - 1)])))
            --first;
        beginRemoveRows({}, first, row);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + row + 1);
        endRemoveRows();
        row = first - 1;
    }

    QSet<QString> kept;
    for (const Row& row : m_rows)
        kept.insert(idOf(row));
    // What is left is in the old order; walk the new order, moving or inserting where it differs.
    for (int target = 0; target < int(rows.size()); ++target) {
        Row& next = rows[std::size_t(target)];
        const QString id = idOf(next);
        if (target < taskRowCount() && idOf(m_rows[std::size_t(target)]) == id) {
            update(target, next);
            continue;
        }
        // Places before target are settled, so a kept row can only stand further down. An id that
        // was not kept skips the search and counts as new at once.
        int found = kept.contains(id) ? target + 1 : taskRowCount();
        while (found < taskRowCount() && idOf(m_rows[std::size_t(found)]) != id)
            ++found;
        if (found == taskRowCount()) {
            // New rows side by side go in as one insertion: the rest of a long list read after its
            // first part is one.
            int end = target + 1;
            while (end < int(rows.size()) && !kept.contains(idOf(rows[std::size_t(end)])))
                ++end;
            beginInsertRows({}, target, end - 1);
            m_rows.insert(m_rows.begin() + target, std::make_move_iterator(rows.begin() + target),
                          std::make_move_iterator(rows.begin() + end));
            endInsertRows();
            // The loop's own step then passes the whole run: inserting rows 3 to 5 leaves target
            // at 5, and the walk goes on at 6.
            target = end - 1;
            continue;
        }
        // Rows only move up, as found is greater than target, so target is the destination Qt
        // expects without adjustment. From A B C to C A B, moving C from 2 to 0 is enough, and A
        // and B then match in place.
        beginMoveRows({}, found, found, {}, target);
        Row moved = std::move(m_rows[std::size_t(found)]);
        m_rows.erase(m_rows.begin() + found);
        m_rows.insert(m_rows.begin() + target, std::move(moved));
        endMoveRows();
        // The moved row brought its description and height along; they are dropped here if its
        // task or marks differ.
        update(target, next);
    }
}

} // namespace tavrik::ui

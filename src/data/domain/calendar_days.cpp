/*
 * Finds tasks by local calendar day without copying the task list: TaskDays keeps, for each day,
 * the positions of its open and its finished tasks. The open and done calls turn positions back
 * into tasks, so they need the list that TaskDays was built from or, after replace, the newest
 * one. The remaining functions group archive entries by day and lay out month grids.
 */
#include "data/domain/calendar_days.h"

#include <algorithm>

namespace tavrik::domain {

namespace {

std::vector<db::Task> tasksAt(const repo::TaskRecords& tasks, const std::vector<size_t>& places)
{
    std::vector<db::Task> result;
    result.reserve(places.size());
    for (const size_t at : places)
        result.push_back(tasks[at]);
    return result;
}

} // namespace

QDate localDay(const QDateTime& instant)
{
    return instant.toLocalTime().date();
}

TaskDays::TaskDays(const repo::TaskRecords& tasks)
{
    size_t at = 0;
    for (const db::Task& task : tasks)
        place(task, at++);
}

void TaskDays::place(const db::Task& task, size_t at)
{
    if (!task.scheduledDate)
        return;
    // Indexing the map creates the day when it is new. A task without a scheduled date never gets
    // this far and belongs to no day.
    std::vector<size_t>& places =
        task.done ? m_days[localDay(*task.scheduledDate)].done : m_days[localDay(*task.scheduledDate)].open;
    // A whole list is placed in its order; only a replaced task lands before the end.
    places.insert(std::lower_bound(places.begin(), places.end(), at), at);
}

void TaskDays::unplace(const db::Task& task, size_t at)
{
    if (!task.scheduledDate)
        return;
    const auto day = m_days.find(localDay(*task.scheduledDate));
    if (day == m_days.end())
        return;
    std::vector<size_t>& places = task.done ? day->second.done : day->second.open;
    const auto found = std::lower_bound(places.begin(), places.end(), at);
    if (found != places.end() && *found == at)
        places.erase(found);
    // A day whose last task has left is dropped, so the map keeps no empty days.
    if (day->second.open.empty() && day->second.done.empty())
        m_days.erase(day);
}

void TaskDays::replace(const repo::TaskRecords& before, const repo::TaskRecords& after,
                       const std::vector<size_t>& places)
{
    for (const size_t at : places) {
        // The old record tells which day and which of the two lists hold the position, the new one
        // where it goes. A task finished on its day thus moves from open to done under the same
        // position.
        unplace(before[at], at);
        place(after[at], at);
    }
}

int TaskDays::openCount(const QDate& day) const
{
    const auto found = m_days.find(day);
    return found == m_days.end() ? 0 : int(found->second.open.size());
}

int TaskDays::doneCount(const QDate& day) const
{
    const auto found = m_days.find(day);
    return found == m_days.end() ? 0 : int(found->second.done.size());
}

std::vector<db::Task> TaskDays::open(const repo::TaskRecords& tasks, const QDate& day) const
{
    const auto found = m_days.find(day);
    return found == m_days.end() ? std::vector<db::Task>{} : tasksAt(tasks, found->second.open);
}

std::vector<db::Task> TaskDays::done(const repo::TaskRecords& tasks, const QDate& day) const
{
    const auto found = m_days.find(day);
    return found == m_days.end() ? std::vector<db::Task>{} : tasksAt(tasks, found->second.done);
}

std::map<QDate, std::vector<db::ArchiveEntry>> archiveByDay(const std::vector<db::ArchiveEntry>& entries)
{
    std::map<QDate, std::vector<db::ArchiveEntry>> days;
    for (const db::ArchiveEntry& entry : entries)
        days[localDay(entry.date)].push_back(entry);
    return days;
}

std::vector<std::optional<QDate>> monthCells(const QDate& month)
{
    const QDate first = firstOfMonth(month);
    // Qt counts Monday as 1, so a month that starts on a Wednesday gets two blanks, and one that
    // starts on a Monday none.
    std::vector<std::optional<QDate>> cells(std::size_t(first.dayOfWeek() - 1));
    for (int day = 0; day < first.daysInMonth(); ++day)
        cells.emplace_back(first.addDays(day));
    // Two blanks and 30 days make 32 cells; three more blanks fill the fifth week, to 35.
    while (cells.size() % 7 != 0)
        cells.emplace_back();
    return cells;
}

QDate firstOfMonth(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

QDate previousMonth(const QDate& month)
{
    // Going to the first before the step keeps the result on a first: 31 March gives 1 February,
    // where a step from the 31st would end on February's last day.
    return firstOfMonth(month).addMonths(-1);
}

QDate nextMonth(const QDate& month)
{
    return firstOfMonth(month).addMonths(1);
}

} // namespace tavrik::domain

#include "data/domain/calendar_days.h"

#include "data/domain/recurring_template.h"

namespace tavrik::domain {

namespace {

template <class T>
int sizeOn(const std::map<QDate, std::vector<T>>& buckets, const QDate& day)
{
    const auto found = buckets.find(day);
    return found == buckets.end() ? 0 : int(found->second.size());
}

} // namespace

QDate localDay(const QDateTime& instant)
{
    return instant.toLocalTime().date();
}

int DayBuckets::openCount(const QDate& day) const
{
    return sizeOn(open, day);
}

int DayBuckets::doneCount(const QDate& day) const
{
    return sizeOn(done, day) + sizeOn(archived, day);
}

DayBuckets bucketByDay(const repo::TaskRecords& tasks, const std::vector<db::ArchiveEntry>& entries,
                       const std::optional<QString>& mainListId)
{
    DayBuckets buckets;
    if (mainListId) {
        for (const db::Task& task : tasks) {
            if (task.listId != *mainListId || !task.scheduledDate || isRecurringTemplate(task))
                continue;
            auto& bucket = task.done ? buckets.done : buckets.open;
            bucket[localDay(*task.scheduledDate)].push_back(task);
        }
    }
    for (const db::ArchiveEntry& entry : entries)
        buckets.archived[localDay(entry.date)].push_back(entry);
    return buckets;
}

std::vector<std::optional<QDate>> monthCells(const QDate& month)
{
    const QDate first = firstOfMonth(month);
    std::vector<std::optional<QDate>> cells(std::size_t(first.dayOfWeek() - 1));
    for (int day = 0; day < first.daysInMonth(); ++day)
        cells.emplace_back(first.addDays(day));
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
    return firstOfMonth(month).addMonths(-1);
}

QDate nextMonth(const QDate& month)
{
    return firstOfMonth(month).addMonths(1);
}

} // namespace tavrik::domain

#pragma once

#include "data/db/gen/tables.h"
#include "data/repository/task_records.h"

#include <QDate>

#include <map>
#include <optional>
#include <vector>

namespace tavrik::domain {

// The calendar day an instant falls on in local time.
QDate localDay(const QDateTime& instant);

// Where the open and the finished tasks of each calendar day stand in a list of scheduled tasks, in the
// list's order. The list's records are not copied; a change of a few tasks moves only their places.
class TaskDays {
public:
    TaskDays() = default;
    explicit TaskDays(const repo::TaskRecords& tasks);

    // `after` was made from `before` by replacing the tasks at these places where they stood.
    void replace(const repo::TaskRecords& before, const repo::TaskRecords& after,
                 const std::vector<size_t>& places);

    int openCount(const QDate& day) const;
    int doneCount(const QDate& day) const;
    std::vector<db::Task> open(const repo::TaskRecords& tasks, const QDate& day) const;
    std::vector<db::Task> done(const repo::TaskRecords& tasks, const QDate& day) const;

private:
    struct Day {
        // Ascending.
        std::vector<size_t> open;
        std::vector<size_t> done;
    };
    void place(const db::Task& task, size_t at);
    void unplace(const db::Task& task, size_t at);

    std::map<QDate, Day> m_days;
};

// Archive entries keyed by their calendar day, each list in the order it was given.
std::map<QDate, std::vector<db::ArchiveEntry>> archiveByDay(const std::vector<db::ArchiveEntry>& entries);

// The cells of a Monday-first month grid: blanks before the first day and after the last, up to a whole
// number of weeks.
std::vector<std::optional<QDate>> monthCells(const QDate& month);

QDate firstOfMonth(const QDate& day);
QDate previousMonth(const QDate& month);
QDate nextMonth(const QDate& month);

} // namespace tavrik::domain

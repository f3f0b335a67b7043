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

// Tasks and archive entries keyed by their calendar day, each list in the order it was given.
struct DayBuckets {
    std::map<QDate, std::vector<db::Task>> open;
    std::map<QDate, std::vector<db::Task>> done;
    std::map<QDate, std::vector<db::ArchiveEntry>> archived;

    int openCount(const QDate& day) const;
    // Finished on the day: still in the list or already moved to the archive.
    int doneCount(const QDate& day) const;
};

// Only the scheduled tasks of the main list are taken; without a main list only the archive counts.
DayBuckets bucketByDay(const repo::TaskRecords& tasks, const std::vector<db::ArchiveEntry>& entries,
                       const std::optional<QString>& mainListId);

// The cells of a Monday-first month grid: blanks before the first day and after the last, up to a whole
// number of weeks.
std::vector<std::optional<QDate>> monthCells(const QDate& month);

QDate firstOfMonth(const QDate& day);
QDate previousMonth(const QDate& month);
QDate nextMonth(const QDate& month);

} // namespace tavrik::domain

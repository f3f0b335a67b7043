#pragma once

#include "data/db/gen/tables.h"

#include <QDate>
#include <QFuture>
#include <QSet>

#include <array>
#include <optional>
#include <vector>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::repo {
class Repository;
}

namespace tavrik::ui {

// How one project received updates over the last four weeks.
struct ProjectStat {
    db::Project project;
    int updateCount = 0;
    std::optional<QDateTime> lastUpdateAt;
    // Updates per week, oldest week first; the last entry is the week that ends today.
    std::array<int, 4> weekly{};
    bool operator==(const ProjectStat&) const = default;
};

// Every figure of the review, computed at once. All ages are counted in calendar days.
struct ReviewData {
    QDate today;
    int doneToday = 0;
    std::vector<db::Task> openTasks;
    // The ids of the open tasks created before today.
    QSet<QString> carriedTaskIds;
    std::vector<db::Project> staleProjects;
    // The 14 days up to today, oldest first, with the tasks finished on each.
    std::vector<std::pair<QDate, int>> dayCounts;
    int longestCarryDays = 0;
    std::vector<ProjectStat> projectStats;

    double avgPerDay() const;
    int completedCount() const;
    bool isCarried(const db::Task& task) const { return carriedTaskIds.contains(task.id); }
    // Calendar days from the day the task was made to today.
    int ageOf(const db::Task& task) const;
};

// What the review reads, as the store gave it.
struct ReviewInputs {
    QDate today;
    std::optional<db::TaskList> mainList;
    std::vector<db::Task> tasks;
    // Live entries dated from the first of the 14 days on.
    std::vector<db::ArchiveEntry> archiveEntries;
    // Live projects, latest change first.
    std::vector<db::Project> projects;
    // Live updates created from the first day of the four weeks on.
    std::vector<db::ProjectUpdate> updates;
};

ReviewData buildReviewData(const ReviewInputs& inputs);

// Reads the store in one job and computes the review for that day; a failing read fails the whole.
QFuture<ReviewData> computeReviewData(repo::Repository& repository, const QDate& today);

// "never", "today", "yesterday" or how many days ago the latest update was.
QString lastUpdatePhrase(const AppLocalizations& l10n, const std::optional<QDateTime>& lastUpdateAt,
                         const QDate& today);

} // namespace tavrik::ui

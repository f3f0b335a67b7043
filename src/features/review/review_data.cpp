/*
 * Works out the figures of the review from tasks, archive entries, projects and project updates.
 * computeReviewData() reads the rows and passes them to buildReviewData(), which uses nothing but
 * its inputs and so gives the same answer for the same rows and day. Three counting steps fill one
 * ReviewData in turn, and the second relies on a figure from the first. Ages are counted in
 * calendar days.
 */
#include "features/review/review_data.h"

#include "data/repository/repository.h"
#include "data/domain/calendar_days.h"
#include "data/domain/recurring_template.h"
#include "l10n/gen/app_localizations.h"
#include "platform/sql/table.h"

#include <algorithm>
#include <map>

namespace tavrik::ui {

namespace {

constexpr int chartDays = 14;
constexpr int updateWindowDays = 28;

// Counts changes of date, not spans of 24 hours: something from late last evening is 1 day old
// just after midnight. An instant after today gives a negative number.
int daysBefore(const QDateTime& instant, const QDate& today)
{
    return int(domain::localDay(instant).daysTo(today));
}

// Covers the main list's tasks dated today or earlier; without a main list the figures stay at
// their defaults. Done tasks are counted before the template check, so that check only keeps
// templates out of the open ones.
void countTasks(ReviewData& data, const ReviewInputs& inputs)
{
    if (!inputs.mainList)
        return;
    for (const db::Task& task : inputs.tasks) {
        if (task.listId != inputs.mainList->id || !task.scheduledDate)
            continue;
        if (domain::localDay(*task.scheduledDate) > data.today)
            continue;
        if (task.done) {
            ++data.doneToday;
            continue;
        }
        if (domain::isRecurringTemplate(task))
            continue;
        data.openTasks.push_back(task);
        // The age runs from creation, not from the scheduled date: a task created on Monday counts
        // as carried for 2 days on Wednesday.
        const int age = daysBefore(task.createdAt, data.today);
        if (age > 0) {
            data.carriedTaskIds.insert(task.id);
            data.longestCarryDays = std::max(data.longestCarryDays, age);
        }
    }
}

void countDays(ReviewData& data, const ReviewInputs& inputs)
{
    // Today is one of the 14 days, so with today the 14th the first is the 1st. Every day is
    // entered with 0 beforehand, which keeps days without entries in the chart and lets entries
    // outside the window be ignored.
    const QDate first = data.today.addDays(1 - chartDays);
    std::map<QDate, int> counts;
    for (int day = 0; day < chartDays; ++day)
        counts[first.addDays(day)] = 0;
    for (const db::ArchiveEntry& entry : inputs.archiveEntries) {
        const auto found = counts.find(domain::localDay(entry.date));
        if (found != counts.end())
            ++found->second;
    }
    // The rollover has not yet archived what was finished today; the list itself knows it.
    counts[data.today] = data.doneToday;
    // The map is sorted by date, so the days come out oldest first.
    data.dayCounts.assign(counts.begin(), counts.end());
}

void countProjects(ReviewData& data, const ReviewInputs& inputs)
{
    // Holds pointers into inputs.updates, which stay valid as the inputs aren't changed during the
    // call.
    std::map<QString, std::vector<const db::ProjectUpdate*>> byProject;
    for (const db::ProjectUpdate& update : inputs.updates)
        byProject[update.projectId].push_back(&update);
    const auto updatesOf = [&byProject](const QString& id) {
        const auto found = byProject.find(id);
        return found == byProject.end() ? std::vector<const db::ProjectUpdate*>{} : found->second;
    };

    for (const db::Project& project : inputs.projects) {
        const auto updates = updatesOf(project.id);
        if (project.status == QLatin1String("ongoing")) {
            const bool updatedToday =
                std::any_of(updates.begin(), updates.end(), [&data](const auto* update) {
                    return domain::localDay(update->createdAt) >= data.today;
                });
            if (!updatedToday)
                data.staleProjects.push_back(project);
        }
        // Projects not started get no statistics, nor do completed ones without a loaded update.
        // Others are listed even with a count of 0.
        if (project.status == QLatin1String("not_started"))
            continue;
        if (updates.empty() && project.status == QLatin1String("completed"))
            continue;
        ProjectStat stat{project, int(updates.size()), std::nullopt, {}};
        for (const db::ProjectUpdate* update : updates) {
            // Ages of 0 to 6 days fall into the last slot, and one of 10 days into slot 2. The
            // clamp keeps updates dated after today in the latest week and those older than four
            // weeks in the first slot.
            const int week = std::clamp(daysBefore(update->createdAt, data.today) / 7, 0, 3);
            ++stat.weekly[std::size_t(3 - week)];
            if (!stat.lastUpdateAt || update->createdAt > *stat.lastUpdateAt)
                stat.lastUpdateAt = update->createdAt;
        }
        data.projectStats.push_back(std::move(stat));
    }
    // Stable, so projects with equal counts keep the order they were read in, the most recently
    // changed first.
    std::stable_sort(
        data.projectStats.begin(), data.projectStats.end(),
        [](const ProjectStat& a, const ProjectStat& b) { return a.updateCount > b.updateCount; });
}

} // namespace

// Days without anything done count as well: 21 completed over 14 days gives 1.5.
double ReviewData::avgPerDay() const
{
    return dayCounts.empty() ? 0.0 : double(completedCount()) / double(dayCounts.size());
}

int ReviewData::completedCount() const
{
    int sum = 0;
    for (const auto& [day, count] : dayCounts)
        sum += count;
    return sum;
}

int ReviewData::ageOf(const db::Task& task) const
{
    return daysBefore(task.createdAt, today);
}

ReviewData buildReviewData(const ReviewInputs& inputs)
{
    ReviewData data;
    // The steps below all read today, so it is set first. countTasks() must run before
    // countDays(), which takes today's count from doneToday.
    data.today = inputs.today;
    countTasks(data, inputs);
    countDays(data, inputs);
    countProjects(data, inputs);
    return data;
}

QFuture<ReviewData> computeReviewData(repo::Repository& repository, const QDate& today)
{
    // The day is captured by value because the work may run after this function has returned.
    return repository.context()->read([today](repo::RepositoryContext& context, sql::Connection& db) {
        ReviewInputs inputs;
        inputs.today = today;
        inputs.mainList = repo::RepositoryCore::mainList(context, db);
        inputs.tasks = sql::select<db::TasksTable>(db, QStringLiteral("WHERE deleted_at IS NULL"));
        // The same first day as in countDays(), so the query brings in no entry from before the
        // chart.
        inputs.archiveEntries =
            sql::select<db::ArchiveEntriesTable>(db, QStringLiteral("WHERE deleted_at IS NULL AND date >= ?"),
                                                 {sql::toValue(today.addDays(1 - chartDays).startOfDay())});
        inputs.projects = sql::select<db::ProjectsTable>(
            db, QStringLiteral("WHERE deleted_at IS NULL ORDER BY updated_at DESC"));
        // Reaches back 27 days, which is exactly the four weeks of the sparkline: 27 / 7 = 3, the
        // oldest slot.
        inputs.updates = sql::select<db::ProjectUpdatesTable>(
            db, QStringLiteral("WHERE deleted_at IS NULL AND created_at >= ?"),
            {sql::toValue(today.addDays(1 - updateWindowDays).startOfDay())});
        return buildReviewData(inputs);
    });
}

QString lastUpdatePhrase(const AppLocalizations& l10n, const std::optional<QDateTime>& lastUpdateAt,
                         const QDate& today)
{
    if (!lastUpdateAt)
        return l10n.reviewNever();
    const int days = daysBefore(*lastUpdateAt, today);
    // Also takes in an update dated after today, which would otherwise give a negative number of
    // days.
    if (days <= 0)
        return l10n.reviewToday();
    if (days == 1)
        return l10n.agoYesterday();
    return l10n.agoDays(days);
}

} // namespace tavrik::ui

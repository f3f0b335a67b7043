#pragma once

#include "data/db/app_database.h"
#include "data/repository/repository.h"

#include <QFuture>

#include <set>

namespace tavrik::domain {

// Closes the days that have passed, once a day at start or resume: finished tasks of past days leave
// the Today lists for the archive, open plain tasks move to today and remember since when they are
// carried, other leftovers are dropped, recurring templates are reset and get today's instance, and
// every ongoing project gets today's "Update — " item. The rows derived here have name-based ids, so
// every device derives the same ones; only changes of existing tasks and projects are queued.
class LocalRollover {
public:
    LocalRollover(db::AppDatabase& store, repo::Repository& repository);

    // Runs the rollover for today unless it already ran today or the stored day lies ahead (the clock
    // was put back); returns whether it ran. Never fails: an error is logged, nothing of the run stays
    // and the next start runs it again, so start-up goes on.
    QFuture<bool> runIfDue();
    // The rollover for the day of today; all of its writes commit together or not at all. Errors reach
    // the caller.
    QFuture<void> run(const QDateTime& today);

private:
    static void runAll(repo::RepositoryContext& context, sql::Connection& db, const QDateTime& today);
    // One main list's pass.
    static void runFor(repo::RepositoryContext& context, sql::Connection& db, const db::TaskList& mainList,
                       const QDateTime& today);
    static void closePastTasks(repo::RepositoryContext& context, sql::Connection& db,
                               const db::TaskList& mainList, const QDateTime& today, const QDateTime& now);
    static void renewTemplates(repo::RepositoryContext& context, sql::Connection& db,
                               const db::TaskList& mainList, const QDateTime& today, const QDateTime& now);
    static bool recursOn(const db::Task& recurringTemplate, const QDate& day, const std::set<int>& workDays);

    db::AppDatabase& m_store;
    std::shared_ptr<repo::RepositoryContext> m_context;
};

} // namespace tavrik::domain

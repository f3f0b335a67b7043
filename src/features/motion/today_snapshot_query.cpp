#include "features/motion/today_snapshot_query.h"

#include "data/domain/settings_actions.h"
#include "data/repository/task_digests.h"

namespace tavrik::ui {

namespace {

const QString tasksTable = QStringLiteral("tasks");

using Snapshot = std::shared_ptr<const TodaySnapshot>;

} // namespace

TodaySnapshotQuery::TodaySnapshotQuery(sql::Database* database)
    : LiveQuery<TodaySnapshot>(database, {tasksTable}, {})
{
}

void TodaySnapshotQuery::start()
{
    const sql::Changes changes = takeChanges();
    const bool wholeAsked = takeWholeRun() || !m_value;
    std::optional<QSet<QString>> keys = changes.keysToFollow(tasksTable, wholeAsked);
    QFuture<Snapshot> next;
    if (!keys) {
        // Every task, aside: the worker's writes and the lists opened meanwhile go on, and what the writes
        // change is followed by the next run.
        next = database()->readAside([](sql::Connection& db) {
            return Snapshot(new TodaySnapshot{repo::readTaskDayStates(db), domain::celebrationsEnabled(db)});
        });
    } else {
        next = database()->run([keys = *std::move(keys), storedAnew = changes.storedAnew(tasksTable),
                                shown = m_value.shared()](sql::Connection& db) {
            return Snapshot(new TodaySnapshot{
                keys.isEmpty()
                    ? shown->tasks
                    : shown->tasks.withChanges(keys, repo::readTaskDayStatesOf(db, keys), storedAnew),
                domain::celebrationsEnabled(db)});
        });
    }
    next.then(this, [this](Snapshot snapshot) { publish(std::move(snapshot)); })
        .onFailed(this, [this](const std::exception& error) {
            // The changes this run took are lost with it: read the table whole next time.
            markWholeRun();
            fail(QString::fromUtf8(error.what()));
        });
}

std::unique_ptr<sql::LiveQuery<TodaySnapshot>> watchTodaySnapshot(sql::Database& database)
{
    auto live = std::make_unique<TodaySnapshotQuery>(&database);
    live->invalidate();
    return live;
}

} // namespace tavrik::ui

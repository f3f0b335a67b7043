#include "features/motion/today_snapshot_query.h"

#include "data/domain/settings_actions.h"
#include "data/repository/task_digests.h"

#include <utility>

namespace tavrik::ui {

namespace {

const QString tasksTable = QStringLiteral("tasks");

using Snapshot = std::shared_ptr<const TodaySnapshot>;

} // namespace

WholeReadHold::WholeReadHold(sql::Database& database)
    : QObject(&database)
{
}

void WholeReadHold::whenReleased(sql::Database& database, QObject* context, std::function<void()> read)
{
    auto* hold = database.findChild<WholeReadHold*>(QString(), Qt::FindDirectChildrenOnly);
    if (!hold) {
        read();
        return;
    }
    hold->m_reads.emplace_back(context, std::move(read));
}

void WholeReadHold::release()
{
    const auto reads = std::exchange(m_reads, {});
    // Gone before the reads run: a read that asks again runs at once.
    delete this;
    for (const auto& [context, read] : reads) {
        if (context)
            read();
    }
}

TodaySnapshotQuery::TodaySnapshotQuery(sql::Database* database)
    : LiveQuery<TodaySnapshot>(database, {tasksTable}, {})
{
}

void TodaySnapshotQuery::start()
{
    const sql::Changes changes = takeChanges();
    const bool wholeAsked = takeWholeRun() || !m_value;
    std::optional<QSet<QString>> keys = changes.keysToFollow(tasksTable, wholeAsked);
    if (!keys) {
        // The changes taken meanwhile are read with every other task.
        WholeReadHold::whenReleased(*database(), this, [this] { readWhole(); });
        return;
    }
    publishWhenRead(database()->run([keys = *std::move(keys), storedAnew = changes.storedAnew(tasksTable),
                                     shown = m_value.shared()](sql::Connection& db) {
        return Snapshot(new TodaySnapshot{
            keys.isEmpty() ? shown->tasks
                           : shown->tasks.withChanges(keys, repo::readTaskDayStatesOf(db, keys), storedAnew),
            domain::celebrationsEnabled(db)});
    }));
}

void TodaySnapshotQuery::readWhole()
{
    // Every task, aside: the worker's writes and the lists opened meanwhile go on, and what the writes
    // change is followed by the next run.
    publishWhenRead(database()->readAside([](sql::Connection& db) {
        return Snapshot(new TodaySnapshot{repo::readTaskDayStates(db), domain::celebrationsEnabled(db)});
    }));
}

void TodaySnapshotQuery::publishWhenRead(QFuture<Snapshot> next)
{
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

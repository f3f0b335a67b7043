#include "features/motion/today_snapshot_query.h"

#include "data/domain/settings_actions.h"

namespace tavrik::ui {

namespace {

const QString tasksTable = QStringLiteral("tasks");
// Past this many changed tasks, one whole read costs less than reading them one by one.
constexpr qsizetype mostFollowed = 1024;

} // namespace

TodaySnapshotQuery::TodaySnapshotQuery(sql::Database* database)
    : LiveQuery<TodaySnapshot>(database, {tasksTable}, {})
{
}

void TodaySnapshotQuery::start()
{
    const sql::Changes changes = takeChanges();
    bool whole = takeWholeRun() || !m_value || changes.allRows(tasksTable);
    QSet<QString> keys;
    if (!whole) {
        keys = changes.keys(tasksTable);
        whole = keys.size() > mostFollowed;
    }
    database()
        ->run([whole, keys = std::move(keys), shown = m_value.shared()](sql::Connection& db) {
            auto next = std::make_shared<TodaySnapshot>();
            if (whole)
                next->tasks = TaskDayStates(repo::readTaskDayStates(db));
            else if (!keys.isEmpty())
                next->tasks = shown->tasks.withChanges(keys, repo::readTaskDayStatesOf(db, keys));
            else
                next->tasks = shown->tasks;
            next->celebrationsEnabled = domain::celebrationsEnabled(db);
            return std::shared_ptr<const TodaySnapshot>(std::move(next));
        })
        .then(this, [this](std::shared_ptr<const TodaySnapshot> snapshot) { publish(std::move(snapshot)); })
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

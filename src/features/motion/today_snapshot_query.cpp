#include "features/motion/today_snapshot_query.h"

#include "data/domain/settings_actions.h"

namespace tavrik::ui {

namespace {

const QString tasksTable = QStringLiteral("tasks");
// Past this many changed tasks, one whole read costs less than reading them one by one.
constexpr qsizetype mostFollowed = 1024;

void follow(QHash<QString, QString>& listOf, const std::vector<repo::TaskDayState>& states)
{
    for (const repo::TaskDayState& state : states)
        listOf.insert(state.id, state.listId);
}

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
        ->run([whole, keys = std::move(keys), shown = m_value.shared(),
               places = m_places](sql::Connection& db) {
            auto next = std::make_shared<TodaySnapshot>();
            if (whole) {
                repo::StoredDayStates read = repo::readTaskDayStates(db);
                places->listOf.clear();
                follow(places->listOf, read.states);
                next->tasks = TaskDayStates(std::move(read));
            } else if (!keys.isEmpty()) {
                repo::StoredDayStates fresh = repo::readTaskDayStatesOf(db, keys);
                // The lists the changed tasks leave, as well as those they are now in.
                QSet<QString> theirLists;
                for (const QString& id : keys) {
                    if (const auto listId = places->listOf.constFind(id); listId != places->listOf.constEnd())
                        theirLists.insert(*listId);
                    places->listOf.remove(id);
                }
                follow(places->listOf, fresh.states);
                next->tasks = shown->tasks.withChanges(keys, theirLists, std::move(fresh));
            } else {
                next->tasks = shown->tasks;
            }
            next->celebrationsEnabled = domain::celebrationsEnabled(db);
            return std::shared_ptr<const TodaySnapshot>(std::move(next));
        })
        .then(this, [this](std::shared_ptr<const TodaySnapshot> snapshot) { publish(std::move(snapshot)); })
        .onFailed(this, [this](const std::exception& error) {
            // The places may now be out of step with the table: read it whole next time.
            markWholeRun();
            runFinished();
            emit failed(QString::fromUtf8(error.what()));
        });
}

std::unique_ptr<sql::LiveQuery<TodaySnapshot>> watchTodaySnapshot(sql::Database& database)
{
    auto live = std::make_unique<TodaySnapshotQuery>(&database);
    live->invalidate();
    return live;
}

} // namespace tavrik::ui

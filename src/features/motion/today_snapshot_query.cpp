#include "features/motion/today_snapshot_query.h"

#include "data/domain/settings_actions.h"

#include <algorithm>

namespace tavrik::ui {

namespace {

const QString tasksTable = QStringLiteral("tasks");
// Past this many changed tasks, one whole read costs less than reading them one by one.
constexpr qsizetype mostFollowed = 1024;

// The shown tasks without the changed ones, then the changed ones still live, each in its place.
std::vector<repo::TaskDayState> patched(const std::vector<repo::TaskDayState>& shown,
                                        std::vector<qint64>& rowids, const QSet<QString>& changed,
                                        repo::StoredDayStates fresh)
{
    // Comparing a few ids directly is cheaper than hashing every id of a large snapshot.
    const std::vector<QString> few =
        changed.size() <= 4 ? std::vector<QString>(changed.begin(), changed.end()) : std::vector<QString>();
    const auto isChanged = [&](const QString& id) {
        return changed.size() > 4 ? changed.contains(id) : std::find(few.begin(), few.end(), id) != few.end();
    };
    std::vector<repo::TaskDayState> tasks;
    tasks.reserve(shown.size() + fresh.states.size());
    size_t kept = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (isChanged(shown[i].id))
            continue;
        tasks.push_back(shown[i]);
        rowids[kept++] = rowids[i];
    }
    rowids.resize(kept);
    for (size_t j = 0; j < fresh.states.size(); ++j) {
        const auto at = std::lower_bound(rowids.begin(), rowids.end(), fresh.rowids[j]);
        tasks.insert(tasks.begin() + (at - rowids.begin()), std::move(fresh.states[j]));
        rowids.insert(at, fresh.rowids[j]);
    }
    return tasks;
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
                next->tasks = std::move(read.states);
                places->rowids = std::move(read.rowids);
            } else if (!keys.isEmpty()) {
                next->tasks =
                    patched(shown->tasks, places->rowids, keys, repo::readTaskDayStatesOf(db, keys));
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

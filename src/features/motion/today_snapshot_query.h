#pragma once

#include "features/motion/today_snapshot.h"
#include "platform/sql/database.h"

#include <QHash>

namespace tavrik::ui {

// The tasks' day states, followed row by row: after a write that names its rows, only those tasks are
// read again and put in their places, so that a tick in a large store does not read every task. The
// celebrations setting is read again in every run.
class TodaySnapshotQuery final : public sql::LiveQuery<TodaySnapshot> {
public:
    explicit TodaySnapshotQuery(sql::Database* database);

private:
    // The list of each task of the shown snapshot, by id, so that a patch knows the lists a changed task
    // leaves; only the running job touches it, on the worker.
    struct Places {
        QHash<QString, QString> listOf;
    };

    void start() override;

    std::shared_ptr<Places> m_places = std::make_shared<Places>();
};

// Starts following the store's tasks.
std::unique_ptr<sql::LiveQuery<TodaySnapshot>> watchTodaySnapshot(sql::Database& database);

} // namespace tavrik::ui

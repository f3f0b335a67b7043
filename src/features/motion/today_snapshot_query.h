#pragma once

#include "features/motion/today_snapshot.h"
#include "platform/sql/database.h"

namespace tavrik::ui {

// The tasks' day states, followed row by row: after a write that names its rows, only those tasks are
// read again and put in their places, so that a tick in a large store does not read every task. The
// celebrations setting is read again in every run.
class TodaySnapshotQuery final : public sql::LiveQuery<TodaySnapshot> {
public:
    explicit TodaySnapshotQuery(sql::Database* database);

private:
    void start() override;
};

// Starts following the store's tasks.
std::unique_ptr<sql::LiveQuery<TodaySnapshot>> watchTodaySnapshot(sql::Database& database);

} // namespace tavrik::ui

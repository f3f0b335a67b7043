#pragma once

#include "features/motion/today_snapshot.h"
#include "platform/sql/database.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace tavrik::ui {

// While one lives on a store, the snapshot's whole reads of that store wait for its release: the main
// window holds them until its first frame is on the screen, so that reading every task does not compete
// with the rows that frame shows.
class WholeReadHold final : public QObject {
    Q_OBJECT
public:
    explicit WholeReadHold(sql::Database& database);

    // Runs read now, or at the release of the store's hold when one lives; never once context is gone.
    static void whenReleased(sql::Database& database, QObject* context, std::function<void()> read);
    int heldReads() const { return int(m_reads.size()); }
    // Runs the held reads and ends the hold.
    void release();

private:
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_reads;
};

// The tasks' day states, followed row by row: after a write that names its rows, only those tasks are
// read again and put in their places, so that a tick in a large store does not read every task. The
// celebrations setting is read again in every run.
class TodaySnapshotQuery final : public sql::LiveQuery<TodaySnapshot> {
public:
    explicit TodaySnapshotQuery(sql::Database* database);

private:
    void start() override;
    void readWhole();
    void publishWhenRead(QFuture<std::shared_ptr<const TodaySnapshot>> next);
};

// Starts following the store's tasks.
std::unique_ptr<sql::LiveQuery<TodaySnapshot>> watchTodaySnapshot(sql::Database& database);

} // namespace tavrik::ui

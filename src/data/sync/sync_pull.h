#pragma once

#include "data/sync/pull_answer.h"
#include "data/sync/sync_types.h"

namespace tavrik::sync {

// What a pull found new for the user, worked out against what the store held before the answer.
struct PullOutcome {
    std::vector<db::ProjectTask> newlyAssigned;
    std::vector<SharedItem> newlyShared;
};

// The sequence number to ask from: "sync_seq" read as an integer, 0 when absent or not one.
qint64 readSyncSeq(sql::Connection& db);

// Writes the whole answer and the new "sync_seq" in one transaction. `since` is the number the
// answer was asked for with; after 0 nothing counts as newly shared or assigned. A malformed
// answer throws before anything is written.
PullOutcome applyPull(sql::Connection& db, const Json& answer, qint64 since);
PullOutcome applyPull(sql::Connection& db, const PullAnswer& answer, qint64 since);

} // namespace tavrik::sync

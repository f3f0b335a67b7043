#pragma once

#include "data/db/app_database.h"
#include "data/sync/sync_endpoint.h"
#include "data/sync/sync_types.h"

#include <QIODevice>

namespace tavrik::sync {

// What a pull found new for the user, worked out against what the store held before the answer, and
// the rows it left out.
struct PullOutcome {
    std::vector<db::ProjectTask> newlyAssigned;
    std::vector<SharedItem> newlyShared;
    std::vector<SetAsideRow> setAside;
};

// The second half of a sync run: asks for everything since the stored "sync_seq" and applies the
// answer, unless the stored number or the store's sign-in changed meanwhile (then nothing is applied).
// Signed out, it asks for nothing. Continues on the context's thread; fails with the first error,
// having applied nothing.
QFuture<PullOutcome> pullChanges(db::AppDatabase& store, SyncEndpoint& client, QObject* context);

// The sequence number to ask from: "sync_seq" read as an integer, 0 when absent or not one.
qint64 readSyncSeq(sql::Connection& db);

// Reads the answer from the device and writes it, with the new "sync_seq", in one transaction, batch by
// batch as its rows are read, so that no more of it than a batch is ever held. A row that breaks its rules
// is set aside and the rest applies, so that one bad row cannot hold up every later pull; an answer
// without the shape of one (not JSON, not an object, a required list missing, a list that is not one, a
// "seq" that is not a sequence number) throws SyncFormatError and writes nothing. `since` is the number
// the answer was asked for with; after 0 nothing counts as newly shared or assigned.
PullOutcome applyPull(sql::Connection& db, QIODevice& answer, qint64 since);

} // namespace tavrik::sync

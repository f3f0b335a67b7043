#pragma once

#include "data/db/app_database.h"
#include "data/sync/refused_changes.h"
#include "data/sync/sync_endpoint.h"
#include "data/sync/sync_types.h"

namespace tavrik::sync {

// The queue as one request: each entity once, with its latest change.
struct PushBatch {
    // The request body, {"mutations": [...]}, written out as the queue is read: the stored payloads go
    // into it as they stand, so thousands of changes are never built as values.
    QByteArray body;
    size_t count = 0;
    // The highest sequence number read; rows queued later are left for the next run.
    qint64 lastSeq = 0;
    // Rows whose payload cannot be read: neither sent nor deleted.
    std::vector<qint64> unreadable;

    bool isEmpty() const { return count == 0; }
};

// The first half of a sync run: sends the whole queue, merged, in one request, deletes what was sent
// once the server has taken it, records which changes it refused, and yields the conflicts that the
// answer reports. Continues on the context's thread; fails with the first error.
QFuture<std::vector<SyncConflict>> pushQueue(db::AppDatabase& store, SyncEndpoint& client, QObject* context);

// A queued payload the push sends: a JSON object. Any other is kept in the queue and never sent.
bool isSendablePayload(std::string_view data);

// Reads the whole queue in sequence order and merges it by entity and id.
PushBatch readPushBatch(sql::Connection& db);

// Deletes every queued row up to the batch's last sequence number, except the unreadable ones.
void deletePushed(sql::Connection& db, const PushBatch& batch);

// The server took the batch only when it answered with an object holding a "results" list; anything
// else (an HTML page from a captive portal, for one) throws and must leave the queue whole.
void checkPushAnswer(const Json& answer);

// The conflicts that the answer's results report, in order. Throws SyncFormatError for a result
// whose entity, id or label is not text.
std::vector<SyncConflict> conflictsOf(const Json& answer);

// What the answer's well-formed results say of each change, in order; the others say nothing.
std::vector<PushOutcome> outcomesOf(const Json& answer);

// The form "updated_at" travels in: UTC with milliseconds and "Z".
QString utcTimestamp(qint64 msecsSinceEpoch);

} // namespace tavrik::sync

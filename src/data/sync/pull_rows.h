#pragma once

#include "data/db/gen/tables.h"
#include "data/sync/json_fields.h"

// The server's form of one row of each entity, read by the pull's value rules. Each reader throws
// SyncFormatError for a row that breaks them.
namespace tavrik::sync {

// One row that the server reports deleted.
struct PulledDeletion {
    QString entity;
    QString id;
};

// One row of the entity whose record it is, read by that entity's server fields.
template <class Record>
Record readRecord(const JsonFields& row);
PulledDeletion readDeletion(const JsonFields& row);

// The keys whose values the reader of the record looks at; a row's other keys are never built.
template <class Record>
const std::vector<std::string>& keysRead();
const std::vector<std::string>& deletionKeys();

// The answer's new sequence number. Throws SyncFormatError unless it is a whole number of at least 0:
// stored, anything else would read back as 0 and start every later pull from the beginning.
qint64 pulledSeq(const Json& answer);

} // namespace tavrik::sync

#pragma once

#include "platform/json.h"

#include <QIODevice>

#include <functional>
#include <string>
#include <vector>

namespace tavrik::sync {

// Rows of one entity list of a pull's answer, next to each other in it.
struct PulledBatch {
    // The list's key, one of the entity names.
    const char* key = nullptr;
    // The place of the first row in its list.
    size_t firstIndex = 0;
    // Each holds only the keys its entity reads; a row that is not an object is given as null.
    std::vector<Json> rows;
};

// What an answer held besides its rows.
struct PulledSummary {
    // The keys of the entity lists it held; a list given as null is not held.
    std::vector<std::string> lists;
    // An object of the answer's other values that the pull reads: its "seq", when given.
    Json values = Json::object();
};

// Reads a pull's answer from the device in one pass, handing the rows of each entity list on in the
// answer's order, in batches of a bounded number of rows and bytes. Keys and lists that the pull does not
// read are passed over without being built, and no value longer than a row's longest text is built (see
// JsonStream::read). Throws SyncFormatError for text that is not JSON, an answer that is not an object
// and an entity list that is not a list; rows handed on before that stay handed on.
PulledSummary readPulled(QIODevice& answer, const std::function<void(PulledBatch&)>& take);

} // namespace tavrik::sync

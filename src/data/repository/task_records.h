#pragma once

#include "data/db/gen/tables.h"
#include "platform/sql/record_list.h"

namespace tavrik::repo {

// Tasks as the live queries hold them: a long list and the one patched from it share their records.
using TaskRecords = sql::RecordList<db::Task>;

} // namespace tavrik::repo

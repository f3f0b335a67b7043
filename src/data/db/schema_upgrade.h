#pragma once

#include "platform/sql/connection.h"

namespace tavrik::db {

inline constexpr int schemaVersion = 27;

// Brings the file to the current schema: creates every table in a new file, upgrades an older one.
// Issues "PRAGMA journal_mode=WAL" on every open; a file that cannot switch keeps its journal mode.
void openSchema(sql::Connection& db);

} // namespace tavrik::db

#include "data/db/store_pragmas.h"

#include "platform/sql/connection.h"

namespace tavrik::db {

void applyStorePragmas(sql::Connection& connection)
{
    // Room for the pages that writes and the reads of a few rows come back to; long reads go to the
    // store's reader, and pass once through what they read. Sorts stay in memory.
    connection.exec(QStringLiteral("PRAGMA cache_size = -8192; PRAGMA temp_store = MEMORY;"));
}

} // namespace tavrik::db

#include "data/db/store_pragmas.h"

#include "platform/sql/connection.h"

namespace tavrik::db {

void applyStorePragmas(sql::Connection& connection)
{
    // Room for a large list's rows and its sort in memory, so a live query over it neither re-reads
    // pages nor spills to temporary files.
    connection.exec(QStringLiteral("PRAGMA cache_size = -16384; PRAGMA temp_store = MEMORY;"));
}

} // namespace tavrik::db

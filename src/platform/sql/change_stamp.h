#pragma once

#include "platform/sql/connection.h"

#include <sqlite3.h>

namespace tavrik::sql {

// Two equal stamps of a connection mean nothing was written to the file in between: the file's data
// version moves with every commit of another connection, this connection's change count with each of
// its own writes, and its rollback count with every write undone.
struct ChangeStamp {
    const sqlite3* connection = nullptr;
    qint64 dataVersion = 0;
    qint64 ownChanges = 0;
    qint64 rollbacks = 0;

    bool operator==(const ChangeStamp&) const = default;
};

// The stamp now, with the file's data version as read earlier: an older version only makes it more
// careful, and within a transaction no other connection can commit.
inline ChangeStamp changeStamp(Connection& db, qint64 dataVersion)
{
    return {db.handle(), dataVersion, sqlite3_total_changes64(db.handle()), db.rollbacks()};
}

inline ChangeStamp changeStamp(Connection& db)
{
    const auto row = db.selectOne(QStringLiteral("PRAGMA data_version"));
    return changeStamp(db, row ? integerOf(row->at(0)) : -1);
}

} // namespace tavrik::sql

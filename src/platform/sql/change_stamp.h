#pragma once

#include "platform/sql/connection.h"

#include <sqlite3.h>

namespace tavrik::sql {

// Two equal stamps of a connection mean nothing was written to the file in between: the file's data
// version moves with every commit of another connection, and this connection's change count moves with
// each of its own writes (a rollback does not move it back, which only makes a stamp more careful).
struct ChangeStamp {
    const sqlite3* connection = nullptr;
    qint64 dataVersion = 0;
    qint64 ownChanges = 0;

    bool operator==(const ChangeStamp&) const = default;
};

inline ChangeStamp changeStamp(Connection& db)
{
    const auto row = db.selectOne(QStringLiteral("PRAGMA data_version"));
    return {db.handle(), row ? integerOf(row->at(0)) : -1, sqlite3_total_changes64(db.handle())};
}

} // namespace tavrik::sql

#pragma once

#include "platform/sql/connection.h"

#include <sqlite3.h>

#include <atomic>

namespace tavrik::test {

// Counts the steps SQLite takes in every statement run on a connection, while counting: what the jobs read
// and walked, whatever few rows they returned. Installed and removed on the connection's own thread.
class StatementSteps {
public:
    void start(sql::Connection& db)
    {
        // Statements kept prepared carry the steps of their runs before.
        for (sqlite3_stmt* kept = sqlite3_next_stmt(db.handle(), nullptr); kept;
             kept = sqlite3_next_stmt(db.handle(), kept))
            sqlite3_stmt_status(kept, SQLITE_STMTSTATUS_VM_STEP, 1);
        sqlite3_trace_v2(db.handle(), SQLITE_TRACE_PROFILE, &StatementSteps::onProfile, this);
    }
    void stop(sql::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); }
    long long steps() const { return m_steps.load(); }

private:
    static int onProfile(unsigned, void* self, void* statement, void*)
    {
        static_cast<StatementSteps*>(self)->m_steps +=
            sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
        return 0;
    }

    std::atomic<long long> m_steps = 0;
};

} // namespace tavrik::test

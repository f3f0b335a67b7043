#pragma once

#include "platform/sql/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tavrik::sql {

// A prepared statement, kept in the connection's cache and reset after each use.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const std::vector<Value>& args);
    // True while a row is available.
    bool step();
    Row row();
    void reset();
    bool readOnly() const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    Row::Names m_names;
    QString m_sql;
};

} // namespace tavrik::sql

#pragma once

#include "platform/sql/value.h"

#include <QByteArray>

#include <span>
#include <string>
#include <string_view>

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
    // The same for values read where they are.
    void bind(std::span<const Value* const> args);
    // True while a row is available.
    bool step();
    Row row() const;
    // A column of the current row, read in place. A text that reads as the same column of the row
    // before is shared with it: the rows of a long result repeat a few values (their list, their
    // colour), which are then held once.
    Value at(int column) const;
    bool isNull(int column) const;
    // Numbers are read as their decimal text, and text as the number it begins with, as SQLite converts.
    // Shared as at() shares it.
    QString text(int column) const;
    // The column's text as SQLite holds it, valid until the next step: for copying bytes on unchanged.
    std::string_view utf8(int column) const;
    qint64 integer(int column) const;
    // Fails for a column the result does not have, which is a programming error in the query.
    int indexOf(const QString& column) const;
    void reset();
    // How many rows the statement gave when it last ran to its end: the size to expect from it again.
    qsizetype rowsLastTime() const { return m_rowsLastTime; }
    void setRowsLastTime(qsizetype rows) { m_rowsLastTime = rows; }
    bool readOnly() const;

private:
    // The column's text, shared with the row before when it reads the same.
    QString sharedText(int column) const;
    template <class ValueAt>
    void bindAll(int count, const ValueAt& valueAt);

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    Row::Names m_names;
    QString m_sql;
    QByteArray m_texts; // the bound texts as UTF-8, one after another
    qsizetype m_rowsLastTime = 0;
    struct LastText {
        std::string utf8;
        QString text;
    };
    mutable std::vector<LastText> m_lastTexts;
};

} // namespace tavrik::sql

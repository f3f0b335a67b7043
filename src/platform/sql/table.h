#pragma once

#include "platform/sql/connection.h"

namespace tavrik::sql {

struct ColumnSpec {
    QString field; // the record's field name, used in error messages
    QString name;  // the SQL column name
    bool nullable;
    bool required;      // NOT NULL without a default: an insert must give it
    QString definition; // the full column definition, as CREATE TABLE and ADD COLUMN use it
};

struct TableInfo {
    QString name;
    std::vector<ColumnSpec> columns;
    QString primaryKey;
    QString createStatement() const;
    const ColumnSpec* column(const QString& name) const;
};

// Column name to value, in column order; a missing column is absent, a present NULL is written as NULL.
using ColumnMap = std::vector<std::pair<QString, Value>>;

class IntegrityError : public Error {
public:
    using Error::Error;
};

// The check run before every insert and update: fails without running any SQL. The record's text is only
// for the failure message.
void validateIntegrity(const TableInfo& table, const ColumnMap& columns, bool isInserting,
                       const QString& recordText);

enum class InsertMode { Insert, InsertOrReplace, InsertOrUpdate };

void insertColumns(Connection& db, const TableInfo& table, const ColumnMap& columns, InsertMode mode,
                   const QString& recordText);
// Writes the given columns on every row that the condition matches; no column at all writes nothing. An
// empty record text skips the check.
qint64 updateColumns(Connection& db, const TableInfo& table, const ColumnMap& columns, const QString& where,
                     const std::vector<Value>& args, const QString& recordText);

// Deletes the rows that the condition matches and returns how many; live queries learn which.
qint64 deleteRows(Connection& db, const TableInfo& table, const QString& where,
                  const std::vector<Value>& args);

namespace detail {
// The same, with the record's text built only when the check fails: most writes never need it.
using RecordText = std::function<QString()>;
void validateIntegrity(const TableInfo& table, const ColumnMap& columns, bool isInserting,
                       const RecordText& recordText);
void insertColumns(Connection& db, const TableInfo& table, const ColumnMap& columns, InsertMode mode,
                   const RecordText& recordText);
// An empty record text skips the check.
qint64 updateColumns(Connection& db, const TableInfo& table, const ColumnMap& columns, const QString& where,
                     const std::vector<Value>& args, const RecordText& recordText);
// The same on the one row with that key.
qint64 updateColumnsByKey(Connection& db, const TableInfo& table, const ColumnMap& columns, const Value& key,
                          const RecordText& recordText);
} // namespace detail

// The typed operations over a generated table description (see data/db/gen).
template <class T>
void insert(Connection& db, const typename T::Record& record, InsertMode mode = InsertMode::Insert)
{
    detail::insertColumns(db, T::info(), T::toColumns(record, true), mode,
                          [&record] { return T::describe(record); });
}

template <class T>
void insertOrReplace(Connection& db, const typename T::Record& record)
{
    insert<T>(db, record, InsertMode::InsertOrReplace);
}

template <class T>
void insertOrUpdate(Connection& db, const typename T::Record& record)
{
    insert<T>(db, record, InsertMode::InsertOrUpdate);
}

// Replaces every column of the row with the record's key; empty fields are written as NULL.
template <class T>
bool replace(Connection& db, const typename T::Record& record)
{
    const TableInfo& table = T::info();
    ColumnMap columns = T::toColumns(record, false);
    detail::validateIntegrity(table, columns, true, [&record] { return T::describe(record); });
    Value key;
    ColumnMap set;
    set.reserve(columns.size());
    for (auto& [name, value] : columns) {
        if (name == table.primaryKey)
            key = std::move(value);
        else
            set.emplace_back(std::move(name), std::move(value));
    }
    return detail::updateColumnsByKey(db, table, set, key, {}) > 0;
}

// Writes the companion's columns on the row with that key; whether there was one.
template <class T>
bool updateById(Connection& db, const typename T::Companion& companion, const QString& key)
{
    return detail::updateColumnsByKey(db, T::info(), companion.toColumns(), key,
                                      [&companion] { return companion.describe(); }) > 0;
}

template <class T>
bool deleteById(Connection& db, const QString& key)
{
    static const QString byKey = QStringLiteral("\"%1\" = ?").arg(T::info().primaryKey);
    return deleteRows(db, T::info(), byKey, {key}) > 0;
}

template <class T>
qint64 update(Connection& db, const typename T::Companion& companion, const QString& where,
              const std::vector<Value>& args = {})
{
    return detail::updateColumns(db, T::info(), companion.toColumns(), where, args,
                                 [&companion] { return companion.describe(); });
}

// The clause is whatever follows the table name: WHERE, ORDER BY and LIMIT, with ? for every value.
template <class T>
std::vector<typename T::Record> select(Connection& db, const QString& clause = {},
                                       const std::vector<Value>& args = {})
{
    return T::readAll(db, QStringLiteral("SELECT * FROM \"%1\" %2").arg(T::info().name, clause), args);
}

template <class T>
std::optional<typename T::Record> selectOne(Connection& db, const QString& clause = {},
                                            const std::vector<Value>& args = {})
{
    return T::readFirst(db, QStringLiteral("SELECT * FROM \"%1\" %2").arg(T::info().name, clause), args);
}

template <class T>
std::optional<typename T::Record> selectById(Connection& db, const QString& id)
{
    static const QString byKey = QStringLiteral("WHERE \"%1\" = ?").arg(T::info().primaryKey);
    return selectOne<T>(db, byKey, {id});
}

} // namespace tavrik::sql

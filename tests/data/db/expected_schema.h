#pragma once

#include "platform/sql/connection.h"

#include <QStringList>

#include <ostream>
#include <vector>

// Readable failure messages for the Qt values that the tests compare.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QDateTime& time, std::ostream* out)
{
    *out << time.toString(Qt::ISODateWithMs).toStdString();
}

// The schema as the store must create it, written out independently of the generated tables, and the
// upgrade steps that brought older files to it. Fixtures of older versions are derived from these two.
namespace tavrik::test {

struct ExpectedColumn {
    QString name;
    QString type; // "TEXT" or "INTEGER"
    bool notNull = false;
    std::optional<QString> defaultValue; // the SQL constant, as pragma table_info reports it
    bool boolean = false;                // carries CHECK ("name" IN (0, 1))
    bool primaryKey = false;
    bool autoincrement = false;

    bool required() const { return notNull && !defaultValue && !autoincrement; }
    // What a row that was not given the column holds: its default, or NULL.
    sql::Value defaultOrNull() const;
    // The definition as CREATE TABLE and ADD COLUMN use it.
    QString definition() const;
};

struct ExpectedTable {
    QString name;
    std::vector<ExpectedColumn> columns;
    const ExpectedColumn* column(const QString& name) const;
    QString createStatement(const std::vector<ExpectedColumn>& columns) const;
};

// The record field of a column: snake case back to lower camel case.
QString fieldName(const QString& column);

// The version of the current schema.
inline constexpr int currentVersion = 27;

// The 14 tables in schema order.
const std::vector<ExpectedTable>& expectedSchema();
const ExpectedTable& expectedTable(const QString& name);

struct UpgradeAction {
    QString table;
    QString column; // empty: the step creates the table
};
struct UpgradeStep {
    int version;
    std::vector<UpgradeAction> actions;
    bool forgetsSyncSeq = false;
};
// In the order in which they run.
const std::vector<UpgradeStep>& upgradeSteps();
// The store's own indexes as sqlite_master holds them, by name; files of the current version have them.
const std::vector<std::pair<QString, QString>>& expectedIndexes();

// Writes the file as a store of the given version would have left it: the tables and columns of that
// version in WAL mode, one row in each table (its required columns only), and a "sync_seq" entry.
void writeFixture(const QString& path, int version);
// The tables and their columns in the order a file of that version holds them.
std::vector<std::pair<QString, QStringList>> fixtureLayout(int version);
// Builds one table of the layout of that version into an open file.
void createFixtureTable(sql::Connection& db, const QString& table, int version);
// A required value for the column, the same in every fixture row.
sql::Value fixtureValue(const ExpectedColumn& column);

} // namespace tavrik::test

#include "async.h"
#include "expected_schema.h"

#include "data/db/app_database.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

// Ordering by rowid gives the tables in the order they were created. The name filter leaves out
// sqlite_sequence, which SQLite adds by itself for the AUTOINCREMENT key of pending_mutations.
QStringList tableNames(sql::Connection& db)
{
    QStringList names;
    for (const sql::Row& row : db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                        "AND name NOT LIKE 'sqlite_%' ORDER BY rowid")))
        names << sql::textOf(row.at(0));
    return names;
}

// SQLite keeps the text of a CREATE statement, so comparisons with it are sensitive to spacing and
// quotes. The table must exist, because the row is used without a check.
QString createText(sql::Connection& db, const QString& table)
{
    return sql::textOf(
        db.selectOne(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table})->at(0));
}

class NewFile : public testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<db::AppDatabase>(path());
        ASSERT_FALSE(QFileInfo::exists(path())) << "nothing touches the file before the first statement";
        // The value is of no interest: this first statement makes the store create its file and
        // schema, which must be finished before the inspector opens the same path.
        test::await(store->getValue(QStringLiteral("locale")));
        inspector = sql::Connection::open(path());
    }
    // Runs even when the assertion in SetUp fails, which is why the store is assigned before it.
    void TearDown() override { store->close().waitForFinished(); }
    QString path() const { return dir.filePath(QStringLiteral("tavrik.db")); }

    // Declared first and so destroyed last: the folder is removed only after both connections are
    // gone.
    QTemporaryDir dir;
    std::unique_ptr<db::AppDatabase> store;
    std::unique_ptr<sql::Connection> inspector;
};

} // namespace

TEST_F(NewFile, HasTheCurrentVersionInWriteAheadModeWithTheFourteenTablesInSchemaOrderAndTheStoresIndexes)
{
    EXPECT_EQ(sql::integerOf(inspector->selectOne(QStringLiteral("PRAGMA user_version"))->at(0)),
              test::currentVersion);
    // Write-ahead mode is recorded in the database file, so the inspector sees it although the
    // store's connection set it.
    EXPECT_EQ(sql::textOf(inspector->selectOne(QStringLiteral("PRAGMA journal_mode"))->at(0)), "wal");

    QStringList expected;
    for (const test::ExpectedTable& table : test::expectedSchema())
        expected << table.name;
    // Both comparisons are sensitive to order, so a table added in a different place in either
    // list fails here.
    EXPECT_EQ(tableNames(*inspector), expected);
    EXPECT_EQ(db::AppDatabase::allTableNames(), expected);
    // Besides the store's indexes no view or trigger (SQLite's automatic key indexes are named sqlite_...).
    std::vector<std::pair<QString, QString>> others;
    // Sorted by name, so the expected indexes have to be listed by name too, each with its exact
    // SQL.
    for (const sql::Row& row :
         inspector->select(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type != 'table' AND "
                                          "name NOT LIKE 'sqlite_%' ORDER BY name")))
        others.emplace_back(sql::textOf(row.at(0)), sql::textOf(row.at(1)));
    EXPECT_EQ(others, test::expectedIndexes());
}

// A large list keeps these lookups to a seek: the next position of a new task, and the Today references of
// a changed task. The position needs the index by list and position: the index of live tasks by list
// would also be "used", but to visit every live task of the list.
TEST_F(NewFile, LookupsOfTasksByListPositionAndByReferencedTaskUseAnIndex)
{
    const std::vector<std::pair<QString, QString>> lookups{
        {QStringLiteral(
             "SELECT COALESCE(MAX(position), 0) FROM tasks WHERE list_id = ? AND deleted_at IS NULL"),
         QStringLiteral("USING INDEX tasks_list_position")},
        {QStringLiteral("SELECT * FROM tasks WHERE (ref_project_task_id = ? OR ref_task_id = ?) "
                        "AND deleted_at IS NULL"),
         QStringLiteral("USING INDEX")},
        {QStringLiteral("SELECT * FROM tasks WHERE done = 0 AND (ref_project_task_id = ? OR ref_task_id = ?) "
                        "AND deleted_at IS NULL"),
         QStringLiteral("USING INDEX")}};
    for (const auto& [query, index] : lookups) {
        SCOPED_TRACE(query.toStdString());
        // One argument for each placeholder, one for the first query and two for the others. Their
        // value does not matter, since EXPLAIN QUERY PLAN does not run the query.
        const std::vector<sql::Value> args(size_t(query.count(QLatin1Char('?'))), QStringLiteral("id"));
        QStringList steps;
        // Column 3 holds the readable description of a step. An OR over two columns gives several
        // steps, so they are joined and judged together.
        for (const sql::Row& row : inspector->select(QStringLiteral("EXPLAIN QUERY PLAN ") + query, args))
            steps << sql::textOf(row.at(3));
        const QString plan = steps.join(QLatin1Char('\n'));
        // SQLite writes SEARCH for a seek and SCAN for a walk through a whole table or index. If
        // one side of the OR had no index, the tasks would be scanned.
        EXPECT_FALSE(plan.contains(QStringLiteral("SCAN"))) << plan.toStdString();
        EXPECT_TRUE(plan.contains(index)) << plan.toStdString();
    }
}

TEST_F(NewFile, EveryColumnHasItsNameTypeNullabilityDefaultKeyAndCheck)
{
    for (const test::ExpectedTable& table : test::expectedSchema()) {
        SCOPED_TRACE(table.name.toStdString());
        const std::vector<sql::Row> info = inspector->select(
            QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"),
            {table.name});
        // Must stop the test on a mismatch, as the loop below uses one index for both lists.
        ASSERT_EQ(info.size(), table.columns.size());
        int checks = 0;
        for (size_t i = 0; i < info.size(); ++i) {
            const test::ExpectedColumn& column = table.columns[i];
            SCOPED_TRACE(column.name.toStdString());
            EXPECT_EQ(sql::textOf(info[i].at(0)), column.name);
            EXPECT_EQ(sql::textOf(info[i].at(1)), column.type);
            EXPECT_EQ(sql::integerOf(info[i].at(2)) != 0, column.notNull);
            // The default comes back as SQL text, so 'work' keeps its quotes. NULL means that no
            // default was declared, which is different from an empty one.
            EXPECT_EQ(sql::isNull(info[i].at(3)) ? std::nullopt : std::optional(sql::textOf(info[i].at(3))),
                      column.defaultValue);
            EXPECT_EQ(sql::integerOf(info[i].at(4)) != 0, column.primaryKey);
            checks += column.boolean;
        }
        const QString sql = createText(*inspector, table.name);
        // The count rules out checks nobody expects, and the loop below finds each expected one by
        // its text. For task_lists it is 3: is_main, archived and project_main.
        EXPECT_EQ(sql.count(QStringLiteral("CHECK")), checks);
        for (const test::ExpectedColumn& column : table.columns) {
            if (column.boolean) {
                EXPECT_TRUE(sql.contains(QStringLiteral("CHECK (\"%1\" IN (0, 1))").arg(column.name)))
                    << sql.toStdString();
            }
        }
    }
}

TEST_F(NewFile, TablesAreCreatedWithTheExactDefinitions)
{
    EXPECT_EQ(
        createText(*inspector, "key_values"),
        R"(CREATE TABLE "key_values" ("key" TEXT NOT NULL, "value" TEXT NOT NULL, PRIMARY KEY ("key")))");
    // The key is declared on the column itself, the only place where SQLite accepts AUTOINCREMENT.
    // It keeps the numbers of deleted rows from being given out again.
    EXPECT_EQ(
        createText(*inspector, "pending_mutations"),
        R"(CREATE TABLE "pending_mutations" ("seq" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )"
        R"("entity" TEXT NOT NULL, "entity_id" TEXT NOT NULL, "op" TEXT NOT NULL, "data" TEXT NOT NULL, )"
        R"("updated_at" INTEGER NOT NULL))");
    EXPECT_EQ(createText(*inspector, "task_lists"),
              R"(CREATE TABLE "task_lists" ("id" TEXT NOT NULL, "created_at" INTEGER NOT NULL, )"
              R"("updated_at" INTEGER NOT NULL, "deleted_at" INTEGER NULL, "name" TEXT NOT NULL, )"
              R"("color" TEXT NOT NULL, "is_main" INTEGER NOT NULL DEFAULT 0 CHECK ("is_main" IN (0, 1)), )"
              R"("position" INTEGER NOT NULL DEFAULT 0, "archived" INTEGER NOT NULL DEFAULT 0 )"
              R"(CHECK ("archived" IN (0, 1)), "project_id" TEXT NULL, "project_main" INTEGER NULL )"
              R"(CHECK ("project_main" IN (0, 1)), "shared_role" TEXT NULL, "owner_name" TEXT NULL, )"
              R"("space" TEXT NOT NULL DEFAULT 'work', PRIMARY KEY ("id")))");
}

// The generated descriptions are what creation, the upgrade steps and the insert check work from.
TEST(TableDescriptions, MatchTheExpectedSchemaColumnForColumn)
{
    const auto& tables = db::allTables();
    ASSERT_EQ(tables.size(), test::expectedSchema().size());
    for (size_t t = 0; t < tables.size(); ++t) {
        const sql::TableInfo& info = *tables[t];
        const test::ExpectedTable& expected = test::expectedSchema()[t];
        SCOPED_TRACE(expected.name.toStdString());
        EXPECT_EQ(info.name, expected.name);
        // The key of each table is a single column, and it comes first.
        EXPECT_EQ(info.primaryKey, expected.columns.front().name);
        EXPECT_EQ(info.createStatement(), expected.createStatement(expected.columns));
        ASSERT_EQ(info.columns.size(), expected.columns.size());
        for (size_t c = 0; c < info.columns.size(); ++c) {
            const test::ExpectedColumn& column = expected.columns[c];
            EXPECT_EQ(info.columns[c].name, column.name);
            EXPECT_EQ(info.columns[c].field, test::fieldName(column.name));
            EXPECT_EQ(info.columns[c].definition, column.definition());
            EXPECT_EQ(info.columns[c].nullable, !column.notNull);
            EXPECT_EQ(info.columns[c].required, column.required()) << column.name.toStdString();
        }
    }
}

TEST_F(NewFile, SqliteRefusesWhatBypassesTheInsertCheck)
{
    // NOT NULL refuses this row; in the next statement the check on done refuses the 2.
    EXPECT_THROW(inspector->execute(QStringLiteral("INSERT INTO tags (id, created_at, updated_at, name) "
                                                   "VALUES ('t', 1, 1, NULL)")),
                 sql::Error);
    EXPECT_THROW(
        inspector->execute(QStringLiteral("INSERT INTO sub_tasks (id, created_at, updated_at, task_id, "
                                          "title, done) VALUES ('s', 1, 1, 't', 'x', 2)")),
        sql::Error);
    // Must not throw: NULL IN (0, 1) is NULL rather than false, and a CHECK refuses only false.
    // The columns left out, such as space, take their defaults.
    inspector->execute(QStringLiteral("INSERT INTO task_lists (id, created_at, updated_at, name, color, "
                                      "project_main) VALUES ('l', 1, 1, 'n', '#000000', NULL)"));
}

/*
 * Builds database files as older schema versions left them, lets the store open and upgrade them,
 * and inspects the result through a separate plain connection. The expected outcome is worked out
 * from tables of fixture layouts, upgrade steps and the current schema, so the parameterised test
 * covers each older version with the same code. The remaining tests take the special cases: a file
 * already current, one from a newer version, an upgrade that breaks off halfway, and a column
 * spelled in another case. Each test has to write its fixture before the store reads, because the
 * upgrade is part of opening.
 */
#include "async.h"
#include "expected_schema.h"

#include "data/db/app_database.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

QStringList columnNames(sql::Connection& db, const QString& table)
{
    QStringList names;
    for (const sql::Row& row : db.select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        names << sql::textOf(row.at(0));
    return names;
}

qint64 pragma(sql::Connection& db, const char* name)
{
    return sql::integerOf(db.selectOne(QStringLiteral("PRAGMA %1").arg(name))->at(0));
}

std::vector<std::pair<QString, QString>> indexes(sql::Connection& db)
{
    std::vector<std::pair<QString, QString>> found;
    // Names starting with sqlite_ belong to indexes that SQLite makes itself for keys and unique
    // columns, and these have no SQL text. Sorting by name gives a fixed order to compare with the
    // expected list.
    for (const sql::Row& row :
         db.select(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                  "AND name NOT LIKE 'sqlite_%' ORDER BY name")))
        found.emplace_back(sql::textOf(row.at(0)), sql::textOf(row.at(1)));
    return found;
}

std::optional<QString> syncSeq(sql::Connection& db)
{
    const auto row = db.selectOne(QStringLiteral("SELECT value FROM key_values WHERE key = 'sync_seq'"));
    // A missing row becomes nullopt, which keeps "deleted" apart from any stored text.
    return row ? std::optional(sql::textOf(row->at(0))) : std::nullopt;
}

// The columns of a table after the upgrade: those the file had, then those the steps above its version
// add, in the order the steps run; a table that the file lacked is created whole.
QStringList expectedColumnsAfterUpgrade(const QString& table, int version)
{
    for (const auto& [name, columns] : test::fixtureLayout(version)) {
        if (name != table)
            continue;
        QStringList result = columns;
        for (const test::UpgradeStep& step : test::upgradeSteps()) {
            for (const test::UpgradeAction& action : step.actions) {
                // A file at version 21, for example, gets the columns of steps 22 and up, while
                // those of 21 and below are already in its layout. An action without a column name
                // adds none and is passed over. SQLite appends added columns at the end, so the
                // order of the steps is the order of the columns.
                if (step.version > version && action.table == table && !action.column.isEmpty())
                    result << action.column;
            }
        }
        return result;
    }
    // Reached only when the layout of that version has no such table.
    QStringList all;
    for (const test::ExpectedColumn& column : test::expectedTable(table).columns)
        all << column.name;
    return all;
}

class Fixture : public testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("tavrik.db")); }
    // Opens the store on the file, reads one value through it, and closes it again.
    std::optional<QString> openStoreAndRead()
    {
        db::AppDatabase store(path());
        auto closeStore = qScopeGuard([&] { store.close().waitForFinished(); });
        // The answer is taken before the guard closes the store, so the file is upgraded and
        // released when the caller goes on to inspect it.
        return test::await(store.getValue(QStringLiteral("sync_seq")));
    }

    // Made anew for each test and deleted with its files at the end.
    QTemporaryDir dir;
};

class UpgradeFrom : public Fixture, public testing::WithParamInterface<int> {};

} // namespace

TEST_P(UpgradeFrom, VersionGetsEveryColumnInStepOrderKeepsRowsAndForgetsTheSyncSequence)
{
    const int version = GetParam();
    test::writeFixture(path(), version);

    // One deleting step above the file's version is enough: a file at 23 still runs step 24 and
    // loses the value, one at 24 keeps it.
    const bool forgetsSyncSeq = std::any_of(
        test::upgradeSteps().begin(), test::upgradeSteps().end(),
        [version](const test::UpgradeStep& step) { return step.version > version && step.forgetsSyncSeq; });
    EXPECT_EQ(openStoreAndRead(), forgetsSyncSeq ? std::nullopt : std::optional<QString>("fixture value"))
        << "steps 22 to 24 delete the sync sequence";

    auto db = sql::Connection::open(path());
    EXPECT_EQ(pragma(*db, "user_version"), test::currentVersion);
    EXPECT_EQ(indexes(*db), test::expectedIndexes());
    QStringList existedBefore;
    for (const auto& [name, columns] : test::fixtureLayout(version))
        existedBefore << name;
    for (const test::ExpectedTable& table : test::expectedSchema()) {
        SCOPED_TRACE(table.name.toStdString());
        EXPECT_EQ(columnNames(*db, table.name), expectedColumnsAfterUpgrade(table.name, version));
        // notnull is quoted because it is also an SQL keyword.
        for (const sql::Row& info : db->select(
                 QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)"),
                 {table.name})) {
            const test::ExpectedColumn& column = *table.column(sql::textOf(info.at(0)));
            EXPECT_EQ(sql::textOf(info.at(1)), column.type);
            EXPECT_EQ(sql::integerOf(info.at(2)) != 0, column.notNull);
            // SQLite reports a default as the text of its expression and the lack of one as NULL,
            // so both sides are compared as optional text.
            EXPECT_EQ(sql::isNull(info.at(3)) ? std::nullopt : std::optional(sql::textOf(info.at(3))),
                      column.defaultValue);
        }

        const std::vector<sql::Row> rows = db->select(QStringLiteral("SELECT * FROM \"%1\"").arg(table.name));
        // The fixture puts one row into each table it creates. Tables added by the upgrade start
        // empty, and key_values loses its only row when the sync sequence is deleted.
        const bool kept =
            existedBefore.contains(table.name) && (table.name != "key_values" || !forgetsSyncSeq);
        ASSERT_EQ(rows.size(), kept ? 1u : 0u);
        if (!kept)
            continue;
        for (const test::ExpectedColumn& column : table.columns) {
            // The fixture's one key is the sync sequence's.
            if (column.autoincrement || column.name == "key")
                continue;
            SCOPED_TRACE(column.name.toStdString());
            // The fixture filled the required columns, and their values must come through
            // unchanged. The others read as their default or NULL, whether the file had them or a
            // step added them.
            EXPECT_EQ(rows[0][column.name],
                      column.required() ? test::fixtureValue(column) : column.defaultOrNull());
        }
    }
}

// Range leaves out its end, so the last version tried is the one before the current.
INSTANTIATE_TEST_SUITE_P(EveryOlderVersion, UpgradeFrom, testing::Range(1, test::currentVersion));

TEST_F(Fixture, CurrentVersionRunsNoStepAndIsNotWrittenTo)
{
    test::writeFixture(path(), test::currentVersion);
    auto observer = sql::Connection::open(path());
    // data_version changes on a connection only when another connection commits, so both readings
    // must come from this same observer.
    const qint64 before = pragma(*observer, "data_version");

    EXPECT_EQ(openStoreAndRead(), "fixture value");
    EXPECT_EQ(pragma(*observer, "data_version"), before) << "no other connection committed anything";
    EXPECT_EQ(pragma(*observer, "user_version"), test::currentVersion);
    EXPECT_EQ(sql::textOf(observer->selectOne(QStringLiteral("PRAGMA journal_mode"))->at(0)), "wal");
}

TEST_F(Fixture, NewerVersionRunsNoStepAndIsMarkedCurrent)
{
    test::writeFixture(path(), test::currentVersion);
    auto observer = sql::Connection::open(path());
    // The number has to stay above the current version for this test to mean anything. The
    // observer's own commit does not move its data_version, so the reading below is a fair start.
    observer->exec(QStringLiteral("PRAGMA user_version = 30;"));
    const qint64 before = pragma(*observer, "data_version");

    EXPECT_EQ(openStoreAndRead(), "fixture value") << "no step ran, so the sync sequence stays";
    // Setting the version back to the current one is itself a commit by the store.
    EXPECT_NE(pragma(*observer, "data_version"), before);
    EXPECT_EQ(pragma(*observer, "user_version"), test::currentVersion);
    EXPECT_EQ(sql::integerOf(observer->selectOne(QStringLiteral("SELECT COUNT(*) FROM tasks"))->at(0)), 1);
}

TEST_F(Fixture, UpgradeThatFailsMidwayLeavesTheOldVersionAndIsRetriedAtTheNextOpen)
{
    // Version 21 leaves both step 22, which deletes, and step 23, which fails, still to run.
    test::writeFixture(path(), 21);
    auto other = sql::Connection::open(path());
    // A view cannot take a new column, so step 23 fails after step 22 has deleted the sync sequence.
    other->exec(QStringLiteral("DROP TABLE notes; CREATE VIEW notes AS SELECT * FROM tags;"));

    db::AppDatabase store(path());
    auto closeStore = qScopeGuard([&] { store.close().waitForFinished(); });
    try {
        test::await(store.getValue(QStringLiteral("sync_seq")));
        FAIL() << "the upgrade should have failed";
    } catch (const sql::Error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("cannot open the store " + path()))
            << error.what();
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("view")) << error.what();
    }
    // All steps share one fate: the version is still 21, and the value deleted by step 22 is back.
    EXPECT_EQ(pragma(*other, "user_version"), 21);
    EXPECT_EQ(syncSeq(*other), "fixture value");
    EXPECT_FALSE(columnNames(*other, "projects").contains("paused_until"));

    // With a real table in place of the view, the same store object opens the file on its next
    // statement, without being built again.
    other->exec(QStringLiteral("DROP VIEW notes;"));
    test::createFixtureTable(*other, "notes", 21);
    EXPECT_EQ(test::await(store.getValue(QStringLiteral("sync_seq"))), std::nullopt);
    EXPECT_EQ(pragma(*other, "user_version"), test::currentVersion);
    EXPECT_EQ(columnNames(*other, "notes"), expectedColumnsAfterUpgrade("notes", 21));
    EXPECT_TRUE(columnNames(*other, "projects").contains("paused_until"));
}

// A column that an older build added under another case is the same column to SQLite.
TEST_F(Fixture, ColumnAlreadyThereUnderAnotherCaseIsNotAddedAgain)
{
    // At version 23 the column is not there yet, or the ALTER below would fail as a duplicate.
    test::writeFixture(path(), 23);
    sql::Connection::open(path())->exec(
        QStringLiteral("ALTER TABLE projects ADD COLUMN \"Paused_Until\" INTEGER NULL;"));
    // The missing value shows that the upgrade ran to the end and did not stop at the column.
    EXPECT_EQ(openStoreAndRead(), std::nullopt);
    // The list compares by exact case, so this finds the old spelling, left as it was.
    EXPECT_TRUE(columnNames(*sql::Connection::open(path()), "projects").contains("Paused_Until"));
}

/*
 * Drives the store from outside and checks three things: that clearing empties it, that unusable
 * or locked files give a readable error, and that two stores can write one file at once. Work on
 * the store comes back as a future, so a failure surfaces as an exception at the wait, not at the
 * call. Where a test needs a lock, a second plain connection on the same path holds it. The small
 * helpers write rows directly on a connection and turn an exception into its text.
 */
#include "row_count.h"
#include "expected_schema.h"
#include "temp_store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace tavrik;
using namespace std::chrono_literals;

namespace {

const QDateTime queuedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// The row id is read on the same connection straight after the insert, as a later insert would
// replace it. ClearAll compares it with the queue's next number.
qint64 appendMutation(sql::Connection& db, const QString& entityId)
{
    const auto row = db::PendingMutationsCompanion::insert("task", entityId, "upsert", "{}", queuedAt);
    sql::insertColumns(db, db::PendingMutationsTable::info(), row.toColumns(), sql::InsertMode::Insert,
                       row.describe());
    return db.lastInsertRowId();
}

// One task and its queued change, as the repository writes them.
void writeTask(sql::Connection& db, const QString& id)
{
    // One transaction covers both inserts, so no reader finds a task without its queued change.
    db.transaction([&] {
        sql::insert<db::TasksTable>(db, db::Task{.id = id,
                                                 .createdAt = queuedAt,
                                                 .updatedAt = queuedAt,
                                                 .listId = "l",
                                                 .title = id,
                                                 .color = "#000000"});
        appendMutation(db, id);
    });
}

void fillEveryTable(sql::Connection& db)
{
    // Table i of the store is paired with entry i of the expected schema, so both lists must keep
    // the same order; otherwise a table would be given another's columns.
    for (size_t i = 0; i < db::allTables().size(); ++i) {
        sql::ColumnMap columns;
        for (const test::ExpectedColumn& column : test::expectedSchema()[i].columns) {
            // Columns left out here fall back to their default or NULL.
            if (column.required())
                columns.emplace_back(column.name, test::fixtureValue(column));
        }
        sql::insertColumns(db, *db::allTables()[i], columns, sql::InsertMode::Insert, {});
    }
}

// Gives an empty string when nothing was thrown, so a comparison with an expected message also
// fails when the action succeeds.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

TEST(ClearAll, EmptiesEveryTableOnceWhileTheQueueNumberingGoesOn)
{
    test::TempStore store;
    test::await(store->clearAll());
    store.sync([](sql::Connection& db) {
        fillEveryTable(db);
        appendMutation(db, "second");
    });
    auto live =
        store->watch<qint64>({"tasks"}, [](sql::Connection& db) { return test::rowCount(db, "tasks"); });
    QSignalSpy runs(live.get(), &sql::LiveQueryBase::changed);
    // The query's first run must be over before the clear, or the count of two below could not be
    // put down to the clear.
    ASSERT_TRUE(test::waitUntil([&] { return runs.count() == 1; }));

    test::await(store->clearAll());
    ASSERT_TRUE(test::waitUntil([&] { return runs.count() == 2; }));
    EXPECT_EQ(*live->value(), 0);
    store.sync([](sql::Connection& db) {
        for (const QString& table : db::AppDatabase::allTableNames())
            EXPECT_EQ(test::rowCount(db, table), 0) << table.toStdString();
        // The schema version lives in the file's header, not in a table, and has to survive the
        // removal of all rows.
        EXPECT_EQ(sql::integerOf(db.selectOne("PRAGMA user_version")->at(0)), test::currentVersion);
        // The filling and "second" took numbers 1 and 2. A plain rowid would start again at 1 in
        // an empty table, so 3 shows that the counter outlived its rows.
        EXPECT_EQ(appendMutation(db, "after"), 3);
    });
    // Lets a surplus notification arrive before counting: one clear touches many tables but may
    // run the query only once more.
    test::drainEvents();
    EXPECT_EQ(runs.count(), 2);
}

TEST(BadInput, FileThatIsNotADatabaseFailsClearlyAndIsLeftUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tavrik.db");
    QByteArray content;
    // 200 lines of 36 bytes make 7200 bytes, well past the 100-byte header by which SQLite knows
    // its files.
    for (int i = 0; i < 200; ++i)
        content += "These are my notes, not a database.\n";
    {
        // The block ends the QFile's life, which flushes and closes it before the store opens the
        // path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    db::AppDatabase store(path);
    auto closeStore = qScopeGuard([&] { store.close().waitForFinished(); });
    // The second attempt shows that a failed open is reported again in full, not remembered as an
    // open store.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString error = errorOf([&] { test::await(store.setValue("k", "v")); });
        EXPECT_EQ(error, "cannot open the store " + path + ": file is not a database");
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
}

TEST(BadInput, MissingFolderAndClosedStoreFailWithAReason)
{
    // The constructor stands outside errorOf, so the reason has to come from the statement, not
    // from building the store.
    db::AppDatabase nowhere{QString()};
    EXPECT_EQ(errorOf([&] { test::await(nowhere.getValue("k")); }),
              "no application data folder for the store");
    nowhere.close().waitForFinished();

    test::TempStore store;
    test::await(store->close());
    EXPECT_EQ(errorOf([&] { test::await(store->getValue("k")); }), "the store is closed");
}

TEST(BadInput, LockedFileMakesWritesFailAfterTheBusyTimeoutAndWorkOnceReleased)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tavrik.db");
    db::AppDatabase store(path, 50ms);
    auto closeStore = qScopeGuard([&] { store.close().waitForFinished(); });
    // This first write opens the file and sets up its tables before the lock is taken, so the
    // failure below concerns the write alone.
    test::await(store.setValue("theme_mode", "dark"));

    auto other = sql::Connection::open(path);
    other->exec("BEGIN EXCLUSIVE");
    QElapsedTimer waited;
    waited.start();
    try {
        test::await(store.setValue("theme_mode", "light"));
        FAIL() << "the write went through a held lock";
    } catch (const sql::Error& error) {
        EXPECT_EQ(error.code(), SQLITE_BUSY);
        EXPECT_STREQ(error.what(), "database is locked");
    }
    // Failing sooner than 50 ms would mean that the busy timeout was not applied.
    EXPECT_GE(waited.elapsed(), 50);
    EXPECT_EQ(errorOf([&] { test::await(store.clearAll()); }), "database is locked");
    EXPECT_EQ(test::await(store.getValue("theme_mode")), "dark") << "readers go on in write-ahead mode";

    other->exec("COMMIT");
    test::await(store.setValue("theme_mode", "light"));
    EXPECT_EQ(test::await(store.getValue("theme_mode")), "light");
}

TEST(BadInput, FileLockedAtTheFirstOpenIsOpenedByALaterStatement)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tavrik.db");
    auto other = sql::Connection::open(path);
    // A first open has to create the tables, which needs the write lock held here.
    other->exec("BEGIN EXCLUSIVE; CREATE TABLE scratch (x);");

    db::AppDatabase store(path, 50ms);
    auto closeStore = qScopeGuard([&] { store.close().waitForFinished(); });
    EXPECT_EQ(errorOf([&] { test::await(store.getValue("k")); }),
              "cannot open the store " + path + ": database is locked");

    // Rolling back also removes the scratch table, so the store meets an empty file.
    other->exec("ROLLBACK");
    test::await(store.setValue("k", "v"));
    EXPECT_EQ(test::await(store.getValue("k")), "v");
}

TEST(Concurrency, TwoStoresOnOneFileWritingAtOnceLoseNoWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tavrik.db");
    db::AppDatabase main(path);
    db::AppDatabase sticky(path);
    auto closeStores = qScopeGuard([&] {
        main.close().waitForFinished();
        sticky.close().waitForFinished();
    });

    constexpr int perStore = 150;
    // The futures are gathered without waiting, so that writes of both stores overlap.
    std::vector<QFuture<void>> writes;
    for (int i = 0; i < perStore; ++i) {
        for (const auto& [store, name] :
             {std::pair<db::AppDatabase*, const char*>{&main, "main"}, {&sticky, "sticky"}}) {
            const QString id = QStringLiteral("%1-%2").arg(name).arg(i);
            writes.push_back(store->run([id](sql::Connection& db) { writeTask(db, id); }));
            // True for 15 of the 150 rounds, hence 15 stickies per store and 30 in the end.
            if (i % 10 == 0)
                writes.push_back(store->addOpenSticky(id));
        }
    }
    for (QFuture<void>& write : writes)
        test::await(write);

    const auto [tasks, seqs] =
        main.run([](sql::Connection& db) {
                return std::pair(
                    test::rowCount(db, "tasks"),
                    db.selectOne("SELECT COUNT(DISTINCT seq), MIN(seq), MAX(seq) FROM pending_mutations"));
            })
            .result();
    EXPECT_EQ(tasks, 2 * perStore);
    // 300 distinct numbers running from 1 to 300 leave no room for a gap or a duplicate.
    EXPECT_EQ(sql::integerOf(seqs->at(0)), 2 * perStore);
    EXPECT_EQ(sql::integerOf(seqs->at(1)), 1);
    EXPECT_EQ(sql::integerOf(seqs->at(2)), 2 * perStore);
    EXPECT_EQ(test::await(sticky.openStickies()).size(), 2 * (perStore / 10)) << "no lost update of the list";
}

/*
 * Checks how writes turn into change notices, how live queries follow them, and how savepoints,
 * statements and value conversions behave. The Store tests run jobs on a database over a single
 * table: a job writes rows and marks the table, the database emits tablesChanged, and a watched
 * query reads again. Notices and results arrive through the event loop, so the tests drain events
 * or wait for a count before they judge it. The later tests use a change set, a connection or the
 * conversion functions directly, with no Database around them.
 */
#include "async.h"

#include "platform/sql/database.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <future>

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

// A bare store over one table, so the layer is tested without the application's schema.
class Store : public testing::Test {
protected:
    Store()
        : database([path = dir.filePath("t.db")] {
            auto connection = sql::Connection::open(path);
            connection->exec("CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
            return connection;
        })
    {
    }
    // Blocks until the close has finished, before the members, and the temporary directory with
    // them, are destroyed.
    ~Store() override { database.close().waitForFinished(); }

    // The mark is made in the same job and at the same transaction level as the insert, so a
    // rollback undoes both together.
    static void add(sql::Connection& db, const QString& name)
    {
        db.execute("INSERT INTO items (name) VALUES (?)", {name});
        db.markChanged(QStringLiteral("items"));
    }
    static qint64 countItems(sql::Connection& db)
    {
        // COUNT(*) gives a row even for an empty table, so the result is dereferenced unchecked.
        return sql::integerOf(db.selectOne("SELECT COUNT(*) FROM items")->at(0));
    }
    // Waits for the job and hands back its result. An exception thrown inside the job comes out
    // here, which the EXPECT_THROW checks rely on.
    template <class F>
    auto sync(F&& job)
    {
        return test::await(database.run(std::forward<F>(job)));
    }

    // Must stay above the database: the constructor takes the file's path from it, and members are
    // destroyed in reverse order, so the directory outlives the database.
    QTemporaryDir dir;
    sql::Database database;
};

} // namespace

TEST_F(Store, EveryCommittedWriteOfOneJobIsToldOnceWhenTheJobEnds)
{
    QSignalSpy told(&database, &sql::Database::tablesChanged);
    // Two writes on their own and one in a transaction still give a single notice, whose set names
    // the table once.
    sync([](sql::Connection& db) {
        add(db, "a");
        add(db, "b");
        db.transaction([&] { add(db, "c"); });
    });
    // The notice is on its way before the job's future completes.
    test::drainEvents();
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.at(0).at(0).value<QSet<QString>>(), QSet<QString>{"items"});
}

TEST_F(Store, RolledBackWritesAreNotToldButEarlierCommittedOnesOfTheSameJobAre)
{
    QSignalSpy told(&database, &sql::Database::tablesChanged);
    // "kept" is written before the transaction opens, so it stays committed although the job
    // itself ends with the exception. The one notice is for that row.
    EXPECT_THROW(sync([](sql::Connection& db) {
                     add(db, "kept");
                     db.transaction([&] {
                         add(db, "undone");
                         throw std::runtime_error("midway");
                     });
                 }),
                 std::runtime_error);
    test::drainEvents();
    EXPECT_EQ(told.count(), 1);

    sync([](sql::Connection& db) {
        db.transaction([&] {
            // The exception is caught inside the outer transaction, which then commits with
            // nothing in it. The marks for both tables belong to the undone level, so the count
            // stays at 1.
            EXPECT_THROW(db.transaction([&] {
                add(db, "inner");
                db.markChanged(QStringLiteral("other"));
                throw std::runtime_error("inner only");
            }),
                         std::runtime_error);
        });
    });
    test::drainEvents();
    EXPECT_EQ(told.count(), 1) << "the inner savepoint was undone and the outer level wrote nothing";
    // Of the three inserts tried, "kept" is the one row left.
    EXPECT_EQ(sync(countItems), 1);
}

TEST_F(Store, LiveQueryReportsAFailureAndRecoversAtTheNextChange)
{
    // Atomic because the query reads it on the worker while the test sets it.
    std::atomic<bool> broken = true;
    auto live = database.watch<qint64>({"items"}, [&broken](sql::Connection& db) {
        if (broken)
            throw sql::Error("no such thing");
        return countItems(db);
    });
    QSignalSpy failed(live.get(), &sql::LiveQueryBase::failed);
    QSignalSpy changed(live.get(), &sql::LiveQueryBase::changed);
    ASSERT_TRUE(test::waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).toString(), "no such thing");

    // Clearing the flag starts no run by itself; the write that follows does, and its row makes
    // the count 1.
    broken = false;
    sync([](sql::Connection& db) { add(db, "x"); });
    ASSERT_TRUE(test::waitUntil([&] { return changed.count() == 1; }));
    EXPECT_EQ(*live->value(), 1);
}

TEST_F(Store, ChangeDuringARunQueuesExactlyOneMoreAndADroppedQueryStops)
{
    std::atomic<int> runs = 0;
    auto live = database.watch<qint64>({"items"}, [&runs](sql::Connection& db) {
        ++runs;
        return countItems(db);
    });
    QSignalSpy changed(live.get(), &sql::LiveQueryBase::changed);
    // Three notices while the first run waits on the worker behind a job that the test holds.
    std::promise<void> gate;
    // share() makes the future copyable, and with it the lambda that holds it. The job's own
    // future must not be awaited here, as the job ends only after set_value.
    database.run([held = gate.get_future().share()](sql::Connection&) { held.wait(); });
    test::drainEvents();
    // The three marks are made before events are handled again, so they fold into one further run:
    // two in all, not four.
    for (int i = 0; i < 3; ++i)
        database.markChanged({"items"});
    test::drainEvents();
    gate.set_value();
    ASSERT_TRUE(test::waitUntil([&] { return changed.count() == 2; }));
    // Gives a surplus run the chance to show itself before the runs are counted.
    test::drainEvents();
    EXPECT_EQ(runs, 2);

    // With the query destroyed, a write to its table must start no run, so the count stays at 2.
    live.reset();
    sync([](sql::Connection& db) { add(db, "after"); });
    test::drainEvents();
    EXPECT_EQ(runs, 2);
}

TEST(Changes, AQueryFollowsTheChangedKeysOnlyWhileThatCostsLessThanOneWholeRead)
{
    sql::Changes few, many, every;
    few.markRow(QStringLiteral("tasks"), QStringLiteral("a"));
    few.markRow(QStringLiteral("lists"), QStringLiteral("b"));
    for (int i = 0; i < 5; ++i)
        many.markRow(QStringLiteral("tasks"), QString::number(i));
    // A mark on the whole table outweighs the single key marked before it, even though one key is
    // within the limit of 4.
    every.markRow(QStringLiteral("tasks"), QStringLiteral("a"));
    every.markTable(QStringLiteral("tasks"));
    const QString tasks = QStringLiteral("tasks");

    // A set names the rows to read again, an empty set says that nothing in this table changed,
    // and nullopt calls for a whole read. The last argument is the most keys still followed: five
    // keys give nullopt at 4 and all five at 5.
    EXPECT_EQ(few.keysToFollow(tasks, false, 4), QSet<QString>{QStringLiteral("a")});
    EXPECT_EQ(few.keysToFollow(QStringLiteral("notes"), false, 4), QSet<QString>());
    EXPECT_EQ(few.keysToFollow(tasks, true, 4), std::nullopt) << "a whole read asked for";
    EXPECT_EQ(many.keysToFollow(tasks, false, 4), std::nullopt) << "more keys than followed";
    EXPECT_EQ(many.keysToFollow(tasks, false, 5)->size(), 5);
    EXPECT_EQ(every.keysToFollow(tasks, false, 4), std::nullopt) << "every row changed";
}

TEST(Connection, SavepointsNestAndUndoOnlyTheirOwnLevel)
{
    QTemporaryDir dir;
    auto db = sql::Connection::open(dir.filePath("t.db"));
    db->exec("CREATE TABLE items (name TEXT NOT NULL)");
    db->transaction([&] {
        db->execute("INSERT INTO items VALUES ('outer')");
        EXPECT_TRUE(db->inTransaction());
        // The NULL breaks the NOT NULL constraint, and the error takes "inner" with it although
        // that insert had succeeded. The outer level stays open and can nest again.
        EXPECT_THROW(db->transaction([&] {
            db->execute("INSERT INTO items VALUES ('inner')");
            db->execute("INSERT INTO items VALUES (NULL)");
        }),
                     sql::Error);
        // The transaction returns what its callable returns, here the count of one inserted row.
        EXPECT_EQ(db->transaction([&] { return db->execute("INSERT INTO items VALUES ('second')"); }), 1);
    });
    EXPECT_FALSE(db->inTransaction());
    std::vector<QString> names;
    for (const sql::Row& row : db->select("SELECT name FROM items ORDER BY rowid"))
        names.push_back(sql::textOf(row.at(0)));
    EXPECT_EQ(names, (std::vector<QString>{"outer", "second"}));
}

TEST(Connection, StatementsRefuseTheWrongNumberOfValuesAndReportSqliteErrors)
{
    QTemporaryDir dir;
    auto db = sql::Connection::open(dir.filePath("t.db"));
    db->exec("CREATE TABLE items (name TEXT NOT NULL)");
    EXPECT_THROW(db->execute("INSERT INTO items VALUES (?)", {}), sql::Error);
    // Caught by hand because the message is compared too; FAIL covers a select that does not
    // throw.
    try {
        db->select("SELECT missing FROM items");
        FAIL();
    } catch (const sql::Error& error) {
        EXPECT_STREQ(error.what(), "no such column: missing");
    }
    // A statement that failed is usable again.
    EXPECT_THROW(db->execute("INSERT INTO items VALUES (?)", {sql::Value()}), sql::Error);
    EXPECT_EQ(db->execute("INSERT INTO items VALUES (?)", {QStringLiteral("ok")}), 1);
}

TEST(Values, ConvertAsTheStoreEncodesThem)
{
    EXPECT_EQ(sql::toValue(true), sql::Value(qint64(1)));
    EXPECT_FALSE(sql::booleanOf(qint64(0)));
    EXPECT_TRUE(sql::booleanOf(qint64(7)));
    // Date-times are stored in whole seconds, cut and not rounded: the 999 milliseconds are
    // dropped.
    EXPECT_EQ(sql::toValue(QDateTime::fromMSecsSinceEpoch(1'700'000'000'999)),
              sql::Value(qint64(1'700'000'000)));
    EXPECT_TRUE(sql::isNull(sql::toValue(QDateTime())));
    EXPECT_EQ(sql::toValue(std::optional<QString>()), sql::Value());
    // The time spec alone is checked, since the clock time of this second depends on the machine's
    // zone.
    EXPECT_EQ(sql::dateTimeOf(qint64(86'400)).timeSpec(), Qt::LocalTime);
}

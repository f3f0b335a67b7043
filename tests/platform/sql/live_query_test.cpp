/*
 * Exercises live queries that count the rows of the tags table in a temporary store. A query reads
 * once when it is made and again after a change to its table, emits changed for each result, and
 * keeps the newest in value(). A run is set off by a committed insert, or by markChanged or
 * notifyChanged with no write at all. The tests wait for the expected number of signals before
 * reading the value; where no signal may come, they drain the events and check that the count has
 * not moved.
 */
#include "async.h"
#include "temp_store.h"

#include "data/db/gen/tables.h"

#include <QSignalSpy>

#include <atomic>

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

// The fixed time keeps the rows alike from run to run; fields not named here keep their defaults.
db::Tag tag(const QString& id, const QString& name)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    return db::Tag{.id = id, .createdAt = now, .updatedAt = now, .name = name};
}

// Has the shape that both watch and sync take, so it serves as the live query and as a direct
// check of the table.
qint64 countTags(sql::Connection& c)
{
    return sql::integerOf(c.selectOne(QStringLiteral("SELECT COUNT(*) FROM tags"))->at(0));
}

} // namespace

TEST(LiveQuery, EmitsTheCurrentResultThenAfterEachCommittedWrite)
{
    test::TempStore store;
    auto live = store->watch<qint64>({QStringLiteral("tags")}, countTags);
    QSignalSpy spy(live.get(), &sql::LiveQueryBase::changed);
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 1; }));
    EXPECT_EQ(*live->value(), 0);

    // Nothing is marked by hand here: an insert through the table type is enough to make the query
    // read again.
    store.sync([](sql::Connection& c) { sql::insert<db::TagsTable>(c, tag("a", "home")); });
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 2; }));
    EXPECT_EQ(*live->value(), 1);
}

TEST(LiveQuery, TheFirstReadStartsBeforeTheEventLoopTurnsAndItsResultIsStillAnnounced)
{
    test::TempStore store;
    std::atomic<int> reads = 0;
    auto live = store->watch<qint64>({QStringLiteral("tags")}, [&reads](sql::Connection& c) {
        ++reads;
        return countTags(c);
    });
    // The interface is still busy building: a job queued behind the first read finds it done.
    store->run([](sql::Connection&) {}).waitForFinished();
    // waitForFinished blocks without turning the event loop, so a read that needed a turn to start
    // would still stand at 0.
    EXPECT_EQ(reads, 1);

    // Connected only now, as a view made after its query would be: the result still reaches it.
    QSignalSpy spy(live.get(), &sql::LiveQueryBase::changed);
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() >= 1; }));
    EXPECT_EQ(*live->value(), 0);
    // Still one read: the signal announced the early result, not a second read made for the late
    // connection.
    EXPECT_EQ(reads, 1);
}

TEST(LiveQuery, CoalescesTheChangesOfOneTurnAndIgnoresOtherTables)
{
    test::TempStore store;
    auto live = store->watch<qint64>({QStringLiteral("tags")}, countTags);
    QSignalSpy spy(live.get(), &sql::LiveQueryBase::changed);
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 1; }));

    // Both rows commit together, so the value goes from 0 to 2 with one signal.
    store.sync([](sql::Connection& c) {
        c.transaction([&] {
            sql::insert<db::TagsTable>(c, tag("a", "one"));
            sql::insert<db::TagsTable>(c, tag("b", "two"));
        });
    });
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 2; }));
    EXPECT_EQ(*live->value(), 2);

    // No events are handled between these three calls, so they share one run: the count goes from
    // 2 to 3, not to 5.
    store->markChanged({QStringLiteral("tags")});
    store->markChanged({QStringLiteral("tags")});
    store->notifyChanged();
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 3; }));

    // The query does not watch the table written here. Draining afterwards would also reveal a
    // surplus signal from the three calls above.
    store.sync(
        [](sql::Connection& c) { db::AppDatabase::setValue(c, QStringLiteral("k"), QStringLiteral("v")); });
    test::drainEvents();
    EXPECT_EQ(spy.count(), 3);
}

TEST(LiveQuery, RolledBackTransactionsDoNotTriggerARun)
{
    test::TempStore store;
    auto live = store->watch<qint64>({QStringLiteral("tags")}, countTags);
    QSignalSpy spy(live.get(), &sql::LiveQueryBase::changed);
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 1; }));

    EXPECT_THROW(store.sync([](sql::Connection& c) {
        c.transaction([&] {
            sql::insert<db::TagsTable>(c, tag("a", "one"));
            throw std::runtime_error("midway");
        });
    }),
                 std::runtime_error);
    test::drainEvents();
    EXPECT_EQ(spy.count(), 1);
    // Asks the table itself, since the live query would still hold 0 if a row had stayed without
    // notice.
    EXPECT_EQ(store.sync(countTags), 0);
}

TEST(LiveQuery, NotifyChangedRerunsWithoutAWrite)
{
    test::TempStore store;
    store->notifyChanged(); // no live query: nothing happens
    auto live = store->watch<qint64>({QStringLiteral("tags")}, countTags);
    QSignalSpy spy(live.get(), &sql::LiveQueryBase::changed);
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 1; }));
    // The result is 0 again and the signal still comes: changed tells of a new read, not of a
    // different value.
    store->notifyChanged();
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() == 2; }));
}

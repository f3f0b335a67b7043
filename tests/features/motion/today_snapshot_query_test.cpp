/*
 * Writes to a store through a repository and checks that a live snapshot of its tasks ends up
 * equal to a whole read of the same store. That whole read is the yardstick throughout: it goes
 * past the live query, so the two agree only when the snapshot has caught up. The later tests look
 * at how it catches up: which list objects it keeps, how many statement steps a tick costs, and
 * how its first read gets on with a busy reader and with a hold. Each write is waited for before
 * the comparison, which reads its expectation just once.
 */
#include "fake_clock.h"
#include "statement_steps.h"
#include "store_test.h"

#include "data/repository/repository.h"
#include "data/repository/task_digests.h"
#include "features/motion/today_snapshot_query.h"
#include "platform/uuid.h"

#include <QPointer>
#include <QSemaphore>

using namespace tavrik;

namespace {

class TodaySnapshotQueryTest : public test::StoreTest {
protected:
    repo::TaskDayStates wholeRead()
    {
        return store.sync([](sql::Connection& c) { return repo::readTaskDayStates(c); });
    }

    // Until the followed snapshot has taken the last write, as a whole read of the store sees it.
    bool followsTheStore(const sql::LiveQuery<ui::TodaySnapshot>& live, bool celebrations = true)
    {
        // Read once, before the waiting starts, so the caller's writes must be finished by now; a
        // later one would leave this expectation out of date and the wait would run out.
        const repo::TaskDayStates expected = wholeRead();
        return test::waitUntil([&] {
            // The query has no value until its first read has arrived, so that is tested before
            // the value is looked into.
            return live.value() && live.value()->tasks == expected &&
                   live.value()->celebrationsEnabled == celebrations;
        });
    }

    test::FakeClock clock;
    // Built from `clock`, which therefore has to be declared above it: members are initialised in
    // the order of their declaration.
    repo::Repository repository{store.db(), clock};
};

TEST_F(TodaySnapshotQueryTest, FollowsEveryKindOfTaskChangeInTheOrderTheTasksWereStored)
{
    const db::TaskList home = wait(repository.createList(QStringLiteral("Home")));
    const db::TaskList work = wait(repository.createList(QStringLiteral("Work")));
    std::vector<db::Task> tasks;
    for (const char* title : {"one", "two", "three", "four", "five"})
        tasks.push_back(wait(repository.createTask(home.id, QString::fromLatin1(title))));
    // Opened once the five tasks exist, so they come with the first read, and the writes below
    // reach the snapshot as changes.
    auto live = ui::watchTodaySnapshot(store.db());
    ASSERT_TRUE(followsTheStore(*live));
    // Without this, two equally empty states would pass the comparison.
    ASSERT_EQ(live->value()->tasks.size(), 5u);

    // The copies in `tasks` date from creation, so each is written from at most once; the first
    // task is fetched from the store again before it is replaced.
    wait(repository.toggleTask(tasks[1]));
    EXPECT_TRUE(followsTheStore(*live)) << "a tick";
    wait(repository.moveTask(tasks[2], work));
    EXPECT_TRUE(followsTheStore(*live)) << "a move";
    wait(repository.deleteTask(tasks[3]));
    EXPECT_TRUE(followsTheStore(*live)) << "a deletion";
    wait(repository.createTask(work.id, QStringLiteral("six")));
    EXPECT_TRUE(followsTheStore(*live)) << "a new task";
    // Stored again in place of itself, the first task now stands last.
    putOver<db::TasksTable>(*stored<db::TasksTable>(tasks[0].id));
    EXPECT_TRUE(followsTheStore(*live)) << "a replaced row";
    // A list keeps its tasks in pieces, so its last task is the last id of the last piece. "one",
    // stored first, must now come after "five".
    const auto& pieces = live->value()->tasks.list(home.id)->pieces();
    ASSERT_EQ(pieces.back()->id(pieces.back()->size() - 1), tasks[0].id.toStdString());
    setValue(QStringLiteral("celebrations"), QStringLiteral("0"));
    // The tick follows the setting with no check between, so the one comparison below has to find
    // both in the snapshot.
    wait(repository.toggleTask(tasks[4]));
    EXPECT_TRUE(followsTheStore(*live, false)) << "the setting";
}

TEST_F(TodaySnapshotQueryTest, AChangeMakesAnewOnlyTheListsItTouches)
{
    const db::TaskList home = wait(repository.createList(QStringLiteral("Home")));
    const db::TaskList work = wait(repository.createList(QStringLiteral("Work")));
    const db::TaskList garden = wait(repository.createList(QStringLiteral("Garden")));
    const db::Task dishes = wait(repository.createTask(home.id, QStringLiteral("Dishes")));
    wait(repository.createTask(work.id, QStringLiteral("Report")));
    wait(repository.createTask(garden.id, QStringLiteral("Roses")));
    auto live = ui::watchTodaySnapshot(store.db());
    ASSERT_TRUE(followsTheStore(*live));
    // Holding the old snapshot keeps its lists alive, so no new list can be given the address of
    // an old one and the pointer comparisons below mean what they say.
    const std::shared_ptr<const ui::TodaySnapshot> before = live->value().shared();

    // Moved away, the task leaves its list empty: the list goes, the one it joins is made anew, and the
    // untouched list is the very one the snapshot before holds.
    wait(repository.moveTask(dishes, work));
    ASSERT_TRUE(followsTheStore(*live));
    const repo::TaskDayStates& after = live->value()->tasks;
    EXPECT_EQ(after.list(home.id), nullptr);
    ASSERT_NE(after.list(work.id), nullptr);
    EXPECT_NE(after.list(work.id), before->tasks.list(work.id));
    // Report and the task that joined it.
    EXPECT_EQ(after.list(work.id)->size(), 2u);
    EXPECT_EQ(after.list(garden.id), before->tasks.list(garden.id));

    // The work list has already been replaced once, so the tick needs a newer snapshot to be
    // compared with.
    const std::shared_ptr<const ui::TodaySnapshot> moving = live->value().shared();
    // Fetched again because `dishes` still names the list it was created in.
    wait(repository.toggleTask(*stored<db::TasksTable>(dishes.id)));
    ASSERT_TRUE(followsTheStore(*live));
    EXPECT_NE(live->value()->tasks.list(work.id), moving->tasks.list(work.id));
    // Compared with the very first snapshot: the same object has outlived both the move and the
    // tick.
    EXPECT_EQ(live->value()->tasks.list(garden.id), before->tasks.list(garden.id));
}

// A tick reads the ticked task again, however many tasks the store holds.
TEST_F(TodaySnapshotQueryTest, FollowingATickWalksNoOtherTasks)
{
    constexpr int stored = 2000;
    const db::TaskList home = wait(repository.createList(QStringLiteral("Home")));
    const db::TaskList work = wait(repository.createList(QStringLiteral("Work")));
    // Inserted in a single call on the connection, which spares two thousand separate waits on the
    // repository.
    store.sync([&](sql::Connection& c) {
        for (int i = 0; i < stored; ++i)
            sql::insert<db::TasksTable>(c, {.id = newUuidV4(),
                                            .createdAt = clock.now(),
                                            .updatedAt = clock.now(),
                                            .listId = home.id,
                                            .title = QStringLiteral("t%1").arg(i),
                                            .type = "text",
                                            .recurrence = "none",
                                            .color = "#123456",
                                            .tagIds = "[]"});
    });
    const db::Task report = wait(repository.createTask(work.id, QStringLiteral("Report")));
    auto live = ui::watchTodaySnapshot(store.db());
    ASSERT_TRUE(followsTheStore(*live));

    const std::shared_ptr<const ui::TodaySnapshot> before = live->value().shared();
    test::StatementSteps steps;
    // Counting starts after the first whole read has arrived, as that one does walk all the tasks.
    store.sync([&](sql::Connection& c) { steps.start(c); });
    wait(repository.toggleTask(report));
    // Waits for another snapshot object and not through followsTheStore(), whose own whole read
    // would be counted too.
    ASSERT_TRUE(test::waitUntil([&] { return live->value().shared() != before; }));
    store.sync([&](sql::Connection& c) { steps.stop(c); });

    // Walking the tasks takes at least one step for each row, so a count below 2000 rules such a
    // walk out.
    EXPECT_LT(steps.steps(), stored);
    EXPECT_TRUE(followsTheStore(*live));
}

// Its whole read of every task runs aside: a list opened meanwhile reads on the store's reader, which this
// read neither waits for nor holds up.
TEST_F(TodaySnapshotQueryTest, TheWholeReadRunsBesideTheListsReads)
{
    const db::TaskList home = wait(repository.createList(QStringLiteral("Home")));
    wait(repository.createTask(home.id, QStringLiteral("Dishes")));
    // Starts with nothing to acquire, so the job below occupies the store's reader until the
    // release.
    QSemaphore readerHeld;
    const QFuture<void> reading = store->read([&readerHeld](sql::Connection&) { readerHeld.acquire(); });

    auto live = ui::watchTodaySnapshot(store.db());
    // Kept in a variable and checked at the end: leaving the test here would destroy the semaphore
    // while the reader still waits on it.
    const bool readWhileHeld = test::waitUntil([&] { return live->value().has_value(); });
    readerHeld.release();
    test::await(reading);

    EXPECT_TRUE(readWhileHeld);
    EXPECT_TRUE(followsTheStore(*live));
}

// Under the store's hold the whole read is not started, however long it waits; released, it reads every
// task, those written meanwhile too. A query gone meanwhile is not read for.
TEST_F(TodaySnapshotQueryTest, TheWholeReadWaitsForTheStoresHoldAndThenReadsEveryTask)
{
    const db::TaskList home = wait(repository.createList(QStringLiteral("Home")));
    wait(repository.createTask(home.id, QStringLiteral("Dishes")));
    // A plain pointer, since the hold ends itself on release; the QPointer beside it turns null
    // then and shows that it did.
    auto* hold = new ui::WholeReadHold(store.db());
    QPointer<ui::WholeReadHold> held(hold);

    auto live = ui::watchTodaySnapshot(store.db());
    auto gone = ui::watchTodaySnapshot(store.db());
    wait(repository.createTask(home.id, QStringLiteral("Laundry")));
    // Gives a read that had wrongly been started the chance to deliver its value before the check
    // that there is none.
    test::drainEvents();
    EXPECT_EQ(hold->heldReads(), 2);
    EXPECT_FALSE(live->value().has_value());
    gone.reset();

    hold->release();
    EXPECT_TRUE(held.isNull()) << "a released hold ends";
    ASSERT_TRUE(followsTheStore(*live));
    // Laundry was written while the read was held, so a count of two shows that the read took
    // place after the release.
    EXPECT_EQ(live->value()->tasks.size(), 2u);
}

} // namespace

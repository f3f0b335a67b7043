/*
 * Tests how a store learns of writes to its file, with real database files. The watcher turns file
 * notices into signals after a quiet pause; fake timers move that pause by hand, while the notices
 * still arrive through the real event loop, so the tests poll for them. The other tests ask one
 * connection whether another has committed, and asking uses up the answer.
 */
#include "async.h"
#include "fake_timers.h"
#include "held_commit_vfs.h"

#include "data/db/app_database.h"
#include "data/repository/repository.h"
#include "data/db/store_change_watcher.h"
#include "platform/sql/database.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace tavrik::db {
namespace {

TEST(StoreChangeWatcherTest, ABurstOfWritesToTheStoreIsToldOnceAfterAPause)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavrik.db"));
    test::FakeTimerFactory timers;
    // The journal does not exist yet: the watcher picks it up when it appears.
    StoreChangeWatcher watcher(path, timers);
    QSignalSpy changed(&watcher, &StoreChangeWatcher::changed);
    QSignalSpy own(&watcher, &StoreChangeWatcher::ownChanged);

    db::AppDatabase store(path);
    repo::Repository repository(store);
    const db::TaskList list = test::await(repository.createList(QStringLiteral("Errands")));
    test::await(repository.createTask(list.id, QStringLiteral("Stamps")));
    ASSERT_TRUE(test::waitUntil([&] { return timers.activeCount() == 1; })) << "the writes were noticed";
    EXPECT_EQ(changed.size(), 0) << "not before the pause";
    // Each poll moves the clock by a whole pause, so a notice that arrives late and starts the
    // pause again does not leave the test stuck.
    ASSERT_TRUE(test::waitUntil([&] {
        timers.advance(StoreChangeWatcher::quietDelay);
        return changed.size() > 0;
    }));
    // A notice still queued would start another timer here, and the extra pause would let it fire
    // and raise the count to 2.
    test::drainEvents();
    timers.advance(StoreChangeWatcher::quietDelay);
    EXPECT_EQ(changed.size(), 1) << "the burst is told once";

    // The program's own writing is not told as a change, only as its own.
    EXPECT_EQ(own.size(), 0);
    // Holds for one told burst: Bread raises only the own count, and Milk, written with no further
    // call, counts as a change again.
    watcher.skipOwnWrites();
    test::await(repository.createTask(list.id, QStringLiteral("Bread")));
    ASSERT_TRUE(test::waitUntil([&] { return timers.activeCount() == 1; }));
    timers.advance(StoreChangeWatcher::quietDelay);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(own.size(), 1);

    test::await(repository.createTask(list.id, QStringLiteral("Milk")));
    EXPECT_TRUE(test::waitUntil([&] {
        timers.advance(StoreChangeWatcher::quietDelay);
        return changed.size() == 2;
    })) << "the next writing is told again";
}

TEST(StoreChangeWatcherTest, WithoutTimersAWriteIsToldAtTheNextTurnsOfTheEventLoop)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavrik.db"));
    StoreChangeWatcher watcher(path);
    QSignalSpy changed(&watcher, &StoreChangeWatcher::changed);
    db::AppDatabase store(path);
    test::await(store.setValue(QStringLiteral("k"), QStringLiteral("v")));
    // With no pause to gather notices, one write may be told several times, so the count is not
    // pinned to 1.
    EXPECT_TRUE(test::waitUntil([&] { return changed.size() > 0; }));
}

TEST(ChangedElsewhereTest, OnlyCommitsOfAnotherConnectionCountAndEachIsToldOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavrik.db"));
    AppDatabase mine(path);
    AppDatabase theirs(path);
    // Nothing has been asked of the first store yet, so this commit is already in the file when it
    // opens.
    test::await(theirs.setValue(QStringLiteral("before"), QStringLiteral("1")));
    EXPECT_FALSE(test::await(mine.changedElsewhere())) << "what was there at opening is no change";

    test::await(mine.setValue(QStringLiteral("mine"), QStringLiteral("1")));
    EXPECT_FALSE(test::await(mine.changedElsewhere()));

    test::await(theirs.setValue(QStringLiteral("theirs"), QStringLiteral("1")));
    EXPECT_TRUE(test::await(mine.changedElsewhere()));
    EXPECT_FALSE(test::await(mine.changedElsewhere()));
}

TEST(ChangedElsewhereTest, ALookHeardAmidAnotherConnectionsCommitAnswersOnceTheCommitShows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tavrik.db"));
    test::HeldCommitVfs vfs;
    AppDatabase mine(path);
    // Creates the tables too, which the plain connection below does not do for itself.
    test::await(mine.setValue(QStringLiteral("before"), QStringLiteral("1")));
    // Another program's connection, whose commit the test holds between its journal and its showing.
    sql::Database theirs([path] {
        auto connection =
            sql::Connection::open(path, AppDatabase::defaultBusyTimeout, test::HeldCommitVfs::name);
        // In write-ahead mode FULL syncs the journal at each commit, before the commit becomes
        // visible to others. NORMAL leaves that step out.
        connection->exec(QStringLiteral("PRAGMA synchronous = FULL"));
        return connection;
    });
    // An empty job gets the opening over with, so that the next commit, the one held, is the write
    // below.
    test::await(theirs.run([](sql::Connection&) {}));

    vfs.holdNextCommit();
    // Not awaited until after the release: the job is stuck inside its commit, and waiting for it
    // here would never end.
    const QFuture<void> writing = theirs.run([](sql::Connection& db) {
        AppDatabase::setValue(db, QStringLiteral("before"), QStringLiteral("2"));
    });
    ASSERT_TRUE(vfs.waitUntilHeld());
    // As the watcher looks once the journal has been written.
    const QFuture<bool> look = mine.changedElsewhere();
    // The wait is meant to run out: an early false would lose the change, since the notice for it
    // has already come.
    EXPECT_FALSE(test::waitUntil([&] { return look.isFinished(); }, 100))
        << "no answer while the commit is under way";
    vfs.release();
    test::await(writing);
    EXPECT_TRUE(test::await(look)) << "the commit heard of is told";
    EXPECT_FALSE(test::await(mine.changedElsewhere()));
}

} // namespace
} // namespace tavrik::db

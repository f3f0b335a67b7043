/*
 * Drives a watcher over a real store file and checks that a burst of writes gives one changed
 * signal after a quiet pause, while the program's own writes give ownChanged instead. File notices
 * arrive through the real event loop but the pause runs on fake timers, so each step first polls
 * for a notice and then moves the clock by hand. One watcher and two running signal counts serve
 * the whole test, so every expectation builds on the steps before it.
 */
#include "async.h"
#include "fake_timers.h"

#include "data/db/app_database.h"
#include "data/repository/repository.h"
#include "overlay/store_change_watcher.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace tavrik::overlay {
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
    // One active timer means the pause has begun; the fake clock has not moved, so nothing may
    // have been told yet.
    ASSERT_TRUE(test::waitUntil([&] { return timers.activeCount() == 1; })) << "the writes were noticed";
    EXPECT_EQ(changed.size(), 0) << "not before the pause";
    // The clock is advanced on every poll, because a file notice that arrives late can start the
    // pause again after a single advance.
    ASSERT_TRUE(test::waitUntil([&] {
        timers.advance(StoreChangeWatcher::quietDelay);
        return changed.size() > 0;
    }));
    // Gives a straggling notice the chance to start and finish another pause, which would raise
    // the count to two.
    test::drainEvents();
    timers.advance(StoreChangeWatcher::quietDelay);
    EXPECT_EQ(changed.size(), 1) << "the burst is told once";

    // The program's own writing is not told as a change, only as its own.
    EXPECT_EQ(own.size(), 0);
    // Has to precede the write it covers. The later "Milk" write, made without this call, counts
    // as a change again.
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

} // namespace
} // namespace tavrik::overlay

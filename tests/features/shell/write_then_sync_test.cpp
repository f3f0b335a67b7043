/*
 * Checks a write path that runs a repository operation, then schedules a sync, then refreshes, and
 * hands the operation's result back as a future. The fixture replaces the three callbacks with
 * ones that log their names, so order and omissions can be read from one list. The last test
 * connects the path to a real sync service on a fake clock to show that closely spaced writes
 * share one sync.
 */
#include "core/providers/write_then_sync.h"

#include "../../data/sync/fake_sync_endpoint.h"
#include "async.h"
#include "data/repository/repository.h"
#include "data/sync/sync_service.h"
#include "fake_timers.h"
#include "temp_store.h"

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

// Builds a future that has already finished with an exception, standing for an operation that
// fails asynchronously. The exception has to be set before finish(), since a finished promise
// accepts no more results.
template <class T>
QFuture<T> failed()
{
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error("disk full")));
    promise.finish();
    return promise.future();
}

class WriteThenSyncTest : public ::testing::Test {
protected:
    test::TempStore store;
    repo::Repository repository{store.db()};
    std::vector<QString> steps;
    QObject context;
    // Declared last because its callbacks use the members above, so it is built after them and
    // destroyed before them. "operation" is logged when the path asks for the repository, which is
    // before the operation's own body runs.
    WriteThenSync path{[this]() -> repo::Repository& {
                           steps.push_back(QStringLiteral("operation"));
                           return repository;
                       },
                       [this] { steps.push_back(QStringLiteral("schedule")); },
                       [this] { steps.push_back(QStringLiteral("refresh")); }, &context};
};

TEST_F(WriteThenSyncTest, OperationThenSyncThenRefreshAndTheResultReturned)
{
    const auto list =
        test::await(path.write([](repo::Repository& r) { return r.createList(QStringLiteral("Errands")); }));
    EXPECT_EQ(list.name, u"Errands");
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("operation"), QStringLiteral("schedule"),
                                           QStringLiteral("refresh")}));
    // Cleared so that the count below covers the delete alone.
    steps.clear();
    test::await(path.write([&](repo::Repository& r) { return r.deleteList(list.id); }));
    EXPECT_EQ(steps.size(), 3u);
}

TEST_F(WriteThenSyncTest, FailedOperationSkipsSyncAndRefresh)
{
    auto result = path.write([](repo::Repository&) { return failed<int>(); });
    test::waitUntil([&] { return result.isFinished(); });
    EXPECT_THROW(result.result(), std::runtime_error);
    // This operation throws before it returns any future. The path must turn that into a failed
    // future too, so the caller has one way to learn of a failure.
    auto thrown = path.write([](repo::Repository&) -> QFuture<void> { throw std::runtime_error("no row"); });
    test::waitUntil([&] { return thrown.isFinished(); });
    EXPECT_THROW(thrown.waitForFinished(), std::runtime_error);
    // One entry for each of the two writes: the repository was fetched both times, but neither
    // "schedule" nor "refresh" followed.
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("operation"), QStringLiteral("operation")}));
}

TEST(WriteThenSyncDebounce, ThreeWritesHalfASecondApartGiveOneSyncTwoSecondsAfterTheLast)
{
    test::TempStore store;
    test::FakeTimerFactory timers;
    test::FakeSyncEndpoint endpoint;
    sync::SyncService service(store.db(), endpoint, timers);
    repo::Repository repository(store.db());
    QObject context;
    int refreshes = 0;
    WriteThenSync path([&]() -> repo::Repository& { return repository; }, [&] { service.schedule(); },
                       [&] { ++refreshes; }, &context);

    for (int i = 0; i < 3; ++i) {
        test::await(
            path.write([i](repo::Repository& r) { return r.createList(QStringLiteral("L%1").arg(i)); }));
        timers.advance(std::chrono::milliseconds(500));
    }
    EXPECT_EQ(refreshes, 3);
    // The writes happen at 0, 500 and 1000 ms and the loop leaves the clock at 1500. This step
    // brings it to 2999, past two seconds after the first and second writes, so an empty push list
    // proves that later writes restart the delay. The next millisecond reaches 3000.
    timers.advance(std::chrono::milliseconds(1499));
    test::drainEvents();
    EXPECT_TRUE(endpoint.pushed.empty());
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(test::waitUntil([&] { return !endpoint.pulledSince.empty(); }));
    test::await(service.sync());
    EXPECT_EQ(endpoint.pushed.size(), 1u);
}

} // namespace
} // namespace tavrik::ui

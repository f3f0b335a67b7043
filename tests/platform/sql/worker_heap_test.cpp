#include "async.h"
#include "temp_store.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tavrik;

namespace {

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}

} // namespace

// A job that reads a large result frees the many small pieces it was read through, among pieces it
// keeps; once the worker is idle that room goes back to the system instead of staying with the process.
TEST(WorkerHeap, RoomFreedByALargeJobIsGivenBackOnceTheWorkerIsIdle)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP()
        << "AddressSanitizer's allocator holds freed memory in its quarantine, not the C library's heap";
#endif
    test::TempStore store;
    const auto kept = std::make_shared<std::vector<std::unique_ptr<char[]>>>();
    const qint64 before = residentKilobytes();
    test::await(store->run([kept](sql::Connection&) {
        std::vector<std::unique_ptr<char[]>> freed;
        for (int i = 0; i < 96 * 1024; ++i) {
            freed.push_back(std::make_unique<char[]>(1000));
            std::fill_n(freed.back().get(), 1000, char(i));
            // A piece kept now and then leaves no long free run at the heap's end to shrink it by.
            if (i % 64 == 0)
                kept->push_back(std::make_unique<char[]>(16));
        }
    }));
    // The room is looked at once the worker is idle, no more than once a second.
    EXPECT_TRUE(test::waitUntil([&] { return residentKilobytes() - before < 32 * 1024; }, 5000))
        << "of about 96 MB freed, " << (residentKilobytes() - before) / 1024 << " MB still held";
}

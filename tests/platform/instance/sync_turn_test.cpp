/*
 * Checks which of several programs over one profile may sync, with two lock files: the main
 * window's and the one for the turn. Asking isMine also tries to take the turn, so the order of
 * the calls decides who gets it. The first two tests play the programs as objects in one process,
 * and the last forks a real one to kill it.
 */
#include "platform/instance/sync_turn.h"

#include "platform/instance/single_instance.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrik::instance {
namespace {

class SyncTurnTest : public ::testing::Test {
protected:
    QTemporaryDir runtime;
    QTemporaryDir profile;
    const QString mainLock = instanceLockPath(profile.path());
    const QString syncLock = syncLockPath(profile.path());
};

TEST_F(SyncTurnTest, OfSeveralProgramsTheFirstToSyncKeepsTheTurnUntilItEnds)
{
    // Held by pointer so that its turn can end in mid-test while the others live on.
    auto first = std::make_unique<SyncTurn>(mainLock, syncLock);
    SyncTurn second(mainLock, syncLock);
    SyncTurn third(mainLock, syncLock);
    EXPECT_TRUE(first->isMine());
    EXPECT_FALSE(second.isMine());
    EXPECT_FALSE(third.isMine());
    EXPECT_TRUE(first->isMine()) << "asked again, it keeps the turn";

    first.reset();
    EXPECT_TRUE(second.isMine()) << "the next one to sync takes the turn over";
    EXPECT_FALSE(third.isMine());
}

TEST_F(SyncTurnTest, WhileTheMainWindowRunsNoOtherProgramHasTheTurn)
{
    SyncTurn bubble(mainLock, syncLock);
    ASSERT_TRUE(bubble.isMine());
    {
        SingleInstance mainWindow(instanceSocketPath(profile.path(), runtime.path()), mainLock);
        ASSERT_EQ(mainWindow.claim({}), SingleInstance::Claim::running);
        // A turn already won does not count while the main window's lock is held.
        EXPECT_FALSE(bubble.isMine());
        EXPECT_FALSE(SyncTurn(mainLock, syncLock).isMine());
    }
    EXPECT_TRUE(bubble.isMine()) << "the main window has ended";
}

TEST_F(SyncTurnTest, WhenTheProgramWithTheTurnIsKilledTheNextOneTakesIt)
{
    // Encoded before the fork, because the child must not allocate.
    const QByteArray path = QFile::encodeName(syncLock);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Only system calls in this copy of the test, which has none of its other threads: the lock taken
        // as a turn takes it, then held until the end.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // The byte is sent only once the lock is held, so the parent cannot ask too early.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::write(ready[1], "h", 1) == 1)
            ::pause();
        ::_exit(1);
    }
    ::close(ready[1]);
    char taken = 0;
    // A child that fails exits and closes the last write end, so the read returns 0 instead of
    // waiting forever.
    const bool held = ::read(ready[0], &taken, 1) == 1;
    ::close(ready[0]);
    SyncTurn next(mainLock, syncLock);
    // Kept and checked after the kill, since a failed assertion here would leave the child paused.
    const bool mineWhileHeld = next.isMine();
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_TRUE(held);
    EXPECT_FALSE(mineWhileHeld);
    EXPECT_TRUE(next.isMine());
}

} // namespace
} // namespace tavrik::instance

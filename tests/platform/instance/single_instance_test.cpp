#include "platform/instance/single_instance.h"

#include "async.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace tavrik::instance {
namespace {

using namespace std::chrono_literals;
using Claim = SingleInstance::Claim;

mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    // A second start blocks until the running one has taken its arguments, and the running one answers
    // on this thread's event loop: the second runs on a thread of its own.
    QFuture<Claim> startElsewhere(const QStringList& arguments, std::chrono::milliseconds timeout = 5s)
    {
        return QtConcurrent::run([path = socketPath, lock = lockPath, arguments, timeout] {
            SingleInstance later(path, lock, timeout);
            return later.claim(arguments);
        });
    }
    template <class T>
    T finished(QFuture<T> future)
    {
        EXPECT_TRUE(test::waitUntil([&] { return future.isFinished(); }, 10000));
        return future.result();
    }

    QTemporaryDir runtime;
    QTemporaryDir profile;
    const QString socketPath = instanceSocketPath(profile.path(), runtime.path());
    const QString lockPath = instanceLockPath(profile.path());
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsArgumentsToTheRunningOne)
{
    SingleInstance running(socketPath, lockPath);
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);
    ASSERT_EQ(running.claim({QStringLiteral("--first")}), Claim::running);

    const QStringList arguments{QStringLiteral("--open"), QStringLiteral("/tmp/ب c.md"), QString(),
                                QString(70000, u'x')};
    EXPECT_EQ(finished(startElsewhere(arguments)), Claim::handedOver);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toStringList(), arguments);

    EXPECT_EQ(finished(startElsewhere({})), Claim::handedOver);
    ASSERT_EQ(received.size(), 2);
    EXPECT_TRUE(received[1][0].toStringList().isEmpty());
}

TEST_F(SingleInstanceTest, AStartWithAnotherRuntimeFolderFindsTheRunningOneBesideTheStore)
{
    EXPECT_FALSE(SingleInstance::isHeld(lockPath));
    SingleInstance running(socketPath, lockPath);
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);
    ASSERT_EQ(running.claim({}), Claim::running);
    EXPECT_EQ(QFileInfo(lockPath).absolutePath(), QFileInfo(profile.path()).absoluteFilePath());
    EXPECT_TRUE(SingleInstance::isHeld(lockPath));

    QTemporaryDir otherRuntime;
    const QFuture<Claim> later =
        QtConcurrent::run([this, otherSocket = instanceSocketPath(profile.path(), otherRuntime.path())] {
            SingleInstance second(otherSocket, lockPath);
            return second.claim({QStringLiteral("--text"), QStringLiteral("hello")});
        });
    EXPECT_EQ(finished(later), Claim::handedOver);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toStringList(),
              (QStringList{QStringLiteral("--text"), QStringLiteral("hello")}));
}

TEST_F(SingleInstanceTest, TheNextStartRunsOnceTheRunningOneHasEndedEvenOverAStaleSocket)
{
    {
        SingleInstance ended(socketPath, lockPath);
        ASSERT_EQ(ended.claim({}), Claim::running);
    }
    // The socket file of a run that was killed: bound, never removed, nobody listening.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    EXPECT_FALSE(SingleInstance::isHeld(lockPath));
    SingleInstance next(socketPath, lockPath);
    QSignalSpy received(&next, &SingleInstance::argumentsReceived);
    ASSERT_EQ(next.claim({}), Claim::running);
    EXPECT_EQ(finished(startElsewhere({QStringLiteral("again")})), Claim::handedOver);
    EXPECT_EQ(received.size(), 1);
}

TEST_F(SingleInstanceTest, ARunningOneThatNeverAnswersIsReportedNotJoined)
{
    // The lock is held, as by a program that hangs before it listens.
    const int held = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(SingleInstance::isHeld(lockPath));
    SingleInstance later(socketPath, lockPath, 200ms);
    EXPECT_THROW(later.claim({}), InstanceError);
    ::close(held);
}

TEST_F(SingleInstanceTest, OversizedMessagesAreRefusedAndTheRunningOneGoesOn)
{
    SingleInstance running(socketPath, lockPath);
    QSignalSpy received(&running, &SingleInstance::argumentsReceived);
    ASSERT_EQ(running.claim({}), Claim::running);
    QLocalSocket rogue;
    rogue.connectToServer(socketPath);
    ASSERT_TRUE(rogue.waitForConnected(1000));
    rogue.write(QByteArray::fromHex("7fffffff") + QByteArray(16, 'x'));
    ASSERT_TRUE(test::waitUntil([&] { return rogue.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(received.size(), 0);
    EXPECT_EQ(finished(startElsewhere({QStringLiteral("fine")})), Claim::handedOver);
    EXPECT_EQ(received.size(), 1);
}

TEST_F(SingleInstanceTest, TheSocketLivesInAFolderOnlyItsUserMayEnter)
{
    const QString folder = QFileInfo(socketPath).absolutePath();
    EXPECT_EQ(folder, QDir(runtime.path()).filePath(QStringLiteral("tavrik")));
    EXPECT_EQ(modeOf(folder), 0700u);
    SingleInstance running(socketPath, lockPath);
    ASSERT_EQ(running.claim({}), Claim::running);
    EXPECT_EQ(modeOf(lockPath), 0600u);

    // Another profile folder has a socket of its own; the same folder named otherwise has the same one.
    QTemporaryDir other;
    EXPECT_NE(instanceSocketPath(other.path(), runtime.path()), socketPath);
    EXPECT_EQ(instanceSocketPath(profile.path() + QStringLiteral("/./"), runtime.path()), socketPath);

    // The socket admits its owner alone: others may list the folder, but not write in it.
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_NO_THROW(privateSocketFolder(runtime.path()));
    ::chmod(QFile::encodeName(folder).constData(), 01777);
    EXPECT_THROW(privateSocketFolder(runtime.path()), InstanceError);
    EXPECT_EQ(modeOf(folder), 01777u) << "a folder's mode is never changed";
}

// A link planted in the place of the socket's folder, of the runtime folder (under the temporary folder
// when there is no runtime folder) or of the profile folder whose lock is written: refused, and nothing
// is made or changed where it leads.
TEST_F(SingleInstanceTest, AFolderThatIsALinkIsRefused)
{
    QTemporaryDir elsewhere;
    QTemporaryDir planted;
    const QString link = QDir(planted.path()).filePath(QStringLiteral("tavrik"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755), 0);
    EXPECT_THROW(privateSocketFolder(planted.path()), InstanceError);
    EXPECT_THROW(privateSocketFolder(link), InstanceError);
    EXPECT_THROW(instanceLockPath(link), InstanceError);
    EXPECT_THROW(instanceSocketPath(link, runtime.path()), InstanceError);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_EQ(modeOf(elsewhere.path()), 0755u);
}

} // namespace
} // namespace tavrik::instance

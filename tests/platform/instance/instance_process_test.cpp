/*
 * Starts the built program as two real processes and checks how the second behaves while the first
 * still runs. The fixture prepares one environment, which each start copies into its process, so a
 * test may change it between the two starts. A test waits for a sign that the first is up, a
 * socket or a held lock, before it starts the second. Then it checks the second's exit and what
 * the first printed.
 */
#include "async.h"

#include "platform/instance/single_instance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using tavrik::instance::SingleInstance;

// The built program, started as a user would start it twice, over a profile and a runtime folder of
// the test's own.
class ProgramStartedTwice : public ::testing::Test {
protected:
    ProgramStartedTwice()
    {
        QDir(home.path()).mkpath(QStringLiteral("run"));
        // A folder made by mkpath gets the mode the umask leaves, while a runtime folder has to be
        // its owner's alone.
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No desktop services: the program must get as far as its event loop without them.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent"));
    }
    ~ProgramStartedTwice() override
    {
        // The tests expect the first program to be running still at their end, so it is killed
        // here, before the members and the temporary folder go.
        for (QProcess* process : {&first, &second}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QString runtime() const { return home.filePath(QStringLiteral("run")); }
    // Both output channels are merged, so one readAll sees messages from either. A failed
    // assertion here leaves only this function, and the calling test goes on.
    void start(QProcess& process, const QStringList& arguments)
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(TAVRIK_APP), arguments);
        ASSERT_TRUE(process.waitForStarted(5000)) << process.errorString().toStdString();
    }
    bool listening() const
    {
        // Sockets are listed only under QDir::System. Of the names found, "instance-1" would count
        // and "instance-1.lock" would not.
        const QStringList sockets = QDir(QDir(runtime()).filePath(QStringLiteral("tavrik")))
                                        .entryList({QStringLiteral("instance-*")}, QDir::System);
        return std::any_of(sockets.begin(), sockets.end(),
                           [](const QString& name) { return !name.endsWith(QStringLiteral(".lock")); });
    }

    void expectTheFirstToHearTheHandOver()
    {
        QByteArray output;
        EXPECT_TRUE(tavrik::test::waitUntil(
            [&] {
                // Each readAll drains the process, so the pieces are gathered: the line may arrive
                // split over two reads. It names the arguments both callers give to the second
                // start.
                output += first.readAll();
                return output.contains("instance: another start handed over: --open notes.md");
            },
            10000))
            << output.toStdString();
    }

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess first;
    QProcess second;
};

TEST_F(ProgramStartedTwice, TheSecondHandsItsArgumentsToTheFirstAndEnds)
{
    start(first, {});
    // Without this wait the second could win the race and become the running one.
    ASSERT_TRUE(tavrik::test::waitUntil([&] { return listening(); }, 20000)) << first.readAll().toStdString();

    start(second, {QStringLiteral("--open"), QStringLiteral("notes.md")});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();

    expectTheFirstToHearTheHandOver();
    EXPECT_EQ(first.state(), QProcess::Running) << "the first one runs on";
}

TEST_F(ProgramStartedTwice, ASecondWithAnotherRuntimeFolderStillMeetsTheFirstOverTheSameStore)
{
    start(first, {});
    ASSERT_TRUE(tavrik::test::waitUntil([&] { return listening(); }, 20000)) << first.readAll().toStdString();

    QDir(home.path()).mkpath(QStringLiteral("run2"));
    const QString otherRuntime = home.filePath(QStringLiteral("run2"));
    QFile::setPermissions(otherRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The first keeps the environment it was started with. Only the second sees the new folder,
    // and its data folder stays the same.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime);
    start(second, {QStringLiteral("--open"), QStringLiteral("notes.md")});
    ASSERT_TRUE(second.waitForFinished(20000)) << "the second runs beside the first";
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();

    expectTheFirstToHearTheHandOver();
}

TEST_F(ProgramStartedTwice, ASecondFloatingBubbleOfTheProfileEndsAndLeavesTheFirstFloating)
{
    const QString bubbleLock = home.filePath(QStringLiteral("data/Tavrik/Tavrik/bubble.lock"));
    const QStringList asBubble{QStringLiteral("--floating-bubble")};
    start(first, asBubble);
    // The bubble's sign of being up is its lock in the data folder, not a socket.
    ASSERT_TRUE(tavrik::test::waitUntil([&] { return SingleInstance::isHeld(bubbleLock); }, 20000))
        << first.readAll().toStdString();

    start(second, asBubble);
    ASSERT_TRUE(second.waitForFinished(20000)) << "the second bubble runs beside the first";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().contains("floating bubble: the profile's bubble already runs"));
    EXPECT_EQ(first.state(), QProcess::Running) << "the first one floats on";
}

} // namespace

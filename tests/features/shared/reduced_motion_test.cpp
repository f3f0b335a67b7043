#include "features/shared/reduced_motion.h"

#include "async.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace tavrik::ui {
namespace {

// A stand-in for gsettings first on the PATH: "get" answers at once, "monitor" waits for good, as the
// real one does while nothing changes.
class FakeGsettings {
public:
    FakeGsettings()
        : m_path(qgetenv("PATH"))
    {
        QFile script(m_dir.filePath(QStringLiteral("gsettings")));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n[ \"$1\" = get ] && { echo true; exit 0; }\nexec sleep 300\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~FakeGsettings() { qputenv("PATH", m_path); }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// The state letter of a process, or nothing once it has gone (a zombie counts as gone).
std::optional<char> stateOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    const char state = afterName >= 0 && line.size() > afterName + 2 ? line[afterName + 2] : 'Z';
    return state == 'Z' || state == 'X' ? std::nullopt : std::optional<char>(state);
}

// The monitor that this process started: its child that runs sleep.
std::optional<pid_t> monitorOfThisProcess()
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype afterName = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(afterName + 2).split(' ');
        if (line.contains("(sleep)") && fields.size() > 1 && fields[1].toInt() == ::getpid() && stateOf(pid))
            return pid;
    }
    return std::nullopt;
}

QString monitorPidFile(pid_t testProcess)
{
    return QDir::temp().filePath(QStringLiteral("tavrik-monitor-of-%1.pid").arg(testProcess));
}

TEST(GnomeReducedMotion, TheMonitorEndsWithItsOwner)
{
    FakeGsettings gsettings;
    auto owner = std::make_unique<GnomeReducedMotion>();
    std::optional<pid_t> monitor;
    ASSERT_TRUE(test::waitUntil([&] { return (monitor = monitorOfThisProcess()).has_value(); }));
    owner.reset();
    EXPECT_FALSE(stateOf(*monitor).has_value());
}

TEST(GnomeReducedMotion, TheMonitorEndsWithAProgramThatEndsWithoutCleaningUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FakeGsettings gsettings;
    // The statement runs in a child process that ends at once, running no destructor, as a killed
    // program does; it leaves its monitor's id where this process finds it.
    EXPECT_EXIT(
        {
            new GnomeReducedMotion;
            std::optional<pid_t> monitor;
            while (!(monitor = monitorOfThisProcess()))
                ::usleep(10000);
            QFile file(monitorPidFile(::getppid()));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray::number(*monitor));
            file.close();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    QFile file(monitorPidFile(::getpid()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t monitor = file.readAll().toInt();
    file.remove();
    ASSERT_GT(monitor, 0);
    EXPECT_TRUE(test::waitUntil([&] { return !stateOf(monitor).has_value(); }));
    if (stateOf(monitor))
        ::kill(monitor, SIGKILL);
}

} // namespace
} // namespace tavrik::ui

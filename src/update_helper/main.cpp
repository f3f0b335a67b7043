// Replaces the program folder with an unpacked update once the program has ended, then starts the
// program again. Started by the program itself from the update's work folder:
//   tavrik-update-helper <program's process id> <new folder> <program folder> <program file>

#include "data/update/folder_copy.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <sys/types.h>

namespace {

bool isRunning(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5) {
        std::fputs("usage: tavrik-update-helper PID NEW_FOLDER PROGRAM_FOLDER PROGRAM\n", stderr);
        return 2;
    }
    bool ok = false;
    const pid_t pid = static_cast<pid_t>(arguments[1].toLongLong(&ok));
    if (!ok || pid <= 0)
        return 2;
    // A program that never ends keeps its folder as it is.
    QDeadlineTimer patience(std::chrono::minutes(10));
    while (isRunning(pid)) {
        if (patience.hasExpired())
            return 1;
        QThread::msleep(100);
    }
    try {
        tavrik::update::copyFolderOver(arguments[2], arguments[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return QProcess::startDetached(arguments[4], {}, arguments[3]) ? 0 : 1;
}

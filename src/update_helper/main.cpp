// Installs an unpacked update over the program folder once the program has ended, then starts the
// program again: the new one, or the old one kept as it was, told why the update failed. Started by
// the program itself from the update's private work folder, which it removes when done:
//   tavrik-update-helper <program's process id> <new folder> <program folder> <program file> <work folder>
//                        <the user's cache folder, which holds the work folder>

#include "data/update/folder_copy.h"
#include "data/update/update_failure.h"
#include "platform/own_folder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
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

bool startProgram(const QString& program, const QString& folder, const QString& failure)
{
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(folder);
    if (!failure.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(tavrik::update::updateFailureVariable), failure);
        process.setProcessEnvironment(environment);
    }
    return process.startDetached();
}

} // namespace

int main(int argc, char** argv)
{
    // A file-size limit then fails the write, which is undone, instead of ending the helper mid-way.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 7) {
        std::fputs(
            "usage: tavrik-update-helper PID NEW_FOLDER PROGRAM_FOLDER PROGRAM WORK_FOLDER CACHE_FOLDER\n",
            stderr);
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
    QString failure;
    try {
        // Checked from the cache folder down and copied through the folder held since that check, so no
        // other user can swap in a folder of theirs between the two.
        const tavrik::HeldFolder source = tavrik::openOwnFolderWithin(
            arguments[6], arguments[2], tavrik::OthersMay::list, tavrik::MakeMissing::no);
        tavrik::update::copyFolderOver(source.path(), arguments[3]);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        std::fprintf(stderr, "%s\n", error.what());
    }
    QDir(arguments[5]).removeRecursively();
    return startProgram(arguments[4], arguments[3], failure) && failure.isEmpty() ? 0 : 1;
}

#include "platform/process/end_with_parent.h"

#include <QProcess>

#include <sys/prctl.h>

#include <csignal>
#include <unistd.h>

namespace tavrik::process {

void endWithParent(QProcess& process)
{
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only calls that are safe there.
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // This process may have ended before the line above took effect.
        if (::getppid() != parent)
            ::_exit(1);
    });
}

} // namespace tavrik::process

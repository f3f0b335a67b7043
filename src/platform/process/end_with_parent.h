#pragma once

class QProcess;

namespace tavrik::process {

// The program that the process is about to start gets SIGTERM as soon as this process ends, however
// it ends (a crash, a kill, an exit that runs no destructor), so that a helper that never exits by
// itself, such as a monitor, is not left running. Set before start().
void endWithParent(QProcess& process);

} // namespace tavrik::process

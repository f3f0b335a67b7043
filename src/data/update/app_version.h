#pragma once

#include <QString>

namespace tavrik::update {

// The running program's display version and build number, fixed when it was built.
QString runningVersion();
// The build number as an integer; 0 when the build's setting is not one.
qint64 runningBuild();
// The version and, in brackets, the build number: "0.1.0 (7)"; "" when the version is unknown.
QString runningVersionText();

} // namespace tavrik::update

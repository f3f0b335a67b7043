#pragma once

#include <QtGlobal>

namespace tavrik::test {

// Work bounded by what it lays out ends long before this, even on a loaded machine: only a hang takes
// longer. How fast it is belongs in the benchmarks.
inline constexpr qint64 hangGuardMs = 30000;

} // namespace tavrik::test

#pragma once

#include "platform/clock.h"

#include <QFuture>
#include <QObject>
#include <QStringList>

#include <functional>

namespace tavrik::repo {
class Repository;
}

namespace tavrik::ui {

// The three sample tasks, in the interface language, added to the end of the active space's main list
// for today; nothing without a main list. Then a sync in 500 ms; no "refresh" goes to other windows.
QFuture<void> createSampleTasks(repo::Repository& repository, const Clock& clock, const QStringList& titles,
                                std::function<void()> scheduleSync, QObject* context);

} // namespace tavrik::ui

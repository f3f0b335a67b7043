#pragma once

#include "data/update/app_update.h"

#include <QFuture>
#include <QUrl>

#include <optional>

namespace tavrik::ui {

// Lets the check ask the server, and takes the reason of an update that failed just before this
// start; the program does at start. Until then, as in tests that build screens without meaning to
// ask, the check finds nothing.
void enableAppUpdateCheck();

// Why the update installed just before this start failed; none when it did not.
const std::optional<QString>& updateFailureAtStart();

// The process's one update check: the first call asks the server under the API base, every later
// call, from any window, gets that same answer.
QFuture<std::optional<update::AppUpdate>> appUpdateCheck(const QUrl& apiBase);

} // namespace tavrik::ui

#pragma once

#include "data/update/app_update.h"
#include "platform/timers.h"

#include <QFuture>
#include <QObject>
#include <QUrl>

#include <optional>

namespace tavrik::update {

// Asks the server's version record under the API base, without credentials, whether a build newer
// than the local one is out. Never fails: any error is logged with "update check: " and gives none.
QFuture<std::optional<AppUpdate>> checkForUpdate(const QUrl& apiBase, qint64 localBuild, QObject* context,
                                                 TimerFactory* timers = nullptr);

} // namespace tavrik::update

#pragma once

#include "data/update/app_update.h"
#include "data/update/update_installer.h"

#include <QFuture>
#include <QObject>
#include <QUrl>

#include <optional>

namespace tavrik::update {

// The running program's own updates, from its server.
struct UpdateService {
    // The newer build that the server under the API base announces, if any. Never fails.
    static QFuture<std::optional<AppUpdate>> check(const QUrl& apiBase, QObject* context);
    // Installs the update over the running program and ends it; fails with the reason otherwise.
    static QFuture<void> install(const AppUpdate& update, ProgressCallback progress, QObject* context);
    // Whether the system's package manager installed this copy, and so brings its updates.
    static bool isPackagedCopy();
};

} // namespace tavrik::update

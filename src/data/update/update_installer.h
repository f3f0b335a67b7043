#pragma once

#include "data/update/app_update.h"
#include "platform/timers.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>

namespace tavrik::update {

// The running program and what hands the new version over to it.
struct InstallPlace {
    // The running executable; its folder is the one replaced.
    QString programPath;
    // The helper that waits for the program to end, copies the new folder over and starts it again.
    QString helperPath;
    // The user's own folder in which each installation makes a private work folder of its own.
    QString workRoot;
    // The user's cache folder, which holds the work root: no folder from it down to what the helper
    // copies may be a link, another user's, or open to other users' writing.
    QString cacheFolder;
    // The process whose end the helper waits for.
    qint64 processId = 0;
    // Ends the program once the helper runs.
    std::function<void()> quit;

    static InstallPlace ofRunningProgram();
};

using ProgressCallback = std::function<void(double)>;

// Downloads the update's archive (https, or plain http on this computer) into a new private work
// folder as it arrives, checks its required SHA-256 digest, unpacks it there, starts the helper and
// quits. Progress gets the downloaded fraction while the server sends the total size. Fails with the
// reason as UpdateError (or the download's error); the program folder is untouched and the work
// folder removed then.
QFuture<void> installUpdate(const AppUpdate& update, const InstallPlace& place, ProgressCallback progress,
                            QObject* context, TimerFactory* timers = nullptr);

inline constexpr const char* helperFileName = "tavrik-update-helper";

} // namespace tavrik::update

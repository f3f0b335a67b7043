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
    // Where the "tavrik-update-" work folder is made.
    QString tempRoot;
    // The process whose end the helper waits for.
    qint64 processId = 0;
    // Ends the program once the helper runs.
    std::function<void()> quit;

    static InstallPlace ofRunningProgram();
};

using ProgressCallback = std::function<void(double)>;

// Downloads the update's archive (https, or plain http on this computer), checks its required SHA-256
// digest, unpacks it into the work folder, starts the helper and quits. Progress gets the downloaded
// fraction while the server sends the total size. Fails with the reason as UpdateError (or the
// download's error); the program folder is untouched then.
QFuture<void> installUpdate(const AppUpdate& update, const InstallPlace& place, ProgressCallback progress,
                            QObject* context, TimerFactory* timers = nullptr);

// The work folder of an update's build under the temporary root.
QString workFolderOf(const QString& tempRoot, qint64 build);

inline constexpr const char* helperFileName = "tavrik-update-helper";

} // namespace tavrik::update

/*
 * Binds the free update functions to the running program, filling in its build number, install
 * paths and folder.
 */
#include "data/update/update_service.h"

#include "data/update/app_version.h"
#include "data/update/program_folder.h"
#include "data/update/update_check.h"

#include <QCoreApplication>

namespace tavrik::update {

QFuture<std::optional<AppUpdate>> UpdateService::check(const QUrl& apiBase, QObject* context)
{
    return checkForUpdate(apiBase, runningBuild(), context);
}

QFuture<void> UpdateService::install(const AppUpdate& update, ProgressCallback progress, QObject* context)
{
    return installUpdate(update, InstallPlace::ofRunningProgram(), std::move(progress), context);
}

bool UpdateService::isPackagedCopy()
{
    // Unqualified, the name would find this member, which takes no argument.
    return update::isPackagedCopy(QCoreApplication::applicationDirPath());
}

} // namespace tavrik::update

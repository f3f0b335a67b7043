/*
 * Keeps the process-wide switch, the failure found at start and the single answer that all callers
 * of the check share. enableAppUpdateCheck must run before a call that is meant to reach the
 * server.
 */
#include "features/updates/app_update_check.h"

#include "data/update/update_failure.h"
#include "data/update/update_service.h"

#include <QCoreApplication>
#include <QFuture>

namespace tavrik::ui {

namespace {

bool s_enabled = false;
std::optional<QString> s_failureAtStart;

} // namespace

void enableAppUpdateCheck()
{
    s_enabled = true;
    s_failureAtStart = update::takeUpdateFailure();
}

const std::optional<QString>& updateFailureAtStart()
{
    return s_failureAtStart;
}

QFuture<std::optional<update::AppUpdate>> appUpdateCheck(const QUrl& apiBase)
{
    if (!s_enabled)
        return QtFuture::makeReadyFuture(std::optional<update::AppUpdate>());
    // Set by the first call made while enabled, whose apiBase then counts for all later ones. A
    // call made while disabled returns above and leaves it unset.
    static const QFuture<std::optional<update::AppUpdate>> answer =
        update::UpdateService::check(apiBase, QCoreApplication::instance());
    return answer;
}

} // namespace tavrik::ui

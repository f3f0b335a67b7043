/*
 * Reads the failure reason from the environment and unsets it, so a second call gives nothing.
 */
#include "data/update/update_failure.h"

#include <QtGlobal>

namespace tavrik::update {

std::optional<QString> takeUpdateFailure()
{
    if (!qEnvironmentVariableIsSet(updateFailureVariable))
        return std::nullopt;
    const QString reason = qEnvironmentVariable(updateFailureVariable);
    qunsetenv(updateFailureVariable);
    return reason;
}

} // namespace tavrik::update

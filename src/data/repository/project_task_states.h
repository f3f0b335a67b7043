#pragma once

#include "data/repository/repository_context.h"

namespace tavrik::repo {

// Replaces the stored project's task states (none: tick boxes) and nothing else, so that a change made
// meanwhile elsewhere stays; a project deleted meanwhile is left alone.
QFuture<void> setTaskStatuses(const std::shared_ptr<RepositoryContext>& context, const QString& projectId,
                              const std::optional<QString>& taskStatuses);

} // namespace tavrik::repo

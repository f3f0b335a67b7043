#pragma once

#include "data/repository/repository_core.h"

namespace tavrik::repo {

// The domain's one read and write path over the local store. Every write stamps one local time,
// writes its rows and queues its changes for sync in one transaction; every watch… operation is a
// live query that runs again when its tables change.
//
// Each area of the domain is a class of its own; Repository gathers them so that callers reach
// every operation by its own name (repository.createTask, repository.watchNotes, …).
class Repository : public RepositoryCore {
public:
    explicit Repository(db::AppDatabase& store, const Clock& clock = SystemClock::instance());
    explicit Repository(std::shared_ptr<RepositoryContext> context);

    const std::shared_ptr<RepositoryContext>& context() const { return m_context; }
};

} // namespace tavrik::repo

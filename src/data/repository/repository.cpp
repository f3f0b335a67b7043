/*
 * Builds the whole repository on a single shared context, so the parts use the same store, clock
 * and caches.
 */
#include "data/repository/repository.h"

namespace tavrik::repo {

Repository::Repository(db::AppDatabase& store, const Clock& clock)
    : Repository(std::make_shared<RepositoryContext>(store, clock))
{
}

// Bases are built before members, so the context is copied into each base first and moved only at
// the end.
Repository::Repository(std::shared_ptr<RepositoryContext> context)
    : RepositoryCore(context)
    , TaskOperations(context)
    , TodayReferences(context)
    , ListOperations(context)
    , ChecklistOperations(context)
    , TagOperations(context)
    , NoteOperations(context)
    , MediaOperations(context)
    , ProjectOperations(context)
    , ProjectTaskOperations(context)
    , m_context(std::move(context))
{
}

} // namespace tavrik::repo

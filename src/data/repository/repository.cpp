#include "data/repository/repository.h"

namespace tavrik::repo {

Repository::Repository(db::AppDatabase& store, const Clock& clock)
    : Repository(std::make_shared<RepositoryContext>(store, clock)) {}

Repository::Repository(std::shared_ptr<RepositoryContext> context)
    : RepositoryCore(context) {}

} // namespace tavrik::repo

#pragma once

#include "data/repository/checklist_operations.h"
#include "data/repository/list_operations.h"
#include "data/repository/media_operations.h"
#include "data/repository/note_operations.h"
#include "data/repository/project_operations.h"
#include "data/repository/project_task_operations.h"
#include "data/repository/repository_core.h"
#include "data/repository/tag_operations.h"
#include "data/repository/task_operations.h"
#include "data/repository/today_references.h"

namespace tavrik::repo {

// The domain's one read and write path over the local store. Every write stamps one local time,
// writes its rows and queues its changes for sync in one transaction; every watch… operation is a
// live query that runs again when its tables change.
//
// Each area of the domain is a class of its own, built over the same shared context; Repository
// gathers them so that callers reach every operation by its own name.
class Repository : public RepositoryCore,
                   public TaskOperations,
                   public TodayReferences,
                   public ListOperations,
                   public ChecklistOperations,
                   public TagOperations,
                   public NoteOperations,
                   public MediaOperations,
                   public ProjectOperations,
                   public ProjectTaskOperations {
public:
    explicit Repository(db::AppDatabase& store, const Clock& clock = SystemClock::instance());
    explicit Repository(std::shared_ptr<RepositoryContext> context);

    const std::shared_ptr<RepositoryContext>& context() const { return m_context; }

private:
    std::shared_ptr<RepositoryContext> m_context;
};

} // namespace tavrik::repo

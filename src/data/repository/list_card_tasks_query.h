#pragma once

#include "data/repository/task_digests.h"
#include "platform/sql/database.h"

namespace tavrik::repo {

// The first live tasks of each list, followed row by row: after a write that names its tasks, only the
// lists those tasks stand in now, or stood in among the first ones before, are read again.
class ListCardTasksQuery final : public sql::LiveQuery<std::vector<ListCardTasks>> {
public:
    ListCardTasksQuery(sql::Database* database, int firstCount);

private:
    bool followsRows() const override { return true; }
    void start() override;

    int m_firstCount;
};

} // namespace tavrik::repo

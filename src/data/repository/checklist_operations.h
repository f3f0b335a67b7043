#pragma once

#include "data/repository/repository_context.h"

namespace tavrik::repo {

// Checklist items and comments of tasks and project tasks. The rows keep only the parent's id; the
// payload names the parent's kind by its key.
class ChecklistOperations {
public:
    explicit ChecklistOperations(std::shared_ptr<RepositoryContext> context);

    QFuture<db::SubTask> createSubTask(const QString& parentId, const QString& title);
    QFuture<void> updateSubTask(const db::SubTask& subTask);
    QFuture<void> toggleSubTask(const db::SubTask& subTask);
    QFuture<void> deleteSubTask(const db::SubTask& subTask);
    std::unique_ptr<sql::LiveQuery<std::vector<db::SubTask>>> watchSubTasks(const QString& parentId);
    std::unique_ptr<sql::LiveQuery<std::vector<db::SubTask>>> watchAllSubTasks();
    QFuture<db::TaskComment> addComment(const QString& parentId, const QString& body,
                                        const QString& authorName);
    QFuture<void> deleteComment(const db::TaskComment& comment);
    // Oldest first.
    std::unique_ptr<sql::LiveQuery<std::vector<db::TaskComment>>> watchComments(const QString& parentId);

    // Inside a job.
    // "project_task" or "task": the live side wins when a task moved between the two tables.
    static QString parentFieldOf(sql::Connection& db, const QString& parentId);
    static Json subTaskData(sql::Connection& db, const db::SubTask& subTask);
    static void updateSubTask(RepositoryContext& context, sql::Connection& db, const db::SubTask& subTask);

private:
    std::shared_ptr<RepositoryContext> m_context;
};

} // namespace tavrik::repo

#pragma once

#include "data/repository/repository_context.h"

namespace tavrik::repo {

// The tasks of projects, the posts of a project's update feed, and a project's daily "Update — "
// item: a task in the main list of the project's space that every device derives by itself and that
// posting an update marks done.
class ProjectTaskOperations {
public:
    using ProjectTasks = std::vector<db::ProjectTask>;

    explicit ProjectTaskOperations(std::shared_ptr<RepositoryContext> context);

    QFuture<db::ProjectTask> createProjectTask(const QString& projectId, const QString& title);
    // Stores the project task as given; fails when it is no longer stored.
    QFuture<void> updateProjectTask(const db::ProjectTask& projectTask);
    // Flips done and open; with task states the task takes the last state, or the first when reopened.
    QFuture<void> toggleProjectTask(const db::ProjectTask& projectTask);
    // The last state means done; without task states every status leaves the task open.
    QFuture<void> setProjectTaskStatus(const db::ProjectTask& projectTask, const QString& status);
    // 0 none, 1 low, 2 medium, 3 high.
    QFuture<void> setProjectTaskPriority(const db::ProjectTask& projectTask, qint64 priority);
    // Soft deletion with its checklist and its open Today references.
    QFuture<void> deleteProjectTask(const db::ProjectTask& projectTask);
    // The project task becomes a task of the list with the same id, taking back what it had as a list task.
    QFuture<void> moveProjectTaskToList(const db::ProjectTask& projectTask, const db::TaskList& list);
    std::unique_ptr<sql::LiveQuery<ProjectTasks>> watchProjectTasks(const QString& projectId);
    std::unique_ptr<sql::LiveQuery<ProjectTasks>> watchAllProjectTasks();

    // mediaId is a voice recording, or none.
    QFuture<db::ProjectUpdate> postProjectUpdate(const db::Project& project, const QString& body,
                                                 const std::optional<QString>& mediaId = {});
    // The project's live updates, the latest first.
    std::unique_ptr<sql::LiveQuery<std::vector<db::ProjectUpdate>>>
    watchProjectUpdates(const QString& projectId);

    // The project's "Update — " item for that day, made or revived when needed; none when the
    // project is not ongoing, is deleted, or its space has no main list.
    QFuture<std::optional<db::Task>> ensureProjectItem(const db::Project& project, const QDateTime& today);

    // Inside a job.
    static std::optional<db::Task> ensureProjectItem(RepositoryContext& context, sql::Connection& db,
                                                     const db::Project& project, const QDateTime& today);
    // Soft-deletes the project's items locally, the open ones only unless includeDone; nothing is queued.
    static void retireProjectItems(RepositoryContext& context, sql::Connection& db, const QString& projectId,
                                   bool includeDone);
    static void updateProjectTask(RepositoryContext& context, sql::Connection& db,
                                  const db::ProjectTask& projectTask);
    static void deleteProjectTask(RepositoryContext& context, sql::Connection& db,
                                  const db::ProjectTask& projectTask);
    // The id of a project's item for a day: the same on every device.
    static QString projectItemId(const QString& projectId, const QDateTime& day);

private:
    std::shared_ptr<RepositoryContext> m_context;
};

} // namespace tavrik::repo

#pragma once

#include "data/repository/repository_context.h"

namespace tavrik::repo {

// Projects: creating, every change of status, pause, pin, space and task states, resuming paused
// projects whose pause has ended, deleting and ordering. An ongoing project has a daily "Update — "
// item in the main list of its space (see ProjectTaskOperations).
class ProjectOperations {
public:
    using Projects = std::vector<db::Project>;

    explicit ProjectOperations(std::shared_ptr<RepositoryContext> context);

    // The deadline is a day or none; a not-started project gets no "Update — " item yet.
    QFuture<db::Project> createProject(const QString& name, const std::optional<QDateTime>& deadline,
                                       const QString& description, bool notStarted);
    // Writes the project as given, then brings its "Update — " item for today (or the given day) in
    // line with its status. The pause end is kept only while the project is paused.
    QFuture<void> updateProject(const db::Project& project, const std::optional<QDateTime>& today = {});
    // Pauses the project until the day of date.
    QFuture<void> pauseProjectUntil(const db::Project& project, const QDateTime& date);
    // Sets every paused project whose pause ends on or before today back to ongoing; returns how many.
    QFuture<int> resumeDueProjects(const QDateTime& today);
    QFuture<void> deleteProject(const db::Project& project);
    // Positions 1 to n in the given order; unchanged and shared projects are left alone.
    QFuture<void> reorderProjects(const Projects& projects);

    // The project with that id, deleted or not.
    std::unique_ptr<sql::LiveQuery<std::optional<db::Project>>> watchProject(const QString& id);
    // The space's live projects: pinned first, then by position, then oldest first.
    std::unique_ptr<sql::LiveQuery<Projects>> watchProjects(const QString& space);

    // Inside a job.
    static void updateProject(RepositoryContext& context, sql::Connection& db, const db::Project& project,
                              const std::optional<QDateTime>& today);
    static int resumeDueProjects(RepositoryContext& context, sql::Connection& db, const QDateTime& today);

private:
    static Json projectData(const db::Project& project);

    std::shared_ptr<RepositoryContext> m_context;
};

} // namespace tavrik::repo

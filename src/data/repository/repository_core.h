#pragma once

#include "data/repository/repository_context.h"

namespace tavrik::repo {

// Spaces, main lists and the plain task reads that every other part builds on.
class RepositoryCore {
public:
    explicit RepositoryCore(std::shared_ptr<RepositoryContext> context);

    QFuture<QString> activeSpace();
    // The cache changes at once; the stored entry follows on the worker.
    QFuture<void> setActiveSpace(const QString& space);
    QFuture<std::optional<db::TaskList>> mainListFor(const QString& space);
    QFuture<std::optional<db::TaskList>> mainList();
    QFuture<std::vector<db::TaskList>> mainLists();
    std::unique_ptr<sql::LiveQuery<std::optional<db::TaskList>>> watchMainList(const QString& space);
    // The task with that id, deleted or not.
    QFuture<std::optional<db::Task>> getTask(const QString& id);
    QFuture<std::vector<db::Task>> allTasks();
    // The tasks that can arm a reminder, holding only what arming reads: id, title, done, and the
    // reminder and repeat fields. Open tasks with a reminder instant, and repeating templates with a
    // reminder time; the others arm nothing and are left out.
    QFuture<std::vector<db::Task>> reminderTasks();
    // Which of the given task ids name open tasks: live, and not done unless a repeating template.
    QFuture<QSet<QString>> openTaskIdsAmong(const QSet<QString>& ids);

    // Inside a job.
    static std::optional<db::TaskList> mainListFor(sql::Connection& db, const QString& space);
    static std::optional<db::TaskList> mainList(RepositoryContext& context, sql::Connection& db);
    static std::optional<db::Task> getTask(sql::Connection& db, const QString& id);

private:
    std::shared_ptr<RepositoryContext> m_context;
};

} // namespace tavrik::repo

#pragma once

#include "data/repository/repository_context.h"
#include "data/repository/task_digests.h"
#include "data/repository/task_records.h"

namespace tavrik::repo {

// The optional parts of a new task.
struct NewTask {
    QString type = QStringLiteral("text");
    QString transcript;
    std::optional<QString> mediaId;
    std::optional<QDateTime> scheduledDate;
};

// One task of a batch written together.
struct TaskDraft {
    QString title;
    NewTask options;
};

// Creating, changing, completing, moving, deleting and ordering the tasks of lists.
class TaskOperations {
public:
    explicit TaskOperations(std::shared_ptr<RepositoryContext> context);

    // Callers pass today as the scheduled date for tasks added to a main list.
    QFuture<db::Task> createTask(const QString& listId, const QString& title, const NewTask& options = {});
    // The tasks at the end of the list in the order given, in one transaction: all of them or none, so
    // that a batch tried again after a failure never holds a task twice.
    QFuture<std::vector<db::Task>> createTasks(const QString& listId, const std::vector<TaskDraft>& drafts);
    // Stores the whole row as given: for a copy just read, as imports and tests make.
    QFuture<void> updateTask(const db::Task& task);
    // Writes only these fields, onto the task as stored at the moment of writing; the copy stands in when
    // none is stored. Every write from a copy a screen holds changes the task this way.
    QFuture<void> updateTask(const db::Task& task, const db::Task::Changes& changes);
    // Flips the task from the state the copy shows.
    QFuture<void> toggleTask(const db::Task& task);
    QFuture<void> moveTask(const db::Task& task, const db::TaskList& list);
    // Takes a moved task back to the list it came from, as stored at the moment of writing: only while
    // that list is live and the task is still live in the list it was moved into.
    QFuture<void> moveTaskBack(const QString& taskId, const QString& movedInto, const QString& cameFrom);
    // Plans the task for that day and reopens it.
    QFuture<void> rescheduleTask(const db::Task& task, const QDateTime& date);
    QFuture<void> setPriority(const db::Task& task, qint64 priority);
    // Makes the task the only ongoing one; none clears the ongoing task.
    QFuture<void> setFocus(const std::optional<db::Task>& task);
    std::unique_ptr<sql::LiveQuery<std::optional<db::Task>>> watchFocus();
    // Soft deletion with the task's checklist and its open Today references.
    QFuture<void> deleteTask(const db::Task& task);
    QFuture<void> restoreTask(const db::Task& task);
    // Positions 1 to n in the given order; only tasks whose position changes are written.
    QFuture<void> reorderTasks(const std::vector<db::Task>& tasks);
    QFuture<void> sortOpenFirst(const QString& listId);
    // The task becomes a task of the project with the same id.
    QFuture<void> moveTaskToProject(const db::Task& task, const db::Project& project);
    // What a list shows: its live tasks by position, without those planned for a later day and
    // without undated recurring templates.
    std::unique_ptr<sql::LiveQuery<TaskRecords>> watchTasks(const QString& listId);
    std::unique_ptr<sql::LiveQuery<TaskRecords>> watchAllTasks();
    // The live task of that id; none once it is deleted.
    std::unique_ptr<sql::LiveQuery<std::optional<db::Task>>> watchTask(const QString& id);
    // The live tasks that put a task or a project task on Today, in the order all tasks come in.
    std::unique_ptr<sql::LiveQuery<TaskRecords>> watchTodayReferences();
    // Per list with live tasks, the first of them, in the order stored; a write reads again only the lists
    // it touches.
    std::unique_ptr<sql::LiveQuery<std::vector<ListCardTasks>>> watchListCardTasks(int firstCount);
    // The projects that a live done task belongs to.
    std::unique_ptr<sql::LiveQuery<std::vector<QString>>> watchProjectsWithDoneTasks();
    // The live tasks of a list planned from `from` up to before `to`, without recurring templates, in the
    // order they were stored. Read by a seek of the list's days, so the cost follows the days asked for.
    std::unique_ptr<sql::LiveQuery<TaskRecords>>
    watchScheduledTasks(const QString& listId, const QDateTime& from, const QDateTime& to);
    // Fails when the task's tag ids are not a JSON list of texts.
    static QStringList tagIdsOf(const db::Task& task);

    // Inside a job.
    static db::Task createTask(RepositoryContext& context, sql::Connection& db, const QString& listId,
                               const QString& title, const NewTask& options);
    // The row as read inside the same job.
    static void updateTask(RepositoryContext& context, sql::Connection& db, const db::Task& task);
    static void changeTask(RepositoryContext& context, sql::Connection& db, const db::Task& task,
                           db::Task::Changes changes);
    static void toggleTask(RepositoryContext& context, sql::Connection& db, const db::Task& task);
    static void deleteTask(RepositoryContext& context, sql::Connection& db, const db::Task& task);
    static void reorderTasks(RepositoryContext& context, sql::Connection& db,
                             const std::vector<db::Task>& tasks);
    static void queueTask(sql::Connection& db, const db::Task& row, const QDateTime& at);

private:
    std::shared_ptr<RepositoryContext> m_context;
};

} // namespace tavrik::repo

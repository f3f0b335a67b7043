#pragma once

#include "data/repository/repository_context.h"
#include "platform/sql/live_query.h"

#include <QSet>

#include <memory>

namespace tavrik::repo {

// What a new Today reference shows and points to.
struct TodayRef {
    QString title;
    bool done = false;
    qint64 priority = 0;
    QString color;
    std::optional<QString> refProjectId;
    std::optional<QString> refTaskId;
    std::optional<QString> refProjectTaskId;
};

// Today references: task rows in a main list that stand for a task of another list or a project
// task, whose done state and title follow their target both ways.
class TodayReferences {
public:
    explicit TodayReferences(std::shared_ptr<RepositoryContext> context);

    // One live reference of the target, done or not.
    QFuture<std::optional<db::Task>> todayRefFor(const QString& targetId);
    // The target's reference, made when it has none. Fails with "no main list" when neither the
    // target's space nor the active space has a main list.
    QFuture<db::Task> putListTaskOnToday(const db::Task& task);
    QFuture<db::Task> putProjectTaskOnToday(const db::ProjectTask& projectTask);
    QFuture<void> removeFromToday(const QString& targetId);
    // The ids of the live references whose target the user may only view, so that their tick would be
    // refused.
    std::unique_ptr<sql::LiveQuery<QSet<QString>>> watchViewOnlyRefs();

    // Inside a job.
    static bool isReference(const db::Task& task);
    static std::optional<db::Task> todayRefFor(sql::Connection& db, const QString& targetId);
    static db::Task putListTaskOnToday(RepositoryContext& context, sql::Connection& db, const db::Task& task);
    static db::Task putProjectTaskOnToday(RepositoryContext& context, sql::Connection& db,
                                          const db::ProjectTask& projectTask);
    static db::Task insertTodayRef(RepositoryContext& context, sql::Connection& db,
                                   const db::TaskList& mainList, const TodayRef& ref);
    static void removeFromToday(RepositoryContext& context, sql::Connection& db, const QString& targetId);
    // Deletes the target's open references; done ones stay.
    static void retireRefsOf(RepositoryContext& context, sql::Connection& db, const QString& targetId);
    // The mirroring step after a task write; before is the stored row before it, if any.
    static void afterTaskWrite(RepositoryContext& context, sql::Connection& db, const db::Task& task,
                               const std::optional<db::Task>& before);
    // Brings every live reference of the target to that done state and title.
    static void mirrorTargetToRefs(RepositoryContext& context, sql::Connection& db, const QString& targetId,
                                   bool done, const QString& title);
    // Carries a reference's done state to its target and from there to its other references.
    static void mirrorRefToTarget(RepositoryContext& context, sql::Connection& db, const db::Task& reference);

private:
    std::shared_ptr<RepositoryContext> m_context;
};

} // namespace tavrik::repo

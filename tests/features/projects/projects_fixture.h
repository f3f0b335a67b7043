/*
 * Lets project tests write rows straight into the local store and read them back without going
 * through the repository. putProject() and putTask() fill a record and hand it to putRaw(), which
 * stores it and announces the change; stored() and queued() show what the code under test made of
 * it. Rows put this way add nothing to queued().
 */
#pragma once

#include "../shell/shell_fixture.h"

#include "platform/sql/table.h"

#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace tavrik::test {

// One window's container over a real temporary store on a virtual clock, with projects and their
// tasks put in place the way a pull stores them.
class ProjectsFixture : public ::testing::Test {
protected:
    // The clock stands still unless a test moves it, so rows put by one test share the same
    // creation time and position, not age, orders them.
    ProjectsFixture() { shell.clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 0))); }

    Providers& appServices() { return *shell.appServices; }
    repo::Repository& repository() { return appServices().repositoryProvider.read(); }

    // Pin, position and role stay unset by default, which differs from false or 0. A role marks
    // the project as shared with the user.
    db::Project putProject(const QString& id, const QString& name, std::optional<bool> pinned = {},
                           std::optional<qint64> position = {}, std::optional<QString> role = {})
    {
        db::Project project;
        project.id = id;
        project.createdAt = shell.clock.now();
        project.updatedAt = project.createdAt;
        project.startDate = project.createdAt;
        project.name = name;
        project.color = QStringLiteral("#3563e9");
        project.pinned = pinned;
        project.position = position;
        project.sharedRole = std::move(role);
        putRaw<db::ProjectsTable>(project);
        return project;
    }
    // The id is random, so callers take it from the returned record.
    db::ProjectTask putTask(const QString& projectId, const QString& title, qint64 position,
                            std::optional<QString> assigneeIds = {}, std::optional<QString> names = {})
    {
        db::ProjectTask task;
        task.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        task.createdAt = shell.clock.now();
        task.updatedAt = task.createdAt;
        task.projectId = projectId;
        task.title = title;
        task.position = position;
        task.assigneeIds = std::move(assigneeIds);
        task.assignees = std::move(names);
        putRaw<db::ProjectTasksTable>(task);
        return task;
    }
    // Replaces a row with the same id, so a test can complete a returned record and put it again.
    // The change is announced after the write has finished; earlier, a watcher could still read
    // the old rows.
    template <class Table>
    void putRaw(const typename Table::Record& record)
    {
        await(appServices().databaseProvider.read().run(
            [record](sql::Connection& c) { sql::insertOrReplace<Table>(c, record); }));
        appServices().databaseProvider.read().notifyChanged();
    }
    // Empty when no row has this id, so dereferencing the result needs a row known to exist.
    template <class Table>
    std::optional<typename Table::Record> stored(const QString& id)
    {
        return await(appServices().databaseProvider.read().run(
            [id](sql::Connection& c) { return sql::selectById<Table>(c, id); }));
    }
    std::vector<db::PendingMutation> queued()
    {
        return await(appServices().databaseProvider.read().run(
            [](sql::Connection& c) { return sql::select<db::PendingMutationsTable>(c); }));
    }
    void setMyUserId(qint64 id)
    {
        await(appServices().databaseProvider.read().setValue(QStringLiteral("my_user_id"),
                                                             QString::number(id)));
    }

    ShellFixture shell{ShellOptions{.virtualClock = true}};
};

} // namespace tavrik::test

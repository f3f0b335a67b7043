#include "repository_fixture.h"

#include "data/repository/write_access.h"

#include <functional>

using namespace tavrik;

namespace {

// A list and a project shared with the user to view only, with a row of each kind under them, and the
// user's own main list, as a pull stores them.
class WriteAccessTest : public test::RepositoryTest {
protected:
    WriteAccessTest()
    {
        shareAs(QStringLiteral("task_lists"), theirList.id, QStringLiteral("viewer"));
        shareAs(QStringLiteral("projects"), theirProject.id, QStringLiteral("viewer"));
        theirList = *stored<db::TaskListsTable>(theirList.id);
        theirProject = *stored<db::ProjectsTable>(theirProject.id);
        put<db::TasksTable>(theirTask);
    }

    void shareAs(const QString& table, const QString& id, const QString& role)
    {
        store.sync([&](sql::Connection& c) {
            c.execute(QStringLiteral("UPDATE %1 SET shared_role = ? WHERE id = ?").arg(table), {role, id});
        });
    }
    // The rows of every table but the queue, to see that a refused write changed none of them.
    QString everyRow()
    {
        return store.sync([](sql::Connection& c) {
            QString rows;
            for (const char* table : {"tasks", "task_lists", "projects", "project_tasks", "sub_tasks",
                                      "task_comments", "notes", "project_updates"})
                for (const sql::Row& row :
                     c.select(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(table))))
                    for (int i = 0; i < row.size(); ++i)
                        rows += row.text(i) + u'|';
            return rows;
        });
    }

    db::TaskList main = putList(QStringLiteral("Today"), true);
    db::TaskList theirList = putList(QStringLiteral("Their list"));
    db::Task theirTask = foreignTask(QStringLiteral("Their task"), theirList.id);
    db::Project theirProject = putProject(QStringLiteral("Their project"));
    db::ProjectTask theirProjectTask = putProjectTask(theirProject, QStringLiteral("Their project task"));
};

TEST_F(WriteAccessTest, NoWriteToARowOfAListOrProjectSharedToViewOnlyIsStoredOrQueued)
{
    // A Today reference made while the user still edited the project.
    const db::Task reference = wait(repository.putProjectTaskOnToday(theirProjectTask));
    clearMutations();
    const std::vector<std::pair<const char*, std::function<QFuture<void>()>>> writes{
        {"a task added to the list",
         [&] { return repository.createTask(theirList.id, "Mine").then([](db::Task) {}); }},
        {"a task ticked", [&] { return repository.toggleTask(theirTask); }},
        {"a task deleted", [&] { return repository.deleteTask(theirTask); }},
        {"a task moved out", [&] { return repository.moveTask(theirTask, main); }},
        {"the list renamed",
         [&] { return repository.updateList(theirList.copyWith({.name = QStringLiteral("Mine")})); }},
        {"the project changed",
         [&] { return repository.updateProject(theirProject.copyWith({.pinned = true})); }},
        {"a project task added",
         [&] { return repository.createProjectTask(theirProject.id, "Mine").then([](db::ProjectTask) {}); }},
        {"a project task ticked", [&] { return repository.toggleProjectTask(theirProjectTask); }},
        {"a checklist item added",
         [&] { return repository.createSubTask(theirProjectTask.id, "Step").then([](db::SubTask) {}); }},
        {"a note added to the project",
         [&] { return repository.createNote("Mine", {.projectId = theirProject.id}).then([](db::Note) {}); }},
        {"the Today reference ticked", [&] { return repository.toggleTask(reference); }},
    };
    const QString before = everyRow();
    for (const auto& [name, write] : writes) {
        EXPECT_THROW(wait(write()), repo::ViewOnlyError) << name;
        EXPECT_TRUE(mutations().empty()) << name;
        EXPECT_EQ(everyRow(), before) << name;
    }
}

TEST_F(WriteAccessTest, AnEditorWritesAsAnOwnerDoes)
{
    shareAs(QStringLiteral("task_lists"), theirList.id, QStringLiteral("editor"));
    shareAs(QStringLiteral("projects"), theirProject.id, QStringLiteral("editor"));
    wait(repository.toggleTask(theirTask));
    wait(repository.toggleProjectTask(theirProjectTask));
    EXPECT_EQ(queueSummary(), QStringList({"task upsert", "projecttask upsert"}));
}

} // namespace

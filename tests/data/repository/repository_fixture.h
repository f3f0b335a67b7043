/*
 * Gives repository tests a repository over a store and clock they control, with helpers that plant
 * the rows a test starts from. The put helpers write to the store directly, so what a test later
 * finds in the mutation queue comes from calls on the repository. Planted rows are dated one or
 * ten days before the clock's present, which keeps them apart from times written during the test.
 */
#pragma once

#include "fake_clock.h"
#include "store_test.h"

#include "data/repository/repository.h"
#include "platform/uuid.h"

namespace tavrik::test {

// A repository over a fresh store and a clock that stands still until a test moves it.
class RepositoryTest : public StoreTest {
protected:
    std::vector<db::PendingMutation> mutationsOf(const QString& entity)
    {
        std::vector<db::PendingMutation> found;
        // Bound by mutable reference so that matches can be moved out instead of copied; their
        // order is kept.
        for (db::PendingMutation& m : mutations()) {
            if (m.entity == entity)
                found.push_back(std::move(m));
        }
        return found;
    }

    // Lists as the pull would store them: written directly, never queued.
    db::TaskList putList(const QString& name, bool isMain = false,
                         const QString& space = QStringLiteral("work"),
                         const QString& color = QStringLiteral("#123456"))
    {
        // Goes through seconds(), as tests do with clock.now() when they compare it with a stored
        // time.
        const QDateTime at = seconds(clock.now().addDays(-10));
        const db::TaskList list{.id = newUuidV4(),
                                .createdAt = at,
                                .updatedAt = at,
                                .name = name,
                                .color = color,
                                .isMain = isMain,
                                .space = space};
        put<db::TaskListsTable>(list);
        return list;
    }
    // Reads the row again, so a test sees what a write left and not the copy it holds. The id must
    // be a stored one, since the result is dereferenced at once.
    db::Task task(const QString& id) { return *stored<db::TasksTable>(id); }

    // A task of the list as another device would have made it a day ago, not yet stored.
    db::Task foreignTask(const QString& title, const QString& listId, const db::Task::Changes& changes = {})
    {
        const QDateTime at = seconds(clock.now().addDays(-1));
        const db::Task base{.id = newUuidV4(),
                            .createdAt = at,
                            .updatedAt = at,
                            .listId = listId,
                            .title = title,
                            .type = "text",
                            .recurrence = "none",
                            .color = "#123456",
                            .tagIds = "[]"};
        // The changes are laid over the defaults above.
        return base.copyWith(changes);
    }

    db::Project putProject(const QString& name, const std::optional<QString>& states = std::nullopt,
                           const QString& space = QStringLiteral("work"))
    {
        const QDateTime at = seconds(clock.now().addDays(-10));
        // With the clock at its start, the project is created on 20 February 2026 and startDate is
        // the midnight that began that day.
        const db::Project project{.id = newUuidV4(),
                                  .createdAt = at,
                                  .updatedAt = at,
                                  .name = name,
                                  .startDate = dateOf(at),
                                  .status = QStringLiteral("ongoing"),
                                  .color = QStringLiteral("#abcdef"),
                                  .space = space,
                                  .taskStatuses = states};
        put<db::ProjectsTable>(project);
        return project;
    }
    // Position is 7 for each project task made here, so a test with several cannot tell them apart
    // by position.
    db::ProjectTask putProjectTask(const db::Project& project, const QString& title,
                                   const std::optional<QString>& status = std::nullopt)
    {
        const QDateTime at = seconds(clock.now().addDays(-10));
        const db::ProjectTask projectTask{.id = newUuidV4(),
                                          .createdAt = at,
                                          .updatedAt = at,
                                          .projectId = project.id,
                                          .title = title,
                                          .position = 7,
                                          .status = status,
                                          .priority = 2};
        put<db::ProjectTasksTable>(projectTask);
        return projectTask;
    }

    // The start of the local day, which is later than 00:00 where a clock change skips midnight.
    static QDateTime dateOf(const QDateTime& t) { return t.date().startOfDay(); }
    QDateTime today() const { return dateOf(clock.now()); }

    // The 250 milliseconds let a test tell a time kept in full from one cut to whole seconds.
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0, 250))};
    // Has to stay below clock: members are built in the order declared, and the repository is
    // handed the clock.
    repo::Repository repository{store.db(), clock};
};

} // namespace tavrik::test

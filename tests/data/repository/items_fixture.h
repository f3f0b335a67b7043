/*
 * Shared base for repository tests, with helpers that store rows directly, read the queue and wait
 * for live queries. The inherited store is opened first, then the clock, then the repository that
 * works on both. Stored rows are dated ten days before the clock, so they are older than what a
 * test creates through the repository at the starting time.
 */
#pragma once

#include "fake_clock.h"
#include "store_test.h"

#include "data/repository/repository.h"
#include "platform/uuid.h"

#include <QSignalSpy>

namespace tavrik::test {

// A repository over a fresh store, a clock that stands still until a test moves it, and rows put in
// place the way a pull would store them: written directly, never queued.
class ItemsTest : public StoreTest {
protected:
    // The first result of a live query.
    template <class T>
    static T first(const std::unique_ptr<sql::LiveQuery<T>>& live)
    {
        // A query that already has its result is answered at once; waiting for a further change
        // signal could then run into the timeout.
        if (live->value())
            return *live->value();
        QSignalSpy spy(live.get(), &sql::LiveQueryBase::changed);
        EXPECT_TRUE(waitUntil([&] { return spy.count() > 0; }));
        // Returned as a copy, so the result stays usable after a temporary query passed in is
        // gone.
        return *live->value();
    }

    template <class R>
    static QStringList idsOf(const std::vector<R>& rows)
    {
        QStringList ids;
        for (const R& row : rows)
            ids << row.id;
        return ids;
    }

    db::PendingMutation onlyMutation()
    {
        const auto queued = mutations();
        // The fatal assertions of GoogleTest need a void function, so this one only records the
        // failure. The empty case then returns a default mutation instead of reading the front of
        // an empty vector.
        EXPECT_EQ(queued.size(), 1u);
        return queued.empty() ? db::PendingMutation{} : queued.front();
    }

    db::TaskList putList(const QString& name, bool isMain = false,
                         const QString& space = QStringLiteral("work"),
                         const QString& color = QStringLiteral("#123456"))
    {
        const QDateTime at = past();
        // Fields not named here keep their defaults, so the row has no deletion time unless the
        // type itself supplies one.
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
    // Passing an id lets a test refer to a project by a known value; otherwise each call makes a
    // new UUID.
    db::Project putProject(const QString& name, const QString& id = newUuidV4(),
                           const std::optional<QString>& states = std::nullopt,
                           const QString& status = QStringLiteral("ongoing"))
    {
        const QDateTime at = past();
        const db::Project project{.id = id,
                                  .createdAt = at,
                                  .updatedAt = at,
                                  .name = name,
                                  .startDate = dateOf(at),
                                  .status = status,
                                  .color = QStringLiteral("#abcdef"),
                                  .space = QStringLiteral("work"),
                                  .taskStatuses = states};
        put<db::ProjectsTable>(project);
        return project;
    }
    db::ProjectTask putProjectTask(const db::Project& project, const QString& title)
    {
        const QDateTime at = past();
        const db::ProjectTask projectTask{.id = newUuidV4(),
                                          .createdAt = at,
                                          .updatedAt = at,
                                          .projectId = project.id,
                                          .title = title,
                                          .position = 7};
        put<db::ProjectTasksTable>(projectTask);
        return projectTask;
    }

    // Midnight at the start of the day, in local time.
    static QDateTime dateOf(const QDateTime& t) { return t.date().startOfDay(); }
    QDateTime today() const { return dateOf(clock.now()); }
    QDateTime past() const { return seconds(clock.now().addDays(-10)); }

    // Starts at 09:00:00.250, so today() is 2 March at midnight and past() is 20 February at
    // 09:00. The 250 ms mean that a stored time of whole seconds differs from the raw clock value.
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0, 250))};
    // Must stay below the clock: members are built in the order they are declared and destroyed in
    // reverse, and the repository is given the clock here.
    repo::Repository repository{store.db(), clock};
};

} // namespace tavrik::test

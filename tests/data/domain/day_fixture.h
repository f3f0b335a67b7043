#pragma once

#include "fake_clock.h"
#include "store_test.h"

#include "data/repository/repository.h"
#include "platform/uuid.h"

namespace tavrik::test {

// A repository over a fresh store, a clock that stands still until a test moves it, and rows put in
// place the way a pull would store them: written directly, never queued.
class DayTest : public StoreTest {
protected:
    explicit DayTest(QDateTime start = QDateTime(QDate(2026, 3, 30), QTime(9, 0)))
        : clock(std::move(start))
    {
    }
    // A job still running on the store's worker may read the clock: it ends before the clock and the
    // repository do, which go before the store.
    ~DayTest() override
    {
        store.sync([](sql::Connection&) {});
    }

    static QDateTime day(int year, int month, int dayOfMonth)
    {
        return QDate(year, month, dayOfMonth).startOfDay();
    }
    QDateTime today() const { return clock.now().date().startOfDay(); }
    QDateTime daysAgo(int days) const { return clock.now().date().addDays(-days).startOfDay(); }

    db::Task task(const QString& id) { return *stored<db::TasksTable>(id); }

    db::TaskList putList(const QString& name, bool isMain, const QString& space = QStringLiteral("work"))
    {
        const QDateTime at = seconds(daysAgo(30));
        const db::TaskList list{.id = newUuidV4(),
                                .createdAt = at,
                                .updatedAt = at,
                                .name = name,
                                .color = QStringLiteral("#123456"),
                                .isMain = isMain,
                                .space = space};
        put<db::TaskListsTable>(list);
        return list;
    }

    // A plain open task, not yet stored, so a test can set what it needs first.
    db::Task newTask(const db::TaskList& list, const QString& title,
                     const std::optional<QDateTime>& scheduled, const QString& id = newUuidV4())
    {
        const QDateTime at = seconds(daysAgo(30));
        return db::Task{.id = id,
                        .createdAt = at,
                        .updatedAt = at,
                        .listId = list.id,
                        .title = title,
                        .type = QStringLiteral("text"),
                        .done = false,
                        .scheduledDate = scheduled,
                        .isRecurring = false,
                        .recurrence = QStringLiteral("none"),
                        .position = 5,
                        .color = QStringLiteral("#e39a17"),
                        .tagIds = QStringLiteral("[]"),
                        .priority = 0};
    }
    db::Task putTask(const db::TaskList& list, const QString& title,
                     const std::optional<QDateTime>& scheduled)
    {
        const db::Task row = newTask(list, title, scheduled);
        put<db::TasksTable>(row);
        return row;
    }

    db::Project putProject(const QString& name, const QString& status = QStringLiteral("ongoing"),
                           const QString& space = QStringLiteral("work"), const QString& id = newUuidV4(),
                           const std::optional<QDateTime>& pausedUntil = std::nullopt)
    {
        const QDateTime at = seconds(daysAgo(30));
        const db::Project project{.id = id,
                                  .createdAt = at,
                                  .updatedAt = at,
                                  .name = name,
                                  .startDate = daysAgo(30),
                                  .status = status,
                                  .pausedUntil = pausedUntil,
                                  .color = QStringLiteral("#abcdef"),
                                  .position = nextPosition++,
                                  .space = space};
        put<db::ProjectsTable>(project);
        return project;
    }

    FakeClock clock;
    repo::Repository repository{store.db(), clock};
    qint64 nextPosition = 1;
};

} // namespace tavrik::test

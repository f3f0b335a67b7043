#pragma once

#include "async.h"
#include "fake_clock.h"
#include "temp_store.h"

#include "data/repository/repository.h"
#include "platform/uuid.h"

#include <gtest/gtest.h>

namespace tavrik::db {

// Readable records in failure messages.
template <class R>
requires requires(const R& r)
{
    r.toString();
}
void PrintTo(const R& record, std::ostream* out)
{
    *out << record.toString().toStdString();
}

} // namespace tavrik::db

namespace tavrik::test {

// A repository over a fresh store, a clock that stands still until a test moves it, and rows put in
// place the way a pull would store them: written directly, never queued.
class DayTest : public ::testing::Test {
protected:
    explicit DayTest(QDateTime start = QDateTime(QDate(2026, 3, 30), QTime(9, 0)))
        : clock(std::move(start))
    {
    }

    template <class T>
    static T wait(QFuture<T> future)
    {
        return await(std::move(future));
    }

    static QDateTime day(int year, int month, int dayOfMonth)
    {
        return QDate(year, month, dayOfMonth).startOfDay();
    }
    QDateTime today() const { return clock.now().date().startOfDay(); }
    QDateTime daysAgo(int days) const { return clock.now().date().addDays(-days).startOfDay(); }
    // Store times are whole seconds.
    static QDateTime seconds(const QDateTime& t)
    {
        return QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch());
    }

    std::optional<QString> value(const QString& key) { return wait(store->getValue(key)); }
    void setValue(const QString& key, const QString& v) { wait(store->setValue(key, v)); }

    template <class Table>
    void put(const typename Table::Record& record)
    {
        store.sync([record](sql::Connection& c) { sql::insert<Table>(c, record); });
    }
    template <class Table>
    void putOver(const typename Table::Record& record)
    {
        store.sync([record](sql::Connection& c) { sql::insertOrReplace<Table>(c, record); });
    }
    template <class Table>
    std::optional<typename Table::Record> stored(const QString& id)
    {
        return store.sync([id](sql::Connection& c) { return sql::selectById<Table>(c, id); });
    }
    template <class Table>
    std::vector<typename Table::Record> all(const QString& clause = {},
                                            const std::vector<sql::Value>& args = {})
    {
        return store.sync([clause, args](sql::Connection& c) { return sql::select<Table>(c, clause, args); });
    }
    db::Task task(const QString& id) { return *stored<db::TasksTable>(id); }

    std::vector<db::PendingMutation> mutations()
    {
        return all<db::PendingMutationsTable>(QStringLiteral("ORDER BY seq"));
    }
    // Each queued change as "entity op", in queue order.
    QStringList queueSummary()
    {
        QStringList summary;
        for (const db::PendingMutation& m : mutations())
            summary << m.entity + QLatin1Char(' ') + m.op;
        return summary;
    }
    void clearMutations()
    {
        store.sync([](sql::Connection& c) { c.execute(QStringLiteral("DELETE FROM pending_mutations")); });
    }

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

    TempStore store;
    FakeClock clock;
    repo::Repository repository{store.db(), clock};
    qint64 nextPosition = 1;
};

} // namespace tavrik::test

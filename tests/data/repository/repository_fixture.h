#pragma once

#include "async.h"
#include "fake_clock.h"
#include "temp_store.h"

#include "data/repository/repository.h"
#include "platform/uuid.h"

#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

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

// A repository over a fresh store and a clock that stands still until a test moves it.
class RepositoryTest : public ::testing::Test {
protected:
    template <class T>
    static T wait(QFuture<T> future)
    {
        return await(std::move(future));
    }

    std::vector<db::PendingMutation> mutations()
    {
        return store.sync([](sql::Connection& c) {
            return sql::select<db::PendingMutationsTable>(c, QStringLiteral("ORDER BY seq"));
        });
    }
    std::vector<db::PendingMutation> mutationsOf(const QString& entity)
    {
        std::vector<db::PendingMutation> found;
        for (db::PendingMutation& m : mutations()) {
            if (m.entity == entity)
                found.push_back(std::move(m));
        }
        return found;
    }
    void clearMutations()
    {
        store.sync([](sql::Connection& c) { c.execute(QStringLiteral("DELETE FROM pending_mutations")); });
    }

    std::optional<QString> value(const QString& key) { return wait(store->getValue(key)); }
    void setValue(const QString& key, const QString& v) { wait(store->setValue(key, v)); }

    // Lists as the pull would store them: written directly, never queued.
    db::TaskList putList(const QString& name, bool isMain = false,
                         const QString& space = QStringLiteral("work"),
                         const QString& color = QStringLiteral("#123456"))
    {
        const QDateTime at = seconds(clock.now().addDays(-10));
        const db::TaskList list{.id = newUuidV4(),
                                .createdAt = at,
                                .updatedAt = at,
                                .name = name,
                                .color = color,
                                .isMain = isMain,
                                .space = space};
        store.sync([list](sql::Connection& c) { sql::insert<db::TaskListsTable>(c, list); });
        return list;
    }
    template <class Table>
    void put(const typename Table::Record& record)
    {
        store.sync([record](sql::Connection& c) { sql::insert<Table>(c, record); });
    }
    template <class Table>
    std::optional<typename Table::Record> stored(const QString& id)
    {
        return store.sync([id](sql::Connection& c) { return sql::selectById<Table>(c, id); });
    }
    db::Task task(const QString& id) { return *stored<db::TasksTable>(id); }

    db::Project putProject(const QString& name, const std::optional<QString>& states = std::nullopt,
                           const QString& space = QStringLiteral("work"))
    {
        const QDateTime at = seconds(clock.now().addDays(-10));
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

    // Store times are whole seconds: compare what was written with what can be read back.
    static QDateTime seconds(const QDateTime& t)
    {
        return QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch());
    }
    static QDateTime dateOf(const QDateTime& t) { return t.date().startOfDay(); }
    QDateTime today() const { return dateOf(clock.now()); }

    TempStore store;
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0, 250))};
    repo::Repository repository{store.db(), clock};
};

} // namespace tavrik::test

#pragma once

#include "../shell/shell_fixture.h"

#include <gtest/gtest.h>

namespace tavrik::test {

// A window's container on a virtual clock (Monday 2 March 2026, 09:00) over a fresh store holding one
// list, with helpers to put tasks into it and read them back.
class EditorFixture : public ::testing::Test {
protected:
    EditorFixture()
        : fixture(ShellOptions{.virtualClock = true})
    {
        list = await(repository().createList(QStringLiteral("Home")));
    }

    Providers& appServices() { return *fixture.appServices; }
    repo::Repository& repository() { return appServices().repositoryProvider.read(); }

    // A stored task shaped by the change, written as a sync pull would leave it.
    db::Task addTask(const QString& title, const std::function<void(db::Task&)>& shape = {})
    {
        db::Task task = await(repository().createTask(list.id, title));
        if (shape) {
            shape(task);
            await(repository().updateTask(task));
        }
        return stored(task.id);
    }
    db::Task stored(const QString& id) { return await(repository().getTask(id)).value(); }
    // Changes queued for the server.
    int queued(const QString& entity)
    {
        return await(appServices().databaseProvider.read().run([entity](sql::Connection& db) {
            return int(db.select(QStringLiteral("SELECT seq FROM pending_mutations WHERE entity = ?"),
                                 {sql::toValue(entity)})
                           .size());
        }));
    }
    QDateTime at(int day, int hour, int minute)
    {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
    }

    ShellFixture fixture;
    db::TaskList list;
};

} // namespace tavrik::test

/*
 * Gives the home tests one service container whose clock stands at 10:00 on Monday, 14 December
 * 2026, until a test moves it. The helpers block until the store has the row and return the
 * record, so a test can build its data line by line. Dates that matter to a test are written with
 * putRaw, past the repository.
 */
#pragma once

#include "../shell/shell_fixture.h"
#include "../tasks/task_list_fixture.h"

#include "platform/sql/table.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace tavrik::test {

// One window's container on a virtual clock, with helpers to put lists, notes and tasks in place.
class HomeFixture : public ::testing::Test {
protected:
    HomeFixture() { shell.clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 0))); }

    Providers& appServices() { return *shell.appServices; }
    repo::Repository& repository() { return appServices().repositoryProvider.read(); }

    db::TaskList makeList(const QString& name, const QDateTime& updatedAt = {})
    {
        db::TaskList list = await(repository().createList(name));
        // Without a valid date the row keeps the time that createList gave it; with one, the whole
        // row is written again with that date.
        if (updatedAt.isValid()) {
            list.updatedAt = updatedAt;
            putRaw<db::TaskListsTable>(list);
        }
        return list;
    }
    db::TaskList makeMainList()
    {
        db::TaskList main = await(repository().createList(QStringLiteral("Today")));
        main.isMain = true;
        await(repository().updateList(main));
        return main;
    }
    db::Task makeTask(const QString& listId, const QString& title, bool done = false)
    {
        db::Task task = await(repository().createTask(listId, title));
        if (done) {
            // The toggle works on the stored row, so the task is read again; the local copy would
            // still say that it is open.
            await(repository().toggleTask(task));
            task = *await(repository().getTask(task.id));
        }
        return task;
    }
    db::Note makeNote(const QString& title, const QString& body, const QDateTime& updatedAt)
    {
        db::Note note;
        note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        note.createdAt = updatedAt;
        note.updatedAt = updatedAt;
        note.title = title;
        note.body = body;
        putRaw<db::NotesTable>(note);
        return note;
    }
    // The id must be stored, since the result is dereferenced without a test for empty.
    db::Task storedTask(const QString& id) { return *await(repository().getTask(id)); }
    // A row stored the way a pull stores it: written directly, never queued.
    template <class Table>
    void putRaw(const typename Table::Record& record)
    {
        await(appServices().databaseProvider.read().run(
            [record](sql::Connection& c) { sql::insertOrReplace<Table>(c, record); }));
        // Told after the write has finished, so that watchers who read again find the new row.
        appServices().databaseProvider.read().notifyChanged();
    }
    // A moment in December 2026: at(14, 9) is one hour before the clock's start.
    QDateTime at(int day, int hour, int minute = 0) const
    {
        return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
    }

    ShellFixture shell{ShellOptions{.virtualClock = true}};
    HookLog log;
};

} // namespace tavrik::test

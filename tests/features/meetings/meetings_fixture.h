/*
 * Gives the meetings tests a store they control: a shell whose virtual clock is set to a chosen
 * moment, and helpers that write whole records straight into its database. putMeeting and
 * putProject fill a record and hand it to putRaw, which writes it and then tells the readers. Both
 * return the record, so a test can change it and put it again under the same id.
 */
#pragma once

#include "../shell/shell_fixture.h"

#include "platform/sql/table.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace tavrik::test {

// One window's container over a real temporary store on a virtual clock, with meetings and projects
// put in place the way a pull stores them.
class MeetingsFixture : public ::testing::Test {
protected:
    // A Monday morning; the tests' relative dates count from it. The member shell is already built
    // when this body runs.
    MeetingsFixture() { shell.clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 0))); }

    Providers& appServices() { return *shell.appServices; }
    repo::Repository& repository() { return appServices().repositoryProvider.read(); }

    // attendees is JSON text, an array of names.
    db::Note putMeeting(const QString& title, const QDateTime& at, std::optional<QString> projectId = {},
                        const QString& attendees = QStringLiteral("[]"))
    {
        db::Note note;
        note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        note.createdAt = at;
        note.updatedAt = at;
        note.meetingAt = at;
        note.title = title;
        note.kind = QStringLiteral("meeting");
        note.color = QStringLiteral("#3366CC");
        note.projectId = std::move(projectId);
        note.attendees = attendees;
        putRaw<db::NotesTable>(note);
        return note;
    }
    db::Project putProject(const QString& id, const QString& name, const QString& color = "#E53935")
    {
        db::Project project;
        project.id = id;
        project.createdAt = shell.clock.now();
        project.updatedAt = project.createdAt;
        project.startDate = project.createdAt;
        project.name = name;
        project.color = color;
        putRaw<db::ProjectsTable>(project);
        return project;
    }
    template <class Table>
    void putRaw(const typename Table::Record& record)
    {
        // A second put with the same id replaces the row. The write is awaited before
        // notifyChanged, so readers woken by it find the new row.
        await(appServices().databaseProvider.read().run(
            [record](sql::Connection& c) { sql::insertOrReplace<Table>(c, record); }));
        appServices().databaseProvider.read().notifyChanged();
    }
    // The stored row, after every write queued before it.
    db::Note stored(const QString& id)
    {
        // The row must exist, as the result is dereferenced without a check.
        return *await(appServices().databaseProvider.read().run(
            [id](sql::Connection& c) { return sql::selectById<db::NotesTable>(c, id); }));
    }

    ShellFixture shell{ShellOptions{.virtualClock = true}};
};

} // namespace tavrik::test

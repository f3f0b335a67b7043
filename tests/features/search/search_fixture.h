/*
 * Builds records with fixed defaults, writes them straight into the tables and shows a page under
 * test in a router. The builders all end in putRaw, which goes past the repository and then
 * announces the change, so a page already open can follow it. Ids are new for every record, so a
 * test keeps the returned record to find its row again.
 */
#pragma once

#include "../shell/shell_fixture.h"
#include "../tasks/task_list_fixture.h"

#include "core/routing/router.h"
#include "platform/sql/table.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace tavrik::test {

// One window's container over a fresh store on a virtual clock, with rows written the way a pull
// writes them, so that each test sets the update times and spaces it needs.
class SearchFixture : public ::testing::Test {
protected:
    // The clock stands at 10:00 on 14 December 2026 before a test body runs. at() gives days of
    // the same month at 9:00 by default, so at(14) is one hour ago and at(15) lies ahead.
    SearchFixture() { shell.clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 0))); }

    Providers& appServices() { return *shell.appServices; }
    repo::Repository& repository() { return appServices().repositoryProvider.read(); }

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    static QDateTime at(int day, int hour = 9) { return QDateTime(QDate(2026, 12, day), QTime(hour, 0)); }

    // The write is awaited before the change is announced, so whoever reads on the notice finds
    // the row. The record is captured by value for the callback. A second call with the same id
    // replaces the row, which is how a test changes a record it has stored.
    template <class Table>
    void putRaw(const typename Table::Record& record)
    {
        await(appServices().databaseProvider.read().run(
            [record](sql::Connection& c) { sql::insertOrReplace<Table>(c, record); }));
        appServices().databaseProvider.read().notifyChanged();
    }

    // The update time is fixed at day 1 and there is no edit hook, so a caller needing other
    // values changes the returned copy and stores it again.
    db::TaskList list(const QString& name, bool isMain = false, const QString& space = QStringLiteral("work"))
    {
        db::TaskList list;
        list.id = newId();
        list.createdAt = list.updatedAt = at(1);
        list.name = name;
        list.color = QStringLiteral("#3563e9");
        list.isMain = isMain;
        list.space = space;
        putRaw<db::TaskListsTable>(list);
        return list;
    }
    // `edit` runs after the defaults and before the write, so it can override any of them, and the
    // returned record matches the stored row. It is tested first because calling an empty
    // std::function throws.
    db::Task task(const QString& listId, const QString& title, const QDateTime& updatedAt,
                  const std::function<void(db::Task&)>& edit = {})
    {
        db::Task task;
        task.id = newId();
        task.createdAt = task.updatedAt = updatedAt;
        task.listId = listId;
        task.title = title;
        task.color = QStringLiteral("#e0447c");
        if (edit)
            edit(task);
        putRaw<db::TasksTable>(task);
        return task;
    }
    db::Note note(const QString& title, const QString& body, const QDateTime& updatedAt,
                  const std::function<void(db::Note&)>& edit = {})
    {
        db::Note note;
        note.id = newId();
        note.createdAt = note.updatedAt = updatedAt;
        note.title = title;
        note.body = body;
        note.color = QStringLiteral("#1fa06b");
        if (edit)
            edit(note);
        putRaw<db::NotesTable>(note);
        return note;
    }
    db::Project project(const QString& name, const QString& status, const QDateTime& updatedAt,
                        const QString& description = {})
    {
        db::Project project;
        project.id = newId();
        project.createdAt = project.updatedAt = updatedAt;
        project.startDate = at(1);
        project.name = name;
        project.description = description;
        project.status = status;
        project.color = QStringLiteral("#7c5cf0");
        putRaw<db::ProjectsTable>(project);
        return project;
    }
    db::Tag tag(const QString& name)
    {
        db::Tag tag;
        tag.id = newId();
        tag.createdAt = tag.updatedAt = at(1);
        tag.name = name;
        putRaw<db::TagsTable>(tag);
        return tag;
    }

    // A router whose item pages are empty widgets, with the page under test as its first page.
    ui::Router& router(std::function<QWidget*()> firstPage)
    {
        auto item = [](const ui::RouteMatch&) { return new QWidget; };
        m_router = std::make_unique<ui::Router>(
            std::vector<ui::Route>{
                {QStringLiteral("/"), [firstPage](const ui::RouteMatch&) { return firstPage(); }},
                {QStringLiteral("/note/:id"), item},
                {QStringLiteral("/project/:id"), item},
                {QStringLiteral("/list/:id"), item}},
            [](const QString&) { return std::optional<QString>(); }, item);
        m_router->resize(480, 720);
        m_router->show();
        return *m_router;
    }

    // Members are destroyed in reverse order, so the router and its pages go before the services
    // they use. Keep `shell` first and `m_router` last.
    ShellFixture shell{ShellOptions{.virtualClock = true}};
    HookLog log;
    std::unique_ptr<ui::Router> m_router;
};

} // namespace tavrik::test

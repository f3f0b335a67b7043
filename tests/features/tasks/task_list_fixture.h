/*
 * Gives tests of task lists one running shell, helpers that write and read tasks through its
 * services, and a log standing in for the actions a row can trigger. Tasks go in through the
 * repository, or straight into the database when the test needs a row that queues no mutation.
 * Results come back through live queries and providers, so the helpers wait for a value before
 * they return. The hooks write into the log that made them, so that log must stay in place for as
 * long as they can be called.
 */
#pragma once

#include "../shell/shell_fixture.h"

#include "features/tasks/task_list_controller.h"
#include "platform/sql/table.h"

#include <gtest/gtest.h>

namespace tavrik::test {

// What the row hooks were asked to do, one line per call.
struct HookLog {
    QStringList calls;
    std::function<void()> lastOnSelect;

    ui::TaskRowHooks hooks()
    {
        ui::TaskRowHooks hooks;
        hooks.openEditor = [this](const db::Task& t) { calls << "editor " + t.title; };
        hooks.showTaskActions = [this](const db::Task& t, std::function<void()> onSelect) {
            // Title "Milk" with a select callback logs "actions Milk +select"; with an empty
            // callback, just "actions Milk".
            calls << QStringLiteral("actions %1%2")
                         .arg(t.title, onSelect ? QStringLiteral(" +select") : QString());
            // Kept so that a test can run the selection itself later; each call replaces the one
            // before, even with an empty callback.
            lastOnSelect = onSelect;
        };
        hooks.showCarrySheet = [this](const db::Task& t, int days) {
            calls << QStringLiteral("carry %1 %2").arg(t.title).arg(days);
        };
        hooks.postUpdateForProject = [this](const QString& id) { calls << "update " + id; };
        hooks.openTodayRefTarget = [this](const db::Task& t) { calls << "ref " + t.title; };
        hooks.togglePlay = [this](const QString& id, const std::optional<QString>& url,
                                  const QString& title) {
            // The url is logged last, after the title, and a missing one reads "-".
            calls << QStringLiteral("play %1 %2 %3").arg(id, title, url.value_or(QStringLiteral("-")));
        };
        return hooks;
    }
};

// One window's container with a list or two and their tasks written through the repository.
class TaskListFixture : public ::testing::Test {
protected:
    Providers& appServices() { return *shell.appServices; }
    repo::Repository& repository() { return appServices().repositoryProvider.read(); }

    db::TaskList makeList(const QString& name) { return await(repository().createList(name)); }
    db::Task makeTask(const QString& listId, const QString& title)
    {
        return await(repository().createTask(listId, title));
    }
    std::vector<db::Task> stored(const QString& listId)
    {
        auto query = repository().watchTasks(listId);
        // A live query may have no value at first, and reading it then would dereference an empty
        // optional.
        waitUntil([&] { return query->value().has_value(); });
        return query->value()->toVector();
    }
    QStringList titlesIn(const QString& listId)
    {
        QStringList titles;
        for (const db::Task& t : stored(listId))
            titles << t.title;
        return titles;
    }
    // The id must exist, as the result is dereferenced unchecked.
    db::Task storedTask(const QString& id) { return *await(repository().getTask(id)); }
    // A row stored the way a pull stores it: written directly, never queued.
    template <class Table>
    void putRaw(const typename Table::Record& record)
    {
        await(appServices().databaseProvider.read().run(
            [record](sql::Connection& c) { sql::insertOrReplace<Table>(c, record); }));
        // The write bypasses the repository, so the change is announced here by hand.
        appServices().databaseProvider.read().notifyChanged();
    }
    int queuedCount()
    {
        return await(appServices().databaseProvider.read().run([](sql::Connection& c) {
            return int(sql::select<db::PendingMutationsTable>(c, {}, {}).size());
        }));
    }
    // Feeds the list's live tasks to a view or controller, as the list screens do.
    template <class Target>
    void follow(Target& target, const QString& listId)
    {
        auto& provider = appServices().tasksOfListProvider(listId);
        auto feed = [&target, &provider] {
            if (provider.value().hasData())
                target.setTasks(provider.value().data.shared());
        };
        // With the target as context, the connection ends when the target is destroyed, so feed
        // never reaches a dead one.
        QObject::connect(&provider, &ui::ProviderNotifier::changed, &target, feed);
        // Data already loaded raises no further change, so it is handed over at once.
        feed();
        waitUntil([&provider] { return provider.value().hasData(); });
        drainEvents();
    }
    ShellFixture shell;
    HookLog log;
};

} // namespace tavrik::test

/*
 * Checks that a new task gets the right position, colour and list mutation although createTask
 * remembers what it read of a list. The expected position is worked out from the store right
 * before each creation and then compared with what createTask hands out. In between, the list, its
 * tasks or the counter are changed by the repository, by plain SQL on the same connection, by a
 * second connection or by a separate program. Further tests cover how often a list is queued
 * within one second and the refusal of tasks on a list that has become view only. The clock moves
 * only when a test advances it.
 */
#include "repository_fixture.h"

#include "data/repository/payloads.h"
#include "data/repository/write_access.h"

#include <QProcess>

#include <random>

using namespace tavrik;

namespace {

// createTask keeps what it reads of a list between calls (its largest position, its row, the counter) and
// the second it last touched it; whatever else writes to the file, the next task must still be placed,
// coloured and queued as a fresh read of the store gives.
class TaskPlacementTest : public test::RepositoryTest {
protected:
    // What nextTaskPosition must hand out next, worked out from the stored rows alone.
    qint64 expectedNext(const QString& listId)
    {
        // The next position is the counter plus one, or one past the largest position in the list
        // if that is not smaller. With the counter at 100 and a largest position of 1002 the
        // result is 1003; with a largest position of 50 it is 101.
        return store.sync([listId](sql::Connection& c) {
            bool isNumber = false;
            qint64 counter = db::AppDatabase::getValue(c, "ord").value_or(QString()).toLongLong(&isNumber);
            // A missing counter, or one that is not a number, counts as 100.
            counter = (isNumber ? counter : 100) + 1;
            // Deleted tasks do not count, and a list without live tasks gives 0, so the counter
            // decides.
            const qint64 largest = sql::integerOf(
                c.selectOne("SELECT COALESCE(MAX(position), 0) FROM tasks WHERE list_id = ? AND "
                            "deleted_at IS NULL",
                            {listId})
                    ->at(0));
            // Equality has to move on as well: with both values at 101 the result is 102,
            // otherwise two tasks would share a position.
            return largest >= counter ? largest + 1 : counter;
        });
    }
    void expectNextTaskAtTheEnd(const QString& listId)
    {
        // Two rounds, because the first creation may read the store afresh while the second can
        // rely on what the first one kept. The expected value is taken before each creation, since
        // creating a task changes what it is worked out from.
        for (int i = 0; i < 2; ++i) {
            const qint64 expected = expectedNext(listId);
            EXPECT_EQ(wait(repository.createTask(listId, "next")).position, expected);
        }
    }

    db::Task taskAt(const db::TaskList& list, qint64 position, bool deleted = false)
    {
        // Dated a day back, so the row does not look as if it had been written in the current
        // second.
        const QDateTime at = seconds(clock.now().addDays(-1));
        // Builds the row without storing it, so that a test can choose which connection writes it.
        return db::Task{.id = newUuidV4(),
                        .createdAt = at,
                        .updatedAt = at,
                        .deletedAt = deleted ? std::optional(at) : std::nullopt,
                        .listId = list.id,
                        .title = QStringLiteral("at %1").arg(position),
                        .type = "text",
                        .recurrence = "none",
                        .position = position,
                        .color = "#123456",
                        .tagIds = "[]"};
    }
    db::Task putTaskAt(const db::TaskList& list, qint64 position, bool deleted = false)
    {
        const db::Task row = taskAt(list, position, deleted);
        put<db::TasksTable>(row);
        return row;
    }
    std::vector<db::Task> liveTasksOf(const db::TaskList& list)
    {
        // Sorted by position, so passing the result to reorderTasks keeps the order and only
        // renumbers the tasks.
        return all<db::TasksTable>("WHERE list_id = ? AND deleted_at IS NULL ORDER BY position", {list.id});
    }
    // Runs a job on a second connection to the same file, as another window would.
    template <class F>
    void fromAnotherWindow(F job)
    {
        db::AppDatabase other(store.path());
        // Waits until the job is done, so the change is in the file before the next task is
        // created.
        test::await(other.run(std::move(job)));
        other.close().waitForFinished();
    }
    // Runs SQL in a program of its own on the store's file, as a floating bubble's program would.
    void fromAnotherProgram(const QString& sql)
    {
        QProcess program;
        // Needs the sqlite3 command line program on the search path. The path and the SQL are
        // separate arguments and no shell is involved, so quotes in the SQL need no further
        // escaping.
        program.start(QStringLiteral("sqlite3"), {store.path(), sql});
        // A failed ASSERT leaves this helper but not the test that called it, which then carries
        // on and reports its own failures too.
        ASSERT_TRUE(program.waitForFinished(30'000));
        ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }
};

TEST_F(TaskPlacementTest, EveryKindOfWriteIsSeenByTheNextTask)
{
    // The rows a write may aim at: far stands in the other list, deleted is a removed task of the
    // main list, and first and last are the two that createTask has just placed.
    struct Lists {
        db::TaskList today, other;
        db::Task far, deleted, first, last;
    };
    // Each entry makes what is kept in memory wrong in its own way: a larger position appears, the
    // largest one goes away, or the list itself changes. A new kind of write to tasks or lists
    // belongs here as well.
    const std::vector<std::pair<const char*, std::function<void(Lists&)>>> writes{
        {"another window stores a task further down",
         [&](Lists& l) {
             fromAnotherWindow(
                 [row = taskAt(l.today, 5000)](sql::Connection& c) { sql::insert<db::TasksTable>(c, row); });
         }},
        {"another window moves a task of the list further down",
         [&](Lists& l) {
             fromAnotherWindow([id = l.first.id](sql::Connection& c) {
                 c.execute("UPDATE tasks SET position = 5000 WHERE id = ?", {id});
             });
         }},
        {"another window deletes the last task",
         [&](Lists& l) {
             fromAnotherWindow([id = l.last.id](sql::Connection& c) {
                 // Any value that is not null marks the row as deleted, so the position of the
                 // last task no longer counts.
                 c.execute("UPDATE tasks SET deleted_at = 1 WHERE id = ?", {id});
             });
         }},
        {"a pull stores a task further down",
         [&](Lists& l) {
             // Goes through the same connection as the repository but past its operations, so no
             // task operation gets the chance to update what is kept.
             store.sync([row = taskAt(l.today, 6000)](sql::Connection& c) {
                 sql::insertOrReplace<db::TasksTable>(c, row);
             });
         }},
        {"a statement of this window moves a task further down",
         [&](Lists& l) {
             store.sync([id = l.first.id](sql::Connection& c) {
                 c.execute("UPDATE tasks SET position = 6000 WHERE id = ?", {id});
             });
         }},
        {"a task moves in from another list",
         [&](Lists& l) { wait(repository.moveTask(task(l.far.id), l.today)); }},
        {"the last task moves to another list",
         [&](Lists& l) { wait(repository.moveTask(task(l.last.id), l.other)); }},
        {"the last task is deleted", [&](Lists& l) { wait(repository.deleteTask(task(l.last.id))); }},
        {"a task further down is restored", [&](Lists& l) { wait(repository.restoreTask(l.deleted)); }},
        {"the list is reordered", [&](Lists& l) { wait(repository.reorderTasks(liveTasksOf(l.today))); }},
        {"the list's open tasks go first", [&](Lists& l) { wait(repository.sortOpenFirst(l.today.id)); }},
        {"another list is merged into it", [&](Lists& l) { wait(repository.mergeLists(l.other, l.today)); }},
        {"the list is deleted", [&](Lists& l) { wait(repository.deleteList(l.today.id)); }},
        {"a Today reference joins it",
         [&](Lists& l) { wait(repository.putListTaskOnToday(task(l.far.id))); }},
        {"a task created inside a transaction is rolled back",
         [&](Lists& l) {
             store.sync([&](sql::Connection& c) {
                 try {
                     c.transaction([&] {
                         // Creates the task on the connection and inside the transaction of the
                         // caller. Whatever is remembered of it has to be forgotten when the
                         // exception rolls the transaction back, or the next position would follow
                         // a task that does not exist.
                         repo::TaskOperations::createTask(*repository.context(), c, l.today.id, "undone", {});
                         throw std::runtime_error("undo");
                     });
                 } catch (const std::runtime_error&) {
                 }
             });
         }},
        {"the store is emptied", [&](Lists&) { wait(store->clearAll()); }},
    };

    int round = 0;
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        // A space of its own, so that each round has one main list.
        const QString space = QStringLiteral("space %1").arg(++round);
        Lists lists{.today = putList("Today", true, space), .other = putList("Other", false, space)};
        // These positions lie far above the counter, so the largest position of the list decides
        // and not the counter.
        for (qint64 p : {1000, 1001, 1002})
            putTaskAt(lists.today, p);
        // A task that moves in or is restored brings a position beyond the others, 3000 or 4000,
        // so a stale largest position would show at once.
        lists.far = putTaskAt(lists.other, 3000);
        lists.deleted = putTaskAt(lists.today, 4000, true);
        // The rounds share one store, so the counter is put back to where the positions above are
        // the larger ones.
        setValue("ord", "100");
        // The positions of the list are now kept in memory.
        lists.first = wait(repository.createTask(lists.today.id, "first"));
        // The first task gets 1003 and this one 1004, the largest position of the list when the
        // write below runs.
        lists.last = wait(repository.createTask(lists.today.id, "last"));

        write(lists);
        expectNextTaskAtTheEnd(lists.today.id);
    }
}

// Random runs of the repository's own writes over a few lists, checked against a scan after each step.
TEST_F(TaskPlacementTest, RandomWritesNeverLeaveAStalePosition)
{
    // A fixed seed repeats the same run with the same standard library, so a failing step can be
    // looked at again. The distribution's results may differ between libraries.
    std::mt19937 random(20260302);
    const std::vector<db::TaskList> lists{putList("Today", true), putList("A"), putList("B")};
    // Gives an index from 0 to n - 1, so n must not be 0; anyTask checks for an empty table before
    // it calls this.
    const auto pick = [&](size_t n) {
        return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random));
    };
    const auto anyTask = [&]() -> std::optional<db::Task> {
        // Includes deleted tasks, which is how the steps below get something to restore.
        const auto tasks = all<db::TasksTable>();
        return tasks.empty() ? std::nullopt : std::optional(tasks[pick(tasks.size())]);
    };

    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE(step);
        const db::TaskList& list = lists[pick(lists.size())];
        const std::optional<db::Task> some = anyTask();
        // Five of the eight values do something; 5, 6 and 7 fall to the default, so that some
        // tasks are created with no write in between and the kept values are used as they are.
        switch (pick(8)) {
        case 0:
            if (some)
                wait(repository.moveTask(*some, list));
            break;
        case 1:
            if (some)
                wait(some->deletedAt ? repository.restoreTask(*some) : repository.deleteTask(*some));
            break;
        case 2:
            wait(repository.reorderTasks(liveTasksOf(list)));
            break;
        case 3:
            // Sets the counter to 0 to 49, often behind positions already given out, so the
            // largest position has to take over.
            setValue("ord", QString::number(pick(50)));
            break;
        case 4:
            if (some)
                fromAnotherWindow([id = some->id, p = qint64(pick(400))](sql::Connection& c) {
                    c.execute("UPDATE tasks SET position = ? WHERE id = ?", {sql::toValue(p), id});
                });
            break;
        default:
            break;
        }
        // Worked out after the random write and before the creation, as the new task itself raises
        // the largest position.
        const qint64 expected = expectedNext(list.id);
        EXPECT_EQ(wait(repository.createTask(list.id, "step")).position, expected);
    }
}

// Tasks added to a list within one second touch it once: the row holds that time and the queue that
// change already, and the push sends only the last queued change of each row.
TEST_F(TaskPlacementTest, TasksAddedWithinASecondQueueTheirListOnce)
{
    const db::TaskList list = putList("Errands");
    const std::vector<db::Task> created = wait(repository.createTasks(list.id, {{"a", {}}, {"b", {}}}));
    wait(repository.createTask(list.id, "c"));
    // The first task brings the list's mutation with it. The second one of the batch and the
    // separate call after it fall into the same second and add just their own.
    EXPECT_EQ(queueSummary(), QStringList({"task upsert", "tasklist upsert", "task upsert", "task upsert"}));

    // One second is enough for the list to be touched again.
    clock.advanceSecs(1);
    wait(repository.createTask(list.id, "d"));
    const auto touches = mutationsOf("tasklist");
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[1].updatedAt, seconds(clock.now()));
    // The payload must match the list as the store holds it now, not an earlier copy.
    EXPECT_EQ(touches[1].data, dumpJson(repo::listData(*stored<db::TaskListsTable>(list.id))));
    EXPECT_EQ(stored<db::TaskListsTable>(list.id)->updatedAt, seconds(clock.now()));
    // A second list is touched on its own.
    const db::TaskList other = putList("Other");
    // Created in the same second as "d", but the second of the last touch is kept for each list,
    // so this list still gets its own mutation.
    wait(repository.createTask(other.id, "e"));
    EXPECT_EQ(mutationsOf("tasklist").back().entityId, other.id);
}

// Within one second, after a write that changes what createTask keeps of the list, the next task takes
// the list as stored now and the server is sent the list as stored now.
TEST_F(TaskPlacementTest, AChangeOfTheListWithinTheSameSecondIsSeenByTheNextTask)
{
    // Turns one SQL statement into a write from a second connection. The list's id is bound to its
    // single placeholder, which is why the statement on the counter carries a condition that
    // merely uses up that value.
    const auto otherWindow = [this](QString sql) {
        return [this, sql](const db::TaskList& list) {
            fromAnotherWindow([sql, id = list.id](sql::Connection& c) { c.execute(sql, {id}); });
        };
    };
    const std::vector<std::pair<const char*, std::function<void(const db::TaskList&)>>> writes{
        {"another window renames the list and gives it another colour",
         otherWindow("UPDATE task_lists SET name = 'Shop', color = '#00ff00' WHERE id = ?")},
        {"another window makes it a main list",
         otherWindow("UPDATE task_lists SET is_main = 1 WHERE id = ?")},
        {"another program renames the list",
         [&](const db::TaskList& list) {
             // The other program gets plain text and cannot bind values, so the id is put into the
             // statement itself.
             fromAnotherProgram(
                 QStringLiteral("UPDATE task_lists SET name = 'Elsewhere' WHERE id = '%1'").arg(list.id));
         }},
        {"another window sets the counter far ahead",
         otherWindow("UPDATE key_values SET value = '9000' WHERE key = 'ord' AND ? IS NOT NULL")},
        {"a pull stores the list with another colour, touched at this very second",
         [&](const db::TaskList& list) {
             // The hard case: the row's updatedAt already equals the current second, so the time
             // alone suggests that nothing is left to send. The new colour must still reach the
             // next task and the queue.
             putOver<db::TaskListsTable>(stored<db::TaskListsTable>(list.id)->copyWith(
                 {.updatedAt = seconds(clock.now()), .color = QStringLiteral("#0000ff")}));
         }},
        {"the list is changed through the repository",
         [&](const db::TaskList& list) {
             wait(repository.updateList(*stored<db::TaskListsTable>(list.id),
                                        {.name = QStringLiteral("Home")}));
         }},
        {"the counter is set on this connection", [&](const db::TaskList&) { setValue("ord", "7000"); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        const db::TaskList list = putList("Errands");
        // Makes createTask read the list and touch it. The clock stands still for the whole test,
        // so the write and the next task fall into the same second.
        wait(repository.createTask(list.id, "kept"));

        write(list);
        const qint64 position = expectedNext(list.id);
        const db::Task added = wait(repository.createTask(list.id, "next"));
        const db::TaskList now = *stored<db::TaskListsTable>(list.id);
        EXPECT_EQ(added.position, position);
        // The list may have become a main list in this round, in which case the colour comes from
        // the position and no longer from the list.
        EXPECT_EQ(added.color, now.isMain ? repo::itemColor(position) : now.color);
        const auto touches = mutationsOf("tasklist");
        ASSERT_FALSE(touches.empty());
        // The last mutation of the list must describe it as stored now, with its new name or
        // colour, even though the list was already queued in this second.
        EXPECT_EQ(touches.back().data, dumpJson(repo::listData(now)));
        EXPECT_EQ(touches.back().updatedAt, seconds(clock.now()));
    }
}

// A list shared to view only since the last task refuses the next one, whoever changed its role.
TEST_F(TaskPlacementTest, AListMadeViewOnlyElsewhereRefusesTheNextTask)
{
    const db::TaskList list = putList("Shared");
    // Succeeds while the list can still be written to, so that what createTask keeps of the list
    // dates from before the change of role.
    wait(repository.createTask(list.id, "mine"));
    const auto before = mutations();
    fromAnotherWindow([id = list.id](sql::Connection& c) {
        c.execute("UPDATE task_lists SET shared_role = 'viewer' WHERE id = ?", {id});
    });
    EXPECT_THROW(wait(repository.createTask(list.id, "refused")), repo::ViewOnlyError);
    EXPECT_EQ(all<db::TasksTable>().size(), 1u);
    // The refusal must come before anything is queued, for the list as well as for the task.
    EXPECT_EQ(mutations().size(), before.size());
}

} // namespace

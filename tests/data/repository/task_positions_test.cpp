/*
 * Checks that the position createTask gives a new task equals what a fresh scan of the list
 * yields, whatever changed the rows in between. expectedNext works out that answer from the stored
 * rows and the "ord" value, and expectNextTaskAtTheEnd compares it with what the repository hands
 * out. One test runs each kind of write once, after two creates have filled what the repository
 * remembers; the other mixes writes at random. The expectation has to be read before each create,
 * because the create adds a row itself.
 */
#include "repository_fixture.h"

#include <random>

using namespace tavrik;

namespace {

// createTask keeps each list's largest position between calls; whatever else writes to the file, the
// next task must still get the position that a scan of the whole list gives.
class TaskPositionsTest : public test::RepositoryTest {
protected:
    // What nextTaskPosition must hand out next, worked out from the stored rows alone.
    qint64 expectedNext(const QString& listId)
    {
        // With "ord" at 100 and 1002 as the largest position, the counter offers 101 and the
        // answer is 1003. With 40 as the largest, the answer is 101. On a tie, both at 101, the
        // answer is 102, so the comparison has to be >= for the position to stay unique.
        return store.sync([listId](sql::Connection& c) {
            bool isNumber = false;
            qint64 counter = db::AppDatabase::getValue(c, "ord").value_or(QString()).toLongLong(&isNumber);
            // A missing or unreadable counter counts as 100, so the first position offered is 101.
            counter = (isNumber ? counter : 100) + 1;
            // Deleted rows do not count. The aggregate returns one row even for a list without
            // tasks, and COALESCE turns its null into 0, so reading column 0 needs no check.
            const qint64 largest = sql::integerOf(
                c.selectOne("SELECT COALESCE(MAX(position), 0) FROM tasks WHERE list_id = ? AND "
                            "deleted_at IS NULL",
                            {listId})
                    ->at(0));
            return largest >= counter ? largest + 1 : counter;
        });
    }
    void expectNextTaskAtTheEnd(const QString& listId)
    {
        // The first pass shows that the write before it was noticed, the second that the first
        // create left the right position behind.
        for (int i = 0; i < 2; ++i) {
            const qint64 expected = expectedNext(listId);
            EXPECT_EQ(wait(repository.createTask(listId, "next")).position, expected);
        }
    }

    // Only builds the row, so that a job for another connection can carry it along and store it
    // there.
    db::Task taskAt(const db::TaskList& list, qint64 position, bool deleted = false)
    {
        const QDateTime at = seconds(clock.now().addDays(-1));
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
    // Stores the row without createTask, so the test picks the position itself.
    db::Task putTaskAt(const db::TaskList& list, qint64 position, bool deleted = false)
    {
        const db::Task row = taskAt(list, position, deleted);
        put<db::TasksTable>(row);
        return row;
    }
    std::vector<db::Task> liveTasksOf(const db::TaskList& list)
    {
        // Sorted by position, so reorderTasks receives the tasks in the order they already stand
        // in.
        return all<db::TasksTable>("WHERE list_id = ? AND deleted_at IS NULL ORDER BY position", {list.id});
    }
    // Runs a job on a second connection to the same file, as another window would.
    template <class F>
    void fromAnotherWindow(F job)
    {
        // A separate AppDatabase on the same path: the store under test takes no part in this
        // write. Both the job and the closing are waited for, so the change is in the file before
        // the next createTask.
        db::AppDatabase other(store.path());
        test::await(other.run(std::move(job)));
        other.close().waitForFinished();
    }
};

TEST_F(TaskPositionsTest, EveryKindOfWriteIsSeenByTheNextTask)
{
    // far is a live task of the other list and deleted a deleted one of today; first and last are
    // the two that createTask made in today, in that order.
    struct Lists {
        db::TaskList today, other;
        db::Task far, deleted, first, last;
    };
    // The actions take the lists as an argument because each round fills a new set; the name is
    // what a failure prints.
    const std::vector<std::pair<const char*, std::function<void(Lists&)>>> writes{
        {"another window stores a task further down",
         [&](Lists& l) {
             fromAnotherWindow(
                 [row = taskAt(l.today, 5000)](sql::Connection& c) { sql::insert<db::TasksTable>(c, row); });
         }},
        {"another window moves a task of the list further down",
         [&](Lists& l) {
             // first stood just before last; at 5000 it becomes the end of the list, so the next
             // task belongs at 5001 although last was created later.
             fromAnotherWindow([id = l.first.id](sql::Connection& c) {
                 c.execute("UPDATE tasks SET position = 5000 WHERE id = ?", {id});
             });
         }},
        {"another window deletes the last task",
         [&](Lists& l) {
             // Any value that is not null takes the row out of the live ones, so the list's top
             // may drop as well as rise.
             fromAnotherWindow([id = l.last.id](sql::Connection& c) {
                 c.execute("UPDATE tasks SET deleted_at = 1 WHERE id = ?", {id});
             });
         }},
        {"a pull stores a task further down",
         [&](Lists& l) {
             // Runs on the store's own connection but past the repository's methods, so none of
             // them can note the new top of 6000.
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
                     // The rollback takes back the row, so a position remembered from inside the
                     // transaction must not outlive it. The exception is caught within the job and
                     // does not leave store.sync.
                     c.transaction([&] {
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
        for (qint64 p : {1000, 1001, 1002})
            putTaskAt(lists.today, p);
        // 3000 and 4000 both lie beyond today's live rows at 1000 to 1002, so bringing in either
        // task can raise the top of the list.
        lists.far = putTaskAt(lists.other, 3000);
        lists.deleted = putTaskAt(lists.today, 4000, true);
        // Earlier rounds moved the counter on. Set back to 100 it stays below the rows, so first
        // gets 1003 and last 1004.
        setValue("ord", "100");
        // The positions of the list are now kept in memory.
        lists.first = wait(repository.createTask(lists.today.id, "first"));
        lists.last = wait(repository.createTask(lists.today.id, "last"));

        write(lists);
        // The list's id is used even after the rounds that delete the list or empty the store.
        // Where no live row is left the largest position is 0 and the counter decides.
        expectNextTaskAtTheEnd(lists.today.id);
    }
}

// Random runs of the repository's own writes over a few lists, checked against a scan after each step.
TEST_F(TaskPositionsTest, RandomWritesNeverLeaveAStalePosition)
{
    // The fixed seed makes a failing step come back on the next run with the same standard
    // library.
    std::mt19937 random(20260302);
    const std::vector<db::TaskList> lists{putList("Today", true), putList("A"), putList("B")};
    // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap round to the largest size_t; anyTask
    // checks for an empty table first.
    const auto pick = [&](size_t n) {
        return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random));
    };
    // Reads without a condition, so deleted tasks can be drawn too, which is what lets case 1
    // restore one.
    const auto anyTask = [&]() -> std::optional<db::Task> {
        const auto tasks = all<db::TasksTable>();
        return tasks.empty() ? std::nullopt : std::optional(tasks[pick(tasks.size())]);
    };

    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE(step);
        const db::TaskList& list = lists[pick(lists.size())];
        const std::optional<db::Task> some = anyTask();
        // Five of the eight numbers write something; 5 to 7 fall to the default, so some creates
        // directly follow another create.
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
            // Puts the counter at 0 to 49, often below positions in use: with 7 stored, an empty
            // list continues at 8, but a list whose top is 120 must continue at 121.
            setValue("ord", QString::number(pick(50)));
            break;
        case 4:
            if (some)
                fromAnotherWindow([id = some->id, p = qint64(pick(400))](sql::Connection& c) {
                    // The row may be deleted or belong to a list other than the chosen one, and
                    // its new position may equal another task's.
                    c.execute("UPDATE tasks SET position = ? WHERE id = ?", {sql::toValue(p), id});
                });
            break;
        default:
            break;
        }
        const qint64 expected = expectedNext(list.id);
        EXPECT_EQ(wait(repository.createTask(list.id, "step")).position, expected);
    }
}

} // namespace

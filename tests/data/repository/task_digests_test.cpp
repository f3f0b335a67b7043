/*
 * Checks two digests of the stored tasks: cards with the first live tasks of each list, and the
 * day states of all lists. The cards come from a live query that follows writes, so tests compare
 * it with a plain read after each write, measure the work a small write causes and check that an
 * unchanged result stays silent. The day states are compared with states worked out here from
 * watchAllTasks.
 */
#include "repository_fixture.h"
#include "statement_steps.h"
#include "task_titles.h"

#include <QSignalSpy>

#include <map>
#include <random>

using namespace tavrik;

namespace {

class TaskDigestsTest : public test::RepositoryTest {
protected:
    db::TaskList errands = putList("Errands");
    db::TaskList work = putList("Work");

    // Positions run against the order of storing, so that an order by position would show.
    db::Task putTask(const QString& title, const db::TaskList& list, const db::Task::Changes& changes = {},
                     const std::optional<QString>& originTaskId = std::nullopt)
    {
        db::Task base = foreignTask(title, list.id);
        // The first task stored gets 99, the next 98 and so on. Set before the changes are laid
        // over it, so a test can still choose a position.
        base.position = 100 - ++m_stored;
        db::Task record = base.copyWith(changes);
        record.originTaskId = originTaskId;
        put<db::TasksTable>(record);
        return record;
    }

    // The reference points into the live query, so it is good only as long as the query lives and
    // keeps this value.
    template <class T>
    const T& firstValue(const std::unique_ptr<sql::LiveQuery<T>>& live)
    {
        EXPECT_TRUE(test::waitUntil([&] { return live->value().has_value(); }));
        return *live->value();
    }

private:
    int m_stored = 0;
};

TEST_F(TaskDigestsTest, ListCardsTakeTheFirstThreeLiveTasksStored)
{
    putTask("a", errands);
    putTask("b", errands);
    // Stored between b and c: that c still makes the card shows deleted tasks are passed over
    // before three are counted.
    putTask("gone", errands, {.deletedAt = clock.now()});
    putTask("c", errands);
    putTask("d", errands);
    const db::Task report = putTask("report", work);
    // This list has a deleted task and nothing else, so it gets no card and the count below stays
    // at 2.
    putTask("deleted", putList("Empty"), {.deletedAt = clock.now()});

    auto live = repository.watchListCardTasks(3);
    std::vector<repo::ListCardTasks> cards = firstValue(live);
    // The order of the cards is not fixed. Sorted by size, the card of three comes before the card
    // of one.
    std::sort(cards.begin(), cards.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].listId, errands.id);
    EXPECT_EQ(test::titles(cards[0].first), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(cards[1].listId, work.id);
    ASSERT_EQ(cards[1].first.size(), 1u);
    EXPECT_EQ(cards[1].first[0], report);

    // Created after the first value arrived, so it counts only what the deletion brings about.
    QSignalSpy spy(live.get(), &sql::LiveQueryBase::changed);
    wait(repository.deleteTask(report));
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() > 0; }));
    // Work has lost its one live task, and its card goes with it.
    ASSERT_EQ(live->value()->size(), 1u);
    EXPECT_EQ(live->value()->front().listId, errands.id);
}

// Each card as a read of every list gives it, whatever order the cards stand in.
std::map<QString, std::vector<db::Task>> byList(const std::vector<repo::ListCardTasks>& cards)
{
    // Keyed by list id, which takes the order of the cards out of a comparison; the order of tasks
    // within a card still counts.
    std::map<QString, std::vector<db::Task>> lists;
    for (const repo::ListCardTasks& card : cards)
        lists[card.listId] = card.first;
    return lists;
}

TEST_F(TaskDigestsTest, ListCardsFollowingRandomWritesShowWhatAReadOfEveryListShows)
{
    std::mt19937 random(1105);
    std::vector<db::TaskList> lists{errands, work, putList("Garden")};
    std::vector<db::Task> tasks;
    // Four tasks for each of the three lists, one more than a card shows, so taking one off a card
    // has another to bring in.
    for (int i = 0; i < 12; ++i)
        tasks.push_back(
            wait(repository.createTask(lists[std::size_t(i % 3)].id, QStringLiteral("t%1").arg(i))));
    auto live = repository.watchListCardTasks(3);
    firstValue(live);
    // Reads the cards of all lists directly, without the live query, as the measure for it.
    const auto everyList = [&] {
        return store.sync([&](sql::Connection& c) {
            QStringList ids;
            for (const db::TaskList& list : lists)
                ids << list.id;
            return repo::readListCardTasks(c, ids, 3);
        });
    };
    for (int round = 0; round < 60; ++round) {
        db::Task& picked = tasks[random() % tasks.size()];
        // Read from the store because tasks keeps each task as it was created. The reference
        // picked must not be used after this: the push_back below can move the vector's elements.
        const db::Task current = task(picked.id);
        switch (random() % 5) {
        case 0:
            tasks.push_back(wait(repository.createTask(lists[random() % 3].id, QStringLiteral("new"))));
            break;
        case 1:
            wait(repository.moveTask(current, lists[random() % 3]));
            break;
        case 2:
            // A task deleted in an earlier round is brought back, so lists shrink and grow again.
            wait(current.deletedAt ? repository.restoreTask(current) : repository.deleteTask(current));
            break;
        case 3:
            wait(repository.updateTask(current.copyWith({.title = QStringLiteral("renamed %1").arg(round)})));
            break;
        default:
            wait(repository.toggleTask(current));
            break;
        }
        // The write is finished, so this read is final, while the live query may still be catching
        // up and has to be waited for. If the write left the cards alone, the wait ends at once.
        const auto expected = byList(everyList());
        ASSERT_TRUE(test::waitUntil([&] { return byList(*live->value()) == expected; })) << "round " << round;
    }
}

// A tick reads again the list it falls in, however many tasks the store holds.
TEST_F(TaskDigestsTest, ListCardsFollowingATickWalkNoOtherTasks)
{
    constexpr int stored = 2000;
    // One sync for all the inserts, and all of them in Errands, away from the list that is ticked
    // later.
    store.sync([&](sql::Connection& c) {
        for (int i = 0; i < stored; ++i)
            sql::insert<db::TasksTable>(c, foreignTask(QStringLiteral("t%1").arg(i), errands.id));
    });
    const db::Task report = putTask("report", work);
    auto live = repository.watchListCardTasks(3);
    firstValue(live);
    QSignalSpy changes(live.get(), &sql::LiveQueryBase::changed);

    // Started after the first value, so the initial read is not counted.
    test::StatementSteps steps;
    store.sync([&](sql::Connection& c) { steps.start(c); });
    wait(repository.toggleTask(report));
    // Waiting before the stop makes sure the read that follows the tick is counted too.
    ASSERT_TRUE(test::waitUntil([&] { return !changes.isEmpty(); }));
    store.sync([&](sql::Connection& c) { steps.stop(c); });

    EXPECT_TRUE(byList(*live->value())[work.id].front().done);
    // Walking the 2000 tasks of Errands would take at least a step for each, so a count below 2000
    // rules that out.
    EXPECT_LT(steps.steps(), stored);
}

// A write below a list's first tasks leaves every card as it was: nothing is announced.
TEST_F(TaskDigestsTest, ListCardsAreNotAnnouncedAfterAWriteThatLeavesThemAsTheyWere)
{
    std::vector<db::Task> tasks;
    for (const char* title : {"a", "b", "c", "d"})
        tasks.push_back(putTask(title, errands));
    auto live = repository.watchListCardTasks(3);
    const auto* before = &firstValue(live);
    QSignalSpy changes(live.get(), &sql::LiveQueryBase::changed);

    // The task d is the fourth of its list and so not on the card of three.
    wait(repository.toggleTask(tasks.back()));
    // A signal that should not come cannot be waited for. Turning between the event loop and the
    // store a few times gives a late announcement the chance to show up.
    for (int i = 0; i < 3; ++i) {
        test::drainEvents();
        store.sync([](sql::Connection&) {});
    }
    test::drainEvents();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(&*live->value(), before);

    // The task a is on the card, so this tick must be heard; it proves that the spy works and the
    // silence above means something.
    wait(repository.toggleTask(tasks.front()));
    ASSERT_TRUE(test::waitUntil([&] { return !changes.isEmpty(); }));
    EXPECT_TRUE(byList(*live->value())[errands.id].front().done);
}

// Run again on changes of tasks: a large store must not be walked row by row.
TEST_F(TaskDigestsTest, ListCardsReadTheIndexOfLiveTasksByList)
{
    const QString query =
        QStringLiteral("SELECT * FROM tasks WHERE list_id = ? AND deleted_at IS NULL ORDER BY rowid LIMIT 3");
    // Only the plan is asked for, so the list id need not exist.
    const QString plan = store.sync([&](sql::Connection& c) {
        QStringList steps;
        for (const sql::Row& row :
             c.select(QStringLiteral("EXPLAIN QUERY PLAN ") + query, {QStringLiteral("id")}))
            steps << sql::textOf(row.at(3));
        return steps.join(QLatin1Char('\n'));
    });
    EXPECT_TRUE(plan.contains(QStringLiteral("USING INDEX tasks_live_list"))) << plan.toStdString();
    // A temporary B-tree would mean sorting: all live tasks of the list would be read before LIMIT
    // cut them to three.
    EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
}

TEST_F(TaskDigestsTest, DayStatesAreTheAllTasksQueryNarrowedByListInItsOrder)
{
    const db::Task template_ = putTask("template", errands, {.isRecurring = true});
    putTask("occurrence", work, {.done = true, .scheduledDate = today(), .isRecurring = true}, template_.id);
    putTask("gone", errands, {.deletedAt = clock.now()});
    putTask("tomorrow", work, {.scheduledDate = today().addDays(1), .carriedSince = today().addDays(-2)});
    putTask("empty origin", errands, {}, QString());
    // Stored by hand because source is set on the task itself, after foreignTask has built it.
    db::Task calendar = foreignTask("from the calendar", work.id);
    calendar.source = QStringLiteral("calendar");
    put<db::TasksTable>(calendar);

    // Each list's tasks as the all tasks query gives them, in the order stored.
    auto all = repository.watchAllTasks();
    // For each list, the ids with their states in the order the query gave them, so order is
    // compared along with content.
    std::map<QString, std::vector<std::pair<std::string, repo::DayState>>> expected;
    // A missing time becomes the marker unset. Inside this test the name hides the fixture's own
    // seconds().
    const auto seconds = [](const std::optional<QDateTime>& at) {
        return at ? at->toSecsSinceEpoch() : repo::DayState::unset;
    };
    for (const db::Task& task : firstValue(all)) {
        // Three cases are kept apart: no origin, one that is there but empty, and a real id. The
        // template, the empty origin task and the occurrence cover them.
        const repo::DayState::Origin origin = !task.originTaskId             ? repo::DayState::Origin::none
                                              : task.originTaskId->isEmpty() ? repo::DayState::Origin::empty
                                                                             : repo::DayState::Origin::set;
        expected[task.listId].emplace_back(task.id.toStdString(),
                                           repo::DayState{.scheduled = seconds(task.scheduledDate),
                                                          .carried = seconds(task.carriedSince),
                                                          .done = task.done,
                                                          .isRecurring = task.isRecurring,
                                                          .origin = origin,
                                                          .fromCalendar = task.source == u"calendar"});
    }
    ASSERT_EQ(expected.size(), 2u);
    const repo::TaskDayStates read =
        store.sync([](sql::Connection& c) { return repo::readTaskDayStates(c); });
    // Two tasks in Errands and three in Work; the deleted one is not among them.
    EXPECT_EQ(read.size(), 5u);
    for (const auto& [listId, tasks] : expected) {
        const repo::ListDayStates* list = read.list(listId);
        ASSERT_NE(list, nullptr);
        std::vector<std::pair<std::string, repo::DayState>> got;
        // Declared outside both loops, because rowids must keep rising from one piece to the next
        // as well as within a piece.
        qint64 lastRowid = 0;
        for (const auto& piece : list->pieces()) {
            for (std::size_t i = 0; i < piece->size(); ++i) {
                EXPECT_GT(piece->state(i).rowid, lastRowid);
                lastRowid = piece->state(i).rowid;
                repo::DayState state = piece->state(i);
                // Tasks from the query carry no rowid and the expected states leave theirs unset,
                // so it is cleared before comparing.
                state.rowid = 0;
                got.emplace_back(std::string(piece->id(i)), state);
            }
        }
        EXPECT_EQ(got, tasks);
    }
}

} // namespace

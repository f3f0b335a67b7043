#include "repository_fixture.h"
#include "task_titles.h"

#include <QSignalSpy>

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
        base.position = 100 - ++m_stored;
        db::Task record = base.copyWith(changes);
        record.originTaskId = originTaskId;
        put<db::TasksTable>(record);
        return record;
    }

    template <class T>
    const T& firstValue(const std::unique_ptr<sql::LiveQuery<T>>& live)
    {
        EXPECT_TRUE(test::waitUntil([&] { return live->value().has_value(); }));
        return *live->value();
    }

private:
    int m_stored = 0;
};

TEST_F(TaskDigestsTest, ListCardsCountLiveTasksAndTakeTheFirstThreeStored)
{
    putTask("a", errands);
    putTask("b", errands);
    putTask("gone", errands, {.deletedAt = clock.now()});
    putTask("c", errands);
    putTask("d", errands);
    const db::Task report = putTask("report", work);
    putTask("deleted", putList("Empty"), {.deletedAt = clock.now()});

    auto live = repository.watchListCardTasks(3);
    std::vector<repo::ListCardTasks> cards = firstValue(live);
    std::sort(cards.begin(), cards.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].listId, errands.id);
    EXPECT_EQ(cards[0].count, 4);
    EXPECT_EQ(test::titles(cards[0].first), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(cards[1].listId, work.id);
    EXPECT_EQ(cards[1].count, 1);
    ASSERT_EQ(cards[1].first.size(), 1u);
    EXPECT_EQ(cards[1].first[0], report);

    QSignalSpy spy(live.get(), &sql::LiveQueryBase::changed);
    wait(repository.deleteTask(report));
    ASSERT_TRUE(test::waitUntil([&] { return spy.count() > 0; }));
    ASSERT_EQ(live->value()->size(), 1u);
    EXPECT_EQ(live->value()->front().listId, errands.id);
}

// Run again on every change of any task: a large store must not be walked row by row.
TEST_F(TaskDigestsTest, ListCardsReadTheIndexOfLiveTasksByList)
{
    for (const QString& query :
         {QStringLiteral("SELECT list_id, count(*) FROM tasks WHERE deleted_at IS NULL GROUP BY list_id"),
          QStringLiteral(
              "SELECT * FROM tasks WHERE list_id = ? AND deleted_at IS NULL ORDER BY rowid LIMIT 3")}) {
        SCOPED_TRACE(query.toStdString());
        const std::vector<sql::Value> args(size_t(query.count(QLatin1Char('?'))), QStringLiteral("id"));
        const QString plan = store.sync([&](sql::Connection& c) {
            QStringList steps;
            for (const sql::Row& row : c.select(QStringLiteral("EXPLAIN QUERY PLAN ") + query, args))
                steps << sql::textOf(row.at(3));
            return steps.join(QLatin1Char('\n'));
        });
        EXPECT_TRUE(plan.contains(QStringLiteral("USING INDEX tasks_live_list"))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << plan.toStdString();
    }
}

TEST_F(TaskDigestsTest, DayStatesAreTheAllTasksQueryNarrowedInItsOrder)
{
    const db::Task template_ = putTask("template", errands, {.isRecurring = true});
    putTask("occurrence", work, {.done = true, .scheduledDate = today(), .isRecurring = true}, template_.id);
    putTask("gone", errands, {.deletedAt = clock.now()});
    putTask("tomorrow", work, {.scheduledDate = today().addDays(1)});

    auto all = repository.watchAllTasks();
    std::vector<repo::TaskDayState> expected;
    for (const db::Task& task : firstValue(all))
        expected.push_back(
            {task.id, task.listId, task.done, task.scheduledDate, task.isRecurring, task.originTaskId});
    ASSERT_EQ(expected.size(), 3u);
    const repo::StoredDayStates read =
        store.sync([](sql::Connection& c) { return repo::readTaskDayStates(c); });
    EXPECT_EQ(read.states, expected);
    EXPECT_TRUE(std::is_sorted(read.rowids.begin(), read.rowids.end()));
}

} // namespace

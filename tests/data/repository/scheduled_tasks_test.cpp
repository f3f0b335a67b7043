/*
 * Checks which tasks a watch over a range of days returns, and that a query of that shape is
 * answered through an index. Tasks are planted with putDated, then scheduledTitles opens the live
 * query and reduces its first value to titles. The range is half open: its start belongs to it,
 * its end does not.
 */
#include "repository_fixture.h"
#include "task_titles.h"

using namespace tavrik;

namespace {

class ScheduledTasksTest : public test::RepositoryTest {
protected:
    db::TaskList main = putList("Main");
    db::TaskList other = putList("Other");

    db::Task putDated(const QString& title, const db::TaskList& list, const std::optional<QDateTime>& day,
                      const db::Task::Changes& changes = {}, const std::optional<QString>& originTaskId = {})
    {
        db::Task record = foreignTask(title, list.id).copyWith(changes);
        // Set after the changes, so day decides even if they name a date, and nullopt leaves the
        // task undated.
        record.scheduledDate = day;
        record.originTaskId = originTaskId;
        put<db::TasksTable>(record);
        return record;
    }
    QStringList scheduledTitles(const QDateTime& from, const QDateTime& to)
    {
        auto live = repository.watchScheduledTasks(main.id, from, to);
        // The value is empty until the first read arrives. ASSERT_TRUE cannot be used in a
        // function that returns a value, so a timeout is recorded here and an empty list returned.
        EXPECT_TRUE(test::waitUntil([&] { return live->value().has_value(); }));
        return live->value() ? test::titles(live->value()->toVector()) : QStringList{};
    }
};

// The days asked for and no others, of that list alone, live, without recurring templates but with their
// day's copies, in the order stored.
TEST_F(ScheduledTasksTest, TheListsLiveTasksOfTheDaysAskedFor)
{
    const QDateTime first = today();
    const db::Task template_ = putDated("template", main, first, {.isRecurring = true});
    putDated("copy", main, first, {.isRecurring = true}, template_.id);
    // An empty origin counts as none, so this row is taken for a template and left out.
    putDated("empty origin", main, first, {.isRecurring = true}, QString());
    putDated("first", main, first);
    putDated("other list", other, first);
    putDated("undated", main, std::nullopt);
    putDated("gone", main, first, {.deletedAt = clock.now()});
    // 3 March at 23:59, still inside a range from 2 March up to 4 March. Being done does not hide
    // it.
    putDated("last minute", main, first.addDays(2).addSecs(-60), {.done = true});
    // Exactly on the end of the first range, and so outside it.
    putDated("day after", main, first.addDays(2));
    putDated("day before", main, first.addSecs(-1));

    EXPECT_EQ(scheduledTitles(first, first.addDays(2)), (QStringList{"copy", "first", "last minute"}));
    // The former end is now the start and takes its task in, so ranges that touch share no task
    // and lose none between them.
    EXPECT_EQ(scheduledTitles(first.addDays(2), first.addDays(3)), QStringList{"day after"});
}

TEST_F(ScheduledTasksTest, TheDaysAreFoundByASeekOfTheListsDays)
{
    const QString plan = store.sync([&](sql::Connection& c) {
        QStringList steps;
        // EXPLAIN QUERY PLAN describes the statement without running it, so the bounds 0 and 100
        // need not match any task. Column 3 holds the text of each step.
        for (const sql::Row& row :
             c.select(QStringLiteral("EXPLAIN QUERY PLAN SELECT rowid, * FROM tasks WHERE list_id = ? AND "
                                     "deleted_at IS NULL AND scheduled_date >= ? AND scheduled_date < ?"),
                      {main.id, 0, 100}))
            steps << sql::textOf(row.at(3));
        return steps.join(QLatin1Char('\n'));
    });
    // Both columns must narrow the seek. With list_id alone, every live task of the list would be
    // walked to find a few days.
    EXPECT_TRUE(
        plan.contains(QStringLiteral("USING INDEX tasks_live_list_day (list_id=? AND scheduled_date>")))
        << plan.toStdString();
}

} // namespace

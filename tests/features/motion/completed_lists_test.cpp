#include "features/motion/completed_lists.h"

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
const QDateTime today = now.date().startOfDay();

db::Task task(const char* id, const char* list, bool done, std::optional<QDateTime> scheduled = today)
{
    db::Task t;
    t.id = QString::fromLatin1(id);
    t.listId = QString::fromLatin1(list);
    t.done = done;
    t.scheduledDate = scheduled;
    return t;
}

db::Task recurringTemplate(const char* id, const char* list)
{
    db::Task t = task(id, list, false, std::nullopt);
    t.isRecurring = true;
    return t;
}

TEST(TasksByListTest, KeepsWhatAListPageShowsInOrderOfFirstMention)
{
    db::Task occurrence = recurringTemplate("occurrence", "b");
    occurrence.originTaskId = QStringLiteral("template");
    const std::vector<db::Task> tasks{
        task("late", "b", false, today.addDays(-3)),
        task("tomorrow", "a", false, today.addDays(1)),
        task("undated", "a", false, std::nullopt),
        recurringTemplate("template", "a"),
        occurrence,
        task("tonight", "b", true, now.addSecs(10 * 3600)),
    };
    const auto groups = ui::tasksByList(tasks, now);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].listId, u"b");
    EXPECT_EQ(groups[1].listId, u"a");
    const auto ids = [](const ui::ListTasks& group) {
        QStringList result;
        for (const db::Task* t : group.tasks)
            result << t->id;
        return result;
    };
    // Days are kept as their midnight: a time later today is not a day on or before today.
    EXPECT_EQ(ids(groups[0]), QStringList({"late", "occurrence"}));
    EXPECT_EQ(ids(groups[1]), QStringList({"undated"}));
}

struct CompletionCase {
    const char* name;
    std::vector<db::Task> previous;
    std::vector<db::Task> current;
    QStringList completed;
};

TEST(ListsJustCompletedTest, OnlyTickingTheLastOpenTaskCompletesAList)
{
    const CompletionCase cases[] = {
        {"the last open task ticked",
         {task("1", "a", true), task("2", "a", false)},
         {task("1", "a", true), task("2", "a", true)},
         {"a"}},
        {"an open task remains",
         {task("1", "a", false), task("2", "a", false)},
         {task("1", "a", true), task("2", "a", false)},
         {}},
        {"the last open task deleted",
         {task("1", "a", true), task("2", "a", false)},
         {task("1", "a", true)},
         {}},
        {"the last open task moved to another list",
         {task("1", "a", true), task("2", "a", false)},
         {task("1", "a", true), task("2", "b", false)},
         {}},
        {"a done task added", {task("1", "a", true)}, {task("1", "a", true), task("2", "a", true)}, {}},
        {"only tasks of tomorrow",
         {task("1", "a", false, today.addDays(1))},
         {task("1", "a", true, today.addDays(1))},
         {}},
        {"two lists in one change, in the new snapshot's order",
         {task("1", "a", false), task("2", "b", false)},
         {task("2", "b", true), task("1", "a", true)},
         {"b", "a"}},
        {"a task ticked while moving in from another list",
         {task("1", "a", false)},
         {task("1", "b", true)},
         {}},
    };
    for (const CompletionCase& c : cases)
        EXPECT_EQ(ui::listsJustCompleted(c.previous, now, c.current, now), c.completed) << c.name;
}

TEST(ListsJustCompletedTest, ThePreviousSnapshotCountsAsOfItsOwnTime)
{
    // A task for today was not yet due in a snapshot taken yesterday: ticked after midnight, it
    // completes nothing.
    const QDateTime yesterday = now.addDays(-1);
    const std::vector<db::Task> previous{task("1", "a", false)};
    const std::vector<db::Task> current{task("1", "a", true)};
    EXPECT_EQ(ui::listsJustCompleted(previous, yesterday, current, now), QStringList());
    EXPECT_EQ(ui::listsJustCompleted(previous, now, current, now), QStringList({"a"}));
}

} // namespace

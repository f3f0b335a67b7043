#include "features/motion/completed_lists.h"

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
const QDateTime today = now.date().startOfDay();

repo::TaskDayState task(const char* id, const char* list, bool done,
                        std::optional<QDateTime> scheduled = today)
{
    return {.id = QString::fromLatin1(id),
            .listId = QString::fromLatin1(list),
            .done = done,
            .scheduledDate = scheduled};
}

repo::TaskDayState recurringTemplate(const char* id, const char* list)
{
    repo::TaskDayState t = task(id, list, false, std::nullopt);
    t.isRecurring = true;
    return t;
}

// The tasks as a whole read would give them, stored in the order given.
ui::TaskDayStates wholeRead(const std::vector<repo::TaskDayState>& tasks)
{
    repo::StoredDayStates stored;
    stored.states = tasks;
    for (std::size_t i = 0; i < tasks.size(); ++i)
        stored.rowids.push_back(qint64(i) + 1);
    return ui::TaskDayStates(std::move(stored));
}

TEST(CountsOnTest, KeepsWhatAListPageShowsToday)
{
    repo::TaskDayState occurrence = recurringTemplate("occurrence", "b");
    occurrence.originTaskId = QStringLiteral("template");
    const std::vector<std::pair<repo::TaskDayState, bool>> cases{
        {task("late", "b", false, today.addDays(-3)), true},
        {task("tomorrow", "a", false, today.addDays(1)), false},
        {task("undated", "a", false, std::nullopt), true},
        {recurringTemplate("template", "a"), false},
        {occurrence, true},
        // Days are kept as their midnight: a time later today is not a day on or before today.
        {task("tonight", "b", true, now.addSecs(10 * 3600)), false},
    };
    for (const auto& [t, counts] : cases)
        EXPECT_EQ(ui::countsOn(t, today), counts) << t.id.toStdString();
}

struct CompletionCase {
    const char* name;
    std::vector<repo::TaskDayState> previous;
    std::vector<repo::TaskDayState> current;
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
        EXPECT_EQ(ui::listsJustCompleted(wholeRead(c.previous), now, wholeRead(c.current), now), c.completed)
            << c.name;
}

TEST(ListsJustCompletedTest, ThePreviousSnapshotCountsAsOfItsOwnTime)
{
    // A task for today was not yet due in a snapshot taken yesterday: ticked after midnight, it
    // completes nothing.
    const QDateTime yesterday = now.addDays(-1);
    const ui::TaskDayStates previous = wholeRead({task("1", "a", false)});
    const ui::TaskDayStates current = wholeRead({task("1", "a", true)});
    EXPECT_EQ(ui::listsJustCompleted(previous, yesterday, current, now), QStringList());
    EXPECT_EQ(ui::listsJustCompleted(previous, now, current, now), QStringList({"a"}));
}

// A task's day state where it was stored.
struct Stored {
    qint64 rowid;
    repo::TaskDayState state;
};

Stored stored(qint64 rowid, const char* id, const char* list, bool done,
              std::optional<QDateTime> scheduled = today)
{
    return {rowid,
            {.id = QString::fromLatin1(id),
             .listId = QString::fromLatin1(list),
             .done = done,
             .scheduledDate = scheduled}};
}

repo::StoredDayStates read(const std::vector<Stored>& rows)
{
    repo::StoredDayStates states;
    for (const Stored& row : rows) {
        states.rowids.push_back(row.rowid);
        states.states.push_back(row.state);
    }
    return states;
}

struct PatchCase {
    const char* name;
    std::vector<Stored> previous;
    // The tasks a write names; those not among the fresh ones were deleted.
    QStringList changed;
    std::vector<Stored> fresh;
    QStringList completed;
    QDateTime previousNow = now;
};

TEST(ListsJustCompletedTest, PatchingThenComparingListsGivesWhatWholeReadsGive)
{
    const QDateTime yesterday = now.addDays(-1);
    const PatchCase cases[] = {
        {"the last open task ticked",
         {stored(1, "a1", "a", true), stored(2, "a2", "a", false), stored(3, "b1", "b", false)},
         {"a2"},
         {stored(2, "a2", "a", true)},
         {"a"}},
        {"an open task remains",
         {stored(1, "a1", "a", false), stored(2, "a2", "a", false)},
         {"a1"},
         {stored(1, "a1", "a", true)},
         {}},
        {"ticked while the other open task moves away",
         {stored(1, "a1", "a", false), stored(2, "a2", "a", false), stored(3, "b1", "b", false)},
         {"a1", "a2"},
         {stored(2, "a2", "b", false), stored(1, "a1", "a", true)},
         {"a"}},
        {"ticked while the other open task is deleted",
         {stored(1, "a1", "a", false), stored(2, "a2", "a", false)},
         {"a1", "a2"},
         {stored(1, "a1", "a", true)},
         {"a"}},
        {"the last open task moved in ticked",
         {stored(1, "a1", "a", false), stored(2, "b1", "b", true)},
         {"a1"},
         {stored(1, "a1", "b", true)},
         {}},
        {"an open task deleted alone",
         {stored(1, "a1", "a", false), stored(2, "a2", "a", true)},
         {"a1"},
         {},
         {}},
        {"more tasks deleted than are compared one by one",
         {stored(1, "a1", "a", false), stored(2, "b1", "b", false), stored(3, "c1", "c", true),
          stored(4, "d1", "d", false), stored(5, "e1", "e", false), stored(6, "e2", "e", false)},
         {"a1", "b1", "c1", "d1", "e1"},
         {},
         {}},
        {"two lists, in the order of their first tasks for today",
         {stored(1, "a0", "a", false, today.addDays(1)), stored(2, "b1", "b", false),
          stored(3, "a1", "a", false)},
         {"a1", "b1"},
         {stored(3, "a1", "a", true), stored(2, "b1", "b", true)},
         {"b", "a"}},
        {"a row stored again stands last",
         {stored(1, "a1", "a", false), stored(2, "b1", "b", false), stored(3, "a2", "a", true)},
         {"a1", "b1"},
         {stored(4, "a1", "a", true), stored(2, "b1", "b", true)},
         {"b", "a"}},
        {"a list of done tasks appears",
         {stored(1, "a1", "a", false)},
         {"b1"},
         {stored(2, "b1", "b", true)},
         {}},
        {"after midnight, a task for today was not yet open",
         {stored(1, "a1", "a", false)},
         {"a1"},
         {stored(1, "a1", "a", true)},
         {},
         yesterday},
        {"after midnight, a task of yesterday was open",
         {stored(1, "a1", "a", false, yesterday.date().startOfDay())},
         {"a1"},
         {stored(1, "a1", "a", true, yesterday.date().startOfDay())},
         {"a"},
         yesterday},
    };
    for (const PatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QSet<QString> changed(c.changed.begin(), c.changed.end());
        std::vector<Stored> current = c.fresh;
        for (const Stored& row : c.previous) {
            if (!changed.contains(row.state.id))
                current.push_back(row);
        }
        std::sort(current.begin(), current.end(),
                  [](const Stored& left, const Stored& right) { return left.rowid < right.rowid; });

        const ui::TaskDayStates before(read(c.previous));
        const ui::TaskDayStates patched = before.withChanges(changed, read(c.fresh));
        EXPECT_TRUE(patched == read(current).states);
        EXPECT_EQ(ui::listsJustCompleted(before, c.previousNow, patched, now), c.completed);
        EXPECT_EQ(ui::listsJustCompleted(before, c.previousNow, ui::TaskDayStates(read(current)), now),
                  c.completed);
    }
}

TEST(ListsJustCompletedTest, ComparesEveryListChangedSinceTheSnapshotSeenBefore)
{
    // The celebration may see only the first and the last of several changes.
    const ui::TaskDayStates first(read({stored(1, "a1", "a", false), stored(2, "a2", "a", false)}));
    const ui::TaskDayStates second = first.withChanges({"a1"}, read({stored(1, "a1", "a", true)}));
    const ui::TaskDayStates third = second.withChanges({"a2"}, read({stored(2, "a2", "a", true)}));
    EXPECT_EQ(ui::listsJustCompleted(first, now, third, now), QStringList({"a"}));
    EXPECT_EQ(ui::listsJustCompleted(third, now, third, now), QStringList());
}

} // namespace

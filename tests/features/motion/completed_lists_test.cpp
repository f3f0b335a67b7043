/*
 * Checks listsJustCompleted, which compares two snapshots of the tasks' day states and names the
 * lists whose last open task for today was ticked in between. Rows written as Stored become
 * snapshots in two ways: wholeRead builds one from all rows, while withChanges derives one from an
 * earlier snapshot and the changed rows. The table cases use small whole reads. The random test
 * writes to a map of tasks round by round and holds both kinds of snapshot against
 * completedByTheRule, a plain restatement of the rule over all rows.
 */
#include "features/motion/completed_lists.h"

#include <gtest/gtest.h>

#include <QHash>

#include <map>
#include <random>

using namespace tavrik;

namespace {

const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
// Initialised from now, so it has to stay below it. This midnight is the date a task gets from
// stored() by default.
const QDateTime today = now.date().startOfDay();

// A task where it was stored.
struct Stored {
    // Held here and in state as well. Whoever changes one must change both, since the sorting uses
    // this one and the snapshot gets the other.
    qint64 rowid;
    QString id;
    QString listId;
    repo::DayState state;
};

// Passing std::nullopt makes a task without a date, which the state keeps as its unset value.
Stored stored(qint64 rowid, const char* id, const char* list, bool done,
              std::optional<QDateTime> scheduled = today)
{
    return {rowid, QString::fromLatin1(id), QString::fromLatin1(list),
            repo::DayState{.rowid = rowid,
                           .scheduled = scheduled ? scheduled->toSecsSinceEpoch() : repo::DayState::unset,
                           .done = done}};
}

// The tasks as a whole read gives them.
repo::TaskDayStates wholeRead(std::vector<Stored> rows)
{
    // The builder is fed list by list, and by rowid within a list, whatever order the rows arrive
    // in.
    std::stable_sort(rows.begin(), rows.end(), [](const Stored& a, const Stored& b) {
        return std::pair(a.listId, a.rowid) < std::pair(b.listId, b.rowid);
    });
    repo::TaskDayStates::Builder builder;
    for (const Stored& row : rows)
        builder.add(row.listId.toStdString(), row.state, row.id.toStdString());
    return builder.finish();
}

// Stored in the order given.
repo::TaskDayStates inOrder(std::vector<Stored> rows)
{
    // Positions become rowids from 1 up, in place of the 0 the cases write. They decide the order
    // in which completed lists are named.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].rowid = rows[i].state.rowid = qint64(i) + 1;
    return wholeRead(std::move(rows));
}

std::vector<repo::StoredDayState> fresh(const std::vector<Stored>& rows)
{
    std::vector<repo::StoredDayState> read;
    for (const Stored& row : rows)
        read.push_back({row.id, row.listId, row.state, true});
    return read;
}

// The tasks before and after a change, with the lists expected in their order. Each side is
// numbered by its own positions, so the same task may have different rowids in the two.
struct CompletionCase {
    const char* name;
    std::vector<Stored> previous;
    std::vector<Stored> current;
    QStringList completed;
};

TEST(ListsJustCompletedTest, OnlyTickingTheLastOpenTaskCompletesAList)
{
    // In the case of two lists, b comes first in the new rows and gets rowid 1, so it is named
    // before a, although a was first in the old ones. Tonight's task is dated 19:00, later than
    // today's midnight, so it does not count; the one task that does was done already, and nothing
    // completes.
    const CompletionCase cases[] = {
        {"the last open task ticked",
         {stored(0, "1", "a", true), stored(0, "2", "a", false)},
         {stored(0, "1", "a", true), stored(0, "2", "a", true)},
         {"a"}},
        {"an open task remains",
         {stored(0, "1", "a", false), stored(0, "2", "a", false)},
         {stored(0, "1", "a", true), stored(0, "2", "a", false)},
         {}},
        {"the last open task deleted",
         {stored(0, "1", "a", true), stored(0, "2", "a", false)},
         {stored(0, "1", "a", true)},
         {}},
        {"the last open task moved to another list",
         {stored(0, "1", "a", true), stored(0, "2", "a", false)},
         {stored(0, "1", "a", true), stored(0, "2", "b", false)},
         {}},
        {"a done task added",
         {stored(0, "1", "a", true)},
         {stored(0, "1", "a", true), stored(0, "2", "a", true)},
         {}},
        {"only tasks of tomorrow",
         {stored(0, "1", "a", false, today.addDays(1))},
         {stored(0, "1", "a", true, today.addDays(1))},
         {}},
        {"two lists in one change, in the new snapshot's order",
         {stored(0, "1", "a", false), stored(0, "2", "b", false)},
         {stored(0, "2", "b", true), stored(0, "1", "a", true)},
         {"b", "a"}},
        {"a task ticked while moving in from another list",
         {stored(0, "1", "a", false)},
         {stored(0, "1", "b", true)},
         {}},
        {"a task for tonight ticked: a time later today is not a day on or before today",
         {stored(0, "1", "a", true), stored(0, "2", "a", false, now.addSecs(10 * 3600))},
         {stored(0, "1", "a", true), stored(0, "2", "a", true, now.addSecs(10 * 3600))},
         {}},
    };
    for (const CompletionCase& c : cases)
        EXPECT_EQ(ui::listsJustCompleted(inOrder(c.previous), now, inOrder(c.current), now), c.completed)
            << c.name;
}

TEST(ListsJustCompletedTest, ThePreviousSnapshotCountsAsOfItsOwnTime)
{
    // A task for today was not yet due in a snapshot taken yesterday: ticked after midnight, it
    // completes nothing.
    const QDateTime yesterday = now.addDays(-1);
    // The task is dated midnight of March 2. As of March 1 that is still ahead, so no open task
    // was there to finish; with now for both snapshots, the same pair completes the list.
    const repo::TaskDayStates previous = inOrder({stored(0, "1", "a", false)});
    const repo::TaskDayStates current = inOrder({stored(0, "1", "a", true)});
    EXPECT_EQ(ui::listsJustCompleted(previous, yesterday, current, now), QStringList());
    EXPECT_EQ(ui::listsJustCompleted(previous, now, current, now), QStringList({"a"}));
}

// The celebration as its rule reads, over every task of both states: for each list of the current states in
// the order of its first task for today, its tasks for today are not empty and all done, and one of them
// was in that list and open for today before.
QStringList completedByTheRule(const std::vector<Stored>& previous, qint64 previousToday,
                               const std::vector<Stored>& current, qint64 today)
{
    // The keys join list and id, so a task that was open elsewhere is not taken as open in the
    // list it moved to: a/1 before does not match b/1 now.
    QSet<QString> openBefore;
    for (const Stored& task : previous) {
        if (!task.state.done && task.state.countsOn(previousToday))
            openBefore.insert(task.listId + QLatin1Char('/') + task.id);
    }
    // One order by rowid across all lists puts each list where its first counting task stands.
    std::vector<Stored> inOrder = current;
    std::sort(inOrder.begin(), inOrder.end(),
              [](const Stored& a, const Stored& b) { return a.rowid < b.rowid; });
    QStringList mentioned;
    QHash<QString, bool> allDone;
    QHash<QString, bool> openedBefore;
    for (const Stored& task : inOrder) {
        if (!task.state.countsOn(today))
            continue;
        if (!mentioned.contains(task.listId))
            mentioned.push_back(task.listId);
        // Starts from true and turns false at the first open task: a done task and then an open
        // one give true, then false. openedBefore works the other way, from false to true at the
        // first task found open before.
        allDone[task.listId] = allDone.value(task.listId, true) && task.state.done;
        openedBefore[task.listId] =
            openedBefore.value(task.listId) || openBefore.contains(task.listId + QLatin1Char('/') + task.id);
    }
    QStringList completed;
    // A list is mentioned only through a task that counts, so its tasks for today cannot be empty
    // here.
    for (const QString& list : mentioned) {
        if (allDone[list] && openedBefore[list])
            completed.push_back(list);
    }
    return completed;
}

TEST(ListsJustCompletedTest, FollowedStatesCompleteTheListsTheRuleCompletesAfterRandomWrites)
{
    // The fixed seed repeats the same writes in each run, so a failing round can be reached again.
    std::mt19937 random(5122);
    const QStringList lists{"a", "b", "c", "d", "e", "f", "g", "h", "i",
                            "j", "k", "l", "m", "n", "o", "p", "q"};
    std::map<QString, Stored> tasks;
    qint64 lastRowid = 0;
    // Most tasks in one list of many pieces, nearly all of them for tomorrow, so that its few tasks for
    // today come to be done as often as those of the short lists.
    const auto addTask = [&] {
        // Built before lastRowid is raised, so that both agree: the first task is t1 at rowid 1.
        // Rowids of deleted tasks are not used again.
        const QString id = QStringLiteral("t%1").arg(lastRowid + 1);
        // Of the first 600 tasks about 540 land in list a, some 11 of them not for tomorrow. The
        // other sixteen lists share about 60.
        const bool inLong = random() % 10 < 9;
        std::optional<QDateTime> scheduled;
        // In the long list 49 of 50 tasks are dated tomorrow and the rest have no date. In the
        // short ones a quarter are dated yesterday, today or tomorrow.
        if (inLong ? random() % 50 != 0 : random() % 4 == 0)
            scheduled = today.addDays(inLong ? 1 : int(random() % 3) - 1);
        Stored task = stored(++lastRowid, "", "", random() % 3 == 0, scheduled);
        task.id = id;
        task.listId = inLong ? lists[0] : lists[1 + int(random() % (lists.size() - 1))];
        tasks[id] = task;
        return id;
    };
    for (int i = 0; i < 600; ++i)
        addTask();
    // Rows come in the order of the map's keys, t1, t10, t100, so they are not sorted by rowid.
    const auto all = [&] {
        std::vector<Stored> rows;
        for (const auto& [id, task] : tasks)
            rows.push_back(task);
        return rows;
    };
    // Read whole only once. From here on states is carried forward by withChanges, so a mistake
    // made in one round stays in it and can show in a later one.
    repo::TaskDayStates states = wholeRead(all());
    std::vector<Stored> rows = all();
    int celebrated = 0;
    for (int round = 0; round < 1000; ++round) {
        QSet<QString> changed;
        for (int w = 0, writes = 1 + int(random() % 3); w < writes; ++w) {
            // Picked before the kind of write is known. Adding a task leaves the iterator valid,
            // as inserting into a std::map does not disturb the others.
            auto picked = std::next(tasks.begin(), std::ptrdiff_t(random() % tasks.size()));
            switch (random() % 8) {
            case 0:
                changed.insert(addTask());
                break;
            case 1:
                // The id is noted first, because the erase makes the iterator invalid.
                changed.insert(picked->first);
                tasks.erase(picked);
                break;
            case 2:
                // The list drawn may be the one the task is in already, so an id can be reported
                // as changed without any difference.
                picked->second.listId = lists[int(random() % lists.size())];
                changed.insert(picked->first);
                break;
            case 3:
                picked->second.state.scheduled =
                    random() % 2 == 0 ? repo::DayState::unset
                                      : today.addDays(int(random() % 3) - 1).toSecsSinceEpoch();
                changed.insert(picked->first);
                break;
            default: {
                // Mostly ticks, in a list picked first, so that the short lists come to be done too.
                const QString list = lists[int(random() % lists.size())];
                std::vector<Stored*> inList;
                for (auto& [id, task] : tasks) {
                    if (task.listId == list)
                        inList.push_back(&task);
                }
                // A list can be without tasks; this write then does nothing, and the modulo below
                // does not meet a zero.
                if (inList.empty())
                    break;
                Stored* ticked = inList[random() % inList.size()];
                // One in sixteen draws unticks instead, so that completed lists open again and can
                // complete once more.
                ticked->state.done = random() % 16 != 0;
                changed.insert(ticked->id);
                break;
            }
            }
        }
        // A task written twice in the round appears once, in its final state. A deleted one has
        // its id in changed but no row here, which is how withChanges is told of it.
        std::vector<Stored> changedRows;
        for (const QString& id : changed) {
            if (tasks.contains(id))
                changedRows.push_back(tasks[id]);
        }
        const repo::TaskDayStates next = states.withChanges(changed, fresh(changedRows), false);
        const std::vector<Stored> nextRows = all();
        const qint64 midnight = today.toSecsSinceEpoch();
        const QStringList expected = completedByTheRule(rows, midnight, nextRows, midnight);
        // The first check uses snapshots carried along by withChanges, the second ones built anew:
        // how a snapshot came about must not matter. ASSERT ends the test at the first difference,
        // since later rounds build on this one.
        ASSERT_EQ(ui::listsJustCompleted(states, now, next, now), expected) << "round " << round;
        ASSERT_EQ(ui::listsJustCompleted(wholeRead(rows), now, wholeRead(nextRows), now), expected)
            << "round " << round;
        celebrated += int(expected.size());
        states = next;
        rows = nextRows;
    }
    // The writes made lists complete often enough to test something.
    EXPECT_GT(celebrated, 20);
}

TEST(ListsJustCompletedTest, ComparesEveryListChangedSinceTheSnapshotSeenBefore)
{
    // The celebration may see only the first and the last of several changes.
    const repo::TaskDayStates first = wholeRead({stored(1, "a1", "a", false), stored(2, "a2", "a", false)});
    const repo::TaskDayStates second = first.withChanges({"a1"}, fresh({stored(1, "a1", "a", true)}), false);
    const repo::TaskDayStates third = second.withChanges({"a2"}, fresh({stored(2, "a2", "a", true)}), false);
    // List a goes from two open tasks to none across both steps. The step to second alone would
    // complete nothing, as a2 is still open there.
    EXPECT_EQ(ui::listsJustCompleted(first, now, third, now), QStringList({"a"}));
    // Compared with itself, a snapshot has no task that was open and is now done.
    EXPECT_EQ(ui::listsJustCompleted(third, now, third, now), QStringList());
}

} // namespace

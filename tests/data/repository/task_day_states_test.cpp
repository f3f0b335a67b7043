/*
 * Checks that the day states of tasks, kept up to date change by change, equal those built afresh
 * from all tasks. Table stands in for the store: a test writes to it, gathers the changed ids,
 * hands their rows to withChanges and compares the result with wholeRead. Further tests check that
 * an update shares what it does not touch with the value it came from, and that a tally counts the
 * right tasks for a day.
 */
#include "data/repository/task_day_states.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

using namespace tavrik;

namespace {

using repo::DayState;
using repo::TaskDayStates;

// Local midnight in seconds since the epoch, the unit the day states use.
const qint64 today = QDateTime(QDate(2026, 3, 2), QTime(0, 0)).toSecsSinceEpoch();
constexpr qint64 day = 24 * 3600;

// A table of tasks as the store holds them, by rowid.
struct StoredTask {
    QString id;
    QString listId;
    DayState state;
    // False stands for a deleted task whose row remains: wholeRead passes over it, while rowsOf
    // still reports it.
    bool live = true;
};

// Rows are keyed by rowid in an ordered map, so each walk goes from the oldest rowid to the
// newest. Rowids come from a counter and are not used again after an erase.
class Table {
public:
    // The day states of the live tasks as a whole read gives them.
    TaskDayStates wholeRead() const
    {
        std::vector<const StoredTask*> live;
        for (const auto& [rowid, task] : m_rows) {
            if (task.live)
                live.push_back(&task);
        }
        // The sort must be stable: within a list, the tasks keep the rowid order the map gave
        // them. It also brings each list to the builder in one unbroken run.
        std::stable_sort(live.begin(), live.end(),
                         [](const StoredTask* a, const StoredTask* b) { return a->listId < b->listId; });
        TaskDayStates::Builder builder;
        for (const StoredTask* task : live)
            builder.add(task->listId.toStdString(), task->state, task->id.toStdString());
        return builder.finish();
    }
    // What a follower reads again for the changed ids.
    std::vector<repo::StoredDayState> rowsOf(const QSet<QString>& ids) const
    {
        // A deleted task comes back with live false, an erased one has no row at all, so a
        // follower meets both ways of losing a task.
        std::vector<repo::StoredDayState> rows;
        for (const auto& [rowid, task] : m_rows) {
            if (ids.contains(task.id))
                rows.push_back({task.id, task.listId, task.state, task.live});
        }
        return rows;
    }

    qint64 insert(StoredTask task)
    {
        // The rowid in the state must equal the map key; whatever the caller put there is
        // overwritten.
        task.state.rowid = ++m_lastRowid;
        m_rows[m_lastRowid] = task;
        return m_lastRowid;
    }
    StoredTask& at(qint64 rowid) { return m_rows.at(rowid); }
    void erase(qint64 rowid) { m_rows.erase(rowid); }
    // Stored again under a new rowid, as INSERT OR REPLACE does.
    qint64 storeAnew(qint64 rowid)
    {
        // Copied before the erase destroys it. The new rowid is the highest yet, so the task moves
        // to the end of its list.
        StoredTask task = m_rows.at(rowid);
        m_rows.erase(rowid);
        return insert(task);
    }
    std::vector<qint64> rowids() const
    {
        std::vector<qint64> all;
        for (const auto& [rowid, task] : m_rows)
            all.push_back(rowid);
        return all;
    }

private:
    std::map<qint64, StoredTask> m_rows;
    qint64 m_lastRowid = 0;
};

DayState randomState(std::mt19937& random)
{
    DayState state;
    state.done = random() % 2 == 0;
    // Two in three tasks get a day, from two days before today to two after. The remainder becomes
    // an int before 2 is taken off, since an unsigned 0 - 2 would wrap to a huge number.
    if (random() % 3 != 0)
        state.scheduled = today + qint64(int(random() % 5) - 2) * day;
    // One in four is carried, from today or up to three days back.
    if (random() % 4 == 0)
        state.carried = today - qint64(random() % 4) * day;
    state.isRecurring = random() % 5 == 0;
    state.origin = DayState::Origin(random() % 3);
    state.fromCalendar = random() % 6 == 0;
    return state;
}

TEST(TaskDayStatesTest, FollowingRandomWritesGivesWhatAWholeReadGives)
{
    // The seed is fixed, so a failing round fails again on the next run.
    std::mt19937 random(20260302);
    // Index 3, main, takes 1714 of the 2000 tasks; the 286 whose number divides by 7 are spread
    // over the other three.
    const QStringList lists{"a", "b", "c", "main"};
    Table table;
    int next = 0;
    // Enough tasks in one list for many pieces, and lists of few.
    for (int i = 0; i < 2000; ++i)
        table.insert({QStringLiteral("task-%1").arg(next++), lists[i % 7 == 0 ? int(random() % 3) : 3],
                      randomState(random)});
    TaskDayStates states = table.wholeRead();
    // Two separate reads must compare equal before a difference further down can mean anything.
    ASSERT_TRUE(states == table.wholeRead());

    for (int round = 0; round < 400; ++round) {
        // One to four writes go into a single update, so a task may be moved and then erased
        // within it. Its id is then reported once, with the row as it stands at the end.
        QSet<QString> changed;
        bool storedAnew = false;
        const int writes = 1 + int(random() % 4);
        for (int w = 0; w < writes; ++w) {
            // Taken again for each write, as the one before may have erased a row. The table
            // cannot run empty: 400 rounds of at most 4 writes erase no more than 1600 of the
            // first 2000 tasks.
            const std::vector<qint64> rowids = table.rowids();
            const qint64 rowid = rowids[random() % rowids.size()];
            StoredTask& task = table.at(rowid);
            switch (random() % 7) {
            case 0:
                changed.insert(table
                                   .at(table.insert({QStringLiteral("task-%1").arg(next++),
                                                     lists[int(random() % 4)], randomState(random)}))
                                   .id);
                break;
            case 1:
                task.listId = lists[int(random() % 4)];
                changed.insert(task.id);
                break;
            case 2:
                task.live = !task.live;
                changed.insert(task.id);
                break;
            case 3:
                // The id is noted before the erase, which ends the reference task; the next case
                // does the same.
                changed.insert(task.id);
                table.erase(rowid);
                break;
            case 4:
                changed.insert(task.id);
                table.storeAnew(rowid);
                // Stays set for the whole round, as one such write is enough to put a known id
                // under another rowid.
                storedAnew = true;
                break;
            default:
                // randomState knows no rowid, so the row's own is put back; otherwise state and
                // key would disagree.
                task.state = [&] {
                    DayState state = randomState(random);
                    state.rowid = rowid;
                    return state;
                }();
                changed.insert(task.id);
                break;
            }
        }
        // Each round builds on the result of the last, so an error would be carried on and not
        // wiped out by a fresh read.
        states = states.withChanges(changed, table.rowsOf(changed), storedAnew);
        ASSERT_TRUE(states == table.wholeRead()) << "round " << round;
    }
}

TEST(TaskDayStatesTest, AChangeSharesTheListsAndPiecesItLeavesAlone)
{
    Table table;
    std::vector<qint64> rowids;
    for (int i = 0; i < 1000; ++i)
        rowids.push_back(table.insert({QStringLiteral("big-%1").arg(i), "big", DayState{}}));
    table.insert({QStringLiteral("small"), "small", DayState{}});
    const TaskDayStates before = table.wholeRead();

    // Ids and rowids were added together, so entry 500 is the task big-500.
    table.at(rowids[500]).state.done = true;
    const TaskDayStates after = before.withChanges({"big-500"}, table.rowsOf({"big-500"}), false);
    ASSERT_TRUE(after == table.wholeRead());
    // These are pointers: equal means the very same list object, not merely one with the same
    // content.
    EXPECT_EQ(after.list("small"), before.list("small"));
    const auto& piecesBefore = before.list("big")->pieces();
    const auto& piecesAfter = after.list("big")->pieces();
    ASSERT_EQ(piecesBefore.size(), piecesAfter.size());
    // Pieces are compared by pointer too, so this counts those replaced. Ticking one task moves no
    // piece boundary, which is why both lists have as many pieces.
    int copied = 0;
    for (std::size_t i = 0; i < piecesBefore.size(); ++i)
        copied += piecesBefore[i] != piecesAfter[i] ? 1 : 0;
    EXPECT_EQ(copied, 1);
}

TEST(TaskDayStatesTest, ATallyCountsWhatAListShowsOnAnyDay)
{
    const auto state = [](bool done, qint64 scheduled, bool recurring = false,
                          DayState::Origin origin = DayState::Origin::none) {
        return DayState{.scheduled = scheduled, .done = done, .isRecurring = recurring, .origin = origin};
    };
    // The second argument of add is the count: 1 puts a state in, -1 takes one out.
    repo::DayTally tally;
    tally.add(state(false, today + day), 1);                                  // tomorrow
    tally.add(state(true, today), 1);                                         // done today
    tally.add(state(false, DayState::unset), 1);                              // undated
    tally.add(state(false, DayState::unset, true), 1);                        // a template: never
    tally.add(state(false, DayState::unset, true, DayState::Origin::set), 1); // an occurrence
    tally.add(state(false, today + 10 * 3600), 1); // tonight is not a day on or before today
    EXPECT_EQ(tally.size(), 6);
    // The task done today, the undated one and the occurrence. Leaving out the done one gives the
    // 2 open ones.
    EXPECT_EQ(tally.countingOn(today), 3);
    EXPECT_EQ(tally.openCountingOn(today), 2);
    // A day later, tomorrow's task and tonight's join those three; the template is still not
    // counted, though size() includes it.
    EXPECT_EQ(tally.countingOn(today + day), 5);
    // A state with equal values is enough to take one out. With the undated task and the
    // occurrence gone, nothing open is left today.
    tally.add(state(false, DayState::unset), -1);
    tally.add(state(false, DayState::unset, true, DayState::Origin::set), -1);
    EXPECT_EQ(tally.openCountingOn(today), 0);
    EXPECT_EQ(tally.size(), 4);
}

} // namespace

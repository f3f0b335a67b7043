/*
 * Checks how the tasks of the Today list are grouped, using plain values without a store or
 * widgets. A reference to another task is placed under the entry of its project, and
 * groupTodayRefs() returns such entries with the tasks themselves, while groupTodayRefPlaces()
 * returns them as places in the whole list. The remaining tests cover finding a reference by the
 * task it points to and reading the stored list of collapsed groups.
 */
#include "features/today/collapsed_today_groups.h"
#include "features/today/today_entries.h"

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

// The title doubles as the id, so titles within one case must differ. With a projectId the task
// can head its project's group.
db::Task todayTask(const QString& title, std::optional<QString> projectId = {})
{
    db::Task t;
    t.id = title;
    t.title = title;
    t.projectId = std::move(projectId);
    return t;
}

// The target's id comes from the title, so "R1" points to "target-R1" and two references share a
// target only if a test sets it. The flag chooses which of the two target fields is filled, and
// the other stays empty.
db::Task reference(const QString& title, std::optional<QString> refProjectId, bool toProjectTask = true)
{
    db::Task t = todayTask(title);
    (toProjectTask ? t.refProjectTaskId : t.refTaskId) = "target-" + title;
    t.refProjectId = std::move(refProjectId);
    return t;
}

// Each entry as "task[children]" or "<key>[children]" for a header-only group.
QStringList describe(const std::vector<TodayEntry>& entries)
{
    QStringList out;
    for (const TodayEntry& entry : entries) {
        QStringList children;
        for (const db::Task& child : entry.children)
            children << child.title;
        QString head = entry.task ? entry.task->title : "<" + entry.key.value_or("?") + ">";
        // Brackets depend on the key and not on the children: "U[]" is a project's item without
        // references, while a plain "A" belongs to no group.
        if (entry.key)
            head += "[" + children.join(',') + "]";
        out << head;
    }
    return out;
}

TEST(GroupTodayRefsTest, ReferencesStandUnderTheirProjectsAndEveryTaskOnce)
{
    struct Case {
        const char* name;
        std::vector<db::Task> tasks;
        QStringList expected;
    };
    // In the mixed list R1 comes before U but moves under it, R2 has no project and keeps its
    // place, and R3 forms a group at the end because Q has no item of its own. In the second case
    // R2 points to a list task and is still grouped, as only the project counts.
    const std::vector<Case> cases{
        {"mixed main list",
         {todayTask("A"), reference("R1", "P"), todayTask("U", "P"), reference("R2", std::nullopt, false),
          reference("R3", "Q")},
         {"A", "U[R1]", "R2", "<Q>[R3]"}},
        {"no update item: one header-only group at the end",
         {reference("R1", "P"), todayTask("A"), reference("R2", "P", false)},
         {"A", "<P>[R1,R2]"}},
        {"update item without references", {todayTask("U", "P"), todayTask("A")}, {"U[]", "A"}},
        {"a second item of the same project takes nothing",
         {todayTask("U1", "P"), reference("R1", "P"), todayTask("U2", "P")},
         {"U1[R1]", "U2[]"}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(groupTodayRefs(c.tasks)), c.expected) << c.name;
}

TEST(GroupTodayRefsTest, FirstAndOpenFollowTheOwnTaskThenTheChildren)
{
    db::Task doneRef = reference("R", "P");
    doneRef.done = true;
    // Without an own task the children decide: the only one is done, so nothing is open, and it is
    // also the first.
    const TodayEntry headerOnly{std::nullopt, "P", {doneRef}};
    EXPECT_FALSE(headerOnly.hasOpen());
    EXPECT_EQ(headerOnly.first()->title, "R");

    const TodayEntry ownOpen{todayTask("U", "P"), "P", {doneRef}};
    EXPECT_TRUE(ownOpen.hasOpen());
    EXPECT_EQ(ownOpen.first()->title, "U");

    db::Task openRef = reference("S", "P");
    EXPECT_TRUE((TodayEntry{std::nullopt, "P", {doneRef, openRef}}.hasOpen()));
    // A group with neither a task nor children has no first task, so callers must expect null.
    EXPECT_EQ((TodayEntry{std::nullopt, "P", {}}.first()), nullptr);
}

// The places of a filtered list: children keep their places in the whole list, and a task finds where it
// stands among its group's children.
TEST(GroupTodayRefsTest, PlacesOfAShownPartNameTheirGroupsChildren)
{
    const repo::TaskRecords tasks({todayTask("U", "P"), reference("R1", "P"), todayTask("A"),
                                   reference("R2", "P"), reference("R3", "Q"), reference("R4", "Q")});
    // Place 2, task A, is filtered out. R2 still appears as 3, its place in the whole list, and
    // not as 2, its place in the shown part.
    const std::vector<TodayEntryPlaces> entries = groupTodayRefPlaces(tasks, {0, 1, 3, 4, 5});
    ASSERT_EQ(entries.size(), 2u);
    const TodayEntryPlaces& own = entries[0];
    EXPECT_EQ(own.task(), 0u);
    EXPECT_EQ(*own.key(), "P");
    EXPECT_EQ(std::vector(own.children().begin(), own.children().end()), (std::vector<std::size_t>{1, 3}));
    const TodayEntryPlaces& headerOnly = entries[1];
    EXPECT_EQ(headerOnly.task(), std::nullopt);
    EXPECT_EQ(*headerOnly.key(), "Q");
    struct Case {
        const TodayEntryPlaces& entry;
        std::size_t task;
        std::optional<std::size_t> child;
    };
    // Place 3 is the second child of U's group, so it gives 1. The group's own task 0 and the
    // hidden place 2 are no children, and place 3 means nothing to Q's group.
    for (const Case& c : std::vector<Case>{
             {own, 1, 0}, {own, 3, 1}, {own, 0, {}}, {own, 2, {}}, {headerOnly, 5, 1}, {headerOnly, 3, {}}})
        EXPECT_EQ(c.entry.childOf(c.task), c.child) << c.task;

    const std::vector<TodayEntryPlaces> plain = groupTodayRefPlaces(tasks, {2});
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].task(), 2u);
    EXPECT_EQ(plain[0].key(), nullptr);
    EXPECT_TRUE(plain[0].children().empty());
    // A long main list holds one such entry for nearly every task.
    EXPECT_LE(sizeof(TodayEntryPlaces), 2 * sizeof(void*));
}

TEST(TodayRefsOfTest, TheFirstReferenceOfAnItemWinsAndProjectTasksComeFirst)
{
    // This one points to both a project task and a list task. It is entered under the project task
    // only, so looking up "list-task" finds nothing.
    db::Task both = reference("Both", "P");
    both.refTaskId = QStringLiteral("list-task");
    db::Task later = reference("Later", "P");
    // Sharing the target of the earlier reference leaves a single entry, which keeps "Both". The
    // plain task points nowhere and adds none.
    later.refProjectTaskId = both.refProjectTaskId;
    const auto refs = todayRefsOf({todayTask("Plain"), both, later});
    EXPECT_EQ(refs.size(), 1);
    EXPECT_EQ(refs.value(*both.refProjectTaskId).title, "Both");
    EXPECT_FALSE(refs.contains("list-task"));
}

TEST(CollapsedTodayGroupsTest, OnlyAnArrayOfTextsCollapsesGroups)
{
    struct Case {
        std::optional<QString> stored;
        QStringList expected;
    };
    // One element that is not a text discards the whole array, so ["p1", 2] collapses nothing
    // rather than p1. Absent, empty or malformed values also collapse nothing, and a good array
    // keeps its stored order.
    const std::vector<Case> cases{
        {std::nullopt, {}},
        {QString(), {}},
        {QStringLiteral("[]"), {}},
        {QStringLiteral("[1, 2]"), {}},
        {QStringLiteral("[\"p1\", 2]"), {}},
        {QStringLiteral("{\"p1\": true}"), {}},
        {QStringLiteral("not json"), {}},
        {QStringLiteral("[\"p2\", \"p1\"]"), {"p2", "p1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(collapsedTodayGroupsFrom(c.stored), c.expected)
            << c.stored.value_or("<absent>").toStdString();
}

} // namespace
} // namespace tavrik::ui

/*
 * Checks the rules behind project lists and tasks on records built in memory, with no window and
 * no store: assignee lists, ordering, search, drops, menu entries, displayed states and the tasks
 * assigned to the user. rankedProject() and withAssignees() build the input, and projectIds()
 * turns a resulting list into short strings, so one comparison covers order and pins together.
 */
#include "features/home/assigned_to_me_card.h"
#include "features/project_tasks/assignees.h"
#include "features/project_tasks/project_menu.h"
#include "features/project_tasks/project_task_rows.h"
#include "features/project_tasks/projects_order.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

// The id doubles as the name, so search by name and comparison by id use the same word. The
// creation time is the same for each project, so age matters just where a test changes it.
db::Project rankedProject(const QString& id, std::optional<bool> pinned, qint64 position)
{
    db::Project p;
    p.id = id;
    p.name = id;
    p.pinned = pinned;
    p.position = position;
    p.createdAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    return p;
}

// A star marks a pinned project, as in "B*". An unset pin and a false one look alike here.
QStringList projectIds(const Projects& projects)
{
    QStringList ids;
    for (const db::Project& p : projects)
        ids << p.id + (isPinned(p) ? QStringLiteral("*") : QString());
    return ids;
}

// Takes the stored text as it is, so tests can pass broken JSON; an empty optional stands for a
// column without a value.
db::ProjectTask withAssignees(std::optional<QString> ids, std::optional<QString> names = {})
{
    db::ProjectTask task;
    task.assigneeIds = std::move(ids);
    task.assignees = std::move(names);
    return task;
}

// One wrong element spoils a whole id list: [7,"8"] gives nothing, not 7. Fractions are cut, so
// 3.9 reads as 3. Names are more lenient, and a number among them becomes its text.
TEST(ProjectAssignees, ReadsOnlyWellFormedArrays)
{
    const struct {
        std::optional<QString> stored;
        QList<qint64> ids;
    } cases[] = {
        {std::nullopt, {}},
        {QStringLiteral("  "), {}},
        {QStringLiteral("[12,40]"), {12, 40}},
        {QStringLiteral("[3.9]"), {3}},
        {QStringLiteral("[\"7\"]"), {}},
        {QStringLiteral("[7,\"8\"]"), {}},
        {QStringLiteral("{\"id\":7}"), {}},
        {QStringLiteral("[7"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(projectAssigneeIds(withAssignees(c.stored)), c.ids)
            << c.stored.value_or("none").toStdString();
    EXPECT_EQ(projectAssigneeNames(withAssignees({}, QStringLiteral("[\"Ana\",7]"))),
              (QStringList{QStringLiteral("Ana"), QStringLiteral("7")}));
    EXPECT_TRUE(projectAssigneeNames(withAssignees({}, QStringLiteral("nope"))).isEmpty());
}

// No ids become empty text and not "[]". The last check reads that text back as an empty list, so
// clearing the assignees survives the round trip.
TEST(ProjectAssignees, EncodesEmptyAsEmptyText)
{
    EXPECT_EQ(encodeIds(QList<qint64>{}), QString());
    EXPECT_EQ(encodeIds(QList<qint64>{12, 40}), QStringLiteral("[12,40]"));
    EXPECT_EQ(encodeIds(QStringList{QStringLiteral("Ana"), QStringLiteral("Bo")}),
              QStringLiteral("[\"Ana\",\"Bo\"]"));
    EXPECT_TRUE(projectAssigneeIds(withAssignees(encodeIds(QList<qint64>{}))).isEmpty());
}

// B comes first in spite of position 9 because it is pinned, then A with position 1. C and D tie
// at 2, and C is a day older. The unset pins of A and C count the same as D's false.
TEST(ProjectsOrder, PinnedFirstThenPositionThenAge)
{
    db::Project older = rankedProject(QStringLiteral("C"), std::nullopt, 2);
    db::Project newer = rankedProject(QStringLiteral("D"), false, 2);
    newer.createdAt = older.createdAt.addDays(1);
    const Projects sorted = sortedProjects({newer, rankedProject(QStringLiteral("B"), true, 9), older,
                                            rankedProject(QStringLiteral("A"), std::nullopt, 1)});
    EXPECT_EQ(projectIds(sorted), (QStringList{"B*", "A", "C", "D"}));
}

TEST(ProjectsOrder, SearchMatchesNameOrDescriptionInAnyCase)
{
    db::Project withDescription = rankedProject(QStringLiteral("Apollo"), std::nullopt, 1);
    withDescription.description = QStringLiteral("Launch the ROCKET");
    const Projects all{withDescription, rankedProject(QStringLiteral("Zephyr"), std::nullopt, 2)};
    // The blanks around the query are ignored and the match is in the description. A query of
    // blanks alone, as in the last check, filters nothing.
    EXPECT_EQ(projectIds(matchingProjects(all, QStringLiteral("  rocket "))), (QStringList{"Apollo"}));
    EXPECT_EQ(projectIds(matchingProjects(all, QStringLiteral("PHY"))), (QStringList{"Zephyr"}));
    EXPECT_EQ(matchingProjects(all, QStringLiteral(" ")).size(), 2u);
}

// The drop takes the pinned state of the project above it, or below it at the top.
TEST(ProjectsOrder, TheDropDecidesThePin)
{
    const Projects p1u1u2{rankedProject("P1", true, 1), rankedProject("U1", false, 2),
                          rankedProject("U2", false, 3)};
    // U2 goes into the gap under P1 and takes its pin. Dropped at 0 in the next check, U1 has
    // nothing above it, so P1 below decides.
    EXPECT_EQ(projectIds(reorderedProjects(p1u1u2, 2, 1)), (QStringList{"P1*", "U2*", "U1"}));
    EXPECT_EQ(projectIds(reorderedProjects(p1u1u2, 1, 0)), (QStringList{"U1*", "P1*", "U2"}));
    const Projects p1p2u1{rankedProject("P1", true, 1), rankedProject("P2", true, 2),
                          rankedProject("U1", false, 3)};
    // The target is a gap counted before the row is taken out: 3 means after U1. P2 ends under an
    // unpinned project and loses its pin.
    EXPECT_EQ(projectIds(reorderedProjects(p1p2u1, 1, 3)), (QStringList{"P1*", "U1", "P2"}));
    // With no neighbour on either side the project keeps its own pin.
    const Projects single{rankedProject("S", true, 1)};
    EXPECT_EQ(projectIds(reorderedProjects(single, 0, 1)), (QStringList{"S*"}));
}

TEST(ProjectMenu, AViewerGetsNothingThatWrites)
{
    auto l10n = lookupAppLocalizations(QStringLiteral("en"));
    db::Project p = rankedProject(QStringLiteral("P"), std::nullopt, 1);
    const auto keys = [&](const db::Project& of) {
        QStringList found;
        for (const ProjectMenuEntry& entry : projectMenuEntries(of, *l10n))
            found << entry.key;
        return found;
    };
    // An unset role means the user's own project, which gets the full menu; the owner role further
    // down gives the same rights.
    EXPECT_EQ(keys(p), (QStringList{"share", "activity", "copyid", "space", "pin", "statuses", "rename",
                                    "pause", "pause_until", "complete", "delete"}));
    p.sharedRole = QStringLiteral("viewer");
    EXPECT_EQ(keys(p), (QStringList{"activity", "copyid"}));
    // Role and status change together here. Share and pin are gone, and reopen takes the place of
    // the two pause entries and complete.
    p.sharedRole = QStringLiteral("editor");
    p.status = QStringLiteral("completed");
    EXPECT_EQ(keys(p),
              (QStringList{"activity", "copyid", "space", "statuses", "rename", "reopen", "delete"}));
    p.sharedRole = QStringLiteral("owner");
    // A paused project swaps just pause for resume; pausing until a date and completing stay on
    // offer.
    p.status = QStringLiteral("paused");
    EXPECT_EQ(keys(p), (QStringList{"share", "activity", "copyid", "space", "pin", "statuses", "rename",
                                    "resume", "pause_until", "complete", "delete"}));
}

TEST(ProjectTaskRows, DisplayedStateFallsBackByDoneness)
{
    const QStringList states{QStringLiteral("To do"), QStringLiteral("In progress"), QStringLiteral("Done")};
    db::ProjectTask task;
    task.status = QStringLiteral("In progress");
    EXPECT_EQ(displayedState(task, states), QStringLiteral("In progress"));
    // A status outside the project's states shows as the first state while the task is open, and
    // as the last one once it has a done date. Without any states the result is empty.
    task.status = QStringLiteral("Gone");
    EXPECT_EQ(displayedState(task, states), QStringLiteral("To do"));
    task.doneDate = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    EXPECT_EQ(displayedState(task, states), QStringLiteral("Done"));
    EXPECT_EQ(displayedState(task, {}), QString());
}

TEST(AssignedToMe, OnlyOpenTasksOfTheGivenProjectsAssignedToMe)
{
    const db::Project work = rankedProject(QStringLiteral("W"), std::nullopt, 1);
    const auto task = [](const QString& projectId, const QString& ids, bool done) {
        db::ProjectTask t = withAssignees(ids);
        // Built from the project, the ids and the done mark, so the id of a found task tells which
        // row it was.
        t.id = projectId + ids + (done ? "d" : "");
        t.projectId = projectId;
        if (done)
            t.doneDate = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
        return t;
    };
    // The first task matches; each of the others fails for one reason: another assignee, already
    // done, a project not in the list, an id stored as text.
    const std::vector<db::ProjectTask> tasks{task("W", "[3,7]", false), task("W", "[3]", false),
                                             task("W", "[7]", true), task("OTHER", "[7]", false),
                                             task("W", "[\"7\"]", false)};
    const auto found = assignedToMe(tasks, {work}, 7);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first.id, QStringLiteral("W[3,7]"));
    // While the user's own id is unknown, nothing counts as assigned to them.
    EXPECT_TRUE(assignedToMe(tasks, {work}, std::nullopt).empty());
}

} // namespace
} // namespace tavrik::ui

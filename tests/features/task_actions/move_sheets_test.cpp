/*
 * Covers moving tasks to another list or project, first as plain functions and then through the
 * sheets. The MoveTargetsTest cases feed hand-built lists and projects to the functions that
 * choose the targets, with no database or window. The MoveSheetsTest cases store real lists and
 * tasks, open a sheet, pick an entry by its title and then read the stored tasks back. Sheets and
 * writes finish asynchronously, so results are awaited with waitUntil or after draining events.
 */
#include "task_actions_fixture.h"

#include "features/shared/prompt_text.h"
#include "features/task_actions/move_sheets.h"
#include "l10n/gen/app_localizations.h"
#include "failures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

// Without a role the list counts as the user's own; "viewer" and "editor" stand for lists shared
// by someone else.
db::TaskList listNamed(const QString& id, const QString& name, std::optional<QString> role = {})
{
    db::TaskList list;
    list.id = id;
    list.name = name;
    list.sharedRole = std::move(role);
    return list;
}

// The id is derived from the list, so taskIn("work") is "t-work"; two tasks of the same list would
// share an id.
db::Task taskIn(const QString& listId)
{
    db::Task task;
    task.id = "t-" + listId;
    task.listId = listId;
    return task;
}

QStringList targetNames(const std::vector<MoveTarget>& targets)
{
    QStringList out;
    for (const MoveTarget& target : targets)
        out << target.name;
    return out;
}

TEST(MoveTargetsTest, OwnListViewerListsAndTheSearchNarrowTheTargets)
{
    const auto l10n = lookupAppLocalizations(QStringLiteral("en"));
    db::TaskList main = listNamed("main", "Today");
    main.isMain = true;
    const std::vector<db::TaskList> others{listNamed("work", "Work"), listNamed("shared", "Shared", "viewer"),
                                           listNamed("home", "Home chores"),
                                           listNamed("edit", "Team", "editor")};
    struct Case {
        const char* name;
        std::optional<db::TaskList> main;
        std::vector<db::Task> tasks;
        QString search;
        QStringList expected;
    };
    // Shared is missing from every expected result because its role is viewer, while Team stays
    // because an editor may write. A list is left out as the tasks' own only when there is a
    // single task: with one in work and one in home, both lists remain. The search is trimmed and
    // ignores case, so "  today " matches "Main list (Today)" and "HOME" matches "Home chores".
    const std::vector<Case> cases{
        {"one task leaves its own list out",
         main,
         {taskIn("work")},
         {},
         {"Main list (Today)", "Home chores", "Team"}},
        {"several tasks keep every list",
         main,
         {taskIn("work"), taskIn("home")},
         {},
         {"Main list (Today)", "Work", "Home chores", "Team"}},
        {"the word today finds the main list", main, {taskIn("work")}, "  today ", {"Main list (Today)"}},
        {"search ignores case", main, {taskIn("main")}, "HOME", {"Home chores"}},
        {"no main list", std::nullopt, {taskIn("main")}, {}, {"Work", "Home chores", "Team"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(targetNames(moveTargets(c.main, others, c.tasks, c.search, *l10n)), c.expected) << c.name;
}

TEST(MoveTargetsTest, SearchTakesTheFocusFromSevenOtherLists)
{
    // The boundary lies between six and seven: six other lists leave the focus alone, and the one
    // added next tips it over.
    std::vector<db::TaskList> others(6);
    EXPECT_FALSE(focusesListSearch(others));
    others.emplace_back();
    EXPECT_TRUE(focusesListSearch(others));
}

TEST(MoveTargetsTest, CompletedAndViewerProjectsAreNoTargets)
{
    // Only the completed status and the viewer role rule a project out. Paused is kept, so the
    // filter is not simply for active projects, and the order of the input is preserved.
    std::vector<db::Project> projects(4);
    projects[0].name = "Open";
    projects[1].name = "Done";
    projects[1].status = "completed";
    projects[2].name = "Viewed";
    projects[2].sharedRole = "viewer";
    projects[3].name = "Paused";
    projects[3].status = "paused";
    QStringList kept;
    for (const db::Project& project : projectTargets(projects))
        kept << project.name;
    EXPECT_EQ(kept, (QStringList{"Open", "Paused"}));
}

class MoveSheetsTest : public test::TaskActionsFixture {
protected:
    // Each test starts with First, Second and Third in Work and nothing in Home. Both list
    // providers must hold data before a sheet opens, or its entries could still be incomplete when
    // they are read.
    void SetUp() override
    {
        work = makeList(QStringLiteral("Work"));
        home = makeList(QStringLiteral("Home"));
        for (const char* title : {"First", "Second", "Third"})
            tasks.push_back(makeTask(work.id, QString::fromLatin1(title)));
        waitUntil([&] {
            return appServices().otherListsProvider.value().hasData() &&
                   appServices().mainListProvider.value().hasData();
        });
    }
    // Looks for a visible prompt, since one that was answered earlier may still be a child of the
    // window.
    PromptTextDialog* prompt()
    {
        for (PromptTextDialog* dialog : window.findChildren<PromptTextDialog*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // Reads the table directly, so a list counts as soon as it is written, whether or not a
    // provider has caught up. Deleted lists are left out.
    QStringList listNames()
    {
        QStringList out;
        const auto lists = await(appServices().databaseProvider.read().run([](sql::Connection& c) {
            return sql::select<db::TaskListsTable>(c, QStringLiteral("WHERE deleted_at IS NULL"), {});
        }));
        for (const db::TaskList& list : lists)
            out << list.name;
        return out;
    }

    db::TaskList work;
    db::TaskList home;
    std::vector<db::Task> tasks;
};

TEST_F(MoveSheetsTest, PickingAListMovesOnlyTheTasksNotYetThere)
{
    const db::Task atHome = makeTask(home.id, QStringLiteral("Already home"));
    // Kept from before the move: a task already in the target list must not be written again, and
    // a write would show as a newer updatedAt.
    const QDateTime untouched = storedTask(atHome.id).updatedAt;
    showBulkMoveSheet(&window, appServices(), {tasks[0], atHome, tasks[2]});
    drainEvents();
    // The other lists stand latest changed first: a task added to a list changes it, on the real clock.
    const QStringList entries = entryTitles();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.front(), "Main list (Today)");
    EXPECT_EQ((QSet<QString>{entries[1], entries[2]}), (QSet<QString>{"Work", "Home"}));
    EXPECT_EQ(entries.back(), "New list…");
    pick("Home");
    // First and Third join the task already there, which makes three; Second was not passed in and
    // stays behind in Work.
    ASSERT_TRUE(waitUntil([&] { return titlesIn(home.id).size() == 3; }));
    EXPECT_EQ(titlesIn(work.id), QStringList{"Second"});
    EXPECT_EQ(storedTask(atHome.id).updatedAt, untouched);
}

TEST_F(MoveSheetsTest, TheSearchFiltersAtOnceAndOneTaskNeverSeesItsOwnList)
{
    showMoveSheet(&window, appServices(), tasks[0]);
    drainEvents();
    EXPECT_EQ(entryTitles(), (QStringList{"Main list (Today)", "Home", "New list…"}));
    auto* search = openSheet()->findChild<QLineEdit*>("listSearch");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), "Search lists…");
    // With only Work and Home as other lists the search field is there but does not take the
    // focus, in contrast to the test with seven lists.
    EXPECT_NE(window.focusWidget(), search);
    QTest::keyClicks(search, "today");
    drainEvents();
    // New list… stays whatever is typed, so a search without a match still leaves a way on.
    EXPECT_EQ(entryTitles(), (QStringList{"Main list (Today)", "New list…"}));
    EXPECT_EQ(search->text(), "today");
    pick("Main list (Today)");
    ASSERT_TRUE(waitUntil([&] { return storedTask(tasks[0].id).listId == mainList.id; }));
    // Moving to the main list also dates the task for today, taken from the app's clock rather
    // than the system's so that the two sides agree.
    EXPECT_EQ(storedTask(tasks[0].id).scheduledDate->date(), appServices().clock().now().date());
}

TEST_F(MoveSheetsTest, SevenOtherListsFocusTheSearch)
{
    // Five extra lists join Work and Home from SetUp, which makes the seven at which the search
    // takes the focus. The sheet is opened only once the provider shows all seven.
    for (int i = 0; i < 5; ++i)
        makeList(QStringLiteral("Extra %1").arg(i));
    ASSERT_TRUE(waitUntil([&] { return appServices().otherListsProvider.value().data->size() == 7; }));
    showMoveSheet(&window, appServices(), tasks[0]);
    drainEvents();
    auto* search = openSheet()->findChild<QLineEdit*>("listSearch");
    EXPECT_TRUE(waitUntil([&] { return window.focusWidget() == search; }));
}

TEST_F(MoveSheetsTest, AViewerListIsNoTarget)
{
    db::TaskList shared = makeList(QStringLiteral("Shared"));
    shared.sharedRole = QStringLiteral("viewer");
    // Puts the row in as it stands, the way a role set by somebody else would arrive, and then
    // waits until the provider reports the role. Opening the sheet earlier could still offer the
    // list as an own one.
    putRaw<db::TaskListsTable>(shared);
    ASSERT_TRUE(waitUntil([&] {
        for (const db::TaskList& list : *appServices().otherListsProvider.value().data)
            if (list.id == shared.id)
                return list.sharedRole.has_value();
        return false;
    }));
    showBulkMoveSheet(&window, appServices(), tasks);
    drainEvents();
    EXPECT_FALSE(entryTitles().contains("Shared"));
}

TEST_F(MoveSheetsTest, NewListMovesEveryTaskIntoItAndAnEmptyNameMakesNothing)
{
    showBulkMoveSheet(&window, appServices(), {tasks[0], tasks[1]});
    pick("New list…");
    ASSERT_TRUE(waitUntil([&] { return prompt() != nullptr; }));
    EXPECT_EQ(prompt()->field()->placeholderText(), "List name…");
    QTest::keyClicks(prompt()->field(), "   ");
    QTest::mouseClick(prompt()->confirmButton(), Qt::LeftButton);
    drainEvents();
    // Taken after the blank answer, so the later count of one more list measures Garden alone. The
    // checks below confirm that no nameless list was made and that all three tasks are still in
    // Work.
    const QStringList before = listNames();
    EXPECT_FALSE(before.contains(""));
    EXPECT_EQ(titlesIn(work.id).size(), 3);

    showBulkMoveSheet(&window, appServices(), {tasks[0], tasks[1]});
    pick("New list…");
    ASSERT_TRUE(waitUntil([&] { return prompt() != nullptr; }));
    QTest::keyClicks(prompt()->field(), "Garden");
    QTest::mouseClick(prompt()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return listNames().contains("Garden"); }));
    EXPECT_EQ(listNames().size(), before.size() + 1);
    EXPECT_TRUE(waitUntil([&] { return titlesIn(work.id) == QStringList{"Third"}; }));
}

TEST_F(MoveSheetsTest, AFailingWriteStopsTheMoveAtThatTask)
{
    // The trigger aborts any update of the task titled Second. The tasks are moved in order, each
    // write on its own: First is already in Home when Second is refused, and Third is not tried.
    // Moves made before the failure are kept rather than rolled back, and the error reaches the
    // caller.
    await(appServices().databaseProvider.read().run([](sql::Connection& c) {
        c.execute(
            QStringLiteral("CREATE TRIGGER refuse_second BEFORE UPDATE ON tasks WHEN NEW.title = 'Second' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }));
    EXPECT_NE(test::failureOf(moveTasksTo(appServices(), tasks, home)), nullptr);
    EXPECT_EQ(titlesIn(home.id), QStringList{"First"});
    EXPECT_EQ(titlesIn(work.id), (QStringList{"Second", "Third"}));
}

TEST_F(MoveSheetsTest, ProjectSheetWithoutTargetsSaysSo)
{
    const db::Project project =
        await(repository().createProject(QStringLiteral("Old"), std::nullopt, QString(), false));
    db::Project completed = project;
    completed.status = QStringLiteral("completed");
    await(repository().updateProject(completed));
    // The project is created open and then completed, so the wait has to look at the status as
    // well: stopping at the first loaded value could catch it while it is still a valid target.
    ASSERT_TRUE(waitUntil([&] {
        const auto& value = appServices().projectsProvider.value();
        return value.hasData() && value.data->size() == 1 && value.data->front().status == "completed";
    }));
    BottomSheet* sheet = showMoveToProjectSheet(&window, appServices(), tasks);
    drainEvents();
    auto* none = sheet->findChild<QLabel*>("noProjects");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), "No projects to move to yet.");
    EXPECT_TRUE(entryTitles().isEmpty());
}

TEST_F(MoveSheetsTest, PickingAProjectMovesEachTaskAndNamesTheProject)
{
    await(repository().createProject(QStringLiteral("Launch"), std::nullopt, QString(), false));
    // Opened before the projects have loaded: it waits for them rather than saying there are none.
    BottomSheet* sheet = showMoveToProjectSheet(&window, appServices(), {tasks[0], tasks[1]});
    ASSERT_TRUE(waitUntil([&] { return entry("Launch") != nullptr; }));
    EXPECT_EQ(sheet->findChild<QLabel*>("noProjects"), nullptr);
    EXPECT_EQ(entryTitles(), QStringList{"Launch"});
    pick("Launch");
    ASSERT_TRUE(waitUntil([&] { return toastText() == "Moved to Launch"; }));
    EXPECT_EQ(titlesIn(work.id), QStringList{"Third"});
    // In a list, moving to a project means the original task is marked deleted, not given another
    // list id. That is why Work shows only Third afterwards.
    EXPECT_TRUE(storedTask(tasks[0].id).deletedAt.has_value());
}

} // namespace
} // namespace tavrik::ui

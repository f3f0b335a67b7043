/*
 * Tests the sheets that open on a task: which entries they offer and what each entry does. A test
 * stores its tasks through the fixture, opens a sheet for one of them, picks an entry by title and
 * waits for the stored task, the toast or the editor to change. The task handed to the sheet is a
 * snapshot, so a test that opens a second sheet after a write either reads the task again or
 * relies on the sheet to look up what has changed. References on Today get their own cases,
 * because they stand for a task kept in another list.
 */
#include "task_actions_fixture.h"

#include "features/task_actions/task_action_sheets.h"
#include "features/task_actions/today_ref_target.h"
#include "features/task_editor/edit_task_dialog.h"
#include "features/task_editor/task_editor.h"
#include "features/today/today_actions.h"

#include <QLabel>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

class TaskActionSheetsTest : public test::TaskActionsFixture {
protected:
    void SetUp() override
    {
        errands = makeList(QStringLiteral("Errands"));
        task = makeTask(errands.id, QStringLiteral("Dentist"));
    }
    // A list linked to a project, loaded in the window as a row's list would be.
    db::TaskList linkedList()
    {
        const db::Project project =
            await(repository().createProject(QStringLiteral("Launch"), std::nullopt, QString(), false));
        db::TaskList list = makeList(QStringLiteral("Launch tasks"));
        await(repository().setListProject(list, project.id));
        // Writing the link is not enough: the sheet decides on Put on Today from the list it
        // reads, so this waits until the provider holds the list with its projectId. The inner
        // check covers a provider that has loaded but found no list.
        auto& provider = appServices().listProvider(list.id);
        waitUntil([&] {
            return provider.value().hasData() && *provider.value().data &&
                   (*provider.value().data)->projectId;
        });
        return **provider.value().data;
    }
    EditTaskDialog* openEditor() { return window.findChild<EditTaskDialog*>(); }

    db::TaskList errands;
    db::Task task;
};

TEST_F(TaskActionSheetsTest, EntriesFollowTheTaskAndTheWayTheSheetWasOpened)
{
    // Set only on this copy and not stored, which is enough because the sheet chooses between the
    // two ongoing entries from the task it is given.
    db::Task focused = storedTask(task.id);
    focused.focused = true;
    const db::Task dated = withDate(makeTask(errands.id, QStringLiteral("Dated")));
    const db::Task inMain = makeTask(mainList.id, QStringLiteral("In main"));
    const db::Task reference = await(repository().putListTaskOnToday(task));
    const db::TaskList linked = linkedList();
    const db::Task inLinked = makeTask(linked.id, QStringLiteral("Linked"));
    auto& mainProvider = appServices().listProvider(mainList.id);
    waitUntil([&] { return mainProvider.value().hasData(); });

    const QStringList tail{"Change colour", "Public link…"};
    struct Case {
        const char* name;
        db::Task task;
        bool withSelect;
        QStringList expected;
    };
    // Each case changes one thing. A date adds Reschedule…, a select callback adds Select tasks,
    // and a list linked to a project adds Put on Today. A Today reference can be rescheduled but
    // not moved, and it ends with Remove from Today instead of Delete.
    const std::vector<Case> cases{
        {"from the more button", task, false,
         QStringList{"Edit…", "Set as ongoing", "Move to…", "Move to a project…"} + tail +
             QStringList{"Delete"}},
        {"dated, from a long press with selection", dated, true,
         QStringList{"Edit…", "Set as ongoing", "Reschedule…", "Move to…", "Move to a project…",
                     "Select tasks"} +
             tail + QStringList{"Delete"}},
        {"ongoing", focused, false,
         QStringList{"Edit…", "Stop showing as ongoing", "Move to…", "Move to a project…"} + tail +
             QStringList{"Delete"}},
        {"a Today reference", reference, true,
         QStringList{"Edit…", "Set as ongoing", "Reschedule…", "Select tasks"} + tail +
             QStringList{"Remove from Today"}},
        {"a task of a list linked to a project", inLinked, false,
         QStringList{"Edit…", "Put on Today", "Set as ongoing", "Move to…", "Move to a project…"} + tail +
             QStringList{"Delete"}},
        {"a task of the main list", inMain, false,
         QStringList{"Edit…", "Set as ongoing", "Move to…", "Move to a project…"} + tail +
             QStringList{"Delete"}},
    };
    for (const Case& c : cases) {
        // An empty std::function means there is no selection to start, so Select tasks is left
        // out; a callback that does nothing is still a callback and brings the entry in.
        BottomSheet* sheet =
            showTaskActions(&window, appServices(), c.task,
                            c.withSelect ? std::function<void()>([] {}) : std::function<void()>());
        drainEvents();
        EXPECT_EQ(entryTitles(), c.expected) << c.name;
        EXPECT_EQ(sheet->findChild<QLabel*>("sheetHeadSubtitle")->text(), "Task");
        // Closed and drained before the next round, so that the entries read there belong to one
        // sheet only.
        sheet->closeSheet();
        drainEvents();
    }
}

TEST_F(TaskActionSheetsTest, PutOnTodayIsOfferedTheFirstTimeFromAListNotYetRead)
{
    const db::Project project =
        await(repository().createProject(QStringLiteral("Launch"), std::nullopt, QString(), false));
    db::TaskList list = makeList(QStringLiteral("Launch tasks"));
    await(repository().setListProject(list, project.id));
    const db::Task linkedTask = makeTask(list.id, QStringLiteral("Spec"));
    // Makes sure the list really is unread at this point; otherwise the test would pass without
    // covering the first opening.
    ASSERT_TRUE(appServices().listProvider(list.id).value().loading);
    showTaskActions(&window, appServices(), linkedTask);
    // Read without draining events in between, so the entry has to be in place from the start,
    // second after Edit….
    const QStringList titles = entryTitles();
    ASSERT_GE(titles.size(), 2);
    EXPECT_EQ(titles.at(1), "Put on Today");
}

TEST_F(TaskActionSheetsTest, DeleteOffersUndoThatRestoresTheTask)
{
    showTaskActions(&window, appServices(), task);
    pick("Delete");
    ASSERT_TRUE(waitUntil([&] { return storedTask(task.id).deletedAt.has_value(); }));
    // Picking an entry closes the sheet; the toast with its undo button then appears over the
    // window.
    EXPECT_EQ(openSheet(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return toastText() == "Task deleted"; }));
    QTest::mouseClick(Toast::current(&window)->actionButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !storedTask(task.id).deletedAt.has_value(); }));
}

TEST_F(TaskActionSheetsTest, OngoingIsSetAndCleared)
{
    showTaskActions(&window, appServices(), task);
    pick("Set as ongoing");
    ASSERT_TRUE(waitUntil([&] { return storedTask(task.id).focused.value_or(false); }));
    // Opened with the task read again, as the earlier copy is not marked ongoing and would offer
    // Set as ongoing once more.
    showTaskActions(&window, appServices(), storedTask(task.id));
    pick("Stop showing as ongoing");
    EXPECT_TRUE(waitUntil([&] { return !storedTask(task.id).focused.value_or(false); }));
}

TEST_F(TaskActionSheetsTest, SelectTasksCallsBackAfterClosingTheSheet)
{
    bool selected = false;
    // The callback records whether the sheet was already gone when it ran, so a call made too
    // early leaves the flag false, just as no call at all does.
    showTaskActions(&window, appServices(), task, [&] { selected = openSheet() == nullptr; });
    pick("Select tasks");
    EXPECT_TRUE(selected);
}

TEST_F(TaskActionSheetsTest, PutOnTodayWritesAReferenceAndTheEntrySwitches)
{
    const db::Task linkedTask = makeTask(linkedList().id, QStringLiteral("Spec"));
    showTaskActions(&window, appServices(), linkedTask);
    pick("Put on Today");
    ASSERT_TRUE(waitUntil([&] { return toastText() == "Added to Today"; }));
    EXPECT_TRUE(await(repository().todayRefFor(linkedTask.id)).has_value());

    // The same task value is passed as before, and it says nothing of the reference. The sheet has
    // to look that up, so the entry may switch a moment after opening, hence the wait.
    showTaskActions(&window, appServices(), linkedTask);
    ASSERT_TRUE(waitUntil([&] { return entry("Remove from Today") != nullptr; }));
    EXPECT_EQ(entry("Remove from Today")->subtitle(), QString());
    // Removing from Today shows no toast of its own. The pointer is compared at the end to prove
    // that the one from adding has neither been replaced nor dismissed.
    const Toast* added = Toast::current(&window);
    pick("Remove from Today");
    ASSERT_TRUE(waitUntil([&] { return !await(repository().todayRefFor(linkedTask.id)).has_value(); }));
    drainEvents();
    EXPECT_EQ(Toast::current(&window), added);
}

TEST_F(TaskActionSheetsTest, PutOnTodayWithoutAMainListWritesNothing)
{
    // Takes the main list's mark away in the database, and the call below passes no main list
    // either. With nowhere to put a reference, toggling must write nothing and stay silent.
    mainList.isMain = false;
    await(repository().updateList(mainList));
    const db::Task linkedTask = makeTask(linkedList().id, QStringLiteral("Spec"));
    await(toggleOnToday(&window, appServices(), std::nullopt, linkedTask));
    EXPECT_FALSE(await(repository().todayRefFor(linkedTask.id)).has_value());
    EXPECT_EQ(toastText(), QString());
}

TEST_F(TaskActionSheetsTest, EditOfAReferenceOpensItsTargetOrTheReferenceWhenTheTargetIsGone)
{
    const db::Task reference = await(repository().putListTaskOnToday(task));
    showTaskActions(&window, appServices(), reference);
    pick("Edit…");
    ASSERT_TRUE(waitUntil([&] { return openEditor() != nullptr; }));
    EXPECT_EQ(openEditor()->editor()->controller().taskId(), task.id);
    // The next check looks for any editor in the window, so this one has to be gone at once or it
    // would be found in place of the new one.
    delete openEditor();

    // Deleted elsewhere and pulled: the reference is still here.
    db::Task gone = storedTask(task.id);
    gone.deletedAt = gone.updatedAt;
    putRaw<db::TasksTable>(gone);
    // With its target deleted, the reference itself is what is left to edit, so the editor opens
    // with the reference's id instead of the task's.
    openTodayRefTarget(&window, appServices(), reference);
    ASSERT_TRUE(waitUntil([&] { return openEditor() != nullptr; }));
    EXPECT_EQ(openEditor()->editor()->controller().taskId(), reference.id);
}

TEST_F(TaskActionSheetsTest, AReferenceToATaskOfAListSharedToViewOnlyOpensNoEditor)
{
    const db::Task reference = await(repository().putListTaskOnToday(task));
    db::TaskList shared = errands;
    shared.sharedRole = QStringLiteral("viewer");
    putRaw<db::TaskListsTable>(shared);
    // Awaited to its end before the check, since an editor that is merely late would look the same
    // as one that is refused.
    await(openTodayRefTarget(&window, appServices(), reference));
    drainEvents();
    EXPECT_EQ(openEditor(), nullptr);
}

TEST_F(TaskActionSheetsTest, CarrySheetNamesTheDaysAndDropsWithUndo)
{
    // The number passed in appears as the day in the subtitle, so 3 gives "Day 3 on your list".
    BottomSheet* sheet = showCarrySheet(&window, appServices(), task, 3);
    drainEvents();
    EXPECT_EQ(sheet->findChild<QLabel*>("sheetHeadSubtitle")->text(), "Day 3 on your list — still open");
    EXPECT_EQ(entryTitles(), (QStringList{"Do it today", "Reschedule…", "Drop it"}));
    pick("Drop it");
    ASSERT_TRUE(waitUntil([&] { return storedTask(task.id).deletedAt.has_value(); }));
    EXPECT_TRUE(waitUntil([&] { return toastText() == "Task deleted"; }));

    showCarrySheet(&window, appServices(), makeTask(errands.id, QStringLiteral("Gym")), 2);
    pick("Do it today");
    // The task was created inline and its id not kept, so it is found by title. Do it today marks
    // it as ongoing, which is what focused holds.
    EXPECT_TRUE(waitUntil([&] {
        for (const db::Task& t : stored(errands.id))
            if (t.title == "Gym")
                return t.focused.value_or(false);
        return false;
    }));
}

} // namespace
} // namespace tavrik::ui

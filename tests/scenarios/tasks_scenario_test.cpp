/*
 * Drives the whole app through its widgets, from signing in to a synced server, while one list and
 * three tasks are made, edited, completed, reordered, deleted and restored. The fixture's helpers
 * act by clicks, keys and drag events, then wait until the widgets or the list's model show the
 * result, so each step starts from a settled screen. Titles, ids and positions are read from the
 * model, which is later compared with the rows the test server holds. The order of steps matters:
 * the edit gives a task its tag, checklist and reminder before the delete, so that the undo has
 * something to bring back.
 */
#include "scenario_fixture.h"

#include "features/lists/list_screen.h"
#include "features/shared/section_bar.h"
#include "features/shared/toast.h"
#include "features/tags/tag_picker.h"
#include "features/task_editor/edit_task_dialog.h"
#include "features/task_editor/sub_task_editor.h"
#include "features/task_editor/task_editor.h"
#include "features/task_editor/task_editor_controller.h"
#include "features/tasks/inline_add_task.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"

#include <QCheckBox>
#include <QDrag>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QToolButton>

namespace tavrik::ui {
namespace {

// The accessors look the widgets up anew on each call, so no pointer outlives a screen change. All
// but listScreen() dereference what they find and need a list screen on show.
class TasksScenarioTest : public ScenarioFixture {
protected:
    ListScreen* listScreen() { return shownWidget<ListScreen>(); }
    TaskListView* taskList() { return listScreen()->taskList(); }
    TaskRowsView* rows() { return taskList()->rows(); }
    const TaskListModel& model() { return taskList()->controller().model(); }

    QStringList titlesShown()
    {
        QStringList titles;
        for (int row = 0; row < model().taskRowCount(); ++row)
            titles << model().infoAt(row)->task.title;
        return titles;
    }
    // Returns a copy, so a task kept by the test does not follow later changes in the model. The
    // first match wins, and an unknown title gives a default task; the scenario therefore keeps
    // its titles distinct.
    db::Task shownTask(const QString& title)
    {
        for (int row = 0; row < model().taskRowCount(); ++row)
            if (model().infoAt(row)->task.title == title)
                return model().infoAt(row)->task;
        return {};
    }
    // The point is in the viewport's coordinates, which is why clicks and drag events are sent to
    // rows()->viewport() and not to the view itself.
    QPoint pointOf(const QString& title, TaskRowPart part)
    {
        return rows()->partRect(shownTask(title).id, part).center();
    }

    // Types into the open name prompt and confirms with Enter.
    void answerPrompt(const QString& answer)
    {
        QWidget* prompt = nullptr;
        // The lambda assigns as it tests, so prompt points to the found widget once the wait
        // succeeds. A failed ASSERT leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(test::waitUntil([&] {
            return (prompt =
                        shownWidget<QWidget>([](QWidget* w) { return w->objectName() == u"promptText"; }));
        }));
        // A user types once the prompt has the keyboard.
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == prompt->window(); }));
        auto* field = prompt->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, answer);
        QTest::keyClick(field, Qt::Key_Return);
        // Waits until the prompt is gone, so that the caller's next click reaches the screen
        // beneath it.
        ASSERT_TRUE(test::waitUntil([&] {
            return !shownWidget<QWidget>([](QWidget* w) { return w->objectName() == u"promptText"; });
        }));
    }

    void createListFromTheListsTab(const QString& name)
    {
        const AppLocalizationsEn en;
        // The lists have a tab of their own unless the home screen holds them.
        for (QToolButton* destination : shownWidget<AppShell>()->destinations()) {
            if (destination->property("tabKey").toString() == u"lists") {
                ASSERT_TRUE(click(destination));
            }
        }
        BarButton* newList = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            return (newList = shownWidget<BarButton>(
                        [&](BarButton* b) { return b->accessibleName() == en.homeNewTaskList(); }));
        }));
        ASSERT_TRUE(click(newList));
        ASSERT_NO_FATAL_FAILURE(answerPrompt(name));
        // listScreen() is null until the new list opens, and the check of the name below
        // dereferences the controller's list, so both conditions are awaited first.
        ASSERT_TRUE(test::waitUntil([&] { return listScreen() && listScreen()->showsList(); }));
        EXPECT_EQ(listScreen()->controller().list()->name, name);
    }

    void addTaskByTheAddRow(const QString& title)
    {
        InlineAddTask* addRow = listScreen()->addRow();
        ASSERT_NE(addRow, nullptr);
        ASSERT_TRUE(click(addRow->field()));
        QTest::keyClicks(addRow->field(), title);
        QTest::keyClick(addRow->field(), Qt::Key_Return);
        // The wait proves something only for a title not yet in the list; a repeated one would
        // pass before the new row arrived.
        ASSERT_TRUE(test::waitUntil([&] { return titlesShown().contains(title); }));
        EXPECT_TRUE(addRow->field()->text().isEmpty()) << "the row is ready for the next title";
    }

    // The tag (made in the picker), a checklist item and a reminder, then Save.
    void editTask(const QString& title, QString& tagId)
    {
        ASSERT_TRUE(click(rows()->viewport(), pointOf(title, TaskRowPart::body)));
        EditTaskDialog* dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownWidget<EditTaskDialog>()) != nullptr; }));
        TaskEditor* editor = dialog->editor();
        // The dialog is shown before its task has loaded. The title, picker and checklist are used
        // only after loading ends and the tag picker exists.
        ASSERT_TRUE(
            test::waitUntil([&] { return !editor->controller().isLoading() && editor->tagPicker(); }));
        EXPECT_EQ(editor->titleField()->toPlainText(), title);

        ASSERT_TRUE(click(editor->tagPicker()->newTagChip()));
        ASSERT_NO_FATAL_FAILURE(answerPrompt(QStringLiteral("calls")));
        ASSERT_TRUE(test::waitUntil([&] { return editor->tagPicker()->selected().size() == 1; }));
        // The id leaves through the reference parameter because the ASSERT macros return without a
        // value and so compile only in a void function.
        tagId = editor->tagPicker()->selected().front();
        // The selection and the chips are awaited separately, so the test does not depend on both
        // changing in the same turn of the event loop.
        ASSERT_TRUE(test::waitUntil([&] {
            const auto chips = editor->tagPicker()->tagChips();
            return chips.size() == 1 && chips.front()->isChecked();
        }));

        QLineEdit* addItem = editor->checklist()->addLine();
        ASSERT_TRUE(click(addItem));
        QTest::keyClicks(addItem, QStringLiteral("Find his number"));
        QTest::keyClick(addItem, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] {
            return editor->checklist()->shownTitles() == QStringList{QStringLiteral("Find his number")};
        }));

        QCheckBox* remind = editor->remindBox();
        // A check box reacts only to clicks on its indicator or label, and the centre of a wide
        // one may lie beyond both. Eight pixels from the left edge, at half height, aims at the
        // indicator.
        ASSERT_TRUE(click(remind, QPoint(8, remind->height() / 2)));
        ASSERT_TRUE(test::waitUntil([&] { return editor->dateButton()->isVisible(); }));
        // The date and time pickers are calendar and dial popups that QTest cannot aim at; what they
        // report on a choice is set on the controller directly.
        editor->controller().setReminderDate(clock.now().date().addDays(1));
        // The date is tomorrow by the fixture's clock, so 09:30 lies ahead whatever the hour is
        // now. The test later looks for this same time in the server's row.
        editor->controller().setReminderTime(QTime(9, 30));

        ASSERT_TRUE(click(editor->saveButton()));
        ASSERT_TRUE(test::waitUntil([&] { return !shownWidget<EditTaskDialog>(); }));
    }

    // The drag handle pressed and moved far enough to start a drag, dropped on the target row; the
    // drag's own event loop takes the release, as QDrag::exec does.
    void dragOnto(const QString& dragged, const QString& target)
    {
        // Takes the place of running the drag, so no real pointer is needed. Enter, move and drop
        // arrive in the order Qt delivers them, all at the middle of the target row, whose
        // position is worked out only when the drag starts. The data is borrowed from the drag.
        rows()->setDragRunner([this, target](QDrag* drag) {
            const QPoint at = pointOf(target, TaskRowPart::body);
            QDragEnterEvent enter(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(rows()->viewport(), &enter);
            QDragMoveEvent move(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(rows()->viewport(), &move);
            QDropEvent drop(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(rows()->viewport(), &drop);
        });
        const QPoint handle = pointOf(dragged, TaskRowPart::dragHandle);
        QTest::mousePress(rows()->viewport(), Qt::LeftButton, {}, handle);
        // Built by hand because a drag is recognised by the held button: a move event names no
        // button of its own but lists the left one as pressed. Twenty pixels exceed Qt's default
        // start distance of ten.
        QMouseEvent move(QEvent::MouseMove, handle + QPoint(0, 20),
                         rows()->viewport()->mapToGlobal(handle + QPoint(0, 20)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rows()->viewport(), &move);
    }

    // Walks the list's current row down to the task with the keyboard, then presses Delete. The keys go
    // where a keyboard's go: the list has the focus since its rows were clicked, the task editor that
    // opened over it having given the keyboard back as it closed.
    void deleteByKeyboard(const QString& title)
    {
        // The editor hands the keyboard back a turn after it closes.
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == root.get(); }));
        ASSERT_EQ(QApplication::focusWidget(), rows());
        // Home gives the walk a known start, wherever the earlier clicks left the current row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        const int target = model().rowOf(shownTask(title).id);
        // If Home lands on row 0 and the task is in row 2, two presses reach it. The limit of ten
        // ends the loop when the keys move nothing, and the assertion after it then reports the
        // row.
        for (int step = 0; step < 10 && rows()->currentIndex().row() != target; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_EQ(rows()->currentIndex().row(), target);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    }

    // Empty when the server holds no such row, so callers can poll for a row that has not arrived
    // yet.
    std::optional<Json> serverRow(const char* entity, const QString& id)
    {
        return server.row(entity, id.toStdString());
    }
};

TEST_F(TasksScenarioTest, AListMadeEditedReorderedAndUndoneEndsUpOnTheServer)
{
    startAsMain();
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    const AppLocalizationsEn en;
    const QString milk = QStringLiteral("Buy milk"), bob = QStringLiteral("Call Bob"),
                  rent = QStringLiteral("Pay rent");

    ASSERT_NO_FATAL_FAILURE(createListFromTheListsTab(QStringLiteral("Errands")));
    const QString listId = listScreen()->controller().listId();
    for (const QString& title : {milk, bob, rent})
        ASSERT_NO_FATAL_FAILURE(addTaskByTheAddRow(title));
    ASSERT_EQ(titlesShown(), (QStringList{milk, bob, rent}));

    QString tagId;
    // The click that opens the editor also puts the focus on the rows, which deleteByKeyboard
    // later depends on.
    ASSERT_NO_FATAL_FAILURE(editTask(bob, tagId));

    ASSERT_TRUE(click(rows()->viewport(), pointOf(milk, TaskRowPart::checkBox)));
    ASSERT_TRUE(test::waitUntil([&] { return shownTask(milk).done; }));
    ASSERT_TRUE(test::waitUntil([&] { return Toast::current(root.get()); }));
    EXPECT_EQ(Toast::current(root.get())->text(), en.taskDone());

    ASSERT_NO_FATAL_FAILURE(dragOnto(rent, bob));
    ASSERT_TRUE(test::waitUntil([&] { return titlesShown().indexOf(rent) < titlesShown().indexOf(bob); }))
        << titlesShown().join(u',').toStdString();
    // Taken after the drag as the reference for two later checks: the undo must restore exactly
    // this order, and the server's positions must sort to it.
    const QStringList ordered = titlesShown();

    ASSERT_NO_FATAL_FAILURE(deleteByKeyboard(bob));
    ASSERT_TRUE(test::waitUntil([&] { return !titlesShown().contains(bob); }));
    Toast* toast = nullptr;
    // The toast about the completed task may still be up, so the text is compared as well;
    // otherwise the click below could press the action of the wrong toast.
    ASSERT_TRUE(test::waitUntil(
        [&] { return (toast = Toast::current(root.get())) && toast->text() == en.taskDeleted(); }));
    ASSERT_TRUE(click(toast->actionButton()));
    ASSERT_TRUE(test::waitUntil([&] { return titlesShown() == ordered; }))
        << titlesShown().join(u',').toStdString();

    // Copied after the undo, so the positions held here are the final ones the server has to
    // match.
    const db::Task milkTask = shownTask(milk), bobTask = shownTask(bob), rentTask = shownTask(rent);
    // What the server still lacks, empty once it has everything.
    const auto serverLacks = [&] {
        const auto list = serverRow("tasklist", listId);
        const auto milkRow = serverRow("task", milkTask.id);
        const auto bobRow = serverRow("task", bobTask.id);
        const auto rentRow = serverRow("task", rentTask.id);
        QStringList lacks;
        if (!list)
            lacks << "the list";
        if (!serverRow("tag", tagId))
            lacks << "the tag";
        if (!milkRow || (*milkRow)["done"] != true)
            lacks << "the done milk";
        // A deleted task can still have a row on the server, so isDeleted is asked besides the
        // row's presence. The position must equal the local one, and a reminder counts once it is
        // a string.
        if (!bobRow || server.isDeleted("task", bobTask.id.toStdString()) ||
            (*bobRow)["position"] != bobTask.position || !(*bobRow)["reminder_at"].is_string())
            lacks << "bob back in place with his reminder (" +
                         QString::fromStdString(bobRow ? bobRow->dump() : "none") + ", deleted " +
                         QString::number(server.isDeleted("task", bobTask.id.toStdString())) + ", at " +
                         QString::number(bobTask.position) + ")";
        if (!rentRow || (*rentRow)["position"] != rentTask.position)
            lacks << "rent in place";
        return lacks.join(u", ");
    };
    // Moves the fixture's timers on by a minute, so that work waiting on them for less falls due
    // without the test really waiting.
    timers.advance(std::chrono::seconds(60));
    // The synced state alone does not tell which rows arrived, so the server's content is part of
    // the condition. On a timeout the message names what is still lacking.
    ASSERT_TRUE(waitWhileTimePasses([&] {
        return syncState() == sync::SyncState::synced && serverLacks().isEmpty();
    })) << "state "
        << int(syncState()) << "; the server lacks " << serverLacks().toStdString();

    // These optionals can be dereferenced because the wait ended with serverLacks() empty, which
    // requires each of these rows to exist.
    EXPECT_EQ((*serverRow("tasklist", listId))["name"], "Errands");
    EXPECT_EQ((*serverRow("tag", tagId))["name"], "calls");
    const Json bobRow = *serverRow("task", bobTask.id);
    // The tag's id is searched for in the dumped JSON, so the check does not depend on how the
    // entries of the array are built.
    EXPECT_NE(bobRow["tags"].dump().find(tagId.toStdString()), std::string::npos) << bobRow.dump();
    EXPECT_NE(bobRow["reminder_at"].get<std::string>().find("09:30"), std::string::npos) << bobRow.dump();
    EXPECT_EQ(bobRow["list"], listId.toStdString());
    EXPECT_EQ((*serverRow("task", rentTask.id))["done"], false);

    std::vector<std::string> checklist;
    // The test never learns the id of the checklist item, so it is taken from the pushed mutations
    // and looked up on the server. Deleted items are left out. An item pushed in two mutations
    // would be listed twice, so the single title expected also means one push.
    for (const Json& change : server.pushedMutations())
        if (change.value("entity", "") == "subtask")
            if (const auto item = server.row("subtask", change["id"].get<std::string>());
                item && !server.isDeleted("subtask", change["id"].get<std::string>()))
                checklist.push_back((*item)["title"].get<std::string>());
    EXPECT_EQ(checklist, std::vector<std::string>{"Find his number"})
        << "the undone delete keeps the checklist";

    // The server's order of the three is the order shown.
    std::vector<std::pair<double, QString>> byPosition;
    for (const QString& title : ordered)
        byPosition.emplace_back((*serverRow("task", shownTask(title).id))["position"].get<double>(), title);
    // Pairs compare by their first member, so this sorts by position and falls back to the title
    // only on a tie. Positions of 1, 1.5 and 2 for milk, rent and bob would give milk, rent, bob.
    std::sort(byPosition.begin(), byPosition.end());
    QStringList serverOrder;
    for (const auto& entry : byPosition)
        serverOrder << entry.second;
    EXPECT_EQ(serverOrder, ordered);
}

} // namespace
} // namespace tavrik::ui

/*
 * Drives the list controller as a screen would: it is given task records, gestures are called with
 * a task's id, and the outcome is read from its model, from the store and from a log of the hooks
 * it called. Writes are asynchronous and the shown rows follow the store, so a test first awaits
 * the write and then waits for the rows. A second fixture uses a clock moved by hand and reads a
 * carried task's day count to tell whether its row was described again.
 */
#include "task_list_fixture.h"

#include "core/theme/app_colors.h"
#include "features/tasks/task_list_controller.h"
#include "platform/sql/row_patches.h"

#include <QSignalSpy>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

// Starts each test with tasks A, B, C and D in one list, which the controller shows as rows 0 to
// 3. Undo offers are collected as messages, while lastUndo holds just the latest one, so an undo
// has to be run before the next offer replaces it.
class TaskListControllerTest : public test::TaskListFixture {
protected:
    void SetUp() override
    {
        list = makeList(QStringLiteral("Errands"));
        for (const char* title : {"A", "B", "C", "D"})
            tasks.push_back(makeTask(list.id, QString::fromLatin1(title)));
        controller = std::make_unique<TaskListController>(appServices(), list.id, log.hooks());
        QObject::connect(controller.get(), &TaskListController::undoOffered, controller.get(),
                         [this](const QString& message, const std::function<void()>& undo) {
                             undoMessages << message;
                             lastUndo = undo;
                         });
        follow(*controller, list.id);
    }
    // Looks among the tasks the controller holds, not in the store, and gives an empty id for a
    // title it does not find.
    QString idOf(const QString& title)
    {
        for (const db::Task& t : controller->tasks())
            if (t.title == title)
                return t.id;
        return {};
    }
    // The task comes fresh from the store, while the source is this fixture's list whatever the
    // task is; a test for another list sets the source itself.
    TaskDrag dragOf(const QString& title) { return TaskDrag{storedTask(idOf(title)), list.id}; }
    // Reads the model, so a tag filter shows in the result, and joins the titles: after B is
    // deleted the four rows read ACD.
    QString shownOrder()
    {
        QString order;
        for (int row = 0; row < controller->model().taskRowCount(); ++row)
            order += controller->model().infoAt(row)->task.title;
        return order;
    }

    db::TaskList list;
    std::vector<db::Task> tasks;
    std::unique_ptr<TaskListController> controller;
    QStringList undoMessages;
    std::function<void()> lastUndo;
};

TEST_F(TaskListControllerTest, TickingOffersUndoThatReopensAndUntickingOffersNone)
{
    await(controller->checkBox(idOf("A")));
    EXPECT_TRUE(storedTask(idOf("A")).done);
    EXPECT_EQ(undoMessages, QStringList{"Task done"});

    lastUndo();
    ASSERT_TRUE(waitUntil([&] { return !storedTask(idOf("A")).done; }));

    await(controller->checkBox(idOf("B")));
    // The second call is meant to untick, so the controller's own copy of the task has to be done
    // before it is made.
    ASSERT_TRUE(waitUntil([&] { return controller->tasks()[1].done; }));
    await(controller->checkBox(idOf("B")));
    EXPECT_FALSE(storedTask(idOf("B")).done);
    // The two messages come from ticking A and ticking B; running the undo and unticking B added
    // none.
    EXPECT_EQ(undoMessages.size(), 2);
}

TEST_F(TaskListControllerTest, DeletingOffersUndoThatRestores)
{
    await(controller->swipeToEnd(idOf("B")));
    ASSERT_TRUE(waitUntil([&] { return shownOrder() == "ACD"; }));
    EXPECT_EQ(undoMessages, QStringList{"Task deleted"});
    lastUndo();
    EXPECT_TRUE(waitUntil([&] { return shownOrder() == "ABCD"; }));
}

TEST_F(TaskListControllerTest, AFailedWriteOffersNoUndoAndKeepsTheStoredState)
{
    // The store refuses to queue the task's change, so the write fails.
    const db::Task broken = storedTask(idOf("C"));
    await(appServices().databaseProvider.read().run([id = broken.id](sql::Connection& c) {
        // A trigger takes no bound values; the id is a UUID.
        c.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON pending_mutations WHEN NEW.entity_id = "
                           "'%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                .arg(id));
    }));
    // This write is expected to fail, so the test waits for the end of the future without asking
    // for its result.
    auto written = controller->checkBox(broken.id);
    waitUntil([&] { return written.isFinished(); });
    // An undo offer sent late through the event loop would arrive here, before the check that
    // there is none.
    drainEvents();
    EXPECT_TRUE(undoMessages.isEmpty());
    // The refused insert into the queue also leaves the task itself open: the row and its queued
    // change are written together or not at all.
    EXPECT_FALSE(storedTask(broken.id).done);
    EXPECT_EQ(shownOrder(), "ABCD");
}

TEST_F(TaskListControllerTest, GesturesFollowTheKindOfTask)
{
    db::Task plain = controller->tasks()[0];
    // The kinds are made on local copies and passed in with setTasks(); the store still holds
    // three plain tasks.
    db::Task reference = controller->tasks()[1];
    reference.refTaskId = QStringLiteral("elsewhere");
    db::Task update = controller->tasks()[2];
    update.projectId = QStringLiteral("p1");
    controller->setTasks({plain, reference, update});

    controller->tap(plain.id);
    controller->tap(reference.id);
    controller->tap(update.id);
    controller->swipeToStart(reference.id);
    controller->moreButton(plain.id);
    controller->longPress(plain.id);
    // Ticking a task that belongs to a project opens the update instead of marking it done, which
    // is why the stored task is still open below.
    await(controller->checkBox(update.id));
    // One entry for each gesture, in call order. The more button and the long press both open the
    // actions, but just the long press also offers to start a selection.
    EXPECT_EQ(log.calls, (QStringList{"editor A", "ref B", "update p1", "ref B", "actions A",
                                      "actions A +select", "update p1"}));
    EXPECT_FALSE(storedTask(update.id).done);
}

TEST_F(TaskListControllerTest, TheFirstPlayClickWaitsForTheMediaItemNotYetRead)
{
    await(repository().upsertMedia({{"id", "m1"},
                                    {"kind", "audio"},
                                    {"url", "https://cdn.example.org/m1.m4a"},
                                    {"created_at", "2026-01-01T00:00:00Z"},
                                    {"updated_at", "2026-01-01T00:00:00Z"}}));
    db::Task voiced = controller->tasks()[0];
    voiced.mediaId = QStringLiteral("m1");
    controller->setTasks({voiced});
    // Proves the premise of the test: the media item is still being read when play is pressed, so
    // the hook can be called with its address only later.
    ASSERT_TRUE(appServices().mediaItemProvider(QStringLiteral("m1")).value().loading);
    controller->togglePlay(voiced.id);
    ASSERT_TRUE(waitUntil([&] { return !log.calls.isEmpty(); }));
    EXPECT_EQ(log.calls, QStringList{"play m1 A https://cdn.example.org/m1.m4a"});
}

TEST_F(TaskListControllerTest, APlayerEventTellsOnlyTheRowWhosePlayStateChanged)
{
    std::function<void()> playerEvent;
    QString playing;
    TaskRowHooks hooks = log.hooks();
    // The hooks hold references to playing and playerEvent, so both are declared before the
    // controller that keeps the hooks.
    hooks.playButton = [&](const QString& mediaId) {
        return PlayButtonLook{.enabled = true, .current = mediaId == playing, .playing = mediaId == playing};
    };
    hooks.watchPlayer = [&](std::function<void()> repaint) { playerEvent = std::move(repaint); };
    TaskListController voiced(appServices(), list.id, hooks);
    std::vector<db::Task> shown = controller->tasks().toVector();
    shown[2].mediaId = QStringLiteral("m1");
    voiced.setTasks(shown);
    // Loading can also change rows; letting that settle first keeps such changes out of the spy's
    // count.
    drainEvents();
    QSignalSpy changes(&voiced.model(), &QAbstractItemModel::dataChanged);
    playing = QStringLiteral("m1");
    playerEvent();
    // The second event finds the same look as the first, so it adds no change and the count stays
    // at 1.
    playerEvent();
    ASSERT_EQ(changes.size(), 1);
    const int row = voiced.model().rowOf(shown[2].id);
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), row);
    // The first and last changed index name the same row, so the other three are not repainted.
    EXPECT_EQ(changes[0][1].value<QModelIndex>().row(), row);
}

// A dropped on row 2, where C stands, gives BCAD: it ends at index 2, the place C had, and B and C
// move up. D dropped on row 1 pushes B and C down and gives ADBC. Entry 4 lies behind the four
// rows, so B dropped there goes to the end.
TEST_F(TaskListControllerTest, DropsInOneListLandWhereTheTargetRowWas)
{
    struct Case {
        const char* dragged;
        int entry; // the row dropped on; 4 is the last item
        QString order;
    };
    const std::vector<Case> cases{{"A", 2, "BCAD"}, {"D", 1, "ADBC"}, {"B", 4, "ACDB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragged);
        await(repository().reorderTasks(stored(list.id)));
        // The case before has moved a task, so the rows are sorted by title and written back to
        // begin again from ABCD.
        std::vector<db::Task> byTitle = stored(list.id);
        std::sort(byTitle.begin(), byTitle.end(),
                  [](const auto& a, const auto& b) { return a.title < b.title; });
        await(repository().reorderTasks(byTitle));
        // The drop index is worked out from the shown rows, so they have to show the restored
        // order first.
        ASSERT_TRUE(waitUntil([&] { return shownOrder() == "ABCD"; }));

        const TaskDrag drag = dragOf(QString::fromLatin1(c.dragged));
        ASSERT_TRUE(controller->willAccept(drag, c.entry));
        await(controller->drop(drag, controller->dropIndex(c.entry)));
        EXPECT_EQ(titlesIn(list.id).join(QString()), c.order);
    }
}

TEST_F(TaskListControllerTest, DropsThatChangeNothingAreRefused)
{
    // B is dropped on its own row, and below it D, already the last task, is dropped on the last
    // item.
    EXPECT_FALSE(controller->willAccept(dragOf("B"), 1));
    EXPECT_FALSE(controller->willAccept(dragOf("D"), 4));
    const db::TaskList other = makeList(QStringLiteral("Other"));
    TaskDrag fromOther = dragOf("D");
    // The same task on the same place is accepted once it comes from another list, because the
    // drop then moves it in.
    fromOther.sourceListId = other.id;
    EXPECT_TRUE(controller->willAccept(fromOther, 4));
}

TEST_F(TaskListControllerTest, ATaskFromAnotherListMovesInAndTakesItsPlace)
{
    const db::TaskList other = makeList(QStringLiteral("Other"));
    const db::Task e = makeTask(other.id, QStringLiteral("E"));
    // With four rows shown, the last item is entry 4, so E is placed behind D.
    await(controller->drop(TaskDrag{e, other.id}, controller->dropIndex(4)));
    EXPECT_EQ(titlesIn(list.id), (QStringList{"A", "B", "C", "D", "E"}));
    EXPECT_TRUE(titlesIn(other.id).isEmpty());
    // Into a list that is not a main list the task becomes undated.
    EXPECT_FALSE(storedTask(e.id).scheduledDate.has_value());
}

TEST_F(TaskListControllerTest, AViewerListRefusesDropsAndGestures)
{
    db::TaskList shared = list;
    shared.sharedRole = QStringLiteral("viewer");
    putRaw<db::TaskListsTable>(shared);
    ASSERT_TRUE(waitUntil([&] { return controller->readOnly(); }));
    // The role reaches the controller and its described rows as two steps, so both are waited for
    // before the gestures.
    ASSERT_TRUE(waitUntil([&] { return controller->model().infoAt(0)->readOnly; }));

    EXPECT_FALSE(controller->willAccept(dragOf("A"), 2));
    controller->tap(idOf("A"));
    controller->longPress(idOf("A"));
    // A refused gesture still returns a future that ends, so callers can await it without asking
    // about the role first.
    await(controller->checkBox(idOf("A")));
    await(controller->swipeToEnd(idOf("A")));
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_EQ(shownOrder(), "ABCD");
    EXPECT_FALSE(storedTask(idOf("A")).done);
}

TEST_F(TaskListControllerTest, AViewersTaskShownAmongOtherListsTakesNoGestureAndAnEditorsDoes)
{
    db::TaskList viewed = makeList(QStringLiteral("Shared to see"));
    db::TaskList edited = makeList(QStringLiteral("Shared to edit"));
    edited.sharedRole = QStringLiteral("editor");
    putRaw<db::TaskListsTable>(edited);
    const db::Task seen = makeTask(viewed.id, QStringLiteral("Seen"));
    const db::Task editable = makeTask(edited.id, QStringLiteral("Editable"));
    // Shared to view only once its task is there, as a pull brings it: no write may add one.
    viewed.sharedRole = QStringLiteral("viewer");
    putRaw<db::TaskListsTable>(viewed);
    // Like the calendar, one view over the tasks of several lists.
    TaskListController mixed(appServices(), list.id, log.hooks());
    // The controller is created for the user's own list, so a read-only row can come only from the
    // list its task belongs to, not from the controller's list.
    mixed.setTasks(std::vector<db::Task>{seen, editable});
    // Before the viewed list's role has been read, its row may not be read-only yet; gestures made
    // that early would test the wrong state.
    ASSERT_TRUE(
        waitUntil([&] { return mixed.model().taskRowCount() == 2 && mixed.model().infoAt(0)->readOnly; }));
    EXPECT_FALSE(mixed.model().infoAt(1)->readOnly);

    mixed.tap(seen.id);
    mixed.longPress(seen.id);
    await(mixed.checkBox(seen.id));
    await(mixed.swipeToEnd(seen.id));
    await(mixed.setPriority(seen.id, 3));
    EXPECT_TRUE(log.calls.isEmpty());
    const db::Task stored = storedTask(seen.id);
    EXPECT_FALSE(stored.done) << "nothing the server would refuse is written";
    EXPECT_FALSE(stored.deletedAt.has_value());
    EXPECT_EQ(stored.priority, seen.priority);

    await(mixed.checkBox(editable.id));
    EXPECT_TRUE(storedTask(editable.id).done);
}

// A Today reference ticks its target: one whose target sits in a list or project shared to view only has
// a tick box that cannot be used, following the roles as they change.
TEST_F(TaskListControllerTest, AReferenceToATaskTheUserMayOnlyViewHasARefusedTick)
{
    db::TaskList viewed = makeList(QStringLiteral("Shared to see"));
    const db::Task theirs = makeTask(viewed.id, QStringLiteral("Theirs"));
    db::Project project = await(repository().createProject(QStringLiteral("Launch"), {}, {}, false));
    const db::ProjectTask flyers =
        await(repository().createProjectTask(project.id, QStringLiteral("Flyers")));
    // Creates an ordinary task in the user's list and then writes the reference fields straight
    // into the stored row. A target is either a task or a project task together with its project.
    const auto referenceTo = [&](const QString& title, std::optional<QString> task,
                                 std::optional<QString> projectTask, std::optional<QString> inProject) {
        db::Task reference = makeTask(list.id, title);
        reference.refTaskId = std::move(task);
        reference.refProjectTaskId = std::move(projectTask);
        reference.refProjectId = std::move(inProject);
        putRaw<db::TasksTable>(reference);
        return reference.id;
    };
    const QString toTheirs = referenceTo(QStringLiteral("Ref theirs"), theirs.id, {}, {});
    const QString toOwn = referenceTo(QStringLiteral("Ref own"), tasks[0].id, {}, {});
    const QString toFlyers = referenceTo(QStringLiteral("Ref flyers"), {}, flyers.id, project.id);
    controller->setGroupToday(true);
    // A row that is not shown counts as not refused, which is why the check below also asks for
    // the row of the user's own reference.
    const auto refused = [&](const QString& id) {
        const int row = controller->model().rowOf(id);
        return row >= 0 && controller->model().infoAt(row)->tickRefused;
    };
    // Waits until all three references agree at the same time. The one to the user's own task has
    // to stay tickable whatever happens to the other two.
    const auto shows = [&](bool theirsRefused, bool flyersRefused) {
        return waitUntil([&] {
            return controller->model().rowOf(toOwn) >= 0 && refused(toTheirs) == theirsRefused &&
                   refused(toFlyers) == flyersRefused && !refused(toOwn);
        });
    };
    // With no role set on the list or the project, every tick is allowed; this is the state the
    // role changes below start from.
    ASSERT_TRUE(shows(false, false));

    viewed.sharedRole = QStringLiteral("viewer");
    putRaw<db::TaskListsTable>(viewed);
    EXPECT_TRUE(shows(true, false));
    project.sharedRole = QStringLiteral("viewer");
    putRaw<db::ProjectsTable>(project);
    EXPECT_TRUE(shows(true, true));
    // An editor may tick again, so the refusal is lifted for the list while the project, still
    // shared to view, keeps its own.
    viewed.sharedRole = QStringLiteral("editor");
    putRaw<db::TaskListsTable>(viewed);
    EXPECT_TRUE(shows(false, true));
}

TEST_F(TaskListControllerTest, SelectionEndsWhenItsLastTaskIsDeselected)
{
    controller->longPress(idOf("B"));
    // The long press itself starts no selection. It passes a callback along with the actions, and
    // the selection starts when that callback runs.
    ASSERT_TRUE(log.lastOnSelect);
    log.lastOnSelect();
    EXPECT_TRUE(controller->selecting());
    // The optional has a value for each row while selecting, true or false, and is empty outside a
    // selection, so a row can tell unselected from no selection at all.
    EXPECT_EQ(controller->model().infoAt(1)->selected, std::optional(true));
    EXPECT_EQ(controller->model().infoAt(0)->selected, std::optional(false));

    controller->tap(idOf("C"));
    EXPECT_EQ(controller->selectedCount(), 2);
    // Taps toggle while selecting: C joined B above, and taking out both, one after the other,
    // leaves none and ends the mode.
    controller->tap(idOf("B"));
    controller->tap(idOf("C"));
    EXPECT_FALSE(controller->selecting());
    EXPECT_FALSE(controller->model().infoAt(1)->selected.has_value());
    // Taps in selection mode never opened the editor.
    EXPECT_EQ(log.calls, QStringList{"actions B +select"});
}

TEST_F(TaskListControllerTest, MarkDoneWritesOnlyOpenTasksThenEndsSelection)
{
    await(repository().toggleTask(storedTask(idOf("A"))));
    ASSERT_TRUE(waitUntil([&] { return controller->tasks()[0].done; }));
    // A is already done, so marking it must add nothing to the queue of changes; the length is
    // noted here and compared after the call.
    const int queuedBefore = queuedCount();
    controller->startSelection(idOf("A"));
    await(controller->bulkDone());
    EXPECT_EQ(queuedCount(), queuedBefore);
    EXPECT_FALSE(controller->selecting());

    controller->startSelection(idOf("B"));
    // A, which is done, is selected together with B and D, which are open. A plain toggle of every
    // selected task would reopen A.
    controller->toggleSelect(idOf("A"));
    controller->toggleSelect(idOf("D"));
    await(controller->bulkDone());
    EXPECT_TRUE(storedTask(idOf("B")).done);
    EXPECT_TRUE(storedTask(idOf("D")).done);
    EXPECT_TRUE(storedTask(idOf("A")).done);
    EXPECT_FALSE(controller->selecting());
}

TEST_F(TaskListControllerTest, BulkDeleteRemovesEverySelectedTask)
{
    controller->startSelection(idOf("A"));
    controller->toggleSelect(idOf("C"));
    await(controller->bulkDelete());
    EXPECT_EQ(titlesIn(list.id), (QStringList{"B", "D"}));
    EXPECT_FALSE(controller->selecting());
}

TEST_F(TaskListControllerTest, TagFilterShowsTaggedTasksAndClearsWhenItsTagGoesUnused)
{
    const db::Tag tag = await(repository().createTag(QStringLiteral("home")));
    await(repository().createTag(QStringLiteral("unused")));
    db::Task b = storedTask(idOf("B"));
    b.tagIds = QStringLiteral("[\"%1\"]").arg(tag.id);
    await(repository().updateTask(b));
    db::Task c = storedTask(idOf("C"));
    // Unreadable tag text is written past the repository. It has to count as no tags and must not
    // disturb the other rows.
    c.tagIds = QStringLiteral("{broken");
    putRaw<db::TasksTable>(c);
    // One tag remains in use: the tag called unused sits on no task, and the text in C names none
    // that can be read.
    ASSERT_TRUE(waitUntil([&] { return controller->usedTags().size() == 1; }));
    EXPECT_EQ(controller->usedTags().front().name, "home");
    EXPECT_EQ(shownOrder(), "ABCD");

    controller->chooseTagFilter(tag.id);
    EXPECT_EQ(shownOrder(), "B");
    // Choosing the active tag a second time clears the filter.
    controller->chooseTagFilter(tag.id);
    EXPECT_EQ(shownOrder(), "ABCD");

    controller->chooseTagFilter(tag.id);
    b = storedTask(b.id);
    b.tagIds = QStringLiteral("[]");
    await(repository().updateTask(b));
    ASSERT_TRUE(waitUntil([&] { return controller->usedTags().empty(); }));
    // The filter goes away along with the last use of its tag; kept, it would leave an empty list
    // with no tag on offer to switch it off.
    EXPECT_FALSE(controller->tagFilter().has_value());
    EXPECT_EQ(shownOrder(), "ABCD");
}

// The first part of a long list shows the rows still to come after its tasks, unless a tag filter would
// leave out some of them. No drop lands among them or after them, where the list's end is not known yet.
TEST_F(TaskListControllerTest, TheRowsToComeOfALongListStandAfterItsFirstPartAndTakeNoDrop)
{
    const db::Tag tag = await(repository().createTag(QStringLiteral("home")));
    db::Task b = storedTask(idOf("B"));
    b.tagIds = QStringLiteral("[\"%1\"]").arg(tag.id);
    await(repository().updateTask(b));
    // The tag has to be known as used before it is chosen as a filter further down.
    ASSERT_TRUE(waitUntil([&] { return controller->usedTags().size() == 1; }));
    auto part = std::make_shared<repo::TaskRecords>(controller->tasks());
    // The thousand rows are just a number on the records. They follow the four real tasks, so
    // entries 4 to 1003 are still to come and 1004 is the last item.
    part->setRowsToCome(1000);
    controller->setTasks(std::shared_ptr<const repo::TaskRecords>(part));
    const TaskListModel& model = controller->model();
    EXPECT_EQ(shownOrder(), "ABCD");
    EXPECT_EQ(model.rowsToComeCount(), 1000);
    EXPECT_TRUE(controller->willAccept(dragOf("A"), 2));
    // Entry 10 lies among the rows to come, where there is no task yet whose place could be taken.
    EXPECT_FALSE(controller->willAccept(dragOf("A"), 10));
    EXPECT_FALSE(controller->willAccept(dragOf("A"), 1004)) << "the last item";

    controller->chooseTagFilter(tag.id);
    EXPECT_EQ(shownOrder(), "B");
    // Nothing is known about the tags of the rows to come, so under a filter none are announced;
    // clearing it brings back all 1000.
    EXPECT_EQ(model.rowsToComeCount(), 0);
    controller->chooseTagFilter(tag.id);
    EXPECT_EQ(model.rowsToComeCount(), 1000);

    // A copy made from the plain vector carries no rows to come, so the list's end is known again
    // and entry 4 accepts a drop.
    controller->setTasks(std::make_shared<const repo::TaskRecords>(part->toVector()));
    EXPECT_EQ(shownOrder(), "ABCD");
    EXPECT_EQ(model.rowsToComeCount(), 0);
    EXPECT_TRUE(controller->willAccept(dragOf("A"), 4));
}

// A live query that says which rows it replaced spares the controller comparing every row: only those
// rows are described again.
TEST_F(TaskListControllerTest, AResultThatReplacedRowsDescribesOnlyThoseRows)
{
    const auto before = std::make_shared<const repo::TaskRecords>(controller->tasks());
    // The controller has to hold this very object, because the note below ties the next result to
    // it.
    controller->setTasks(before);
    ASSERT_EQ(shownOrder(), "ABCD");
    std::vector<db::Task> next = before->toVector();
    next[1].title = QStringLiteral("B2");
    next[2].title = QStringLiteral("C2");
    const auto after = std::make_shared<const repo::TaskRecords>(std::move(next));
    // Rows 1 and 2 were both renamed, but the note names row 1 alone. That C keeps its old title
    // shows that the note is trusted and not checked, so whoever writes one has to name each
    // replaced row or the others go stale.
    sql::notePatch(before, after, std::vector<std::size_t>{1});

    controller->setTasks(after);
    EXPECT_EQ(shownOrder(), "AB2CD");
}

// Fed the provider's own results, as the list screens are, the controller follows ticks and tag changes
// patch by patch.
TEST_F(TaskListControllerTest, PatchedResultsKeepTheRowsAndTheUsedTagsInStep)
{
    auto& provider = appServices().tasksOfListProvider(list.id);
    QObject::connect(&provider, &ProviderNotifier::changed, controller.get(), [&] {
        // A provider without data has no records to pass on, so the rows stay as they are until it
        // has some.
        if (provider.value().hasData())
            controller->setTasks(provider.value().data.shared());
    });
    controller->setTasks(provider.value().data.shared());
    const db::Tag tag = await(repository().createTag(QStringLiteral("home")));

    db::Task c = storedTask(idOf("C"));
    c.tagIds = QStringLiteral("[\"%1\"]").arg(tag.id);
    await(repository().updateTask(c));
    ASSERT_TRUE(waitUntil([&] { return controller->usedTags().size() == 1; }));
    await(controller->checkBox(idOf("B")));
    // A tick changes nothing about tags, so this patch has to leave the badge on C in place, which
    // is checked next.
    ASSERT_TRUE(waitUntil([&] { return controller->model().infoAt(1)->task.done; }));
    EXPECT_EQ(controller->model().infoAt(2)->badges.size(), 1u);

    c = storedTask(c.id);
    c.tagIds = QStringLiteral("[]");
    await(repository().updateTask(c));
    ASSERT_TRUE(waitUntil([&] { return controller->usedTags().empty(); }));
    EXPECT_TRUE(controller->model().infoAt(2)->badges.empty());
    EXPECT_EQ(shownOrder(), "ABCD");
}

// In a long list where few tasks have tags, patches that tag, retag and untag tasks keep the filter, the
// used tags and the rows' badges right.
TEST_F(TaskListControllerTest, PatchedTagsInALongListKeepTheFilterAndTheUsedTagsRight)
{
    const db::Tag home = await(repository().createTag(QStringLiteral("home")));
    const db::Tag work = await(repository().createTag(QStringLiteral("work")));
    // The names of used tags come from the tags provider, so both tags have to be loaded before
    // any are compared.
    ASSERT_TRUE(waitUntil([&] {
        const auto& tags = appServices().tagsProvider.value();
        return tags.hasData() && tags.data->size() == 2;
    }));
    const auto tagged = [](const db::Tag& tag) { return QStringLiteral("[\"%1\"]").arg(tag.id); };
    // These rows exist in memory only. Each title is the row's index, so a list of titles tells
    // directly which rows are shown.
    std::vector<db::Task> rows(300);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].id = rows[i].title = QString::number(i);
        rows[i].listId = list.id;
    }
    rows[10].tagIds = rows[200].tagIds = tagged(home);
    auto current = std::make_shared<const repo::TaskRecords>(std::move(rows));
    TaskListController longList(appServices(), list.id, log.hooks());
    longList.setTasks(current);
    // Copies the current rows, changes the tags at the given places and notes exactly those
    // places. The note has to be made while current is still the result the controller holds;
    // after that current moves on and is the base for the next patch.
    const auto patch = [&](const std::vector<std::pair<std::size_t, QString>>& changes) {
        std::vector<db::Task> next = current->toVector();
        std::vector<std::size_t> replaced;
        for (const auto& [at, tagIds] : changes) {
            next[at].tagIds = tagIds;
            replaced.push_back(at);
        }
        auto after = std::make_shared<const repo::TaskRecords>(std::move(next));
        sql::notePatch(current, after, replaced);
        current = std::move(after);
        longList.setTasks(current);
    };
    const auto shown = [&] {
        QStringList titles;
        for (int row = 0; row < longList.model().taskRowCount(); ++row)
            titles << longList.model().infoAt(row)->task.title;
        return titles;
    };
    const auto used = [&] {
        QStringList names;
        for (const db::Tag& tag : longList.usedTags())
            names << tag.name;
        return names;
    };

    longList.chooseTagFilter(home.id);
    EXPECT_EQ(shown(), (QStringList{"10", "200"}));
    // Task 200 trades home for work and task 250 gains home. Under the home filter 200 therefore
    // leaves and 250 enters, although the number of shown rows stays at two.
    patch({{200, tagged(work)}, {250, tagged(home)}});
    EXPECT_EQ(used(), (QStringList{"home", "work"}));
    EXPECT_EQ(shown(), (QStringList{"10", "250"}));
    // Row 1 is counted within the filtered rows, so this is task 250.
    EXPECT_EQ(longList.model().infoAt(1)->badges.size(), 1u);

    // Both tasks with the home tag lose it, one through an empty array and one through an empty
    // text, and both forms count as no tags. Nothing uses home any more, so the filter ends and
    // all 300 rows return.
    patch({{10, QStringLiteral("[]")}, {250, QString()}});
    EXPECT_EQ(used(), QStringList{"work"});
    EXPECT_FALSE(longList.tagFilter().has_value());
    ASSERT_EQ(longList.model().taskRowCount(), 300);
    EXPECT_TRUE(longList.model().infoAt(250)->badges.empty());

    // Unfiltered, a patch replaces its rows where they stand.
    patch({{5, tagged(home)}, {200, QString()}});
    // Task 200 was the last one tagged work, so that name drops out in the same patch that brings
    // home back.
    EXPECT_EQ(used(), QStringList{"home"});
    EXPECT_EQ(longList.model().infoAt(5)->badges.size(), 1u);
    EXPECT_TRUE(longList.model().infoAt(200)->badges.empty());
}

TEST_F(TaskListControllerTest, CarryBadgeOpensTheCarrySheetWithItsDays)
{
    db::Task a = controller->tasks()[0];
    // Both ends count: two days ago, yesterday and today make the 3 that the carry hook is given.
    a.carriedSince = appServices().clock().now().addDays(-2);
    controller->setTasks({a});
    controller->carryBadge(a.id);
    EXPECT_EQ(log.calls, QStringList{"carry A 3"});
}

// One carried task in a controller of its own, and a day that passes unseen by its row. A carried task
// counts its days up to the day its row was described, so the days show whether it was described again.
class DescribedRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shown = std::make_shared<const repo::TaskRecords>(
            std::vector<db::Task>{{.id = QStringLiteral("a"),
                                   .listId = QStringLiteral("list"),
                                   .title = QStringLiteral("A"),
                                   .carriedSince = shell.clock.now().addDays(-2)}});
        controller.setTasks(shown);
        // The row starts at 3 for a task carried since two days ago. The clock then moves on
        // without the controller being told, so 3 means the row is the old one and 4 means it was
        // described again.
        ASSERT_EQ(carryDays(), 3);
        shell.clock.advanceDays(1);
    }
    // Reads the number stored in the row's description and computes nothing, which is what makes
    // an outdated row visible.
    int carryDays() { return controller.model().infoAt(0)->carryDays; }

    // Declared before the controller, which is built on its services and so has to be destroyed
    // first.
    test::ShellFixture shell{{.virtualClock = true}};
    TaskListController controller{*shell.appServices, QStringLiteral("list")};
    TaskListController::SharedTasks shown;
};

// The home gives its list's result again whenever anything around the list changes: the same result
// describes the rows again only when the day has turned since.
TEST_F(DescribedRowTest, TheSameResultGivenOnAnotherDayDescribesTheRowsForThatDay)
{
    controller.setTasks(shown);
    EXPECT_EQ(carryDays(), 4);
}

// A view placed in another pane is told that its palette changed although the colours stay: its rows are
// not described again.
TEST_F(DescribedRowTest, APaletteChangeThatKeepsTheColoursDescribesNoRowAgain)
{
    controller.refresh();
    EXPECT_EQ(carryDays(), 3);

    // Real new colours do describe the rows again. The colours are set for the whole program, so
    // light is put back at the end to keep other tests unaffected.
    AppColors::apply(Brightness::dark, std::nullopt);
    controller.refresh();
    EXPECT_EQ(carryDays(), 4);
    AppColors::apply(Brightness::light, std::nullopt);
}

// At start the tags, the checklists and the list arrive one by one and each asks for the rows again:
// one that changes nothing they show describes no row again, a checklist that changes does.
TEST_F(DescribedRowTest, OnlySourcesThatChangeWhatTheRowsShowDescribeThemAgain)
{
    // Waits until the tags and the list have arrived, so that the unchanged 3 below is measured
    // after these sources had their chance to ask for the rows.
    ASSERT_TRUE(waitUntil([&] {
        return shell.appServices->tagsProvider.value().hasData() &&
               shell.appServices->listProvider(QStringLiteral("list")).value().hasData();
    }));
    drainEvents();
    EXPECT_EQ(carryDays(), 3) << "no tags, no checklist and no list yet";

    test::await(shell.appServices->repositoryProvider.read().createSubTask(QStringLiteral("a"),
                                                                           QStringLiteral("Stamps")));
    // The new checklist item shows in the row, so the row is described again, and its carried days
    // move on to 4 along with it.
    ASSERT_TRUE(waitUntil([&] { return controller.model().infoAt(0)->checklist.total == 1; }));
    EXPECT_EQ(carryDays(), 4);
}

// A grouped list reads which groups were left collapsed after its first rows: none collapsed changes no
// row, one collapsed does.
TEST_F(DescribedRowTest, TheCollapsedGroupsDescribeTheRowsAgainOnlyWhenOneIsCollapsed)
{
    controller.setGroupToday(true);
    // Turning on the grouping already describes the row for the new day. The clock therefore moves
    // once more below, so that a further description would show as 5.
    ASSERT_EQ(carryDays(), 4);
    shell.clock.advanceDays(1);
    ASSERT_TRUE(
        waitUntil([&] { return shell.appServices->collapsedTodayGroupsProvider.value().has_value(); }));
    drainEvents();
    EXPECT_EQ(carryDays(), 4) << "nothing was collapsed";

    // The task names no project of its own; a set of collapsed groups that is no longer empty is
    // enough to have its row described again.
    shell.appServices->collapsedTodayGroupsProvider.set(QStringList{QStringLiteral("project-1")});
    EXPECT_EQ(carryDays(), 5);
}

} // namespace
} // namespace tavrik::ui

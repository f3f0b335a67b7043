/*
 * Tests how the edits made to an open task become one stored change. open() loads a task into a
 * controller, the tests call its setters, saveAndWait() starts the save and waits for the saved
 * signal, and the row is then read back from the store. The checks cover the rules applied while
 * saving, such as trimming, done times, repetition and reminders, and how edits to an instance are
 * split with its repeating task. They also cover changes arriving from elsewhere, failed writes
 * and missing rows. Expected dates follow from the fixture's virtual clock.
 */
#include "editor_fixture.h"

#include "features/task_editor/task_editor_controller.h"

#include <QSignalSpy>

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

class TaskEditorControllerTest : public test::EditorFixture {
protected:
    // An editor of the task whose save path counts its writes.
    std::unique_ptr<TaskEditorController> open(const QString& taskId)
    {
        auto services = TaskEditorController::servicesOf(appServices());
        // The real function is copied out before it is replaced; a wrapper that called
        // services.writeSave would call itself.
        auto write = services.writeSave;
        services.writeSave = [this, write](const TaskSave& save) {
            ++writes;
            return write(save);
        };
        auto controller = std::make_unique<TaskEditorController>(services, taskId);
        controller->load();
        // Loading finishes later, so the fields are not to be read or set before this wait is
        // over.
        EXPECT_TRUE(waitUntil([&] { return !controller->isLoading(); }));
        return controller;
    }
    void saveAndWait(TaskEditorController& controller, const QString& pending = {})
    {
        // The spy listens before save() is called, or a signal sent early would be missed. A
        // save() that starts nothing returns false and ends the helper there. pending is a name
        // typed but not yet added to the assignees.
        QSignalSpy saved(&controller, &TaskEditorController::saved);
        ASSERT_TRUE(controller.save(pending));
        ASSERT_TRUE(waitUntil([&] { return saved.count() == 1; }));
    }

    int writes = 0;
};

TEST_F(TaskEditorControllerTest, OneSaveWritesEveryEditedFieldInOneWriteWithItsPendingChange)
{
    const db::Task task = addTask(QStringLiteral("Draft"), [](db::Task& t) {
        t.assignees = QStringLiteral(R"(["Ann"])");
        t.assignee = QStringLiteral("Ann");
        t.tagIds = QStringLiteral(R"(["t1"])");
    });
    // Making the task may queue changes of its own, so the check compares with this count and not
    // with zero.
    const int queuedBefore = queued(QStringLiteral("task"));
    auto editor = open(task.id);
    EXPECT_EQ(editor->fields().assignees, QStringList{QStringLiteral("Ann")});
    EXPECT_EQ(editor->fields().tagIds, QStringList{QStringLiteral("t1")});

    // The title is trimmed on saving, while the description below keeps its spaces.
    editor->setTitle(QStringLiteral("  Final report "));
    editor->setPriority(3);
    editor->setDescription(QStringLiteral("  keep spaces "));
    // The repeated t1 is dropped and the first one keeps its place, giving t1, t2.
    editor->setTagIds({QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t1")});
    saveAndWait(*editor, QStringLiteral(" Bob "));

    const db::Task row = stored(task.id);
    EXPECT_EQ(row.title, u"Final report");
    EXPECT_EQ(row.priority, 3);
    EXPECT_EQ(row.description, u"  keep spaces ");
    // The single assignee is the first name of the list, so adding Bob does not change it.
    EXPECT_EQ(row.assignee, u"Ann");
    EXPECT_EQ(row.assignees, QStringLiteral(R"(["Ann","Bob"])")) << "a typed name not yet added is saved too";
    EXPECT_EQ(row.tagIds, QStringLiteral(R"(["t1","t2"])"));
    EXPECT_EQ(writes, 1);
    // Five fields changed (title, priority, description, tags and assignees), yet the server gets
    // one change.
    EXPECT_EQ(queued(QStringLiteral("task")), queuedBefore + 1);
}

TEST_F(TaskEditorControllerTest, BlankTitleOrASecondPressStartsNothing)
{
    const db::Task task = addTask(QStringLiteral("Draft"));
    auto editor = open(task.id);
    editor->setTitle(QStringLiteral("   "));
    EXPECT_FALSE(editor->save());
    EXPECT_FALSE(editor->isSaving());

    editor->setTitle(QStringLiteral("Ok"));
    EXPECT_TRUE(editor->save());
    // No events have run since the first call, so that save is still under way and this one must
    // be turned down.
    EXPECT_FALSE(editor->save()) << "saving already";
    ASSERT_TRUE(waitUntil([&] { return stored(task.id).title == u"Ok"; }));
    EXPECT_EQ(writes, 1);
}

TEST_F(TaskEditorControllerTest, AssigneesClearedAreStoredAsEmptyText)
{
    const db::Task task = addTask(QStringLiteral("Draft"), [](db::Task& t) {
        t.assignees = QStringLiteral(R"(["Ann","Bob"])");
        t.assignee = QStringLiteral("Ann");
    });
    auto editor = open(task.id);
    // Clearing the names has to empty both the list and the single assignee kept beside it.
    editor->setAssignees({});
    saveAndWait(*editor);
    EXPECT_EQ(stored(task.id).assignee, QString());
    EXPECT_EQ(stored(task.id).assignees, QString());
}

TEST_F(TaskEditorControllerTest, DoneAndOpenStampClearAndUnfocus)
{
    const QDateTime earlier = at(1, 8, 0);
    struct Case {
        // The start values describe the row before the editor opens, choose is the state picked in
        // it, and the last two are what the row must hold after saving.
        const char* name;
        bool startDone;
        std::optional<QDateTime> startDoneAt;
        bool choose;
        std::optional<QDateTime> doneAt;
        std::optional<bool> focused;
    };
    // Read once and compared exactly, which works because the virtual clock does not move while
    // the cases run.
    const QDateTime now = fixture.clock.now();
    const Case cases[] = {
        {"done keeps an existing time", false, earlier, true, earlier, false},
        {"done without a time stamps now", false, std::nullopt, true, now, false},
        {"open clears the time and keeps focus", true, earlier, false, std::nullopt, true},
    };
    for (const Case& c : cases) {
        const db::Task task = addTask(QString::fromLatin1(c.name), [&](db::Task& t) {
            t.done = c.startDone;
            t.doneAt = c.startDoneAt;
            // Each task starts focused, so a false afterwards comes from marking it done.
            t.focused = true;
        });
        auto editor = open(task.id);
        editor->setDone(c.choose);
        saveAndWait(*editor);
        const db::Task row = stored(task.id);
        EXPECT_EQ(row.done, c.choose) << c.name;
        EXPECT_EQ(row.doneAt, c.doneAt) << c.name;
        EXPECT_EQ(row.focused, c.focused) << c.name;
    }
}

TEST_F(TaskEditorControllerTest, RepetitionAndReminderRules)
{
    // Monday 2 March 2026, 09:00.
    struct Case {
        // shape prepares the row before the editor opens, edit acts on the loaded editor, and
        // check looks at the row after the save.
        const char* name;
        std::function<void(db::Task&)> shape;
        std::function<void(TaskEditorController&)> edit;
        std::function<void(const db::Task&)> check;
    };
    const Case cases[] = {
        {"a dateless repeating task switched off is dated today",
         [](db::Task& t) {
             t.isRecurring = true;
             t.recurrence = QStringLiteral("daily");
             t.scheduledDate.reset();
             t.reminderTime = QStringLiteral("08:00");
         },
         [](TaskEditorController& e) {
             // Once it no longer repeats, the task would have neither a repetition nor a date to
             // place it on a day. It therefore gets the clock's date, 2 March at midnight, and the
             // old 08:00 reminder goes.
             e.setRecurrence(QStringLiteral("none"));
             e.setRemind(false);
         },
         [this](const db::Task& t) {
             EXPECT_FALSE(t.isRecurring);
             EXPECT_EQ(t.recurrence, u"none");
             EXPECT_EQ(t.scheduledDate, at(2, 0, 0));
             EXPECT_FALSE(t.reminderTime);
             EXPECT_FALSE(t.reminderAt);
             EXPECT_FALSE(t.recurWeekday);
         }},
        {"weekly without a weekday or date takes today's", [](db::Task& t) { t.scheduledDate.reset(); },
         [](TaskEditorController& e) {
             // Days count from Monday as 1, and the clock stands on a Monday. The weekday is
             // already offered before weekly is chosen.
             EXPECT_EQ(e.weeklyWeekdayNumber(), 1);
             e.setRecurrence(QStringLiteral("weekly"));
         },
         [](const db::Task& t) {
             EXPECT_TRUE(t.isRecurring);
             EXPECT_EQ(t.recurrence, u"weekly");
             EXPECT_EQ(t.recurWeekday, 1);
         }},
        {"a reminder while repeating is a time of day",
         [](db::Task& t) { t.reminderAt = QDateTime(QDate(2026, 3, 5), QTime(10, 0)); },
         [](TaskEditorController& e) {
             e.setRecurrence(QStringLiteral("daily"));
             e.setRemind(true);
             e.setReminderTime(QTime(7, 5));
         },
         [](const db::Task& t) {
             // The time is stored as text padded to two digits, 7:05 as 07:05, and the earlier
             // single moment on 5 March is dropped.
             EXPECT_EQ(t.reminderTime, u"07:05");
             EXPECT_FALSE(t.reminderAt);
             // Daily repetition needs no weekday, so none is stored.
             EXPECT_FALSE(t.recurWeekday);
         }},
        {"a one-off reminder is a local moment and leaves the date",
         [](db::Task& t) { t.scheduledDate = QDate(2026, 3, 4).startOfDay(); },
         [](TaskEditorController& e) {
             EXPECT_EQ(e.fields().reminderDate, QDate(2026, 3, 4)) << "starts on the planned day";
             e.setRemind(true);
             e.setReminderDate(QDate(2026, 3, 3));
             e.setReminderTime(QTime(18, 30));
         },
         [this](const db::Task& t) {
             // The reminder moves to 3 March, 18:30, while the planned day stays 4 March: the
             // reminder's date starts from the plan but does not write back to it.
             EXPECT_EQ(t.reminderAt, at(3, 18, 30));
             EXPECT_EQ(t.scheduledDate, at(4, 0, 0));
             EXPECT_FALSE(t.reminderTime);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a task of its own, so nothing carries over from the case before.
        const db::Task task = addTask(QString::fromLatin1(c.name), c.shape);
        auto editor = open(task.id);
        c.edit(*editor);
        saveAndWait(*editor);
        c.check(stored(task.id));
    }
}

TEST_F(TaskEditorControllerTest, SavingReArmsTheTaskReminders)
{
    const db::Task task = addTask(QStringLiteral("Call the plumber"));
    auto editor = open(task.id);
    editor->setRemind(true);
    editor->setReminderDate(QDate(2026, 3, 3));
    editor->setReminderTime(QTime(18, 30));
    saveAndWait(*editor);

    // No wait stands between the save and this check, so the reminder must be armed by the time
    // saveAndWait() returns.
    const auto& scheduled = fixture.notifications.scheduled;
    // Looks for one entry with both the right moment and the right title; other entries may be
    // present.
    const bool armed = std::any_of(scheduled.begin(), scheduled.end(), [&](const auto& entry) {
        return entry.second.at == at(3, 18, 30) && entry.second.notification.title == u"Call the plumber";
    });
    EXPECT_TRUE(armed);
}

TEST_F(TaskEditorControllerTest, AnInstanceTakesItsOwnFieldsAndItsRepeatingTaskTheRepetition)
{
    const db::Task source = addTask(QStringLiteral("Stand-up"), [](db::Task& t) {
        t.isRecurring = true;
        t.recurrence = QStringLiteral("weekly");
        t.recurWeekday = 3;
        t.scheduledDate.reset();
    });
    const db::Task instance = addTask(QStringLiteral("Stand-up"), [&](db::Task& t) {
        // This link makes the task an instance of the source. The instance is not set to repeat
        // itself.
        t.originTaskId = source.id;
        t.scheduledDate = QDate(2026, 3, 2).startOfDay();
    });
    const int queuedBefore = queued(QStringLiteral("task"));
    auto editor = open(instance.id);
    ASSERT_TRUE(editor->repeatSource());
    // Both values come from the source: the instance has no repetition, and the clock's weekday
    // would be 1, not 3.
    EXPECT_EQ(editor->fields().recurrence, u"weekly");
    EXPECT_EQ(editor->weeklyWeekdayNumber(), 3);

    // The title belongs to the instance; the repetition and the time of day set below go to the
    // source.
    editor->setTitle(QStringLiteral("Stand-up, short"));
    editor->setRecurrence(QStringLiteral("daily"));
    editor->setRemind(true);
    editor->setReminderTime(QTime(8, 45));
    saveAndWait(*editor);

    const db::Task savedInstance = stored(instance.id);
    const db::Task savedSource = stored(source.id);
    EXPECT_EQ(savedInstance.title, u"Stand-up, short");
    EXPECT_FALSE(savedInstance.isRecurring);
    EXPECT_FALSE(savedInstance.reminderTime);
    EXPECT_EQ(savedSource.title, u"Stand-up");
    EXPECT_EQ(savedSource.recurrence, u"daily");
    EXPECT_EQ(savedSource.reminderTime, u"08:45");
    // The source was weekly on day 3; as a daily task it drops the weekday.
    EXPECT_FALSE(savedSource.recurWeekday);
    EXPECT_EQ(writes, 1);
    // Two rows changed, so two changes are queued, although both went through a single write.
    EXPECT_EQ(queued(QStringLiteral("task")), queuedBefore + 2);
}

TEST_F(TaskEditorControllerTest, AChangeMadeElsewhereWhileOpenSurvivesAndWhatWasTypedToo)
{
    const db::Task task =
        addTask(QStringLiteral("Draft"), [](db::Task& t) { t.description = QStringLiteral("old"); });
    auto editor = open(task.id);
    // Attached after open() has loaded the task, so the first filling of the fields is not
    // counted.
    QSignalSpy replaced(editor.get(), &TaskEditorController::fieldsReplaced);
    editor->setTitle(QStringLiteral("Typed here"));

    // Another window renames the task and gives it a priority and a new description.
    await(repository().updateTask(stored(task.id).copyWith(
        {.title = QStringLiteral("Renamed there"), .priority = 2, .description = QStringLiteral("new")})));
    ASSERT_TRUE(waitUntil([&] { return replaced.count() > 0; }));
    EXPECT_EQ(editor->fields().title, u"Typed here") << "what the user typed stays";
    EXPECT_EQ(editor->fields().priority, 2) << "untouched fields follow the store";
    EXPECT_EQ(editor->fields().description, u"new");

    // The save must put the typed title onto the row as it is now; writing back the task as first
    // loaded would undo the priority and the new description.
    saveAndWait(*editor);
    const db::Task row = stored(task.id);
    EXPECT_EQ(row.title, u"Typed here");
    EXPECT_EQ(row.priority, 2);
    EXPECT_EQ(row.description, u"new");
}

TEST_F(TaskEditorControllerTest, TagIdsThatAreNoListOpenWithoutTagsAndCanBeReplaced)
{
    const db::Task task = addTask(QStringLiteral("Broken tags"));
    // As a damaged row or an older client could leave it; the repository itself refuses to write one.
    await(appServices().databaseProvider.read().run([id = task.id](sql::Connection& db) {
        db.execute(QStringLiteral("UPDATE tasks SET tag_ids = '{not a list' WHERE id = ?"),
                   {sql::toValue(id)});
    }));
    auto editor = open(task.id);
    EXPECT_TRUE(editor->fields().tagIds.isEmpty());
    editor->setTitle(QStringLiteral("Tags untouched"));
    saveAndWait(*editor);
    EXPECT_EQ(stored(task.id).title, u"Tags untouched") << "the save does not fail on the damaged ids";
    // The save also replaces the unreadable text with an empty list, though the user edited just
    // the title.
    EXPECT_EQ(stored(task.id).tagIds, QStringLiteral("[]"));

    // A second editor starts from the repaired row and can give it tags as usual.
    auto again = open(task.id);
    again->setTagIds({QStringLiteral("t9")});
    saveAndWait(*again);
    EXPECT_EQ(stored(task.id).tagIds, QStringLiteral(R"(["t9"])"));
}

TEST_F(TaskEditorControllerTest, AFailedWriteKeepsTheEditsAndAllowsAnotherTry)
{
    const db::Task task = addTask(QStringLiteral("Draft"));
    // open() would install the real write, so the services are built here with one that fails and
    // leaves the store as it was.
    auto services = TaskEditorController::servicesOf(appServices());
    services.writeSave = [](const TaskSave&) {
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("disk full")));
    };
    TaskEditorController editor(services, task.id);
    editor.load();
    ASSERT_TRUE(waitUntil([&] { return !editor.isLoading(); }));
    QSignalSpy failed(&editor, &TaskEditorController::saveFailed);
    QSignalSpy saved(&editor, &TaskEditorController::saved);
    editor.setTitle(QStringLiteral("Kept"));
    ASSERT_TRUE(editor.save());
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(saved.count(), 0);
    // While saving is set, save() refuses to start, so it has to be cleared after a failure for
    // another try to be possible.
    EXPECT_FALSE(editor.isSaving());
    EXPECT_EQ(editor.fields().title, u"Kept");
    EXPECT_EQ(stored(task.id).title, u"Draft");
}

TEST_F(TaskEditorControllerTest, AMissingTaskOrRepeatSource)
{
    // Built by hand because the spy must be attached before load(), which open() calls itself.
    TaskEditorController gone(TaskEditorController::servicesOf(appServices()),
                              QStringLiteral("no-such-task"));
    QSignalSpy missing(&gone, &TaskEditorController::missing);
    gone.load();
    ASSERT_TRUE(waitUntil([&] { return missing.count() == 1; }));

    const db::Task orphan = addTask(QStringLiteral("Orphan"), [](db::Task& t) {
        // No task with this id is stored, so the link leads nowhere. The task's own repetition is
        // set below so there is something to fall back on.
        t.originTaskId = QStringLiteral("deleted-for-good");
        t.isRecurring = true;
        t.recurrence = QStringLiteral("daily");
    });
    auto editor = open(orphan.id);
    EXPECT_FALSE(editor->repeatSource());
    EXPECT_EQ(editor->fields().recurrence, u"daily") << "the task's own repetition";
}

} // namespace
} // namespace tavrik::ui

/*
 * Drives TaskScreen, which opens one task by its id, through its states: loading until the lookup
 * answers, then editing, missing or failed. Each test prepares the store through the fixture,
 * builds the screen over the same services and waits for the state to change, because the lookup
 * may answer later than the constructor returns. An editor is expected once the screen is editing,
 * and none when the task is missing or cannot be read.
 */
#include "../tasks/task_list_fixture.h"

#include "features/shared/async_view.h"
#include "features/task_editor/task_editor.h"
#include "features/task_screen/task_screen.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::waitUntil;

class TaskScreenTest : public test::TaskListFixture {};

TEST_F(TaskScreenTest, ShowsTheFullPageEditorOfAFoundTask)
{
    const db::Task task = makeTask(makeList(QStringLiteral("Errands")).id, QStringLiteral("Dentist"));
    TaskScreen screen(appServices(), task.id);
    // The spinner shows only until the lookup answers, which a quick store may do at once.
    EXPECT_NE(screen.state(), TaskScreen::State::missing);
    EXPECT_EQ(screen.titleLabel()->text(), "Edit task");
    ASSERT_TRUE(waitUntil([&] { return screen.state() == TaskScreen::State::editing; }));
    ASSERT_NE(screen.editor(), nullptr);
    EXPECT_TRUE(screen.editor()->isFullPage());
    EXPECT_EQ(screen.editor()->controller().taskId(), task.id);
}

TEST_F(TaskScreenTest, AnUnknownIdSaysTheTaskNoLongerExists)
{
    TaskScreen screen(appServices(), QStringLiteral("no-such-task"));
    ASSERT_TRUE(waitUntil([&] { return screen.state() == TaskScreen::State::missing; }));
    EXPECT_EQ(screen.missingLabel()->text(), "This task no longer exists.");
    EXPECT_EQ(screen.titleLabel()->text(), "Edit task");
    EXPECT_EQ(screen.editor(), nullptr);
}

TEST_F(TaskScreenTest, TheBusyPageShowsUntilTheLookupAnswers)
{
    // The lookup queues behind a read that holds the store's reader.
    QSemaphore readerHeld;
    const QFuture<void> holding =
        appServices().databaseProvider.read().read([&readerHeld](sql::Connection&) { readerHeld.acquire(); });
    TaskScreen screen(appServices(), QStringLiteral("no-such-task"));
    test::drainEvents();
    const BusyPage* busy = screen.findChild<BusyPage*>();
    // What the screen shows is only noted here and checked after the release. An ASSERT that
    // returned early would leave the read waiting on a semaphore that lives on this stack.
    const bool busyWhileHeld = busy && busy->isVisibleTo(&screen);
    const TaskScreen::State stateWhileHeld = screen.state();
    readerHeld.release();
    test::await(holding);

    EXPECT_EQ(stateWhileHeld, TaskScreen::State::loading);
    EXPECT_TRUE(busyWhileHeld);
    ASSERT_TRUE(waitUntil([&] { return screen.state() == TaskScreen::State::missing; }));
    ASSERT_NE(busy, nullptr);
    EXPECT_FALSE(busy->isVisibleTo(&screen));
}

TEST_F(TaskScreenTest, ADeletedTaskIsFoundAndNotCalledGone)
{
    const db::Task task = makeTask(makeList(QStringLiteral("Errands")).id, QStringLiteral("Dentist"));
    test::await(repository().deleteTask(task));
    TaskScreen screen(appServices(), task.id);
    // Waits for the end of loading rather than for editing, so a deleted task reported as missing
    // fails at the check below instead of running into the time limit.
    ASSERT_TRUE(waitUntil([&] { return screen.state() != TaskScreen::State::loading; }));
    EXPECT_EQ(screen.state(), TaskScreen::State::editing);
}

TEST_F(TaskScreenTest, AFailedLookupSaysSoInsteadOfSpinning)
{
    // With the table renamed the lookup fails as a query, which is a different outcome from a
    // query that finds no row.
    test::await(appServices().databaseProvider.read().run(
        [](sql::Connection& c) { c.execute(QStringLiteral("ALTER TABLE tasks RENAME TO tasks_away")); }));
    TaskScreen screen(appServices(), QStringLiteral("any-task"));
    ASSERT_TRUE(waitUntil([&] { return screen.state() == TaskScreen::State::failed; }));
    EXPECT_TRUE(screen.missingLabel()->text().startsWith(u"This task could not be read: "))
        << screen.missingLabel()->text().toStdString();
    EXPECT_EQ(screen.editor(), nullptr);
}

TEST_F(TaskScreenTest, BackLeavesWithoutSaving)
{
    const db::Task task = makeTask(makeList(QStringLiteral("Errands")).id, QStringLiteral("Dentist"));
    TaskScreen screen(appServices(), task.id);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return screen.state() == TaskScreen::State::editing; }));
    // The editing state does not say that the controller has finished loading, so the title is
    // changed only after it has.
    ASSERT_TRUE(waitUntil([&] { return !screen.editor()->controller().isLoading(); }));
    screen.editor()->titleField()->setPlainText(QStringLiteral("Changed"));
    QTest::mouseClick(screen.backButton(), Qt::LeftButton);
    test::drainEvents();
    // Read from the store, not from the screen: the typed title must not have reached it.
    EXPECT_EQ(storedTask(task.id).title, "Dentist");
}

} // namespace
} // namespace tavrik::ui

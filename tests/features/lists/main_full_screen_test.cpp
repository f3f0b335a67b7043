#include "../shell/shell_fixture.h"
#include "export_fixture.h"

#include "features/lists/main_full_screen.h"
#include "features/shared/empty_state.h"
#include "features/tasks/inline_add_task.h"
#include "features/tasks/task_list_view.h"
#include "platform/sql/table.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

// Monday 2 March 2026, 09:00, by the fixture's clock.
class MainFullScreenTest : public ::testing::Test {
protected:
    Providers& appServices() { return *shell.appServices; }
    repo::Repository& repository() { return appServices().repositoryProvider.read(); }

    // Writes the row straight through SQL instead of asking the repository, with a fresh UUID as
    // its id. The list is returned so that tests can attach tasks to that id.
    db::TaskList putMainList()
    {
        db::TaskList list;
        list.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        list.createdAt = list.updatedAt = shell.clock.now();
        list.name = QStringLiteral("Main");
        list.color = QStringLiteral("#4f46e5");
        list.isMain = true;
        // The list is captured by value, so the job works on its own copy and does not depend on
        // this stack frame.
        await(appServices().databaseProvider.read().run(
            [list](sql::Connection& c) { sql::insertOrReplace<db::TaskListsTable>(c, list); }));
        // The write did not go through a repository call, so the change is announced by hand.
        appServices().databaseProvider.read().notifyChanged();
        return list;
    }
    // Opens a new watch on each call, waits for its first value and copies that out. The result is
    // a snapshot, so a caller waiting for a change has to call again, as the waitUntil in
    // AddedTasksAreDatedToday does.
    std::vector<db::Task> tasksOf(const QString& listId)
    {
        auto query = repository().watchTasks(listId);
        waitUntil([&] { return query->value().has_value(); });
        return query->value()->toVector();
    }
    std::unique_ptr<MainFullScreen> open()
    {
        auto screen = std::make_unique<MainFullScreen>(appServices(), TaskRowHooks{});
        // Has to be set before an export is clicked, so that the path comes from saveDialog.answer
        // and no real dialog opens.
        screen->setSavePathPicker(saveDialog.picker());
        screen->resize(480, 640);
        screen->show();
        screen->activateWindow();
        // A widget reports hasFocus() only while its window is active, so the focus checks in the
        // tests rest on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        drainEvents();
        return screen;
    }
    // Reads the titles from the controller, after its filter for done tasks, and not from the
    // painted rows.
    QStringList shownTitles(MainFullScreen& screen)
    {
        QStringList titles;
        for (const db::Task& task : *screen.controller().shownTasks())
            titles << task.title;
        return titles;
    }

    // Screens are locals of the test bodies, so they are destroyed before these members, whose
    // services and picker they were given.
    test::ShellFixture shell{{.virtualClock = true}};
    test::SaveDialogStandIn saveDialog;
};

// Nothing is stored before open(), so there is no list to add to or export: the button is
// disabled, and the add row and task list are null rather than hidden.
TEST_F(MainFullScreenTest, WithoutAMainListOnlyTheDatedTitleAndTheEmptyState)
{
    auto screen = open();
    EXPECT_EQ(screen->titleLabel()->text(), u"Today · Mon, Mar 2");
    EXPECT_FALSE(screen->exportButton()->isEnabled());
    EXPECT_TRUE(screen->addButton()->isHidden());
    EXPECT_EQ(screen->addRow(), nullptr);
    EXPECT_EQ(screen->taskList(), nullptr);
    EXPECT_EQ(screen->emptyState()->messageLabel()->text(), u"Nothing here.");
}

TEST_F(MainFullScreenTest, AddedTasksAreDatedToday)
{
    const db::TaskList main = putMainList();
    auto screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->addRow() != nullptr; }));
    EXPECT_TRUE(screen->exportButton()->isEnabled());
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->addRow()->field()->hasFocus());
    EXPECT_EQ(screen->addRow()->field()->placeholderText(), u"New task for today…");
    QTest::keyClicks(screen->addRow()->field(), QStringLiteral("Call"));
    QTest::keyClick(screen->addRow()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return tasksOf(main.id).size() == 1; }));
    // The clock stands at 09:00, yet the stored date is midnight of 2 March: the task is dated by
    // day, without the time.
    EXPECT_EQ(tasksOf(main.id).front().scheduledDate, QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    EXPECT_TRUE(waitUntil([&] { return screen->taskList() != nullptr; }));
}

// The first task to arrive replaces the empty state with the list, and deleting it brings the
// empty state back. The text and the focus of the add row have to outlive both swaps.
TEST_F(MainFullScreenTest, HalfTypedTitleStaysWhenTheEmptyStateAndTheListSwap)
{
    const db::TaskList main = putMainList();
    auto screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->addRow() != nullptr; }));
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    QTest::keyClicks(screen->addRow()->field(), QStringLiteral("Buy"));

    repo::NewTask today;
    today.scheduledDate = QDateTime(QDate(2026, 3, 2), QTime(0, 0));
    const db::Task other = await(repository().createTask(main.id, QStringLiteral("From the phone"), today));
    ASSERT_TRUE(waitUntil([&] { return screen->taskList() != nullptr; }));
    EXPECT_EQ(screen->addRow()->field()->text(), u"Buy");
    EXPECT_TRUE(screen->addRow()->field()->hasFocus());
    QTest::keyClicks(screen->addRow()->field(), QStringLiteral(" milk"));

    // "Buy milk" was typed but never entered, so this is the only stored task and deleting it
    // empties the list.
    await(repository().deleteTask(other));
    ASSERT_TRUE(waitUntil([&] { return screen->taskList() == nullptr; }));
    EXPECT_EQ(screen->addRow()->field()->text(), u"Buy milk");
    EXPECT_TRUE(screen->addRow()->field()->hasFocus());
}

TEST_F(MainFullScreenTest, HidingDoneTasksAndExportingThemAnyway)
{
    const db::TaskList main = putMainList();
    await(repository().toggleTask(await(repository().createTask(main.id, QStringLiteral("Done one")))));
    auto screen = open();
    ASSERT_TRUE(waitUntil([&] { return shownTitles(*screen) == QStringList{"Done one"}; }));
    EXPECT_EQ(screen->showDoneButton()->toolTip(), u"Hide done");

    // The toggle changes what is shown, not what is stored. The export below still holds the done
    // task, and a second click brings it back.
    QTest::mouseClick(screen->showDoneButton(), Qt::LeftButton);
    EXPECT_EQ(screen->showDoneButton()->toolTip(), u"Show done");
    EXPECT_TRUE(shownTitles(*screen).isEmpty());
    EXPECT_EQ(screen->taskList(), nullptr) << "every task is done: the empty state shows";
    ASSERT_TRUE(screen->addRow());

    QTemporaryDir dir;
    saveDialog.answer = dir.filePath("today.txt");
    QTest::mouseClick(screen->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(dir.filePath("today.txt")); }));
    QFile file(dir.filePath("today.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "# Main list — Mon, Mar 2 2026\n\n- [x] Done one\n");
    // Each request is recorded as title, suggested name and extension, joined by bars. A list of
    // exactly one entry also shows that the dialog was asked once.
    EXPECT_EQ(saveDialog.asked, QStringList{"Save Main list 2026-03-02.txt|Main list 2026-03-02.txt|txt"});

    QTest::mouseClick(screen->showDoneButton(), Qt::LeftButton);
    EXPECT_EQ(shownTitles(*screen), QStringList{"Done one"});
    EXPECT_NE(screen->taskList(), nullptr);
}

} // namespace
} // namespace tavrik::ui

/*
 * Plays one story with two accounts on the fixture's server: Olga shares a project with a single
 * task, the signed-in user joins as editor and puts that task on Today, then Olga lowers the role
 * to viewer. Role changes reach the application through sync, so after each one the test waits for
 * the locally stored project before it touches a widget. It then clicks the parts that are now
 * refused, on the project page and on Today, and expects the same toast each time. The last checks
 * confirm that those clicks changed nothing.
 */
#include "owner_client.h"
#include "scenario_fixture.h"

#include "core/theme/app_colors.h"
#include "features/home/home_screen.h"
#include "features/home/main_section.h"
#include "features/project_tasks/project_task_rows.h"
#include "features/projects/project_screen.h"
#include "features/shared/toast.h"
#include "features/tasks/task_list_controller.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"

namespace tavrik::ui {
namespace {

// Olga's project is lowered to view only after the user put one of its tasks on Today: what the user can
// no longer change looks so, and a click on it says why.
class ViewerClicksScenarioTest : public ScenarioFixture {
protected:
    const AppLocalizationsEn en;
    const QString projectId = QStringLiteral("olga-project");
    const QString taskId = QStringLiteral("olga-project-task");

    // Polls the local store while sync runs, not the server. A project that has not arrived yet
    // counts as not matching, so this also waits for the first download.
    bool projectRoleIs(const char* role)
    {
        return syncUntil([&] {
            const auto project = storedRow<db::ProjectsTable>(projectId);
            return project && project->sharedRole == QLatin1String(role);
        });
    }
    ::testing::AssertionResult told(QWidget* over)
    {
        const bool shown = test::waitUntil([&] {
            Toast* toast = Toast::current(over);
            return toast && toast->text() == en.taskViewOnly();
        });
        if (!shown)
            return ::testing::AssertionFailure() << "no word of why";
        // Every refusal shows the same text, so a toast left open would satisfy the next call even
        // if that click said nothing.
        Toast::current(over)->dismiss();
        test::drainEvents();
        return ::testing::AssertionSuccess();
    }
    // Returns null when no loaded project screen is shown by the end of the wait; callers must
    // check before using it.
    ProjectScreen* openProject()
    {
        router().push(QStringLiteral("/project/") + projectId);
        ProjectScreen* screen = nullptr;
        test::waitUntil([&] {
            // The screen is looked up afresh on each poll. The row and a viewport with a size are
            // needed too, because clicks are aimed at rectangles laid out inside it.
            return (screen = shownWidget<ProjectScreen>([](ProjectScreen* s) { return !s->isLoading(); })) &&
                   screen->taskRows()->rowsModel()->rowCount() == 1 &&
                   !screen->taskRows()->viewport()->size().isEmpty();
        });
        return screen;
    }
    // A click on a part of the project task's row.
    ::testing::AssertionResult clickRow(ProjectScreen* screen, QRect ProjectTaskRowParts::*part)
    {
        // The member pointer selects which rectangle of row 0 to hit: passing the flag member
        // clicks the centre of the flag. The rectangles are in viewport coordinates, so the
        // viewport receives the click.
        ProjectTaskRowsView* rows = screen->taskRows();
        return click(rows->viewport(), (rows->partsOf(0).*part).center());
    }

    std::unique_ptr<Owner> olga;
};

TEST_F(ViewerClicksScenarioTest, TheTodayTickBoxLooksDisabledAndTheFlagAndStateSayWhy)
{
    startAsMain();
    root->resize(1100, 800);
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    olga = std::make_unique<Owner>(server, "olga@example.org", "Olga");
    // Both rows go up in one call, and the task refers to the project by the same id. It is the
    // project's only task, which the row count of 1 in openProject() relies on.
    olga->call("POST", "/sync/",
               {{"mutations",
                 Json::array({upsert("project", projectId,
                                     {{"name", "Launch"},
                                      {"start_date", "2026-03-01"},
                                      {"status", "ongoing"},
                                      {"color", "#3563e9"},
                                      {"task_statuses", R"(["To do","Done"])"},
                                      {"space", "work"}}),
                              upsert("projecttask", taskId,
                                     {{"project", projectId.toStdString()}, {"title", "Print flyers"}})})}});
    const Json share =
        olga->call("POST", "/shares/",
                   {{"project", projectId.toStdString()}, {"email", "ana@example.org"}, {"role", "editor"}});
    const std::string shareId = share["id"].get<std::string>();
    // The invitation is accepted through the application's own API client rather than by clicks;
    // the shared project itself then comes in by sync.
    test::await(
        appServices->apiClientProvider.read().respondInvitation(QString::fromStdString(shareId), true));
    ASSERT_TRUE(projectRoleIs("editor"));

    // As an editor the user puts the task on Today.
    ProjectScreen* screen = openProject();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(clickRow(screen, &ProjectTaskRowParts::today));
    ASSERT_TRUE(syncUntil(
        [&] { return test::await(appServices->repositoryProvider.read().todayRefFor(taskId)).has_value(); }));
    // Today lists the reference under its own id, not the task's, so this id is kept for finding
    // the row there later.
    const QString referenceId = test::await(appServices->repositoryProvider.read().todayRefFor(taskId))->id;
    olga->call("PATCH", "/shares/" + shareId + "/", {{"role", "viewer"}});
    ASSERT_TRUE(projectRoleIs("viewer"));
    // The stored role can change before the open screen has followed it. A click made too early
    // would land on a row that is still editable.
    ASSERT_TRUE(test::waitUntil([&] { return screen->taskRows()->isReadOnly(); }));

    // On the project page, the priority flag and the state chip say why they open nothing.
    ASSERT_TRUE(clickRow(screen, &ProjectTaskRowParts::flag));
    EXPECT_TRUE(told(screen));
    ASSERT_FALSE(screen->taskRows()->partsOf(0).status.isEmpty()) << "the state chip is shown";
    ASSERT_TRUE(clickRow(screen, &ProjectTaskRowParts::status));
    EXPECT_TRUE(told(screen));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu";

    // On Today, the reference's tick box is greyed out like the project's own, and a click says why.
    router().pop();
    ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/"; }));
    TaskListView* today = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        auto* home = shownWidget<HomeScreen>();
        today = home ? home->mainSection()->listView() : nullptr;
        if (!today)
            return false;
        const TaskListModel& model = today->controller().model();
        const int row = model.rowOf(referenceId);
        // A missing row gives a negative index, so that is tested before infoAt() is asked.
        // Waiting for tickRefused as well keeps the pixel check below from seeing the row as it
        // was before the downgrade.
        return row >= 0 && model.infoAt(row)->tickRefused;
    }));
    TaskRowsView* rows = today->rows();
    const QRect box = rows->partRect(referenceId, TaskRowPart::checkBox);
    ASSERT_FALSE(box.isEmpty());
    // One pixel at the centre of the rendered box stands for its fill, compared with the current
    // theme's colour.
    EXPECT_EQ(rows->viewport()->grab().toImage().pixelColor(box.center()), AppColors::current().fill)
        << "a grey box";
    ASSERT_TRUE(click(rows->viewport(), box.center()));
    EXPECT_TRUE(told(today));

    // Gives a change queued by one of the clicks time to show up, so the checks below do not pass
    // just by running early.
    test::drainEvents();
    EXPECT_TRUE(pending().empty());
    EXPECT_FALSE(storedRow<db::ProjectTasksTable>(taskId)->doneDate);
}

} // namespace
} // namespace tavrik::ui

// Renders the project screens to /tmp/shots for a look by eye; not part of the test run:
//   tests/tavrik_ui_tests --gtest_also_run_disabled_tests --gtest_filter='*ProjectsScreenshots*'
#include "../shell/screenshot_fixture.h"

#include "features/projects/project_screen.h"
#include "features/projects/projects_controller.h"
#include "features/projects/projects_screen.h"

namespace tavrik::ui {
namespace {

class ProjectsScreenshotsTest : public test::ScreenshotFixture {};

TEST_F(ProjectsScreenshotsTest, DISABLED_ProjectsListAndProjectPage)
{
    repo::Repository& repository = providers->repositoryProvider.read();
    const db::Project launch = test::await(repository.createProject(
        QStringLiteral("Launch of the new website"), QDateTime(QDate(2027, 3, 1), QTime(0, 0)),
        QStringLiteral("Everything needed to go live before spring."), false));
    test::await(repository.createProject(QStringLiteral("مشروع التوظيف"), std::nullopt, QString(), true));
    test::await(repository.updateProject(
        launch.copyWith({.pinned = std::optional<bool>(true),
                         .taskStatuses = QStringLiteral(R"(["To do","In progress","Done"])")})));
    const db::ProjectTask draft =
        test::await(repository.createProjectTask(launch.id, QStringLiteral("Draft plan")));
    test::await(repository.updateProjectTask(
        draft.copyWith({.priority = std::optional<qint64>(3),
                        .assigneeIds = QStringLiteral("[1,2,3,4,5]"),
                        .assignees = QStringLiteral(R"(["Ana","Bo","Cy","Dee","Eve"])")})));
    test::await(repository.toggleProjectTask(
        test::await(repository.createProjectTask(launch.id, QStringLiteral("Book the venue")))));
    test::await(repository.createProjectTask(launch.id, QStringLiteral("كتابة النص")));
    m_look.eachLook([&] {
        for (const int width : {700, 1280}) {
            ProjectsScreen list(*providers, true);
            list.resize(width / 2, 600);
            list.show();
            test::waitUntil([&] { return list.controller().shown().size() == 2; });
            test::drainEvents();
            m_look.save(&list, QStringLiteral("projects_%1").arg(width));
            ProjectScreen page(*providers, launch.id, false);
            page.resize(width, 900);
            page.show();
            test::waitUntil([&] { return !page.isLoading(); });
            test::drainEvents();
            m_look.save(&page, QStringLiteral("project_%1").arg(width));
        }
    });
}

} // namespace
} // namespace tavrik::ui

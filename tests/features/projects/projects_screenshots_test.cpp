// Renders the project screens to /tmp/shots for a look by eye; not part of the test run:
//   tests/tavrik_ui_tests --gtest_also_run_disabled_tests --gtest_filter='*ProjectsScreenshots*'
#include "../shell/screenshot_fixture.h"

#include "data/api/api_client.h"
#include "features/home/assigned_to_me_card.h"
#include "features/project_tasks/assignee_views.h"
#include "features/projects/new_project_dialog.h"
#include "features/projects/project_members_section.h"
#include "features/projects/project_screen.h"
#include "features/projects/projects_controller.h"
#include "features/projects/projects_screen.h"
#include "features/projects/task_statuses_dialog.h"

#include <QBuffer>
#include <QImage>
#include <QVBoxLayout>

#include <httplib.h>

namespace tavrik::ui {
namespace {

// Adds nothing to the base fixture; the empty subclass gives these tests a suite name that the
// filter in the command above can match. The DISABLED_ prefix on each test is what makes
// googletest skip it unless the also-run-disabled flag is given.
class ProjectsScreenshotsTest : public test::ScreenshotFixture {};

TEST_F(ProjectsScreenshotsTest, DISABLED_ProjectsListAndProjectPage)
{
    repo::Repository& repository = appServices->repositoryProvider.read();
    const db::Project launch = test::await(repository.createProject(
        QStringLiteral("Launch of the new website"), QDateTime(QDate(2027, 3, 1), QTime(0, 0)),
        QStringLiteral("Everything needed to go live before spring."), false));
    // An Arabic name beside a Latin one puts both writing directions into the same list, as the
    // Arabic task title further down does on the project page.
    test::await(repository.createProject(QStringLiteral("مشروع التوظيف"), std::nullopt, QString(), true));
    // The pin and the task states go in by a second write, on a copy of the record. `launch`
    // itself keeps the values from creation, so from here on only its id is used.
    test::await(repository.updateProject(
        launch.copyWith({.pinned = std::optional<bool>(true),
                         .taskStatuses = QStringLiteral(R"(["To do","In progress","Done"])")})));
    const db::ProjectTask draft =
        test::await(repository.createProjectTask(launch.id, QStringLiteral("Draft plan")));
    // Ids and names are JSON arrays held as text. Both have five entries here, so a change to one
    // list needs the same change to the other.
    test::await(repository.updateProjectTask(
        draft.copyWith({.priority = std::optional<qint64>(3),
                        .assigneeIds = QStringLiteral("[1,2,3,4,5]"),
                        .assignees = QStringLiteral(R"(["Ana","Bo","Cy","Dee","Eve"])")})));
    // The inner await has to finish first, because toggling takes the record that creating the
    // task returns.
    test::await(repository.toggleProjectTask(
        test::await(repository.createProjectTask(launch.id, QStringLiteral("Book the venue")))));
    test::await(repository.createProjectTask(launch.id, QStringLiteral("كتابة النص")));
    // Rows are stored once, before this call, while the widgets are built inside the callback, so
    // each run draws the same data with new widgets.
    m_look.eachLook([&] {
        for (const int width : {700, 1280}) {
            ProjectsScreen list(*appServices, true);
            // The list gets half of the width that its file name carries: projects_700 shows it
            // 350 wide and projects_1280 shows it 640 wide.
            list.resize(width / 2, 600);
            list.show();
            // The 2 is the number of projects created above and has to follow them. Without this
            // wait the picture could be taken before the rows have come from the store.
            test::waitUntil([&] { return list.controller().shown().size() == 2; });
            test::drainEvents();
            m_look.save(&list, QStringLiteral("projects_%1").arg(width));
            ProjectScreen page(*appServices, launch.id, false);
            page.resize(width, 900);
            page.show();
            test::waitUntil([&] { return !page.isLoading(); });
            test::drainEvents();
            m_look.save(&page, QStringLiteral("project_%1").arg(width));
        }
    });
}

// What a new project, a project's task states and a viewer's tick boxes look like.
TEST_F(ProjectsScreenshotsTest, DISABLED_NewProjectStatesAndAViewersTickBoxes)
{
    // Ties the stored data to the signed-in person: the id 7 is kept as text here and comes back
    // as "[7]" in the task's assignees. The wait for a filled assigned card at the end of the
    // callback depends on the two agreeing.
    test::await(
        appServices->databaseProvider.read().setValue(QStringLiteral("my_user_id"), QStringLiteral("7")));
    repo::Repository& repository = appServices->repositoryProvider.read();
    const db::Project launch =
        test::await(repository.createProject(QStringLiteral("Launch"), std::nullopt, QString(), false));
    const db::ProjectTask task =
        test::await(repository.createProjectTask(launch.id, QStringLiteral("Print flyers")));
    test::await(repository.updateProjectTask(task.copyWith({.assigneeIds = QStringLiteral("[7]")})));
    // Writes the viewer role straight into the table instead of going through the repository. The
    // whole row is read first because insertOrReplace writes a whole row, and the unchecked
    // dereference relies on the project having been created above.
    test::await(appServices->databaseProvider.read().run([id = launch.id](sql::Connection& c) {
        auto project = *sql::selectById<db::ProjectsTable>(c, id);
        project.sharedRole = QStringLiteral("viewer");
        sql::insertOrReplace<db::ProjectsTable>(c, project);
    }));
    // The direct write is announced by hand, so that whatever already follows the database reads
    // the new role.
    appServices->databaseProvider.read().notifyChanged();
    m_look.eachLook([&] {
        const AppLocalizations& l10n = appServices->localizationProvider.read().l10n();
        // The date callback answers at once with a finished future that holds no date, so no
        // calendar has to be opened or closed for the picture.
        NewProjectDialog created(
            l10n, QStringLiteral("en"), QDate(2026, 12, 14),
            [](const QDate&, const QDate&, const QDate&) {
                return QtFuture::makeReadyFuture(std::optional<QDate>());
            },
            nullptr);
        created.show();
        test::drainEvents();
        m_look.save(&created, QStringLiteral("new_project"));
        // This dialog is handed the record from creation, which lacks the viewer role written to
        // the table since. The project page below gets only the id.
        TaskStatusesDialog states(*appServices, launch);
        states.show();
        test::drainEvents();
        // One click on the add button before the picture, so that it shows the dialog just after
        // an addition.
        states.addButton()->click();
        test::drainEvents();
        m_look.save(&states, QStringLiteral("task_statuses"));
        ProjectScreen page(*appServices, launch.id, false);
        page.resize(700, 600);
        page.show();
        test::waitUntil([&] { return !page.isLoading(); });
        test::drainEvents();
        m_look.save(&page, QStringLiteral("viewer_page"));
        AssignedToMeCard card(*appServices);
        card.resize(500, 120);
        card.show();
        test::waitUntil([&] { return !card.rows().isEmpty(); });
        test::drainEvents();
        m_look.save(&card, QStringLiteral("viewer_assigned"));
    });
}

// The members of a project, the people to add and the assignee picker, with a picture and a nameless
// member among them.
TEST_F(ProjectsScreenshotsTest, DISABLED_MembersAndTheirPictures)
{
    // The sign-in has to be stored before loadTokens runs, or there would be nothing for it to
    // load.
    storeSignIn();
    test::await(appServices->apiClientProvider.read().loadTokens());
    // Makes a one-colour picture and encodes it as PNG in memory, so the test needs no image file.
    // The buffer writes into `png` without owning it, so the array is declared first and outlives
    // it.
    QImage face(32, 32, QImage::Format_RGB32);
    face.fill(QColor(0x2e7d6b));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    face.save(&buffer, "PNG");
    const qint64 bo = server.createUser("bo@example.org", "Bo Lindqvist");
    httplib::Client client(server.origin());
    // The upload goes through a client of its own with a token issued for Bo, so the picture lands
    // on that user and not on the one signed in above.
    const auto uploaded =
        client.Post(std::string(api::ApiClient::basePath) + "/auth/me/avatar/",
                    httplib::Headers{{"Authorization", "Bearer " + server.issueTokens(bo).access}},
                    httplib::MultipartFormDataItems{{"file", png.toStdString(), "bo.png", "image/png"}});
    // A request that got no answer gives an empty result, so that is tested before the status is
    // read.
    ASSERT_TRUE(uploaded && uploaded->status == 200);
    // The picture's address is taken from the upload's answer, so it is one the server itself gave
    // out.
    const Json pictured = {{"id", bo},
                           {"name", "Bo Lindqvist"},
                           {"email", "bo@example.org"},
                           {"avatar_url", Json::parse(uploaded->body)["avatar_url"]}};
    const Json nameless = {{"id", 77}, {"name", ""}, {"username", "cy"}, {"email", "cy@example.org"}};
    const Json dina = {{"id", 78}, {"name", "دينا"}, {"email", "dina@example.org"}};
    // One fixed answer serves both the member list and the people to add. The three members differ
    // on purpose: an owner, one with a department but no role, and a viewer with an empty name.
    // The wait for three rows below counts them.
    server.respondWith(200,
                       {{"members", Json::array({{{"user", dina}, {"role", "owner"}},
                                                 {{"user", pictured}, {"department", {{"name", "Design"}}}},
                                                 {{"user", nameless}, {"role", "viewer"}}})},
                        {"candidates", Json::array({{{"department", {{"id", "d1"}, {"name", "Design"}}},
                                                     {"users", Json::array({pictured, nameless, dina})}}})},
                        {"can_manage", true}},
                       {.pathPrefix = "/projects/p1/members/", .method = "GET"});
    m_look.eachLook([&] {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* section = new ProjectMembersSection(*appServices, QStringLiteral("p1"), &host);
        layout->addWidget(section);
        host.resize(560, 260);
        host.show();
        test::waitUntil([&] { return section->rows().size() == 3; });
        m_look.save(&host, QStringLiteral("members"), 800);
        section->showAddDialog();
        auto* adding = host.findChild<AddMembersDialog*>();
        // Inside a lambda a failed ASSERT leaves only the lambda, not the whole test.
        ASSERT_TRUE(adding);
        m_look.save(adding, QStringLiteral("add_members"), 800);
        adding->reject();
        pickAssignees(section, *appServices, QStringLiteral("p1"), {bo});
        PickAssigneesDialog* picker = nullptr;
        // The picker is looked for repeatedly because it may not exist yet when pickAssignees
        // returns, unlike the add dialog, which is looked up directly after its call.
        test::waitUntil([&] { return (picker = host.findChild<PickAssigneesDialog*>()) != nullptr; });
        ASSERT_TRUE(picker);
        m_look.save(picker, QStringLiteral("pick_assignees"), 800);
        picker->reject();
        // Lets events posted by the closing dialogs run while `host` still exists; it is destroyed
        // at the end of the callback.
        test::drainEvents();
    });
}

} // namespace
} // namespace tavrik::ui

/*
 * Plays two stories through the interface: a project that is planned, staffed, ordered and synced,
 * and a list whose project pane closes before the list is written. Steps go in as clicks, key
 * strokes or direct calls on widgets, and each is followed by a wait for its visible result before
 * the next one relies on it. The first story collects the ids of its projects, task and list on
 * the way and finally looks them up on the server, after moving the test's timers forward so that
 * syncing can finish. The second holds up the database on purpose and reads the outcome from
 * there.
 */
#include "scenario_fixture.h"

#include "data/api/api_client.h"
#include "features/home/assigned_to_me_card.h"
#include "features/people/person_avatar.h"
#include "features/project_tasks/assignee_views.h"
#include "features/project_tasks/project_task_editor.h"
#include "features/project_tasks/project_task_rows.h"
#include "features/projects/extended_fab.h"
#include "features/projects/new_project_dialog.h"
#include "features/projects/project_cards.h"
#include "features/projects/project_members_section.h"
#include "features/projects/project_screen.h"
#include "features/projects/project_sections.h"
#include "features/projects/projects_controller.h"
#include "features/projects/projects_screen.h"
#include "features/projects/task_statuses_dialog.h"
#include "features/shell/shell_tabs.h"
#include "features/tasks/inline_add_task.h"

#include <QBuffer>
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QToolButton>

#include <httplib.h>

namespace tavrik::ui {
namespace {

class ProjectsScenarioTest : public ScenarioFixture {
protected:
    // Gives null when no loaded project page shows up in time, as the outcome of the wait itself
    // is not reported.
    ProjectScreen* projectScreen()
    {
        ProjectScreen* screen = nullptr;
        test::waitUntil([&] {
            return (screen = shownWidget<ProjectScreen>([](ProjectScreen* s) { return !s->isLoading(); })) !=
                   nullptr;
        });
        return screen;
    }
    ProjectsScreen* projectsList() { return shownWidget<ProjectsScreen>(); }
    // Needs the projects screen in view and ends with the new project's page open and loaded. It
    // returns nothing so that it can use ASSERT; callers wrap it to stop when it fails.
    void createProject(const QString& name)
    {
        ASSERT_TRUE(click(projectsList()->newButton()));
        NewProjectDialog* dialog = nullptr;
        ASSERT_TRUE(
            test::waitUntil([&] { return (dialog = openNewProjectDialog()) && dialog->isVisible(); }));
        QTest::keyClicks(dialog->nameField(), name);
        ASSERT_TRUE(click(dialog->createButton()));
        // The name is compared because the page of an earlier project may still be the one
        // showing.
        ASSERT_TRUE(test::waitUntil([&] {
            ProjectScreen* screen = projectScreen();
            return screen && screen->project() && screen->project()->name == name;
        }));
    }
    // Finds the prompt by its object name, types the answer and confirms with Return. The same
    // predicate then tells when the prompt has gone, so the next step does not start while it is
    // open.
    void answerPrompt(const QString& answer)
    {
        const auto isPrompt = [](QWidget* w) { return w->objectName() == u"promptText"; };
        QWidget* prompt = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (prompt = shownWidget<QWidget>(isPrompt)) != nullptr; }));
        auto* field = prompt->findChild<QLineEdit*>();
        QTest::keyClicks(field, answer);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return !shownWidget<QWidget>(isPrompt); }));
    }
    // Empty until the row has reached the server, which lets callers poll it.
    std::optional<Json> serverRow(const char* entity, const QString& id)
    {
        return server.row(entity, id.toStdString());
    }
    // A red picture uploaded as the person's avatar.
    void uploadRedAvatar(qint64 userId)
    {
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        // The picture is encoded in memory, so no file is needed.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        httplib::Client client(server.origin());
        // The token is issued directly by the server, so a picture can be uploaded for someone who
        // never signs in through the app.
        const httplib::Headers headers{{"Authorization", "Bearer " + server.issueTokens(userId).access}};
        const auto answer =
            client.Post(std::string(api::ApiClient::basePath) + "/auth/me/avatar/", headers,
                        httplib::MultipartFormDataItems{{"file", png.toStdString(), "me.png", "image/png"}});
        // The answer is false when no response came at all, so it is tested before its status is
        // read.
        ASSERT_TRUE(answer && answer->status == 200);
    }
    // Looks at the centre pixel alone, so the shape of the picture's edge does not matter, and the
    // limits leave room for scaling. Pure red (255, 0, 0) passes, white fails on green and blue,
    // and an empty image gives an invalid colour whose red is 0, so it fails too.
    static bool redInTheMiddle(const QImage& image)
    {
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        return centre.red() > 200 && centre.green() < 60 && centre.blue() < 60;
    }
    // Returns a copy of the first row with this title, as it is at that moment. Without a match
    // the result is a default task, so callers wait for the rows first.
    db::ProjectTask taskTitled(ProjectScreen* screen, const QString& title)
    {
        ProjectTaskRowsModel* model = screen->taskRows()->rowsModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->taskAt(row).title == title)
                return model->taskAt(row);
        return {};
    }
};

TEST_F(ProjectsScenarioTest, AProjectIsPlannedSharedAndOrderedAndTheServerHasItAll)
{
    // A colleague in the user's department, to add as a member.
    const qint64 ana = server.createUser("ana@example.org", "Ana");
    const qint64 organisation = server.createOrganisation("Acme");
    server.addOrganisationMember(organisation, ana);
    const std::string design = server.createDepartment(organisation, "Design");
    server.addDepartmentMember(design, ana, true);
    const qint64 bo = server.createUser("bo@example.org", "Bo");
    server.addOrganisationMember(organisation, bo);
    server.addDepartmentMember(design, bo);
    // Both have a picture, drawn wherever they are listed.
    ASSERT_NO_FATAL_FAILURE(uploadRedAvatar(ana));
    ASSERT_NO_FATAL_FAILURE(uploadRedAvatar(bo));

    startAsMain();
    root->resize(1280, 900);
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    ASSERT_TRUE(chooseTab(tabs::projects));
    ASSERT_NE(projectsList(), nullptr);

    ASSERT_NO_FATAL_FAILURE(createProject(QStringLiteral("Launch")));
    ProjectScreen* screen = projectScreen();
    const QString launchId = screen->projectId();

    screen->runMenu(QStringLiteral("statuses"));
    TaskStatusesDialog* states = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (states = openTaskStatusesDialog()) && states->isVisible(); }));
    // Nothing is typed for the added state: its default name is what the server check at the end
    // expects between the first and the last.
    ASSERT_TRUE(click(states->addButton()));
    ASSERT_TRUE(click(states->saveButton()));
    ASSERT_TRUE(test::waitUntil([&] { return screen->taskRows()->rowsModel()->states().size() == 3; }));

    // Both titles go through the same field, so the second comes out right only if Return has
    // submitted and cleared the first.
    for (const QString& title : {QStringLiteral("Draft plan"), QStringLiteral("Book venue")}) {
        QTest::keyClicks(screen->addRow()->field(), title);
        QTest::keyClick(screen->addRow()->field(), Qt::Key_Return);
    }
    ASSERT_TRUE(test::waitUntil([&] { return screen->taskRows()->rowsModel()->rowCount() == 2; }));

    // Members live on the server: the project is synced before they are asked for.
    timers.advance(std::chrono::seconds(60));
    // The row shows that the project has arrived, and the sync state that the work around it has
    // finished; either one alone could be true too early.
    ASSERT_TRUE(waitWhileTimePasses([&] {
        return serverRow("project", launchId).has_value() && syncState() == sync::SyncState::synced;
    }));

    // Assigned to the signed-in user through the editor's picker.
    showEditProjectTaskDialog(screen, *appServices, taskTitled(screen, QStringLiteral("Draft plan")));
    ProjectTaskEditor* editor = openProjectTaskEditor();
    ASSERT_NE(editor, nullptr);
    editor->assigneeField()->assign();
    PickAssigneesDialog* picker = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (picker = shownWidget<PickAssigneesDialog>()) != nullptr; }));
    // Nobody else has been added to the project yet, so the signed-in user is the only choice.
    ASSERT_EQ(picker->shownIds().size(), 1);
    // The picture may arrive after the list is shown, so the icon is drawn again at each poll
    // until it turns red.
    EXPECT_TRUE(test::waitUntil(
        [&] { return redInTheMiddle(picker->list()->item(0)->icon().pixmap(QSize(28, 28)).toImage()); }));
    picker->setTicked(picker->shownIds().front(), true);
    picker->accept();
    ASSERT_TRUE(test::waitUntil([&] { return editor->assigneeField()->shownNames().size() == 1; }));
    ASSERT_TRUE(click(editor->saveButton()));
    ASSERT_TRUE(test::waitUntil([&] { return !openProjectTaskEditor(); }));

    // A member from the user's department.
    ProjectMembersSection* members = screen->members();
    // The button is waited for separately, since the section can be visible before adding is
    // possible.
    ASSERT_TRUE(test::waitUntil([&] { return members->isVisible() && members->addButton()->isVisible(); }));
    members->showAddDialog();
    AddMembersDialog* adding = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (adding = shownWidget<AddMembersDialog>()) != nullptr; }));
    EXPECT_TRUE(test::waitUntil(
        [&] { return redInTheMiddle(adding->list()->item(1)->icon().pixmap(QSize(28, 28)).toImage()); }));
    // Bo is the second entry. The text that goes with his id is read from the entry itself, so the
    // test need not know it.
    adding->setTicked(bo, adding->list()->item(1)->data(Qt::UserRole + 1).toString(), true);
    ASSERT_TRUE(click(adding->addButton()));
    ASSERT_TRUE(test::waitUntil([&] { return members->rows().size() == 2; }));
    // Both rows are checked, the user's own and Bo's, as each of them has uploaded the red
    // picture.
    for (QWidget* row : members->rows()) {
        auto* avatar = row->findChild<PersonAvatar*>(QStringLiteral("memberAvatar"));
        ASSERT_TRUE(avatar);
        EXPECT_TRUE(test::waitUntil([&] { return redInTheMiddle(avatar->grab().toImage()); }));
    }

    // A list of its own, the project's main one.
    ASSERT_TRUE(click(screen->lists()->newListButton()));
    ASSERT_NO_FATAL_FAILURE(answerPrompt(QStringLiteral("Venue options")));
    ASSERT_TRUE(test::waitUntil([&] { return screen->lists()->rows().size() == 1; }));
    // The row's object name carries the list's id, which is the key for finding the list on the
    // server later.
    const QString listId = screen->lists()->rows().front()->objectName();

    // The assigned task shows on the home card and is completed there.
    const QString draftId = taskTitled(screen, QStringLiteral("Draft plan")).id;
    ASSERT_TRUE(chooseTab(tabs::today));
    AssignedToMeCard* card = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (card = shownWidget<AssignedToMeCard>()) && card->rows().size() == 1; }));
    ASSERT_TRUE(click(card->rows().front()->findChild<QCheckBox*>(QStringLiteral("completeAssigned"))));
    // The card held only this task, so its disappearance is the sign that completing it worked.
    ASSERT_TRUE(test::waitUntil([&] { return !card->isVisible(); }));

    // A second project, pinned by dropping it above the first after pinning that one.
    ASSERT_TRUE(chooseTab(tabs::projects));
    ASSERT_NO_FATAL_FAILURE(createProject(QStringLiteral("Hiring")));
    const QString hiringId = projectScreen()->projectId();
    ProjectsController& list = projectsList()->controller();
    ASSERT_TRUE(test::waitUntil([&] { return list.shown().size() == 2; }));
    // Pins the project at the top, which is Launch; Hiring then follows unpinned in row 1.
    list.togglePin(list.shown().front());
    ASSERT_TRUE(test::waitUntil([&] { return list.shown().front().pinned.value_or(false); }));
    // Moves row 1, Hiring, to row 0 above the pinned Launch. No pin is toggled for Hiring, so the
    // wait below proves that the drop both moved and pinned it.
    projectsList()->cards()->dropRow(1, 0);
    ASSERT_TRUE(test::waitUntil(
        [&] { return list.shown().front().id == hiringId && list.shown().front().pinned.value_or(false); }));

    // Fetches the four rows afresh at each call and tests that they exist before reading any
    // field. With Hiring on top, Launch must hold position 2, and a done date that is not null
    // shows that the tick on the home card got through.
    const auto serverHasEverything = [&] {
        const auto launch = serverRow("project", launchId);
        const auto hiring = serverRow("project", hiringId);
        const auto draft = serverRow("projecttask", draftId);
        const auto venue = serverRow("tasklist", listId);
        return launch && hiring && draft && venue && (*hiring)["pinned"] == true &&
               (*launch)["position"] == 2 && !(*draft)["done_date"].is_null() &&
               (*venue)["project"] == launchId.toStdString();
    };
    timers.advance(std::chrono::seconds(60));
    ASSERT_TRUE(
        waitWhileTimePasses([&] { return syncState() == sync::SyncState::synced && serverHasEverything(); }));
    // The states are stored as text and compared character by character, so their order and the
    // missing spaces after the commas count.
    EXPECT_EQ((*serverRow("project", launchId))["task_statuses"], R"(["To do","In progress","Done"])");
    // Ticking the task on the home card has to put it in the last state as well as set its date.
    EXPECT_EQ((*serverRow("projecttask", draftId))["status"], "Done");
    EXPECT_NE((*serverRow("projecttask", draftId))["assignee_ids"].dump(), "\"\"");
    EXPECT_EQ((*serverRow("tasklist", listId))["project_main"], true);
}

// The pane of the project may be closed while its new list is still being written: the list is linked all
// the same, as the project's main list.
TEST_F(ProjectsScenarioTest, AListMadeForAProjectIsLinkedEvenWhenItsPaneClosesMeanwhile)
{
    startAsMain();
    root->resize(1280, 900);
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    ASSERT_TRUE(chooseTab(tabs::projects));
    ASSERT_NO_FATAL_FAILURE(createProject(QStringLiteral("Launch")));
    ProjectScreen* screen = projectScreen();
    const QString projectId = screen->projectId();
    // The test depends on the project being shown in a pane, as this button is what closes it.
    auto* close = screen->findChild<QToolButton*>(QStringLiteral("paneClose"));
    ASSERT_TRUE(close) << "the project stands in a pane";

    ASSERT_TRUE(click(screen->lists()->newListButton()));
    // The store is busy with other work until the pane has closed.
    auto store = std::make_shared<QSemaphore>();
    // Queued before the prompt is answered, so that the work for the new list has to wait behind
    // it. No database result may be awaited until the release, or the test would wait on itself.
    appServices->databaseProvider.read().run([store](sql::Connection&) { store->acquire(); });
    ASSERT_NO_FATAL_FAILURE(answerPrompt(QStringLiteral("Venue options")));
    ASSERT_TRUE(click(close));
    // The page must be gone before the store is released; otherwise the list could be written
    // while the pane is still there and the case would not be tested.
    ASSERT_TRUE(test::waitUntil([&] { return !shownWidget<ProjectScreen>(); }));
    store->release();

    std::vector<db::TaskList> made;
    // Reads the database directly, since no project page is left to show the list.
    ASSERT_TRUE(test::waitUntil([&] {
        made = test::await(appServices->databaseProvider.read().run([](sql::Connection& c) {
            return sql::select<db::TaskListsTable>(c, QStringLiteral("WHERE name = 'Venue options'"));
        }));
        return !made.empty();
    }));
    ASSERT_EQ(made.size(), 1u);
    // The wait ended as soon as the row was seen, so the link to the project and the main mark
    // must already be stored by then.
    EXPECT_EQ(made.front().projectId, projectId);
    EXPECT_EQ(made.front().projectMain, true);
}

} // namespace
} // namespace tavrik::ui

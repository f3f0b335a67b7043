/*
 * Plays sharing between two accounts: the application runs as Ana, while a second account acts on
 * the same test server through plain HTTP calls. Changes of the other side reach the application
 * by sync, so tests wait until a pulled row, role or title has arrived before they go on. In the
 * first two tests Ana owns what is shared and changes Bob's role; in the last two Olga is the
 * owner and lowers Ana from editor to viewer. Those two send everything written as an editor
 * before the change of role, so that what is pending later stems from the viewer's time.
 */
#include "scenario_fixture.h"

#include "data/repository/write_access.h"
#include "features/home/assigned_to_me_card.h"
#include "features/home/focus_card.h"
#include "features/home/home_screen.h"
#include "features/home/main_section.h"
#include "features/lists/list_menu_entries.h"
#include "features/lists/list_screen.h"
#include "features/project_tasks/project_task_editor.h"
#include "features/project_tasks/project_task_rows.h"
#include "features/projects/project_cards.h"
#include "features/projects/project_screen.h"
#include "features/projects/projects_controller.h"
#include "features/projects/projects_screen.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/section_bar.h"
#include "features/shared/toast.h"
#include "features/share_intake/share_choice_row.h"
#include "features/share_intake/share_intent_listener.h"
#include "features/share_intake/share_screen.h"
#include "features/sharing/activity_sheet.h"
#include "features/sharing/share_controller.h"
#include "features/sharing/share_dialog.h"
#include "features/sharing/shared_chip.h"
#include "features/sync/sync_banner.h"
#include "features/task_screen/task_side_panel.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <httplib.h>

namespace tavrik::ui {
namespace {

// A second account that works with the shared list through the server's interface, as its own client
// would.
class OtherClient {
public:
    // The account and its token are made directly on the server, without the mailed code. The id
    // has to be there first, as the token is issued for it.
    OtherClient(testserver::TestServer& server, const std::string& email, const std::string& name)
        : m_server(server)
        , m_client(server.origin())
    {
        m_id = server.createUser(email, name);
        m_token = server.issueTokens(m_id).access;
    }
    // Methods other than GET and PATCH are sent as POST, and the body of a GET is ignored. The
    // path starts after the API's base path, as in "/sync/".
    Json call(const std::string& method, const std::string& path, const Json& body = Json::object())
    {
        const httplib::Headers headers{{"Authorization", "Bearer " + m_token}};
        const std::string url = std::string(api::ApiClient::basePath) + path;
        const auto answer = method == "GET" ? m_client.Get(url, headers)
                            : method == "PATCH"
                                ? m_client.Patch(url, headers, body.dump(), "application/json")
                                : m_client.Post(url, headers, body.dump(), "application/json");
        // An answer that did not come at all and a status of 300 or more both throw, so a failed
        // step of the other account ends the test there instead of showing up later as missing
        // data.
        if (!answer || answer->status >= 300)
            throw std::runtime_error(method + " " + path + " failed");
        // An empty body is not valid JSON and would make the parser throw, so it becomes a null
        // value.
        return answer->body.empty() ? Json() : Json::parse(answer->body);
    }

    // The role the account has on the list or project, "none" when it is not among its own.
    std::string sharedRole(const QString& id, const char* entity = "tasklist")
    {
        // With since=0 the account asks for its data from the start, so the answer does not depend
        // on what it pulled before.
        const Json pulled = call("GET", "/sync/?since=0");
        for (const Json& row : pulled[entity])
            if (row["id"] == id.toStdString())
                return row.value("shared_role", std::string("owner"));
        return "none";
    }

private:
    testserver::TestServer& m_server;
    httplib::Client m_client;
    qint64 m_id = 0;
    std::string m_token;
};

class SharingScenarioTest : public ScenarioFixture {
protected:
    ListScreen* listScreen() { return shownWidget<ListScreen>(); }
    // Reads the rows from the model, so titles count even when they are scrolled out of sight. A
    // list screen must be shown.
    QStringList titlesShown()
    {
        QStringList titles;
        const TaskListModel& model = listScreen()->taskList()->controller().model();
        for (int row = 0; row < model.taskRowCount(); ++row)
            titles << model.infoAt(row)->task.title;
        return titles;
    }

    // Goes the user's way through the lists tab, the button for a new list and the name prompt. It
    // ends on the new list's own screen, from which the caller takes the list's id.
    void createList(const QString& name)
    {
        const AppLocalizationsEn en;
        for (QToolButton* destination : shownWidget<AppShell>()->destinations()) {
            // The tab is picked by its key and not by its label, which would change with the
            // language.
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
        QWidget* prompt = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            return (prompt =
                        shownWidget<QWidget>([](QWidget* w) { return w->objectName() == u"promptText"; }));
        }));
        // The prompt is found by object name, and its line edit takes the name; Return confirms
        // it.
        auto* field = prompt->findChild<QLineEdit*>();
        QTest::keyClicks(field, name);
        QTest::keyClick(field, Qt::Key_Return);
        // The screen can appear before its list has been read, so both are awaited.
        ASSERT_TRUE(test::waitUntil([&] { return listScreen() && listScreen()->showsList(); }));
    }

    ::testing::AssertionResult chooseFromListMenu(const QString& value)
    {
        // A failed click is handed back as it is, with its own message.
        auto result = click(listScreen()->menuButton());
        if (!result)
            return result;
        QMenu* menu = nullptr;
        // The result of the wait is dropped on purpose: the null check after it gives a clearer
        // message than a timeout.
        test::waitUntil([&] {
            return (menu = shownWidget<QMenu>([](QMenu* m) { return m->objectName() == u"listMenu"; })) !=
                   nullptr;
        });
        if (!menu)
            return ::testing::AssertionFailure() << "the list menu did not open";
        // Entries of a QMenu are not widgets, so the click goes to the menu at the centre of the
        // entry's rectangle. The entry is recognised by its data, whatever its text.
        for (QAction* action : menu->actions())
            if (action->data().toString() == value)
                return click(menu, menu->actionGeometry(action).center());
        return ::testing::AssertionFailure() << "no menu entry " << value.toStdString();
    }

    // Waits for the shares as well as the dialog, as callers read the optional without checking
    // it. EXPECT is used because ASSERT cannot leave a function that returns a value.
    ShareDialog* openShareDialog()
    {
        EXPECT_TRUE(chooseFromListMenu(listMenu::share));
        ShareDialog* dialog = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            return (dialog = shownWidget<ShareDialog>()) && dialog->controller().shares().has_value();
        }));
        return dialog;
    }
    // Asks the server anew, so a test can tell a stored change from one that merely shows in the
    // dialog.
    std::vector<Json> sharesOnServer(const QString& listId)
    {
        return test::await(appServices->apiClientProvider.read().listShares(listId, {}));
    }
    // Waits for a dialog that something else has opened, such as the project menu, and for its
    // shares to be loaded.
    ShareDialog* shownShareDialog()
    {
        ShareDialog* dialog = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            return (dialog = shownWidget<ShareDialog>()) && dialog->controller().shares().has_value();
        }));
        return dialog;
    }
    // Handles the queued events first, so that a result that has already come in is taken up
    // before the busy flag is read.
    bool idle(ShareDialog* dialog)
    {
        test::drainEvents();
        return !dialog->controller().isBusy();
    }
};

// Follows one list through the whole life of a share: invited, accepted, used by Bob, lowered to
// viewer and removed. The dialog's state is compared with the server's and with what Bob himself
// can pull.
TEST_F(SharingScenarioTest, AListSharedWithASecondAccountGetsItsTaskAndLosesTheAccessAgain)
{
    startAsMain();
    root->resize(1100, 800);
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    OtherClient bob(server, "bob@example.org", "Bob");

    ASSERT_NO_FATAL_FAILURE(createList(QStringLiteral("Team plans")));
    const QString listId = listScreen()->controller().listId();
    ASSERT_TRUE(waitWhileTimePasses([&] { return server.row("tasklist", listId.toStdString()).has_value(); }))
        << "the new list reaches the server before it can be shared";

    ShareDialog* dialog = openShareDialog();
    ASSERT_TRUE(dialog);
    // The address is typed with capitals although the account was created in lower case. The
    // invitation that Bob finds below shows that the two are matched.
    QTest::keyClicks(dialog->input(), QStringLiteral("Bob@Example.org"));
    ASSERT_TRUE(click(dialog->inviteButton()));
    // The share is in the dialog while Bob has not answered yet, hence the status "pending".
    ASSERT_TRUE(test::waitUntil([&] { return idle(dialog) && dialog->controller().shares()->size() == 1; }));
    EXPECT_EQ(dialog->controller().shares()->front()["status"], "pending");
    ASSERT_TRUE(click(dialog->closeButton()));

    const Json invitations = bob.call("GET", "/shares/invitations/");
    ASSERT_EQ(invitations.size(), 1u);
    EXPECT_EQ(invitations[0]["name"], "Team plans");
    bob.call("POST", "/shares/" + invitations[0]["id"].get<std::string>() + "/accept/");
    // Bob's task goes in as a sync mutation with an id of his own choosing, the way a client sends
    // its local changes.
    const Json pushed = bob.call(
        "POST", "/sync/",
        {{"mutations", Json::array({{{"entity", "task"},
                                     {"id", "bob-task-1"},
                                     {"op", "upsert"},
                                     {"data", {{"list", listId.toStdString()}, {"title", "Book the room"}}},
                                     {"updated_at", "2026-03-02T10:00:00.000Z"}}})}});

    // A sync that was running when the task was pushed may have missed it: the next one brings it.
    ASSERT_TRUE(test::waitUntil([&] {
        if (titlesShown().contains(QStringLiteral("Book the room")))
            return true;
        // A new sync is started only while none is running, and it is not awaited. The pass
        // returns false, and a later pass looks at the titles again.
        if (syncState() != sync::SyncState::syncing)
            appServices->syncServiceProvider.read().sync();
        return false;
    })) << "the other account's task arrives with the sync: "
        << pushed.dump() << titlesShown().join(u',').toStdString();

    ASSERT_TRUE(chooseFromListMenu(listMenu::activity));
    ActivitySheet* activity = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (activity = shownWidget<ActivitySheet>()) != nullptr; }));
    QStringList lines;
    ASSERT_TRUE(test::waitUntil([&] {
        // Cleared on every pass, as the rows may still be filling in and earlier lines would
        // otherwise pile up.
        lines.clear();
        for (QLabel* who : activity->rows()->findChildren<QLabel*>(QStringLiteral("activityWho")))
            lines << who->text();
        return lines.contains(QStringLiteral("Bob · changed a task"));
    })) << lines.join(u'\n').toStdString();
    // The sheet lies over the list screen and has to be gone before the list's menu is used again.
    BottomSheet::openOver(listScreen())->closeSheet();
    ASSERT_TRUE(test::waitUntil([&] { return !shownWidget<ActivitySheet>(); }));

    dialog = openShareDialog();
    ASSERT_TRUE(dialog);
    QComboBox* role = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // The row is built from the loaded shares, so its role box is polled for, and only inside
        // this dialog.
        return (role = shownWidget<QComboBox>([&](QComboBox* box) {
                    return box->objectName() == u"shareRowRole" && dialog->isAncestorOf(box);
                }));
    }));
    EXPECT_EQ(role->currentText(), u"Editor");
    role->setCurrentIndex(role->findData(QStringLiteral("viewer")));
    // QComboBox emits activated for a choice made by the user and not for setCurrentIndex, so the
    // test sends the signal itself.
    emit role->activated(role->currentIndex());
    // An idle dialog is not enough here: the new role must also come back from the server.
    ASSERT_TRUE(
        test::waitUntil([&] { return idle(dialog) && sharesOnServer(listId).front()["role"] == "viewer"; }));
    EXPECT_EQ(bob.sharedRole(listId), "viewer");

    QToolButton* remove = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (remove = shownWidget<QToolButton>([&](QToolButton* b) {
                    return b->objectName() == u"shareRowRemove" && dialog->isAncestorOf(b);
                }));
    }));
    ASSERT_TRUE(click(remove));
    ASSERT_TRUE(test::waitUntil([&] { return idle(dialog) && dialog->controller().shares()->empty(); }));
    EXPECT_TRUE(sharesOnServer(listId).empty());
    EXPECT_EQ(bob.sharedRole(listId), "none") << "the list is no longer Bob's to see";
    // With the last share gone, the dialog shows its note that nobody has access.
    EXPECT_TRUE(dialog->nobody()->isVisible());
}

// The same course for a project, whose tasks are an entity of their own. The new role is checked
// at both ends, in the dialog and in what Bob pulls.
TEST_F(SharingScenarioTest, AProjectSharedWithASecondAccountGetsItsTaskAndBecomesReadOnlyForThem)
{
    startAsMain();
    root->resize(1100, 800);
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    OtherClient bob(server, "bob@example.org", "Bob");

    const db::Project project = test::await(appServices->write([](repo::Repository& r) {
        return r.createProject(QStringLiteral("Launch"), std::nullopt, QString(), false);
    }));
    // The project must be on the server before it can be shared, as the invitation refers to it by
    // id.
    ASSERT_TRUE(
        waitWhileTimePasses([&] { return server.row("project", project.id.toStdString()).has_value(); }));
    router().push(QStringLiteral("/project/") + project.id);
    ProjectScreen* screen = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (screen = shownWidget<ProjectScreen>([](ProjectScreen* s) { return !s->isLoading(); }));
    }));

    // Runs the menu's action directly by its key, without opening the menu.
    screen->runMenu(QStringLiteral("share"));
    ShareDialog* dialog = shownShareDialog();
    ASSERT_TRUE(dialog);
    QTest::keyClicks(dialog->input(), QStringLiteral("bob@example.org"));
    ASSERT_TRUE(click(dialog->inviteButton()));
    ASSERT_TRUE(test::waitUntil([&] { return idle(dialog) && dialog->controller().shares()->size() == 1; }));
    ASSERT_TRUE(click(dialog->closeButton()));

    const Json invitations = bob.call("GET", "/shares/invitations/");
    ASSERT_EQ(invitations.size(), 1u);
    EXPECT_EQ(invitations[0]["name"], "Launch");
    bob.call("POST", "/shares/" + invitations[0]["id"].get<std::string>() + "/accept/");
    EXPECT_EQ(bob.sharedRole(project.id, "project"), "editor");
    bob.call("POST", "/sync/",
             {{"mutations",
               Json::array({{{"entity", "projecttask"},
                             {"id", "bob-project-task-1"},
                             {"op", "upsert"},
                             {"data", {{"project", project.id.toStdString()}, {"title", "Print flyers"}}},
                             {"updated_at", "2026-03-02T10:00:00.000Z"}}})}});

    // Stands in for the fixture's function of the same name, which reads a list screen and would
    // find none here.
    const auto titlesShown = [&] {
        QStringList titles;
        ProjectTaskRowsModel* model = screen->taskRows()->rowsModel();
        for (int row = 0; row < model->rowCount(); ++row)
            titles << model->taskAt(row).title;
        return titles;
    };
    ASSERT_TRUE(test::waitUntil([&] {
        if (titlesShown().contains(QStringLiteral("Print flyers")))
            return true;
        if (syncState() != sync::SyncState::syncing)
            appServices->syncServiceProvider.read().sync();
        return false;
    })) << "the other account's task arrives with the sync";

    screen->runMenu(QStringLiteral("share"));
    // The first dialog was closed, so the pointer is taken from the newly opened one.
    dialog = shownShareDialog();
    ASSERT_TRUE(dialog);
    QComboBox* role = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (role = shownWidget<QComboBox>([&](QComboBox* box) {
                    return box->objectName() == u"shareRowRole" && dialog->isAncestorOf(box);
                }));
    }));
    role->setCurrentIndex(role->findData(QStringLiteral("viewer")));
    emit role->activated(role->currentIndex());
    ASSERT_TRUE(test::waitUntil(
        [&] { return idle(dialog) && dialog->controller().shares()->front()["role"] == "viewer"; }));
    EXPECT_EQ(bob.sharedRole(project.id, "project"), "viewer");
    ASSERT_TRUE(click(dialog->closeButton()));
}

// Ana starts as an editor of Olga's project and becomes a viewer. Every place that offers a change
// is then tried in turn: the project's row, the task editor, the home card and the repository. At
// the end the project's rows must be untouched and nothing may be left to send.
TEST_F(SharingScenarioTest, AViewerSeesWhoseTheProjectIsAndCanQueueNoChangeToIt)
{
    startAsMain();
    root->resize(1100, 800);
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    const std::optional<QString> me = stored("my_user_id");
    ASSERT_TRUE(me);
    OtherClient olga(server, "olga@example.org", "Olga");
    const QString projectId = QStringLiteral("olga-project");
    const QString taskId = QStringLiteral("olga-project-task");
    // The assignees travel as text that holds a JSON array: with a user id of 7 the value is the
    // string "[7]". The project comes before its task in the same push, since the task refers to
    // it.
    olga.call("POST", "/sync/",
              {{"mutations", Json::array({{{"entity", "project"},
                                           {"id", projectId.toStdString()},
                                           {"op", "upsert"},
                                           {"data",
                                            {{"name", "Launch"},
                                             {"start_date", "2026-03-01"},
                                             {"status", "ongoing"},
                                             {"color", "#3563e9"},
                                             {"space", "work"}}},
                                           {"updated_at", "2026-03-02T09:00:00.000Z"}},
                                          {{"entity", "projecttask"},
                                           {"id", taskId.toStdString()},
                                           {"op", "upsert"},
                                           {"data",
                                            {{"project", projectId.toStdString()},
                                             {"title", "Print flyers"},
                                             {"assignee_ids", "[" + me->toStdString() + "]"}}},
                                           {"updated_at", "2026-03-02T09:00:00.000Z"}}})}});
    const Json share =
        olga.call("POST", "/shares/",
                  {{"project", projectId.toStdString()}, {"email", "ana@example.org"}, {"role", "editor"}});
    const QString shareId = QString::fromStdString(share["id"].get<std::string>());
    // Ana accepts through the application's own client, so the share belongs to the account that
    // is signed in there.
    test::await(appServices->apiClientProvider.read().respondInvitation(shareId, true));

    const auto storedProject = [&] { return storedRow<db::ProjectsTable>(projectId); };
    // The row may not have been pulled yet, so its presence is checked before its role.
    ASSERT_TRUE(syncUntil([&] {
        const auto project = storedProject();
        return project && project->sharedRole == u"editor";
    }));
    // While still an editor the task was put on Today; the reference is the user's own and reaches the
    // server.
    const std::optional<db::ProjectTask> task = test::await(appServices->databaseProvider.read().run(
        [&](sql::Connection& c) { return sql::selectById<db::ProjectTasksTable>(c, taskId); }));
    ASSERT_TRUE(task);
    const db::Task reference =
        test::await(appServices->write([&](repo::Repository& r) { return r.putProjectTaskOnToday(*task); }));
    // Everything written as an editor is sent before the role changes. Otherwise a refusal of this
    // earlier write could be taken for one of the later steps.
    ASSERT_TRUE(syncUntil([&] { return pending().empty(); }));

    olga.call("PATCH", "/shares/" + shareId.toStdString() + "/", {{"role", "viewer"}});
    ASSERT_TRUE(syncUntil([&] {
        const auto project = storedProject();
        return project && project->sharedRole == u"viewer";
    }));
    const AppLocalizationsEn en;
    const QString chipText = en.homeSharedBy(QStringLiteral("Olga"), en.homeRoleViewer());

    // The card in the projects list says whose the project is.
    router().push(QStringLiteral("/projects"));
    ProjectsScreen* projects = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Ana has no project of her own, so the one card is Olga's and index 0 is certain to be
        // it.
        return (projects = shownWidget<ProjectsScreen>()) && projects->controller().shown().size() == 1u;
    }));
    const ProjectCardParts card = projects->cards()->partsOf(0);
    ASSERT_FALSE(card.sharedChip.isEmpty());
    // Works out the text for the width the card really gives the chip. Getting the full text back
    // means that the name is not cut there.
    EXPECT_EQ(SharedChip::textWithin(projects->cards()->font(), en, QStringLiteral("Olga"),
                                     QStringLiteral("viewer"), card.sharedChip.width()),
              chipText);

    // So does the page, where the task's row offers no change.
    router().push(QStringLiteral("/project/") + projectId);
    ProjectScreen* screen = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (screen = shownWidget<ProjectScreen>([](ProjectScreen* s) { return !s->isLoading(); })) &&
               screen->taskRows()->rowsModel()->rowCount() == 1;
    }));
    ASSERT_TRUE(screen->sharedChip()->isVisible());
    // Cut to the width it has at first, it shows the whole name once the page is laid out.
    EXPECT_TRUE(test::waitUntil([&] { return screen->sharedChip()->shownText() == chipText; }))
        << screen->sharedChip()->shownText().toStdString();
    const ProjectTaskRowParts row = screen->taskRows()->partsOf(0);
    // An empty rectangle means that the row has no place for putting the task on Today. The click
    // on the tick that follows is judged at the end, where the task must still have no done date.
    EXPECT_TRUE(row.today.isEmpty());
    QTest::mouseClick(screen->taskRows()->viewport(), Qt::LeftButton, {}, row.tick.center());

    // The editor reads the task and changes nothing of it.
    showEditProjectTaskDialog(screen, *appServices, *task);
    ProjectTaskEditor* editor = nullptr;
    // Waits for the read-only state too, because the role has to be read before the editor can
    // know it.
    ASSERT_TRUE(test::waitUntil([&] { return (editor = openProjectTaskEditor()) && editor->isReadOnly(); }));
    EXPECT_TRUE(editor->viewOnlyNote()->isVisible());
    // Saving is called on purpose although nothing may change: the checks at the end would find
    // the row altered or a change left over.
    editor->save();
    // A comment is no change of the task: it is sent, and the server answers for it.
    TaskSidePanel* panel = editor->findChild<TaskSidePanel*>();
    ASSERT_TRUE(panel);
    QTest::keyClicks(panel->commentField(), QStringLiteral("Seen, thanks"));
    ASSERT_TRUE(click(panel->sendButton()));
    // The comment appears as a row and the field is emptied, even though the server will refuse it
    // later.
    ASSERT_TRUE(test::waitUntil([&] { return panel->commentRows().size() == 1; }));
    EXPECT_TRUE(panel->commentField()->toPlainText().isEmpty());
    editor->reject();

    // The home screen's card of tasks assigned to the user offers no tick.
    router().pop();
    // Two pages were pushed, the projects list and the project, so it takes two steps to get back
    // to the home screen.
    router().pop();
    AssignedToMeCard* assigned = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (assigned = shownWidget<AssignedToMeCard>()) && assigned->rows().size() == 1; }));
    QCheckBox* box = assigned->rows().front()->findChild<QCheckBox*>(QStringLiteral("completeAssigned"));
    ASSERT_TRUE(box);
    // The box is there but cannot be clicked, so the failed click is the expected result.
    EXPECT_FALSE(click(box));

    // Ticking the Today reference would tick the project's task: refused whole.
    EXPECT_THROW(
        test::await(appServices->write([&](repo::Repository& r) { return r.toggleTask(reference); })),
        repo::ViewOnlyError);

    // The comment reaches the server, whose refusal the banner shows in its own words.
    ASSERT_TRUE(syncUntil([&] { return pending().empty(); }));
    SyncBanner* banner = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (banner = shownWidget<SyncBanner>()) &&
               banner->text().contains(u"You can only view this item.");
    }));

    // Lets work that is still queued run first, so that a late write would show up in the checks
    // below.
    test::drainEvents();
    EXPECT_TRUE(pending().empty());
    EXPECT_FALSE(storedProject()->deletedAt);
    EXPECT_FALSE(test::await(appServices->databaseProvider.read().run([&](sql::Connection& c) {
                     return sql::selectById<db::ProjectTasksTable>(c, taskId);
                 }))->doneDate);
}

// The owner of a shared list lowers the user to a viewer: what is the user's own still changes, what is
// the owner's stays as it is, and a tick that would change it is refused in words.
TEST_F(SharingScenarioTest, AViewerOfAListChangesWhatIsTheirsAndIsToldWhatIsNot)
{
    startAsMain();
    root->resize(1100, 800);
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    OtherClient olga(server, "olga@example.org", "Olga");
    const QString listId = QStringLiteral("olga-list");
    const QString olgasTaskId = QStringLiteral("olga-task");
    // Olga is working on her task: the server passes its ongoing mark on to whoever sees the list.
    olga.call(
        "POST", "/sync/",
        {{"mutations",
          Json::array(
              {{{"entity", "tasklist"},
                {"id", listId.toStdString()},
                {"op", "upsert"},
                {"data", {{"name", "Olga's plans"}, {"color", "#3563e9"}, {"space", "work"}}},
                {"updated_at", "2026-03-02T09:00:00.000Z"}},
               {{"entity", "task"},
                {"id", olgasTaskId.toStdString()},
                {"op", "upsert"},
                {"data", {{"list", listId.toStdString()}, {"title", "Book the room"}, {"focused", true}}},
                {"updated_at", "2026-03-02T09:00:00.000Z"}}})}});
    const Json share =
        olga.call("POST", "/shares/",
                  {{"list", listId.toStdString()}, {"email", "ana@example.org"}, {"role", "editor"}});
    const QString shareId = QString::fromStdString(share["id"].get<std::string>());
    test::await(appServices->apiClientProvider.read().respondInvitation(shareId, true));
    // Waits for the list with its role and also for the task, which the next steps read without
    // checking.
    ASSERT_TRUE(syncUntil([&] {
        const auto list = storedRow<db::TaskListsTable>(listId);
        return list && list->sharedRole == u"editor" && storedRow<db::TasksTable>(olgasTaskId);
    }));

    // While an editor, the user tagged Olga's task, put it on Today and kept a list of their own.
    const db::Tag tag = test::await(
        appServices->write([](repo::Repository& r) { return r.createTag(QStringLiteral("urgent")); }));
    // Tag ids are kept as the text of a JSON array: a tag with the id t1 gives ["t1"].
    const QString tagged = QStringLiteral(R"(["%1"])").arg(tag.id);
    test::await(appServices->write([&](repo::Repository& r) {
        // Only the tags are named in the change, so the other fields of Olga's task stay as they
        // are.
        return r.updateTask(*storedRow<db::TasksTable>(olgasTaskId), {.tagIds = tagged});
    }));
    const db::Task reference = test::await(appServices->write(
        [&](repo::Repository& r) { return r.putListTaskOnToday(*storedRow<db::TasksTable>(olgasTaskId)); }));
    test::await(
        appServices->write([](repo::Repository& r) { return r.createList(QStringLiteral("Errands")); }));
    // The tag, the reference and the list are sent while Ana may still write, so none of them is
    // pending when the role changes.
    ASSERT_TRUE(syncUntil([&] { return pending().empty(); }));

    olga.call("PATCH", "/shares/" + shareId.toStdString() + "/", {{"role", "viewer"}});
    ASSERT_TRUE(syncUntil([&] {
        const auto list = storedRow<db::TaskListsTable>(listId);
        return list && list->sharedRole == u"viewer";
    }));
    // Taken after the change of role, this copy is what the row is compared with at the end of the
    // test.
    const db::Task olgasTask = *storedRow<db::TasksTable>(olgasTaskId);
    // Olga's mark must really have arrived. Without it a hidden focus card would prove nothing
    // about whose task it may show.
    ASSERT_EQ(olgasTask.focused, true);
    ASSERT_EQ(olgasTask.tagIds, tagged);

    // Olga's ongoing task is not the user's, who sets and stops one of their own.
    HomeScreen* home = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (home = shownWidget<HomeScreen>()) != nullptr; }));
    FocusCard* focus = home->mainSection()->focusCard();
    // The card showed Olga's task while the list was writable; the query reads again after the role change.
    EXPECT_TRUE(test::waitUntil([&] { return !focus->isVisible(); }));
    const std::optional<db::TaskList> main = test::await(appServices->repositoryProvider.read().mainList());
    ASSERT_TRUE(main);
    // The day comes from the application's clock and not from the system's, so that the task falls
    // on the same today that the home screen uses.
    const db::Task mine = test::await(appServices->write([&](repo::Repository& r) {
        return r.createTask(main->id, QStringLiteral("Write the minutes"),
                            {.scheduledDate = repo::dateOnly(appServices->clock().now())});
    }));
    test::await(appServices->write([&](repo::Repository& r) { return r.setFocus(mine); }));
    // The title is compared as well as the visibility, so that the card is not mistaken for one
    // still showing Olga's task.
    ASSERT_TRUE(test::waitUntil(
        [&] { return focus->isVisible() && focus->title()->text() == u"Write the minutes"; }));
    ASSERT_TRUE(click(focus->stopButton()));
    ASSERT_TRUE(test::waitUntil([&] { return !focus->isVisible(); }));
    EXPECT_EQ(storedRow<db::TasksTable>(mine.id)->focused, false);

    // The tag goes; Olga's task keeps what the server gave it.
    test::await(appServices->write([&](repo::Repository& r) { return r.deleteTag(tag); }));
    // The tag's row stays with a deletion time set, so it can still be read here. Olga's task
    // keeps the tag's id, which the comparison at the end covers.
    EXPECT_TRUE(storedRow<db::TagsTable>(tag.id)->deletedAt);

    // Ticking the Today reference would tick Olga's task: the user is told so.
    TaskRowsView* rows = home->mainSection()->listView()->rows();
    // The rectangle is empty until the reference has been laid out as a row, and a click before
    // that would land nowhere.
    ASSERT_TRUE(
        test::waitUntil([&] { return !rows->partRect(reference.id, TaskRowPart::checkBox).isEmpty(); }));
    // Rows are painted on one viewport and have no widgets of their own, so the click goes to the
    // centre of the tick box's rectangle.
    ASSERT_TRUE(click(rows->viewport(), rows->partRect(reference.id, TaskRowPart::checkBox).center()));
    const AppLocalizationsEn en;
    ASSERT_TRUE(test::waitUntil([&] {
        Toast* toast = Toast::current(rows);
        return toast && toast->text() == en.taskViewOnly();
    }));
    // Passes both when the toast has no button at all and when it has one that is hidden.
    EXPECT_FALSE(Toast::current(rows)->actionButton() && Toast::current(rows)->actionButton()->isVisible())
        << "nothing to undo";
    EXPECT_FALSE(storedRow<db::TasksTable>(reference.id)->done);

    // Shared content is offered only the lists that take tasks.
    const ShareIntentListener listener(openShareScreen(*appServices));
    listener.deliver({.text = QStringLiteral("Minutes of Monday")});
    ShareScreen* shareScreen = nullptr;
    QStringList offered;
    // Waits for Ana's own list to be offered. On a page that is still loading, the absence of
    // Olga's list would hold without meaning anything.
    ASSERT_TRUE(test::waitUntil([&] {
        shareScreen = qobject_cast<ShareScreen*>(router().currentPage());
        offered.clear();
        if (shareScreen)
            for (ShareChoiceRow* choice : shareScreen->choices())
                offered << choice->label();
        return offered.contains(QStringLiteral("Errands"));
    }));
    EXPECT_FALSE(offered.contains(QStringLiteral("Olga's plans"))) << offered.join(u", ").toStdString();
    router().pop();

    // Compares the whole row, so a change in any field would show, including the tag and the
    // ongoing mark.
    EXPECT_EQ(*storedRow<db::TasksTable>(olgasTaskId), olgasTask);
    // Other changes may still be waiting to be sent, such as Ana's own task or the deleted tag.
    // What must not be among them is a change to Olga's task or her list.
    for (const db::PendingMutation& change : pending())
        EXPECT_TRUE(change.entityId != olgasTaskId && change.entityId != listId)
            << change.entity.toStdString() << " " << change.entityId.toStdString();
}

} // namespace
} // namespace tavrik::ui

/*
 * Plays two accounts against one server: the user acts through the app's widgets, while the list's
 * and project's owner acts through direct calls to the server. Each refusal is provoked in the
 * same order: open an offer while the role is editor, lower the role on the server, sync until the
 * stored row says viewer, then click the offer that is still on screen. The role must have reached
 * the local database before the click, or the app would still act on the old one. The last part
 * checks the choice of projects for a note.
 */
#include "owner_client.h"
#include "scenario_fixture.h"

#include "core/theme/app_colors.h"
#include "features/notes/note_screen.h"
#include "features/project_tasks/project_task_rows.h"
#include "features/projects/project_screen.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/sheet_entry.h"
#include "features/shared/toast.h"
#include "features/voice/voice_sheet.h"

#include <QContextMenuEvent>
#include <QLabel>

namespace tavrik::ui {
namespace {

// Olga shares a list and a project with the user and lowers them to view only while the user is about
// to change them: each change is refused in words, and what may only be viewed is offered no more.
class ViewOnlyScenarioTest : public ScenarioFixture {
protected:
    const AppLocalizationsEn en;
    // Fixed ids let the test name the same rows on the server, in the local database and in the
    // app's routes.
    const QString listId = QStringLiteral("olga-list");
    const QString projectId = QStringLiteral("olga-project");
    const QString projectTaskId = QStringLiteral("olga-project-task");

    // Syncs until the locally stored row carries the role. A row that has not arrived yet counts
    // as not there, so this also serves to wait for the first delivery.
    bool listRoleIs(const char* role)
    {
        return syncUntil([&] {
            const auto list = storedRow<db::TaskListsTable>(listId);
            return list && list->sharedRole == QLatin1String(role);
        });
    }
    bool projectRoleIs(const char* role)
    {
        return syncUntil([&] {
            const auto project = storedRow<db::ProjectsTable>(projectId);
            return project && project->sharedRole == QLatin1String(role);
        });
    }
    // Olga sets the user's role on her list or project.
    void setRole(const std::string& shareId, const char* role)
    {
        // Changes the role on the server only. The app keeps the old one until a sync, so a call
        // to listRoleIs or projectRoleIs has to follow.
        olga->call("PATCH", "/shares/" + shareId + "/", {{"role", role}});
    }

    ProjectScreen* openProject(const QString& id)
    {
        router().push(QStringLiteral("/project/") + id);
        ProjectScreen* screen = nullptr;
        // Finished loading is not enough: the single task must have its row as well, because
        // openRowActions aims at row 0. It follows that the project opened must hold exactly one
        // task.
        test::waitUntil([&] {
            return (screen = shownWidget<ProjectScreen>([](ProjectScreen* s) { return !s->isLoading(); })) &&
                   screen->taskRows()->rowsModel()->rowCount() == 1;
        });
        return screen;
    }
    // The row's actions, as a right click opens them.
    void openRowActions(ProjectScreen* screen)
    {
        ProjectTaskRowsView* rows = screen->taskRows();
        const QPoint at = rows->visualRect(rows->model()->index(0, 0)).center();
        // The event carries the point twice, in the viewport's coordinates to find the row and in
        // global ones to place what opens.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, rows->viewport()->mapToGlobal(at));
        QApplication::sendEvent(rows->viewport(), &event);
    }
    // Waits for the entry and returns null if it never appears. To check that an entry is absent,
    // look it up directly instead, as waiting would use up the whole timeout.
    SheetEntry* entry(const QString& title)
    {
        SheetEntry* found = nullptr;
        test::waitUntil([&] {
            return (found = shownWidget<SheetEntry>([&](SheetEntry* e) { return e->title() == title; }));
        });
        return found;
    }
    // Does not wait; it lists what is visible at this moment, for the message of a failed
    // assertion.
    QStringList entriesShown()
    {
        QStringList titles;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* e = qobject_cast<SheetEntry*>(widget); e && e->isVisible())
                titles << e->title();
        return titles;
    }
    bool sheetClosed()
    {
        return test::waitUntil([&] { return !BottomSheet::openOver(root.get()); });
    }
    // Compares the text inside the wait, so an earlier toast that is still up is passed over and
    // not taken for the answer.
    bool told(const QString& message)
    {
        return test::waitUntil([&] {
            Toast* toast = Toast::current(root.get());
            return toast && toast->text() == message;
        });
    }

    // Null until the test body signs her in, so setRole may be called only after that.
    std::unique_ptr<Owner> olga;
};

TEST_F(ViewOnlyScenarioTest, WhatAViewerCannotChangeIsNotOfferedAndARefusalSaysWhy)
{
    startAsMain();
    root->resize(1100, 800);
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    olga = std::make_unique<Owner>(server, "olga@example.org", "Olga");
    // The project stands before the task that refers to it in the same batch.
    olga->call("POST", "/sync/",
               {{"mutations",
                 Json::array({upsert("tasklist", listId,
                                     {{"name", "Olga's plans"}, {"color", "#3563e9"}, {"space", "work"}}),
                              upsert("project", projectId,
                                     {{"name", "Launch"},
                                      {"start_date", "2026-03-01"},
                                      {"status", "ongoing"},
                                      {"color", "#3563e9"},
                                      {"space", "work"}}),
                              upsert("projecttask", projectTaskId,
                                     {{"project", projectId.toStdString()}, {"title", "Print flyers"}})})}});
    std::map<std::string, std::string> shares;
    // The key does double duty: it is the field of the request that names what is shared, and the
    // name under which the share's id is kept for setRole.
    for (const auto& [key, id] : {std::pair{"list", listId}, std::pair{"project", projectId}}) {
        const Json share = olga->call(
            "POST", "/shares/", {{key, id.toStdString()}, {"email", "ana@example.org"}, {"role", "editor"}});
        shares[key] = share["id"].get<std::string>();
        // The user accepts through the app's own API client, so the answer comes from the
        // signed-in account and not from the owner's.
        test::await(appServices->apiClientProvider.read().respondInvitation(
            QString::fromStdString(shares[key]), true));
    }
    ASSERT_TRUE(listRoleIs("editor"));
    ASSERT_TRUE(projectRoleIs("editor"));

    // The voice sheet was opened on Olga's list; by the time the user adds the tasks it is hers alone.
    showTranscriptSheet(root.get(), *appServices, VoiceTarget::forList(listId),
                        QStringLiteral("Book the room"));
    VoiceSheet* voice = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (voice = openVoiceSheet(root.get())) != nullptr; }));
    // The sheet stays open across the change, so it still offers to save to a list that no longer
    // takes anything.
    setRole(shares["list"], "viewer");
    ASSERT_TRUE(listRoleIs("viewer"));
    ASSERT_TRUE(click(voice->saveButton()));
    ASSERT_TRUE(test::waitUntil([&] { return voice->errorLabel()->isVisible(); }));
    // This refusal appears in the sheet's own label and not in a toast. The sheet stays open
    // behind it and has to be closed before the next step.
    EXPECT_EQ(voice->errorLabel()->text(), en.listViewOnly());
    BottomSheet::openOver(root.get())->closeSheet();
    ASSERT_TRUE(sheetClosed());

    // A task of the user's own project is to move to Olga's list, which becomes hers alone meanwhile.
    setRole(shares["list"], "editor");
    // The role goes back up first, as the sheet for moving a task has to offer the list once
    // before it can be refused.
    ASSERT_TRUE(listRoleIs("editor"));
    const db::Project garden = test::await(appServices->write([](repo::Repository& r) {
        return r.createProject(QStringLiteral("Garden"), std::nullopt, QString(), false);
    }));
    // The project's only task, as openProject expects.
    const db::ProjectTask seeds = test::await(appServices->write(
        [&](repo::Repository& r) { return r.createProjectTask(garden.id, QStringLiteral("Buy seeds")); }));
    ProjectScreen* screen = openProject(garden.id);
    ASSERT_TRUE(screen);
    openRowActions(screen);
    ASSERT_TRUE(click(entry(en.projectMoveToList())));
    SheetEntry* olgasList = entry(QStringLiteral("Olga's plans"));
    ASSERT_TRUE(olgasList) << entriesShown().join(u',').toStdString();
    setRole(shares["list"], "viewer");
    ASSERT_TRUE(listRoleIs("viewer"));
    ASSERT_TRUE(click(olgasList));
    EXPECT_TRUE(told(en.listViewOnly()));
    // Neither half of a move has happened: the project task has no deletion time, and no list task
    // exists under its id.
    EXPECT_FALSE(storedRow<db::ProjectTasksTable>(seeds.id)->deletedAt);
    EXPECT_FALSE(storedRow<db::TasksTable>(seeds.id));
    // Asked again, the sheet no longer offers the list.
    openRowActions(screen);
    ASSERT_TRUE(click(entry(en.projectMoveToList())));
    // Waiting for the main list's entry shows that the sheet is filled, so the missing entry
    // checked next is really not offered and not just late.
    ASSERT_TRUE(entry(en.actionsMainListName()));
    EXPECT_FALSE(shownWidget<SheetEntry>([](SheetEntry* e) { return e->title() == u"Olga's plans"; }));
    BottomSheet::openOver(root.get())->closeSheet();
    ASSERT_TRUE(sheetClosed());

    // Olga's project task is to go on Today as she makes the project hers alone.
    router().pop();
    // The garden's screen was popped beforehand, so the project screen found here is the owner's.
    screen = openProject(projectId);
    ASSERT_TRUE(screen);
    openRowActions(screen);
    SheetEntry* putOnToday = entry(en.todayPutOn());
    ASSERT_TRUE(putOnToday);
    setRole(shares["project"], "viewer");
    ASSERT_TRUE(projectRoleIs("viewer"));
    ASSERT_TRUE(click(putOnToday));
    EXPECT_TRUE(told(en.projectViewOnly()));
    // The toast alone would not prove it; the repository must hold no Today entry for the task
    // either.
    EXPECT_FALSE(test::await(appServices->repositoryProvider.read().todayRefFor(projectTaskId)));
    router().pop();

    // A note is linked only to a project that takes it: Olga's is not offered, the user's own shows
    // its colour, and the current choice is marked.
    const db::Note note = test::await(
        appServices->write([](repo::Repository& r) { return r.createNote(QStringLiteral("Ideas"), {}); }));
    router().push(QStringLiteral("/note/") + note.id);
    NoteScreen* noteScreen = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (noteScreen = shownWidget<NoteScreen>([](NoteScreen* s) { return s->showsNote(); }));
    }));
    // Lists the open sheet's entries in order, with the checked one in brackets: "[No project]",
    // "Garden" means that no project is chosen yet. With no sheet open the list is empty.
    const auto choices = [&] {
        QStringList shown;
        BottomSheet* sheet = BottomSheet::openOver(root.get());
        for (SheetEntry* row : sheet ? sheet->findChildren<SheetEntry*>() : QList<SheetEntry*>())
            shown << (row->isChecked() ? QStringLiteral("[%1]") : QStringLiteral("%1")).arg(row->title());
        return shown;
    };
    noteScreen->choose(QStringLiteral("project"));
    ASSERT_TRUE(entry(en.noteNoProject()));
    EXPECT_EQ(choices(), QStringList({"[No project]", "Garden"}));
    ASSERT_TRUE(click(entry(QStringLiteral("Garden"))));
    // The mark in the reopened sheet depends on the note's project, so the choice must have
    // reached the note before the sheet is asked for again.
    ASSERT_TRUE(test::waitUntil([&] { return noteScreen->controller().note()->projectId == garden.id; }));
    ASSERT_TRUE(sheetClosed());
    noteScreen->choose(QStringLiteral("project"));
    ASSERT_TRUE(entry(en.noteNoProject()));
    // The brackets have moved to the chosen project, and the owner's is still not among the
    // entries.
    EXPECT_EQ(choices(), QStringList({"No project", "[Garden]"}));
}

} // namespace
} // namespace tavrik::ui

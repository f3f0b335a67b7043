/*
 * Drives the project page, its row list, the task editor and the task-states dialog through real
 * widgets, and checks both what they show and what is stored. A test seeds rows through the
 * fixture, calls open() to build the page in a shown window, then acts by mouse, key, button or
 * menu key. Changes reach the store and the page through the event loop, so expected results are
 * mostly polled with waitUntil. A refusal has no event to wait for: there the events are drained,
 * and then the stored row or the list from queued() must be unchanged.
 */
#include "projects_fixture.h"

#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "data/repository/repository_support.h"
#include "data/domain/settings_actions.h"
#include "features/project_tasks/assignee_views.h"
#include "features/project_tasks/project_menu.h"
#include "features/project_tasks/project_state.h"
#include "features/project_tasks/project_task_editor.h"
#include "features/project_tasks/project_task_rows.h"
#include "features/projects/extended_fab.h"
#include "features/projects/project_members_section.h"
#include "features/projects/project_screen.h"
#include "features/projects/project_sections.h"
#include "features/projects/project_task_actions.h"
#include "features/projects/task_statuses_dialog.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/toast.h"
#include "features/sharing/activity_sheet.h"
#include "features/sharing/share_dialog.h"
#include "features/sharing/shared_chip.h"
#include "features/task_actions/today_ref_menu_tile.h"
#include "features/tasks/inline_add_task.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

// Adding the screen to the window's layout makes it a child of window, so window deletes it and
// the raw pointer must not be deleted by hand. The screen stays null until open() has run.
class ProjectScreenTest : public test::ProjectsFixture {
protected:
    // Call it once per test: a widget takes one layout, and a second QVBoxLayout on the same
    // window would be refused. A failed ASSERT in here returns from open() alone, so the calling
    // test still goes on to its next line.
    void open(const QString& id = QStringLiteral("p"))
    {
        screen = new ProjectScreen(appServices(), id, false, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        // The width of 900 is relied on later, where a long owner name must leave the window
        // exactly this wide.
        window.resize(900, 900);
        window.show();
        // The end of loading says nothing yet about the rows, which is why tests that need them
        // wait for rowTitles() as well.
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        drainEvents();
    }
    // Titles come in model order, so comparing them with a list checks the order of the rows as
    // well as which ones are there.
    QStringList rowTitles()
    {
        QStringList titles;
        ProjectTaskRowsModel* model = screen->taskRows()->rowsModel();
        for (int row = 0; row < model->rowCount(); ++row)
            titles << model->taskAt(row).title;
        return titles;
    }
    // The pointer to member picks which rectangle of the row to hit, so one helper serves the tick
    // box, the flag and the status chip. The part has to be present in the row: a default QRect
    // has its centre at (0, 0), which QTest takes as no position given and replaces with the
    // middle of the viewport.
    void clickRowPart(int row, QRect ProjectTaskRowParts::*part)
    {
        const QRect rect = screen->taskRows()->partsOf(row).*part;
        // The click goes to the viewport, not to the view, because an item view gets its mouse
        // input there and the part rectangles use the same coordinates.
        QTest::mouseClick(screen->taskRows()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Collects the data string of each action, the same kind of key that runMenu() takes. A
    // separator would show up as an empty string, so an exact comparison also rules out stray
    // separators.
    QStringList menuKeys()
    {
        // The caller owns the menu that buildMenu() returns; it is read without being shown and
        // freed on return.
        std::unique_ptr<QMenu> menu(screen->buildMenu());
        QStringList keys;
        for (QAction* action : menu->actions())
            keys << action->data().toString();
        return keys;
    }
    // Looked up at each call instead of being kept, so expected texts are in the language that is
    // set at that moment.
    const AppLocalizations& l10n() { return appServices().localizationProvider.read().l10n(); }

    QWidget window;
    ProjectScreen* screen = nullptr;
};

// The first state stands for open and the last for done. With three states a tick goes from "To
// do" straight to "Done", skipping "In progress", and sets doneDate; a second tick clears the date
// and returns to "To do".
TEST_F(ProjectScreenTest, TickingARowWritesItDoneWithTheLastStateAndBack)
{
    db::Project project = putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    // The states are stored as the text of a JSON array, and their order carries the meaning. The
    // changed copy must be written back with putRaw, since editing the struct leaves the stored
    // row as it was.
    project.taskStatuses = QStringLiteral(R"(["To do","In progress","Done"])");
    putRaw<db::ProjectsTable>(project);
    const db::ProjectTask task = putTask(QStringLiteral("p"), QStringLiteral("Draft"), 1);
    open();
    ASSERT_TRUE(waitUntil([&] { return rowTitles() == QStringList{"Draft"}; }));
    // The task was stored without a state, and the row shows the first one in its place.
    EXPECT_EQ(screen->taskRows()->rowDelegate()->endText(*screen->taskRows()->rowsModel(), 0),
              QStringLiteral("To do"));
    clickRowPart(0, &ProjectTaskRowParts::tick);
    ASSERT_TRUE(waitUntil([&] { return stored<db::ProjectTasksTable>(task.id)->doneDate.has_value(); }));
    EXPECT_EQ(stored<db::ProjectTasksTable>(task.id)->status, QStringLiteral("Done"));
    // Waiting for the header as well as the store makes sure the page has taken in the first write
    // before the second click toggles the task back.
    ASSERT_TRUE(waitUntil([&] { return screen->header()->progressText() == l10n().projectProgress(1, 1); }));
    clickRowPart(0, &ProjectTaskRowParts::tick);
    ASSERT_TRUE(waitUntil([&] { return !stored<db::ProjectTasksTable>(task.id)->doneDate.has_value(); }));
    EXPECT_EQ(stored<db::ProjectTasksTable>(task.id)->status, QStringLiteral("To do"));
}

// Space, Return and Delete all act on the current row, so the test moves to the second row first:
// an action that fell on row 0 by default would hit "Draft" and be noticed.
TEST_F(ProjectScreenTest, KeysOpenTickAndDeleteTheCurrentRow)
{
    putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    putTask(QStringLiteral("p"), QStringLiteral("Draft"), 1);
    const db::ProjectTask review = putTask(QStringLiteral("p"), QStringLiteral("Review"), 2);
    open();
    ASSERT_TRUE(waitUntil([&] { return rowTitles() == QStringList({"Draft", "Review"}); }));
    ProjectTaskRowsView* rows = screen->taskRows();
    EXPECT_EQ(rows->focusPolicy(), Qt::StrongFocus);
    window.activateWindow();
    // Keyboard focus is only given to a widget in the active window, and activation is
    // asynchronous on most platforms.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    rows->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rows, Qt::Key_Down);
    // One press of Down ends on row 1, so row 0 was already current when the list had received the
    // focus.
    ASSERT_EQ(rows->currentIndex().row(), 1);

    QTest::keyClick(rows, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return stored<db::ProjectTasksTable>(review.id)->doneDate.has_value(); }));
    QTest::keyClick(rows, Qt::Key_Return);
    ProjectTaskEditor* editor = openProjectTaskEditor();
    ASSERT_NE(editor, nullptr);
    editor->close();
    drainEvents();

    // The list gets the focus back without another Down. Delete therefore depends on "Review"
    // still being current after the tick and after the editor was opened and closed.
    rows->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(rows, Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return rowTitles() == QStringList{"Draft"}; }));
    // Deletion is a mark on the row: the task leaves the list, yet its record can still be read
    // and carries deletedAt.
    EXPECT_TRUE(stored<db::ProjectTasksTable>(review.id)->deletedAt.has_value());
}

// A task without checklist items has an empty checklist rectangle. Two items with one ticked must
// give a count of 1 of 2 and make room for the progress in the row.
TEST_F(ProjectScreenTest, ARowShowsItsChecklistProgress)
{
    putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    const db::ProjectTask task = putTask(QStringLiteral("p"), QStringLiteral("Draft"), 1);
    open();
    ASSERT_TRUE(waitUntil([&] { return rowTitles() == QStringList{"Draft"}; }));
    EXPECT_TRUE(screen->taskRows()->partsOf(0).checklist.isEmpty());
    const db::SubTask item = await(repository().createSubTask(task.id, QStringLiteral("Outline")));
    await(repository().createSubTask(task.id, QStringLiteral("Review")));
    await(repository().toggleSubTask(item));
    // The items are written through the repository and not through the page, so this wait also
    // shows that an open page follows such changes. The rectangle is read only once the model has
    // the new count.
    ASSERT_TRUE(waitUntil([&] {
        return screen->taskRows()->rowsModel()->checklistOf(task.id) == SubTaskCount{.done = 1, .total = 2};
    }));
    EXPECT_FALSE(screen->taskRows()->partsOf(0).checklist.isEmpty());
}

TEST_F(ProjectScreenTest, AddingATaskListsItLast)
{
    putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    putTask(QStringLiteral("p"), QStringLiteral("First"), 1);
    open();
    // The blanks around the title are there on purpose: "  Second " has to be listed as "Second".
    screen->addRow()->field()->setText(QStringLiteral("  Second "));
    QTest::keyClick(screen->addRow()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return rowTitles() == QStringList({"First", "Second"}); }));
}

// Checks refusal on two levels. First the controls that write must be hidden or left out; then the
// same actions are sent anyway by click, key and direct menu call, and must leave no trace.
TEST_F(ProjectScreenTest, AViewerCanWriteNothing)
{
    // The last argument is the role under which the project is shared with the user; leaving it
    // out, as most tests do, makes the project the user's own.
    putProject(QStringLiteral("p"), QStringLiteral("Shared"), {}, {}, QStringLiteral("viewer"));
    const db::ProjectTask task = putTask(QStringLiteral("p"), QStringLiteral("Theirs"), 1);
    open();
    ASSERT_TRUE(waitUntil([&] { return rowTitles() == QStringList{"Theirs"}; }));
    EXPECT_FALSE(screen->addRow()->isVisibleTo(screen));
    EXPECT_FALSE(screen->postUpdateButton()->isVisibleTo(screen));
    EXPECT_FALSE(screen->lists()->newListButton()->isVisibleTo(screen));
    EXPECT_FALSE(screen->notes()->newButton()->isVisibleTo(screen));
    // Both entries that remain only read: the activity list and copying the id.
    EXPECT_EQ(menuKeys(), (QStringList{"activity", "copyid"}));
    EXPECT_EQ(screen->updates()->emptyText()->text(), l10n().reviewNoProjectUpdates())
        << "no pointing at a button that is not there";
    EXPECT_TRUE(screen->taskRows()->partsOf(0).today.isEmpty()) << "a Today reference would write the task";
    // The sheet is told by its last argument whether it may write, so the value is taken from the
    // list itself and the two cannot disagree.
    BottomSheet* sheet =
        showProjectTaskActions(screen, appServices(), task, screen->taskRows()->isReadOnly());
    EXPECT_EQ(sheet->findChild<TodayRefMenuTile*>(), nullptr);
    sheet->closeSheet();
    clickRowPart(0, &ProjectTaskRowParts::tick);
    clickRowPart(0, &ProjectTaskRowParts::flag);
    // Space and Delete need a current row. Without one they would do nothing for anyone, and the
    // check would pass without proving a refusal.
    screen->taskRows()->setCurrentIndex(screen->taskRows()->rowsModel()->index(0));
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Delete})
        QTest::keyClick(screen->taskRows(), key);
    // These keys are missing from the viewer's menu, so calling runMenu() directly shows that the
    // refusal does not rest on the menu entries being left out.
    for (const char* key : {"pause", "complete", "delete", "rename", "space"})
        screen->runMenu(QString::fromLatin1(key));
    drainEvents();
    // Seeding with putProject and putTask queues nothing, so an entry here could only come from
    // the actions above.
    EXPECT_TRUE(queued().empty());
    EXPECT_FALSE(stored<db::ProjectTasksTable>(task.id)->doneDate.has_value());
}

// The click and the Space key must both explain the refusal, and so must the tooltip over the box.
// The grey look is checked on drawn pixels because no property of the row tells how it was
// painted.
TEST_F(ProjectScreenTest, AViewersTickBoxLooksDisabledAndAClickSaysWhy)
{
    putProject(QStringLiteral("p"), QStringLiteral("Shared"), {}, {}, QStringLiteral("viewer"));
    const db::ProjectTask task = putTask(QStringLiteral("p"), QStringLiteral("Theirs"), 1);
    open();
    ASSERT_TRUE(waitUntil([&] { return rowTitles() == QStringList{"Theirs"}; }));
    ProjectTaskRowsView* rows = screen->taskRows();
    const ProjectTaskRowParts parts = rows->partsOf(0);
    // Part rectangles are in widget coordinates while the image is indexed in device pixels, so
    // the two agree at a device pixel ratio of 1.
    const QImage drawn = rows->viewport()->grab().toImage();
    // One full box width left of the centre lies half a width outside the box. For a box 20 wide
    // centred at x = 30, the point is x = 10, while the box starts near 20.
    const QPoint beside = parts.tick.center() - QPoint(parts.tick.width(), 0);
    EXPECT_EQ(drawn.pixelColor(parts.tick.center()), AppColors::current().fill) << "a grey box";
    // Guards the check before it: if the whole row had the fill colour, a missing box would pass
    // unnoticed.
    EXPECT_NE(drawn.pixelColor(beside), AppColors::current().fill) << "on the row's own ground";
    EXPECT_EQ(rows->rowDelegate()->toolTip(*rows->rowsModel(), task, parts, parts.tick.center()),
              l10n().taskViewOnly());

    clickRowPart(0, &ProjectTaskRowParts::tick);
    ASSERT_TRUE(waitUntil([&] { return Toast::current(screen) != nullptr; }));
    EXPECT_EQ(Toast::current(screen)->text(), l10n().taskViewOnly());
    // The toast from the click has to go first, or the next wait would be met by it at once and
    // say nothing about the Space key.
    Toast::current(screen)->dismiss();
    rows->setCurrentIndex(rows->rowsModel()->index(0));
    QTest::keyClick(rows, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return Toast::current(screen) != nullptr; }));
    EXPECT_EQ(Toast::current(screen)->text(), l10n().taskViewOnly());
    drainEvents();
    EXPECT_TRUE(queued().empty());
}

// A priority or a state the viewer may not change says why, as the tick box does, and opens no menu.
TEST_F(ProjectScreenTest, AViewersPriorityFlagAndStatusChipSayWhy)
{
    db::Project project =
        putProject(QStringLiteral("p"), QStringLiteral("Shared"), {}, {}, QStringLiteral("viewer"));
    project.taskStatuses = QStringLiteral(R"(["To do","Done"])");
    putRaw<db::ProjectsTable>(project);
    const db::ProjectTask task = putTask(QStringLiteral("p"), QStringLiteral("Theirs"), 1);
    open();
    ASSERT_TRUE(waitUntil([&] { return rowTitles() == QStringList{"Theirs"}; }));
    ProjectTaskRowsView* rows = screen->taskRows();
    const ProjectTaskRowParts parts = rows->partsOf(0);
    EXPECT_EQ(rows->rowDelegate()->toolTip(*rows->rowsModel(), task, parts, parts.status.center()),
              l10n().taskViewOnly());
    // Both parts go through the same steps, and each round dismisses its toast so that the next
    // one has to produce its own.
    for (QRect ProjectTaskRowParts::*part : {&ProjectTaskRowParts::flag, &ProjectTaskRowParts::status}) {
        clickRowPart(0, part);
        ASSERT_TRUE(waitUntil([&] { return Toast::current(screen) != nullptr; }));
        EXPECT_EQ(Toast::current(screen)->text(), l10n().taskViewOnly());
        // An open QMenu is a popup widget, so null here means that no choice of priorities or
        // states was offered.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        Toast::current(screen)->dismiss();
        drainEvents();
    }
    EXPECT_TRUE(queued().empty());
}

// The counterpart of the viewer test: the same empty text, Today part and sheet tile are checked
// with the role left out. Without it, code that hid them from everyone would still pass there.
TEST_F(ProjectScreenTest, AnOwnersPageOffersTodayAndPointsAtPostUpdate)
{
    putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    const db::ProjectTask task = putTask(QStringLiteral("p"), QStringLiteral("Mine"), 1);
    open();
    ASSERT_TRUE(waitUntil([&] { return rowTitles() == QStringList{"Mine"}; }));
    EXPECT_EQ(screen->updates()->emptyText()->text(), l10n().projectNoUpdates());
    EXPECT_FALSE(screen->taskRows()->partsOf(0).today.isEmpty());
    BottomSheet* sheet =
        showProjectTaskActions(screen, appServices(), task, screen->taskRows()->isReadOnly());
    EXPECT_NE(sheet->findChild<TodayRefMenuTile*>(), nullptr);
    sheet->closeSheet();
    EXPECT_FALSE(screen->sharedChip()->isVisibleTo(screen)) << "the user's own project";
}

// The chip keeps the full sentence in text() and the part that fits in shownText(). When space
// runs out it is the name that gets shortened, while the role at the end stays whole.
TEST_F(ProjectScreenTest, TheSharedChipNamesTheOwnerAndRoleWithinItsWidth)
{
    // Twelve characters repeated 30 times make 360, or 359 once the last blank is trimmed, which
    // is far more than the chip can show.
    const QString longName = QStringLiteral("Bartholomew ").repeated(30).trimmed();
    db::Project project =
        putProject(QStringLiteral("p"), QStringLiteral("Apollo"), {}, {}, QStringLiteral("viewer"));
    project.ownerName = longName;
    putRaw<db::ProjectsTable>(project);
    open();
    const int barWidth = screen->titleLabel()->parentWidget()->width();
    SharedChip* chip = screen->sharedChip();
    ASSERT_TRUE(chip->isVisibleTo(screen));
    EXPECT_EQ(chip->text(), l10n().homeSharedBy(longName, l10n().homeRoleViewer()));
    EXPECT_LE(chip->width(), ProjectScreen::sharedChipMaxWidth);
    // The size hint is checked besides the actual width, because a layout works from the hint
    // bounded by the maximum size.
    EXPECT_LE(chip->sizeHint().boundedTo(chip->maximumSize()).width(), ProjectScreen::sharedChipMaxWidth);
    EXPECT_TRUE(chip->shownText().endsWith(QStringLiteral(" · ") + l10n().homeRoleViewer()))
        << chip->shownText().toStdString();
    EXPECT_LT(chip->shownText().size(), chip->text().size());
    EXPECT_EQ(screen->titleLabel()->parentWidget()->width(), barWidth);
    // A layout raises the minimum size of its window to what the content needs, so a chip that
    // insisted on its full text would push the window past the 900 set in open().
    EXPECT_EQ(window.width(), 900) << "another account's name does not widen the page";

    // The row is replaced while the page is open, so the chip must follow the new role and name.
    // "Ann" fits, and nothing may be cut any more.
    db::Project asEditor = project;
    asEditor.sharedRole = QStringLiteral("editor");
    asEditor.ownerName = QStringLiteral("Ann");
    putRaw<db::ProjectsTable>(asEditor);
    ASSERT_TRUE(
        waitUntil([&] { return chip->text() == l10n().homeSharedBy("Ann", l10n().homeRoleEditor()); }));
    EXPECT_EQ(chip->shownText(), chip->text());
}

TEST_F(ProjectScreenTest, ShareAndActivityOpenForTheProject)
{
    putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    open();
    screen->runMenu(QStringLiteral("share"));
    ShareDialog* dialog = nullptr;
    // The dialog is a window of its own and is therefore looked up among the top-level widgets.
    // The visibility test passes over dialogs that are closed but not yet deleted.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<ShareDialog*>(top); found && found->isVisible())
            dialog = found;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Share “Apollo”");
    dialog->reject();
    screen->runMenu(QStringLiteral("activity"));
    // The activity sheet lies over the page's window, so it is found through that window and not
    // among the top-level widgets.
    ASSERT_TRUE(waitUntil([&] { return BottomSheet::openOver(&window) != nullptr; }));
    auto* sheet = BottomSheet::openOver(&window)->findChild<ActivitySheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title()->text(), u"Activity · Apollo");
    BottomSheet::openOver(&window)->closeSheet();
}

// The filter compares the user's id with the stored id lists: 7 is in "[3,7]" but not in "[3]". As
// long as the id is unknown the filter is ignored and its chip hidden, even though the setting is
// on; otherwise the list would be empty with no visible cause.
TEST_F(ProjectScreenTest, AssignedOnlyKeepsTheUsersTasksAndNeedsTheUsersId)
{
    putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    putTask(QStringLiteral("p"), QStringLiteral("Mine"), 1, QStringLiteral("[3,7]"),
            QStringLiteral(R"(["Bo","Me"])"));
    putTask(QStringLiteral("p"), QStringLiteral("Theirs"), 2, QStringLiteral("[3]"),
            QStringLiteral(R"(["Bo"])"));
    ProjectState::of(appServices()).projectAssignedOnlyProvider.set(true);
    open();
    ASSERT_TRUE(waitUntil([&] { return rowTitles().size() == 2; }));
    EXPECT_FALSE(screen->assignedOnlyChip()->isVisibleTo(screen));
    // The id is put in place before the sign-in changes, so that a lookup set off by the sign-in
    // finds 7.
    setMyUserId(7);
    appServices().loggedInProvider.set(true);
    ASSERT_TRUE(waitUntil([&] { return rowTitles() == QStringList{"Mine"}; }));
    EXPECT_TRUE(screen->assignedOnlyChip()->isVisibleTo(screen));
    EXPECT_TRUE(screen->assignedOnlyChip()->isChecked());
    screen->assignedOnlyChip()->click();
    // There is no wait here: the click has to refill the list before it returns.
    EXPECT_EQ(rowTitles().size(), 2);
    EXPECT_FALSE(ProjectState::of(appServices()).projectAssignedOnlyProvider.value());
}

// An id already read must not outlive a change of account: 7 is read first, and after the sign-in
// the same provider has to give 9.
TEST_F(ProjectScreenTest, TheUsersIdFollowsTheSignedInAccount)
{
    MyUserIdProvider& me = ProjectState::of(appServices()).myUserIdProvider;
    setMyUserId(7);
    // The result is discarded on purpose. The id is not expected to be ready at the first read, so
    // the wait below polls for it.
    me.value();
    ASSERT_TRUE(waitUntil([&] { return me.value() == 7; }));
    setMyUserId(9);
    appServices().loggedInProvider.set(true);
    ASSERT_TRUE(waitUntil([&] { return me.value() == 9; }));
}

TEST_F(ProjectScreenTest, DeletingAsksFirstAndClosesOnlyAfterYes)
{
    putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    open();
    bool answer = false;
    QString asked;
    // Stands in for the question to the user. It captures answer by reference, so the same
    // function says no the first time and yes after the variable is changed.
    screen->setConfirm([&](const QString& name) {
        asked = name;
        return QtFuture::makeReadyFuture(answer);
    });
    screen->runMenu(QStringLiteral("delete"));
    drainEvents();
    EXPECT_EQ(asked, QStringLiteral("Apollo"));
    // Only meaningful after the check on asked: it shows that the question was put and answered
    // no, not that the menu entry did nothing.
    EXPECT_FALSE(stored<db::ProjectsTable>(QStringLiteral("p"))->deletedAt.has_value());
    answer = true;
    screen->runMenu(QStringLiteral("delete"));
    ASSERT_TRUE(
        waitUntil([&] { return stored<db::ProjectsTable>(QStringLiteral("p"))->deletedAt.has_value(); }));
    // Once its project is deleted the page has nothing left to show and reports loading again.
    ASSERT_TRUE(waitUntil([&] { return screen->isLoading(); }));
}

// The fixture's day is 14 December 2026, so a pause until 1 December has passed. The picker must
// then start on the 15th, not on the stored date, and the day chosen is saved as midnight.
TEST_F(ProjectScreenTest, PauseUntilStartsTomorrowWhenThePauseLiesInThePast)
{
    db::Project project = putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    project.status = QStringLiteral("paused");
    project.pausedUntil = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
    putRaw<db::ProjectsTable>(project);
    open();
    EXPECT_EQ(screen->header()->statusText(), l10n().projectPausedUntil(QStringLiteral("Dec 1, 2026")));
    std::optional<std::tuple<QDate, QDate, QDate>> asked;
    screen->setPickDate([&](const QDate& initial, const QDate& first, const QDate& last) {
        asked = std::tuple(initial, first, last);
        return QtFuture::makeReadyFuture(std::optional(QDate(2027, 2, 1)));
    });
    screen->runMenu(QStringLiteral("pause_until"));
    // The picker has to be called before runMenu() returns, since no events are processed in
    // between.
    ASSERT_TRUE(asked);
    // Initial and first day are both tomorrow, which leaves no day in the past or today to choose.
    // The last day is the end of the third year after the current one: 2026 + 3 = 2029.
    EXPECT_EQ(*asked, std::tuple(QDate(2026, 12, 15), QDate(2026, 12, 15), QDate(2029, 12, 31)));
    ASSERT_TRUE(waitUntil([&] {
        return stored<db::ProjectsTable>(QStringLiteral("p"))->pausedUntil ==
               QDateTime(QDate(2027, 2, 1), QTime(0, 0));
    }));
}

// With no tasks the text still reads 0 of 0, but the bar is left out. No start date is set here,
// so the one shown comes from what putProject stored.
TEST_F(ProjectScreenTest, TheHeaderShowsProgressDatesAndNoBarWithoutTasks)
{
    db::Project project = putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    project.deadline = QDateTime(QDate(2027, 3, 2), QTime(0, 0));
    putRaw<db::ProjectsTable>(project);
    open();
    EXPECT_EQ(screen->header()->progressText(), l10n().projectProgress(0, 0));
    EXPECT_FALSE(screen->header()->showsProgressBar());
    EXPECT_FALSE(screen->header()->showsDescription());
    EXPECT_EQ(screen->header()->datesText(), QStringLiteral("Started Dec 14, 2026  ·  Deadline Mar 2, 2027"));
    EXPECT_TRUE(screen->noTasksText()->isVisibleTo(screen));
}

// The limits apply to the names left after trimming and dropping blank fields, not to the number
// of fields. Seven fields with one name are refused; the same seven with two names are saved as
// those two, in field order.
TEST_F(ProjectScreenTest, TaskStatesTakeTwoToEightTrimmedNames)
{
    const db::Project project = putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    open();
    showTaskStatusesDialog(screen, appServices(), project);
    TaskStatusesDialog* dialog = openTaskStatusesDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->simpleText()->isVisibleTo(dialog));
    dialog->addButton()->click();
    // The dialog opens in its simple form without own states; the first press on the button brings
    // three fields at once, and later presses add to them.
    ASSERT_EQ(dialog->nameFields().size(), 3);
    while (dialog->nameFields().size() < TaskStatusesDialog::maxStates)
        dialog->addButton()->click();
    EXPECT_FALSE(dialog->addButton()->isEnabled());
    // Indexes start at 0, so this takes away the eighth field and leaves seven, which must make
    // the button usable again.
    dialog->removeAt(7);
    EXPECT_TRUE(dialog->addButton()->isEnabled());
    // Clears fields 3 to 6. With 0 and 1 cleared below, only field 2 keeps a name, and its blanks
    // also test the trimming.
    for (int i = 3; i < dialog->nameFields().size(); ++i)
        dialog->nameFields()[i]->clear();
    dialog->nameFields()[1]->clear();
    dialog->nameFields()[2]->setText(QStringLiteral("  Shipped "));
    dialog->nameFields()[0]->clear();
    dialog->save();
    drainEvents();
    EXPECT_NE(openTaskStatusesDialog(), nullptr) << "one state is refused";
    // The message belongs to the dialog, so it is looked up there and not on the page behind it.
    EXPECT_EQ(Toast::current(dialog)->text(), l10n().statusesTooFew());
    dialog->nameFields()[0]->setText(QStringLiteral("Idea"));
    dialog->save();
    ASSERT_TRUE(waitUntil([&] {
        return stored<db::ProjectsTable>(QStringLiteral("p"))->taskStatuses ==
               QStringLiteral(R"(["Idea","Shipped"])");
    }));
}

// Whether the widget shows whole in the dialog and, inside the scrolling column, in its visible part.
::testing::AssertionResult shownWhole(TaskStatusesDialog* dialog, QWidget* control)
{
    // mapTo needs the dialog to be an ancestor of the control, which holds for anything found
    // through its findChildren.
    const QRect inDialog(control->mapTo(dialog, QPoint()), control->size());
    if (!dialog->rect().contains(inDialog))
        return ::testing::AssertionFailure() << control->metaObject()->className() << " is cut by the dialog";
    QWidget* viewport = dialog->column()->viewport();
    // Controls outside the scrolling column skip this check, since their place in the viewport
    // means nothing.
    if (viewport->isAncestorOf(control) &&
        !viewport->rect().contains(QRect(control->mapTo(viewport, QPoint()), control->size())))
        return ::testing::AssertionFailure() << control->metaObject()->className() << " is scrolled away";
    return ::testing::AssertionSuccess();
}

// Each width gets a fresh dialog, tried first in its simple form and then with own states. The
// order of the inner loop matters, because the button press that brings up the states is not
// undone.
TEST_F(ProjectScreenTest, TheStatusesDialogShowsItsWholeColumnInNarrowAndWideWindows)
{
    const db::Project project = putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    open();
    for (const int width : {700, 1280}) {
        window.resize(width, 900);
        showTaskStatusesDialog(screen, appServices(), project);
        TaskStatusesDialog* dialog = openTaskStatusesDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
        for (const bool customStates : {false, true}) {
            if (customStates)
                dialog->addButton()->click();
            // Lets the layout settle after the press, so that the sizes and positions below are
            // the final ones.
            drainEvents();
            const QString where =
                QStringLiteral("%1 px, %2").arg(width).arg(customStates ? "states" : "simple");
            EXPECT_EQ(dialog->column()->widget()->width(), 380) << where.toStdString();
            // The column is 380 wide, and a narrower viewport would cut it at the side even when
            // no vertical scroll bar appears.
            EXPECT_GE(dialog->column()->viewport()->width(), 380) << where.toStdString();
            EXPECT_FALSE(dialog->column()->verticalScrollBar()->isVisible()) << where.toStdString();
            int controls = 0;
            for (QWidget* control : dialog->findChildren<QWidget*>()) {
                const bool isControl = qobject_cast<QLabel*>(control) || qobject_cast<QLineEdit*>(control) ||
                                       qobject_cast<QAbstractButton*>(control);
                if (!isControl || !control->isVisible())
                    continue;
                ++controls;
                EXPECT_TRUE(shownWhole(dialog, control)) << where.toStdString();
            }
            // A loop over too few controls would pass without checking much, so a minimum count is
            // asked for in each form.
            EXPECT_GE(controls, customStates ? 13 : 6) << where.toStdString();
        }
        dialog->reject();
        // The next round looks the dialog up again and would otherwise find the one that is still
        // closing.
        ASSERT_TRUE(waitUntil([&] { return openTaskStatusesDialog() == nullptr; }));
    }
}

// The dialog holds a copy of the project from when it was opened. Saving must put only the states
// into the row as stored now: writing the whole copy would turn "Apollo 11" back into "Apollo" and
// clear the deletion of the other project.
TEST_F(ProjectScreenTest, TaskStatesChangeOnlyTheStatesOfTheStoredProject)
{
    const db::Project project = putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    const db::Project gone = putProject(QStringLiteral("q"), QStringLiteral("Gemini"));
    open();
    for (const db::Project& opened : {project, gone}) {
        showTaskStatusesDialog(screen, appServices(), opened);
        TaskStatusesDialog* dialog = openTaskStatusesDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->addButton()->click();
        // Meanwhile on another device: the first renamed, the second deleted.
        putRaw<db::ProjectsTable>(opened.id == project.id
                                      ? opened.copyWith({.name = QStringLiteral("Apollo 11")})
                                      : opened.copyWith({.deletedAt = shell.clock.now()}));
        dialog->save();
        ASSERT_TRUE(waitUntil([&] { return openTaskStatusesDialog() == nullptr; }));
    }
    const db::Project saved = *stored<db::ProjectsTable>(project.id);
    EXPECT_EQ(saved.name, QStringLiteral("Apollo 11"));
    // Three states come from the single button press in the loop; no field was edited.
    EXPECT_EQ(repo::projectStatusList(saved.taskStatuses).size(), 3);
    EXPECT_TRUE(stored<db::ProjectsTable>(gone.id)->deletedAt.has_value()) << "not brought back";
    EXPECT_EQ(stored<db::ProjectsTable>(gone.id)->taskStatuses, std::nullopt);
    // The first project may well have queued its change, so the entries are checked by id instead
    // of expecting an empty queue.
    for (const db::PendingMutation& change : queued())
        EXPECT_NE(change.entityId, gone.id);
}

// Inherits the page and its helpers. open() has to run before edit(), because the editor is opened
// from the screen.
class ProjectTaskEditorTest : public ProjectScreenTest {
protected:
    // Returns what openProjectTaskEditor() finds, which may be null. ASSERT macros need a function
    // returning void, so the null check is left to each test.
    ProjectTaskEditor* edit(const db::ProjectTask& task)
    {
        showEditProjectTaskDialog(screen, appServices(), task);
        ProjectTaskEditor* editor = openProjectTaskEditor();
        drainEvents();
        return editor;
    }
};

// Moving into the last state sets doneDate to the current day at midnight, here 14 December 2026.
// Saving a task that was already done on the 10th must leave that date alone, even when another
// field changes.
TEST_F(ProjectTaskEditorTest, SavingTheLastStateDatesItTodayAndKeepsAnEarlierDay)
{
    db::Project project = putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    project.taskStatuses = QStringLiteral(R"(["To do","In progress","Done"])");
    putRaw<db::ProjectsTable>(project);
    db::ProjectTask task = putTask(QStringLiteral("p"), QStringLiteral("Draft"), 1, QStringLiteral("[3]"),
                                   QStringLiteral(R"(["Bo"])"));
    task.status = QStringLiteral("In progress");
    putRaw<db::ProjectTasksTable>(task);
    open();
    ProjectTaskEditor* editor = edit(task);
    ASSERT_NE(editor, nullptr);
    // The chips depend on the project's states, so the test waits for the selection before it
    // takes the chip at index 2; with fewer chips that access would be out of range.
    ASSERT_TRUE(waitUntil([&] { return editor->selectedState() == QStringLiteral("In progress"); }));
    editor->statusChips().at(2)->click();
    editor->descriptionField()->setPlainText(QString());
    // Removing the only person must empty the ids and the names together, as the two lists are
    // stored side by side.
    editor->assigneeField()->removeAt(0);
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return stored<db::ProjectTasksTable>(task.id)->doneDate.has_value(); }));
    const db::ProjectTask saved = *stored<db::ProjectTasksTable>(task.id);
    EXPECT_EQ(saved.doneDate, QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    EXPECT_EQ(saved.status, QStringLiteral("Done"));
    EXPECT_EQ(saved.description, QString());
    EXPECT_EQ(saved.assigneeIds, QString());
    EXPECT_EQ(saved.assignees, QString());

    // A task done on an earlier day and saved again in its last state keeps that day.
    const QDateTime earlier(QDate(2026, 12, 10), QTime(0, 0));
    db::ProjectTask shipped = putTask(QStringLiteral("p"), QStringLiteral("Shipped"), 2);
    shipped.status = QStringLiteral("Done");
    shipped.doneDate = earlier;
    putRaw<db::ProjectTasksTable>(shipped);
    ProjectTaskEditor* again = edit(shipped);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(waitUntil([&] { return again->selectedState() == QStringLiteral("Done"); }));
    again->descriptionField()->setPlainText(QStringLiteral("Sent to the printer"));
    again->saveButton()->click();
    // The date and state were set before this save, so they cannot show that it has landed. The
    // new description can.
    ASSERT_TRUE(waitUntil([&] {
        return stored<db::ProjectTasksTable>(shipped.id)->description ==
               QStringLiteral("Sent to the printer");
    }));
    EXPECT_EQ(stored<db::ProjectTasksTable>(shipped.id)->doneDate, earlier);
    EXPECT_EQ(stored<db::ProjectTasksTable>(shipped.id)->status, QStringLiteral("Done"));
}

// The page, the editor and the states dialog are all open when the language changes, so each has
// to replace texts it has already set and not just use the new language when next opened.
TEST_F(ProjectTaskEditorTest, ThePageItsSectionsTheEditorAndTheStatusesFollowALanguageSwitch)
{
    putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    const db::ProjectTask task = putTask(QStringLiteral("p"), QStringLiteral("Draft"), 1);
    open();
    ProjectTaskEditor* editor = edit(task);
    ASSERT_NE(editor, nullptr);
    showTaskStatusesDialog(screen, appServices(), *screen->project());
    TaskStatusesDialog* statuses = openTaskStatusesDialog();
    ASSERT_NE(statuses, nullptr);

    await(domain::setLocale(appServices().settingsRef(), QStringLiteral("ar")));
    drainEvents();
    // Expected texts come straight from the Arabic table and not from the app's provider, so a
    // provider that failed to switch would not go unnoticed.
    const auto ar = lookupAppLocalizations(QStringLiteral("ar"));
    const auto caption = [](QWidget* section) {
        return section->findChild<QLabel*>(QStringLiteral("sectionCaption"))->text();
    };
    EXPECT_EQ(screen->postUpdateButton()->text(), ar->projectPostUpdate());
    EXPECT_EQ(screen->assignedOnlyChip()->text(), ar->projectAssignedToMe());
    EXPECT_EQ(screen->addRow()->field()->placeholderText(), ar->taskAddHintProject());
    EXPECT_EQ(screen->header()->progressText(), ar->projectProgress(0, 1));
    // The members caption is compared in upper case, unlike the others. Arabic letters have no
    // case, so for them the call changes nothing.
    EXPECT_EQ(caption(screen->members()), ar->membersTitle().toUpper());
    EXPECT_EQ(caption(screen->lists()), ar->projectListsCaption());
    EXPECT_EQ(screen->lists()->emptyText()->text(), ar->projectNoLists());
    EXPECT_EQ(caption(screen->notes()), ar->projectNotesCaption());
    EXPECT_EQ(screen->meetings()->emptyText()->text(), ar->projectNoMeetings());
    EXPECT_EQ(caption(screen->updates()), ar->projectUpdatesCaption());
    EXPECT_EQ(editor->saveButton()->text(), ar->save());
    EXPECT_EQ(editor->closeButton()->toolTip(), ar->close());
    EXPECT_EQ(editor->priorityChips().last()->text(), ar->taskPriorityNone());
    EXPECT_EQ(editor->statusChips().first()->text(), ar->taskStatusOpen());
    EXPECT_EQ(statuses->windowTitle(), ar->projectTaskStatuses());
    EXPECT_EQ(statuses->simpleText()->text(), ar->statusesSimple());
    EXPECT_EQ(statuses->addButton()->text(), ar->statusesUseCustom());
    EXPECT_EQ(statuses->saveButton()->text(), ar->save());
    statuses->reject();
    await(domain::setLocale(appServices().settingsRef(), QStringLiteral("en")));
}

// The editor still holds the task from before the deletion. Saving has to look at the stored row,
// give up with a message and leave title, deletion mark and queue untouched.
TEST_F(ProjectTaskEditorTest, ATaskDeletedElsewhereIsNotBroughtBack)
{
    putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    const db::ProjectTask task = putTask(QStringLiteral("p"), QStringLiteral("Draft"), 1);
    open();
    ProjectTaskEditor* editor = edit(task);
    ASSERT_NE(editor, nullptr);
    putRaw<db::ProjectTasksTable>(task.copyWith({.deletedAt = shell.clock.now()}));
    editor->titleField()->setText(QStringLiteral("Renamed"));
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return Toast::current(screen) != nullptr; }));
    EXPECT_EQ(Toast::current(screen)->text(), l10n().projectTaskGone());
    EXPECT_TRUE(stored<db::ProjectTasksTable>(task.id)->deletedAt.has_value());
    EXPECT_EQ(stored<db::ProjectTasksTable>(task.id)->title, QStringLiteral("Draft"));
    EXPECT_TRUE(queued().empty());
}

// The two widths sit on either side of the limit: 760 is already wide, 759 is not. A new editor is
// opened for each, so it is the window's width at opening that is tested.
TEST_F(ProjectTaskEditorTest, TheCommentsStandBesideTheFormFrom760PixelsAndBelowItUnder)
{
    putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    const db::ProjectTask task = putTask(QStringLiteral("p"), QStringLiteral("Draft"), 1);
    open();
    for (const auto& [width, wide] : {std::pair{760, true}, std::pair{759, false}}) {
        window.resize(width, 800);
        drainEvents();
        ProjectTaskEditor* editor = edit(task);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->isWide(), wide) << width;
        editor->reject();
        drainEvents();
    }
}

TEST_F(ProjectTaskEditorTest, ABlankTitleSavesNothing)
{
    putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    const db::ProjectTask task = putTask(QStringLiteral("p"), QStringLiteral("Draft"), 1);
    open();
    ProjectTaskEditor* editor = edit(task);
    ASSERT_NE(editor, nullptr);
    // Rules out the other reason for refusing a save, so that the blank title alone explains the
    // result.
    ASSERT_FALSE(editor->isReadOnly());
    editor->titleField()->setText(QStringLiteral("   "));
    // A valid change goes along with the blank title to show that the save is refused as a whole
    // and not merely the title skipped.
    editor->descriptionField()->setPlainText(QStringLiteral("Changed"));
    editor->saveButton()->click();
    drainEvents();
    EXPECT_EQ(openProjectTaskEditor(), editor) << "the editor stays open";
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(stored<db::ProjectTasksTable>(task.id)->title, QStringLiteral("Draft"));
    editor->reject();
}

TEST_F(ProjectTaskEditorTest, AViewerReadsTheTaskAndIsToldItCannotBeChanged)
{
    db::Project project =
        putProject(QStringLiteral("p"), QStringLiteral("Shared"), {}, {}, QStringLiteral("viewer"));
    project.ownerName = QStringLiteral("Olga");
    putRaw<db::ProjectsTable>(project);
    const db::ProjectTask task = putTask(QStringLiteral("p"), QStringLiteral("Theirs"), 1);
    open();
    ProjectTaskEditor* editor = edit(task);
    ASSERT_NE(editor, nullptr);
    // The editor turns read-only only after it has opened and learned the role, so the checks
    // below must wait for it.
    ASSERT_TRUE(waitUntil([&] { return editor->isReadOnly(); }));
    EXPECT_EQ(editor->heading()->text(), l10n().routeTitleTask()) << "not an offer to edit";
    EXPECT_TRUE(editor->viewOnlyNote()->isVisibleTo(editor));
    EXPECT_EQ(editor->viewOnlyNote()->text(),
              l10n().homeSharedBy(QStringLiteral("Olga"), l10n().homeRoleViewer()));
    EXPECT_FALSE(editor->saveButton()->isVisibleTo(editor));
    EXPECT_FALSE(editor->todayButton()->isVisibleTo(editor));
    EXPECT_TRUE(editor->titleField()->isReadOnly());
    // A read-only QLineEdit blocks typing but not setText, so the field does hold a new title
    // here. Calling save() directly also gets round the hidden button, which leaves the refusal to
    // save() itself.
    editor->titleField()->setText(QStringLiteral("Mine now"));
    editor->save();
    drainEvents();
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(stored<db::ProjectTasksTable>(task.id)->title, QStringLiteral("Theirs"));
}

} // namespace
} // namespace tavrik::ui

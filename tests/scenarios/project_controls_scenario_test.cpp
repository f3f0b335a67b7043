/*
 * Starts the application against the fixture's server and checks two things: that controls in the
 * project dialogs can be seen, and that a viewer is told why a click changes nothing. The first
 * test opens dialogs under varying themes, languages and window widths and judges them by rendered
 * pixels and geometry. The second seeds another user's shared project, lets it sync, and clicks
 * tick boxes on two screens. Both sign in and skip the introduction before anything else, and
 * reach widgets by polling, so a lookup may give null and has to be checked.
 */
#include "readable_contrast.h"
#include "scenario_fixture.h"

#include "core/theme/theme_cross_fade.h"
#include "features/home/assigned_to_me_card.h"
#include "features/project_tasks/project_task_rows.h"
#include "features/projects/extended_fab.h"
#include "features/projects/new_project_dialog.h"
#include "features/projects/project_screen.h"
#include "features/projects/projects_screen.h"
#include "features/projects/task_statuses_dialog.h"
#include "features/shared/toast.h"
#include "features/shell/shell_tabs.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>

namespace tavrik::ui {
namespace {

class ProjectControlsScenarioTest : public ScenarioFixture {
protected:
    // Changes theme and language, then removes running cross-fades instead of waiting them out, so
    // pixels sampled later belong to the new theme alone.
    void useLook(domain::ThemeMode mode, const char* language)
    {
        appServices->settings.setThemeMode(mode);
        appServices->settings.setLocale(QString::fromLatin1(language));
        test::drainEvents();
        // Events are drained before this search so that a fade started by the settings change
        // already exists and is found.
        for (QWidget* window : QApplication::topLevelWidgets())
            qDeleteAll(window->findChildren<ThemeCrossFade*>());
        test::drainEvents();
    }
    // Waits for a shown project page that has finished loading. The result of the wait is dropped,
    // so a timeout reaches the caller as null.
    ProjectScreen* projectScreen()
    {
        ProjectScreen* screen = nullptr;
        test::waitUntil([&] {
            return (screen = shownWidget<ProjectScreen>([](ProjectScreen* s) { return !s->isLoading(); })) !=
                   nullptr;
        });
        return screen;
    }
    // The projects screen must be showing already, as its button is used at once. The checks are
    // EXPECTs because an ASSERT cannot return from a function that gives back a value; callers
    // assert on the pointer.
    NewProjectDialog* openNewProject()
    {
        EXPECT_TRUE(click(shownWidget<ProjectsScreen>()->newButton()));
        NewProjectDialog* dialog = nullptr;
        EXPECT_TRUE(
            test::waitUntil([&] { return (dialog = openNewProjectDialog()) && dialog->isVisible(); }));
        return dialog;
    }
    // How much the edge of an empty box stands out from the dialog around it.
    static double edgeContrast(QCheckBox* box)
    {
        QWidget* dialog = box->window();
        const QImage shot = dialog->grab().toImage();
        // The grabbed image is in device pixels while widget positions are logical, so each
        // coordinate is multiplied by this ratio: at 2, a centre at y 50 is read from pixel row
        // 100.
        const qreal scale = shot.devicePixelRatio();
        QStyleOptionButton option;
        option.initFrom(box);
        // Only the style knows where the square sits within the check box, whose rectangle also
        // covers the label. The result is in the box's coordinates and has to be moved into the
        // dialog's to match the picture.
        const QRect indicator = box->style()
                                    ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box)
                                    .translated(box->mapTo(dialog, QPoint()));
        const int y = int(indicator.center().y() * scale);
        // The background is sampled four logical pixels left of the square, so that spot must be
        // plain dialog.
        const QColor ground = shot.pixelColor(int((indicator.left() - 4) * scale), y);
        // Two equal colours have a ratio of 1, so an invisible edge leaves this value as it is.
        double best = 1;
        // One pixel row through the middle crosses the left and right edges, and the strongest
        // pixel counts. With left 20, width 16 and scale 2 it reads columns 40 to 70. The box must
        // be unticked, or its fill or tick could supply the contrast instead of the edge.
        for (int x = int(indicator.left() * scale); x <= int(indicator.right() * scale); ++x)
            best = std::max(best, test::contrastRatio(shot.pixelColor(x, y), ground));
        return best;
    }
    // Whether the control shows whole: inside the dialog and inside the visible part of its column.
    static ::testing::AssertionResult shownWhole(TaskStatusesDialog* dialog, QWidget* control)
    {
        const QRect inDialog(control->mapTo(dialog, QPoint()), control->size());
        QWidget* viewport = dialog->column()->viewport();
        // Controls outside the scrolling column, where there are any, only have to fit in the
        // dialog.
        const bool inColumn = viewport->isAncestorOf(control);
        // Both tests are needed: a control scrolled partly out of the column can still lie within
        // the dialog's rectangle.
        if (dialog->rect().contains(inDialog) &&
            (!inColumn ||
             viewport->rect().contains(QRect(control->mapTo(viewport, QPoint()), control->size()))))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << test::contrast_detail::describe(control).toStdString() << " is cut off";
    }
    // Checks the column's width, the absence of a vertical scroll bar and then each visible
    // control; the text in where tells which pass failed.
    void expectEveryControlShown(TaskStatusesDialog* dialog, const std::string& where)
    {
        EXPECT_EQ(dialog->column()->widget()->width(), 380) << where;
        EXPECT_GE(dialog->column()->viewport()->width(), 380) << where;
        EXPECT_FALSE(dialog->column()->verticalScrollBar()->isVisible()) << where;
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            // The casts accept subclasses too, so check boxes and tool buttons count as buttons.
            // Plain containers are passed over.
            const bool isControl = qobject_cast<QLabel*>(control) || qobject_cast<QLineEdit*>(control) ||
                                   qobject_cast<QAbstractButton*>(control);
            // Qt still reports a widget as visible when it is scrolled out of sight, so this skips
            // hidden controls without excusing clipped ones.
            if (isControl && control->isVisible()) {
                EXPECT_TRUE(shownWhole(dialog, control)) << where;
            }
        }
    }
    ::testing::AssertionResult toldViewOnly(QWidget* anyWidgetOfWindow)
    {
        // The expected words are the English ones, so this helper works only while the interface
        // is in English.
        const AppLocalizationsEn en;
        if (test::waitUntil([&] {
                // Looked up anew at each poll, as there may be no toast yet or one with other
                // words, and either keeps the wait going.
                Toast* toast = Toast::current(anyWidgetOfWindow);
                return toast && toast->text() == en.taskViewOnly();
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no word of why nothing happened";
    }
};

TEST_F(ProjectControlsScenarioTest, TheNewProjectBoxReadsAndTheStatusesDialogShowsEveryControl)
{
    startAsMain();
    root->resize(1280, 900);
    // A failed ASSERT inside a helper returns only from that helper; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    ASSERT_TRUE(chooseTab(tabs::projects));

    for (const domain::ThemeMode mode : {domain::ThemeMode::dark, domain::ThemeMode::light}) {
        useLook(mode, "en");
        NewProjectDialog* dialog = openNewProject();
        ASSERT_NE(dialog, nullptr);
        EXPECT_GE(edgeContrast(dialog->notStartedBox()), 3.0)
            << (mode == domain::ThemeMode::dark ? "dark" : "light");
        ASSERT_TRUE(click(dialog->closeButton()));
        // The closed dialog must be gone before the next pass, or the lookup there could find it
        // again.
        ASSERT_TRUE(test::waitUntil([] { return openNewProjectDialog() == nullptr; }));
    }

    NewProjectDialog* create = openNewProject();
    ASSERT_NE(create, nullptr);
    QTest::keyClicks(create->nameField(), QStringLiteral("Launch"));
    ASSERT_TRUE(click(create->createButton()));
    ProjectScreen* screen = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (screen = projectScreen()) && screen->project() && screen->project()->name == u"Launch";
    }));
    const QString projectId = screen->projectId();

    for (const char* language : {"en", "ar"}) {
        useLook(domain::ThemeMode::light, language);
        // Four passes in all: each language at a narrow and a wide window. Arabic lays the dialog
        // out from right to left, so clipping can turn up on the other side.
        for (const int width : {700, 1280}) {
            root->resize(width, 900);
            router().push(QStringLiteral("/project/") + projectId);
            // The page is fetched again after each push, so no pointer from an earlier pass is
            // used.
            ASSERT_TRUE(test::waitUntil([&] {
                return (screen = projectScreen()) && screen->projectId() == projectId && screen->isVisible();
            }));
            screen->runMenu(QStringLiteral("statuses"));
            TaskStatusesDialog* dialog = nullptr;
            ASSERT_TRUE(
                test::waitUntil([&] { return (dialog = openTaskStatusesDialog()) && dialog->isVisible(); }));
            test::drainEvents();
            const std::string where = std::to_string(width) + " px, " + language;
            expectEveryControlShown(dialog, where + ", simple tick boxes");
            ASSERT_TRUE(click(dialog->addButton()));
            // The dialog opened with simple tick boxes; adding a state turns it into three name
            // fields, a taller column that must still fit without scrolling.
            ASSERT_EQ(dialog->nameFields().size(), 3);
            test::drainEvents();
            expectEveryControlShown(dialog, where + ", three states");
            // Cancelled, not saved: a stored third state would make the next pass open without the
            // simple tick boxes it checks first.
            ASSERT_TRUE(click(dialog->cancelButton()));
            ASSERT_TRUE(test::waitUntil([] { return openTaskStatusesDialog() == nullptr; }));
        }
    }
    useLook(domain::ThemeMode::light, "en");
}

TEST_F(ProjectControlsScenarioTest, AViewerWhoClicksATickBoxIsToldWhyNothingChanges)
{
    const qint64 olga = server.createUser("olga@example.org", "Olga");
    startAsMain();
    root->resize(1100, 800);
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    // The id is known only after signing in, and both the assignment and the share below need it.
    const std::optional<QString> me = stored("my_user_id");
    ASSERT_TRUE(me);

    const QString projectId = QStringLiteral("olga-project");
    const QString taskId = QStringLiteral("olga-task");
    server.seedRow(olga, "project",
                   {{"id", projectId.toStdString()},
                    {"name", "Launch"},
                    {"start_date", "2026-03-01"},
                    {"status", "ongoing"},
                    {"color", "#3563e9"},
                    {"space", "work"}});
    // The assignees are text holding a JSON array, so a user with id 7 is written as [7].
    server.seedRow(olga, "projecttask",
                   {{"id", taskId.toStdString()},
                    {"project", projectId.toStdString()},
                    {"title", "Print flyers"},
                    {"assignee_ids", "[" + me->toStdString() + "]"}});
    server.shareWith("project", projectId.toStdString(), me->toLongLong(), "viewer");
    // Waits for the role and the task together, since the screens need both.
    ASSERT_TRUE(syncUntil([&] {
        const auto project = storedRow<db::ProjectsTable>(projectId);
        return project && project->sharedRole == u"viewer" && storedRow<db::ProjectTasksTable>(taskId);
    }));

    // On the home screen's card the box is greyed out, and a click on it says why.
    AssignedToMeCard* card = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (card = shownWidget<AssignedToMeCard>()) && card->rows().size() == 1; }));
    test::drainEvents();
    ASSERT_EQ(card->rows().size(), 1);
    QWidget* row = card->rows().front();
    auto* box = row->findChild<QCheckBox*>(QStringLiteral("completeAssigned"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEnabled());
    // A disabled widget does not handle mouse clicks itself, so the click is aimed at the row, at
    // the box's centre. The position is relative to the box's parent, which therefore has to be
    // the row.
    ASSERT_TRUE(click(row, box->geometry().center()));
    ASSERT_TRUE(toldViewOnly(card));
    // Without this the same words, still on screen, could satisfy the check after the second
    // click.
    Toast::current(card)->dismiss();

    // So does the tick box of the task's row on the project page.
    router().push(QStringLiteral("/project/") + projectId);
    ProjectScreen* screen = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (screen = projectScreen()) && screen->taskRows()->rowsModel()->rowCount() == 1; }));
    ProjectTaskRowsView* rows = screen->taskRows();
    // This tick is an area within the rows view and not a widget of its own, so the click must
    // wait until the row is laid out inside the viewport.
    ASSERT_TRUE(test::waitUntil([&] {
        return rows->viewport()->isVisible() && !rows->viewport()->size().isEmpty() &&
               rows->viewport()->rect().contains(rows->partsOf(0).tick);
    }));
    ASSERT_TRUE(click(rows->viewport(), rows->partsOf(0).tick.center()));
    EXPECT_TRUE(toldViewOnly(screen));

    test::drainEvents();
    // Neither click may leave a change waiting to be sent or a completion date in the local row.
    EXPECT_TRUE(pending().empty());
    EXPECT_FALSE(storedRow<db::ProjectTasksTable>(taskId)->doneDate);
}

} // namespace
} // namespace tavrik::ui

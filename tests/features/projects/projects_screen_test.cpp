#include "projects_fixture.h"

#include "features/projects/new_project_dialog.h"
#include "features/projects/project_cards.h"
#include "features/projects/projects_controller.h"
#include "features/projects/projects_screen.h"
#include "features/shared/empty_state.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

class ProjectsScreenTest : public test::ProjectsFixture {
protected:
    void open()
    {
        screen = new ProjectsScreen(providers(), true, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.resize(800, 700);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return !providers().projectsProvider.value().loading; }));
        drainEvents();
    }
    QStringList shownOrder()
    {
        QStringList names;
        for (const db::Project& p : screen->controller().shown())
            names << p.name + (p.pinned.value_or(false) ? QStringLiteral("*") : QString());
        return names;
    }

    QWidget window;
    ProjectsScreen* screen = nullptr;
};

TEST_F(ProjectsScreenTest, DroppingBelowAPinnedProjectPinsItAndRenumbersAll)
{
    putProject(QStringLiteral("p1"), QStringLiteral("P1"), true, 1);
    putProject(QStringLiteral("u1"), QStringLiteral("U1"), false, 2);
    putProject(QStringLiteral("u2"), QStringLiteral("U2"), false, 3);
    open();
    ASSERT_EQ(shownOrder(), (QStringList{"P1*", "U1", "U2"}));
    screen->cards()->dropRow(2, 1);
    ASSERT_TRUE(waitUntil([&] { return shownOrder() == QStringList({"P1*", "U2*", "U1"}); }));
    EXPECT_EQ(stored<db::ProjectsTable>(QStringLiteral("u2"))->position, 2);
    EXPECT_EQ(stored<db::ProjectsTable>(QStringLiteral("u1"))->position, 3);
    EXPECT_EQ(stored<db::ProjectsTable>(QStringLiteral("p1"))->position, 1);
}

TEST_F(ProjectsScreenTest, ASharedProjectDraggedKeepsItsPlace)
{
    putProject(QStringLiteral("a"), QStringLiteral("A"), false, 1);
    putProject(QStringLiteral("s"), QStringLiteral("S"), false, 2, QStringLiteral("editor"));
    open();
    screen->cards()->dropRow(1, 0);
    drainEvents();
    ASSERT_TRUE(waitUntil([&] { return stored<db::ProjectsTable>(QStringLiteral("a"))->position == 2; }));
    EXPECT_EQ(stored<db::ProjectsTable>(QStringLiteral("s"))->position, 2);
}

TEST_F(ProjectsScreenTest, SearchNarrowsTheCardsAndTurnsDraggingOff)
{
    putProject(QStringLiteral("a"), QStringLiteral("Apollo"), false, 1);
    db::Project zephyr = putProject(QStringLiteral("z"), QStringLiteral("Zephyr"), false, 2);
    zephyr.description = QStringLiteral("the rocket");
    putRaw<db::ProjectsTable>(zephyr);
    open();
    ASSERT_TRUE(waitUntil([&] { return shownOrder().size() == 2; }));
    screen->setSearchOpen(true);
    screen->searchField()->setText(QStringLiteral("ROCK"));
    EXPECT_EQ(shownOrder(), (QStringList{"Zephyr"}));
    EXPECT_FALSE(screen->controller().canReorder());
    screen->cards()->dropRow(0, 1);
    screen->searchField()->setText(QStringLiteral("nothing"));
    EXPECT_TRUE(screen->noMatchLabel()->isVisible());
    screen->setSearchOpen(false);
    EXPECT_EQ(shownOrder().size(), 2);
    EXPECT_TRUE(screen->controller().canReorder());
    EXPECT_TRUE(queued().empty());
}

TEST_F(ProjectsScreenTest, WithoutProjectsTheEmptyStateShows)
{
    open();
    EXPECT_TRUE(screen->emptyState()->isVisible());
    EXPECT_EQ(screen->emptyState()->messageLabel()->text(),
              providers().localizationProvider.read().l10n().projectsEmpty());
}

TEST_F(ProjectsScreenTest, ThePinMenuFlipsThePinAndKeepsThePosition)
{
    putProject(QStringLiteral("a"), QStringLiteral("A"), false, 1);
    putProject(QStringLiteral("b"), QStringLiteral("B"), false, 2);
    open();
    screen->controller().togglePin(screen->controller().shown().at(1));
    ASSERT_TRUE(waitUntil([&] { return shownOrder() == QStringList({"B*", "A"}); }));
    EXPECT_EQ(stored<db::ProjectsTable>(QStringLiteral("b"))->position, 2);
}

TEST_F(ProjectsScreenTest, CreateWritesTheProjectAndBlankNamesNothing)
{
    open();
    createProjectDialog(screen, providers());
    NewProjectDialog* dialog = openNewProjectDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText(QStringLiteral("   "));
    dialog->createButton()->click();
    drainEvents();
    EXPECT_TRUE(screen->controller().all().empty());

    createProjectDialog(screen, providers());
    dialog = openNewProjectDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->deadlineLabel()->text(),
              providers().localizationProvider.read().l10n().newProjectNoDeadline());
    dialog->nameField()->setText(QStringLiteral("  Launch "));
    dialog->descriptionField()->setPlainText(QStringLiteral(" Go to space "));
    dialog->notStartedBox()->setChecked(true);
    dialog->createButton()->click();
    ASSERT_TRUE(waitUntil([&] { return screen->controller().all().size() == 1; }));
    const db::Project created = screen->controller().all().front();
    EXPECT_EQ(created.name, QStringLiteral("Launch"));
    EXPECT_EQ(created.description, QStringLiteral("Go to space"));
    EXPECT_EQ(created.status, QStringLiteral("not_started"));
    EXPECT_FALSE(created.deadline.has_value());
}

TEST_F(ProjectsScreenTest, ThePickerOffersFourteenDaysAheadWithinFiveYears)
{
    open();
    createProjectDialog(screen, providers());
    NewProjectDialog* dialog = openNewProjectDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->close();
    std::optional<std::tuple<QDate, QDate, QDate>> asked;
    NewProjectDialog own(
        providers().localizationProvider.read().l10n(), QStringLiteral("en"), QDate(2026, 12, 14),
        [&](const QDate& initial, const QDate& first, const QDate& last) {
            asked = std::tuple(initial, first, last);
            return QtFuture::makeReadyFuture(std::optional(QDate(2027, 1, 5)));
        },
        nullptr);
    own.pickButton()->click();
    drainEvents();
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked, std::tuple(QDate(2026, 12, 28), QDate(2026, 12, 14), QDate(2031, 12, 13)));
    EXPECT_EQ(own.deadline(), QDate(2027, 1, 5));
    EXPECT_EQ(own.deadlineLabel()->text(), QStringLiteral("Deadline Jan 5, 2027"));
}

} // namespace
} // namespace tavrik::ui

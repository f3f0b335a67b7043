/*
 * Drives the projects screen, its cards, the pin menu and the new project dialog in a shown window
 * over a store filled beforehand. The tests put their projects first, then call open(), which
 * waits until the list has loaded, and then act through cards, keys or the controller. Results are
 * read from the order the controller shows and from the stored rows. Changes land asynchronously,
 * so the tests wait for the expected state before they look at details.
 */
#include "projects_fixture.h"

#include "features/projects/new_project_dialog.h"
#include "features/projects/project_cards.h"
#include "features/projects/projects_controller.h"
#include "features/projects/projects_screen.h"
#include "features/shared/empty_state.h"
#include "features/sharing/shared_chip.h"
#include "features/shared/entry_menu.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

class ProjectsScreenTest : public test::ProjectsFixture {
protected:
    // To be called once per test, after the rows are put, since it sets the window's layout. The
    // window owns the screen. Waiting for the load to end keeps a test from taking a list that is
    // still empty for the result.
    void open()
    {
        screen = new ProjectsScreen(appServices(), true, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.resize(800, 700);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return !appServices().projectsProvider.value().loading; }));
        drainEvents();
    }
    // Reads the controller's order and not the painted cards; a star marks a pinned project, and
    // an unset pin counts as unpinned.
    QStringList shownOrder()
    {
        QStringList names;
        for (const db::Project& p : screen->controller().shown())
            names << p.name + (p.pinned.value_or(false) ? QStringLiteral("*") : QString());
        return names;
    }

    // Members of this class are destroyed before those of the base, so the window and the screen
    // in it go while the providers they use still exist.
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
    // Moves row 2 into the gap before row 1, which is right under the pinned P1.
    screen->cards()->dropRow(2, 1);
    ASSERT_TRUE(waitUntil([&] { return shownOrder() == QStringList({"P1*", "U2*", "U1"}); }));
    // Positions follow the new order from 1 upwards: P1 keeps 1, U2 goes from 3 to 2 and U1 from 2
    // to 3.
    EXPECT_EQ(stored<db::ProjectsTable>(QStringLiteral("u2"))->position, 2);
    EXPECT_EQ(stored<db::ProjectsTable>(QStringLiteral("u1"))->position, 3);
    EXPECT_EQ(stored<db::ProjectsTable>(QStringLiteral("p1"))->position, 1);
}

TEST_F(ProjectsScreenTest, ASharedProjectDraggedKeepsItsPlace)
{
    putProject(QStringLiteral("a"), QStringLiteral("A"), false, 1);
    putProject(QStringLiteral("s"), QStringLiteral("S"), false, 2, QStringLiteral("editor"));
    open();
    // Tries to put the shared S above A.
    screen->cards()->dropRow(1, 0);
    drainEvents();
    // A moving from 1 to 2 shows that the drop was carried out. S keeps its stored 2, where a
    // renumbering that included shared projects would have given it 1.
    ASSERT_TRUE(waitUntil([&] { return stored<db::ProjectsTable>(QStringLiteral("a"))->position == 2; }));
    EXPECT_EQ(stored<db::ProjectsTable>(QStringLiteral("s"))->position, 2);
}

TEST_F(ProjectsScreenTest, ASharedCardCarriesTheChipWithinItsTextColumn)
{
    // At 359 characters the owner's name cannot fit on a card, so the chip has to shorten it.
    const QString longName = QStringLiteral("Bartholomew ").repeated(30).trimmed();
    putProject(QStringLiteral("own"), QStringLiteral("Own"), false, 1);
    db::Project theirs =
        putProject(QStringLiteral("theirs"), QStringLiteral("Theirs"), false, 2, QStringLiteral("viewer"));
    // putProject() takes no owner name, so the returned record is completed and put again under
    // the same id.
    theirs.ownerName = longName;
    putRaw<db::ProjectsTable>(theirs);
    open();
    ASSERT_TRUE(waitUntil([&] { return screen->controller().shown().size() == 2u; }));
    const ProjectCardParts own = screen->cards()->partsOf(0);
    const ProjectCardParts shared = screen->cards()->partsOf(1);
    EXPECT_TRUE(own.sharedChip.isEmpty());
    ASSERT_FALSE(shared.sharedChip.isEmpty());
    EXPECT_TRUE(shared.card.contains(shared.sharedChip));
    EXPECT_LE(shared.sharedChip.width(), shared.text.width());
    EXPECT_GT(shared.card.height(), own.card.height()) << "the chip has a line of its own";
    const AppLocalizations& l10n = appServices().localizationProvider.read().l10n();
    // Works out the text for the width the chip really got. It must still end with the role while
    // being shorter than the full wording, so the owner's name is the part that gives way.
    const QString shown = SharedChip::textWithin(screen->cards()->font(), l10n, longName,
                                                 QStringLiteral("viewer"), shared.sharedChip.width());
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" · ") + l10n.homeRoleViewer())) << shown.toStdString();
    EXPECT_LT(shown.size(), l10n.homeSharedBy(longName, l10n.homeRoleViewer()).size());
}

TEST_F(ProjectsScreenTest, KeysMoveAndOpenTheCurrentCard)
{
    putProject(QStringLiteral("p1"), QStringLiteral("P1"), true, 1);
    putProject(QStringLiteral("u1"), QStringLiteral("U1"), false, 2);
    putProject(QStringLiteral("u2"), QStringLiteral("U2"), false, 3);
    open();
    QStringList opened;
    QObject::connect(screen->cards(), &ProjectCardsView::openRequested, screen,
                     [&](const QString& id) { opened << id; });
    ProjectCardsView* cards = screen->cards();
    EXPECT_EQ(cards->focusPolicy(), Qt::StrongFocus);
    // The keys below are meant for the card list, so the window is made active first and the list
    // then takes the focus.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    cards->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cards, Qt::Key_End);
    ASSERT_EQ(cards->currentIndex().row(), 2);

    // Moved up below the pinned one it takes its pin, as a drop there does; the card stays current.
    QTest::keyClick(cards, Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shownOrder() == QStringList({"P1*", "U2*", "U1"}); }));
    EXPECT_EQ(cards->currentIndex().row(), 1);
    // Moving down again puts U2 under the unpinned U1, so it loses the pin it had just gained.
    QTest::keyClick(cards, Qt::Key_Down, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shownOrder() == QStringList({"P1*", "U1", "U2"}); }));
    EXPECT_EQ(cards->currentIndex().row(), 2);
    QTest::keyClick(cards, Qt::Key_Down, Qt::ControlModifier);
    drainEvents();
    EXPECT_EQ(shownOrder(), (QStringList{"P1*", "U1", "U2"})) << "the last card stays last";

    // Return opens the current U2. Up without Ctrl moves just the current card, to U1, and Space
    // opens that one; the order stays as it was.
    QTest::keyClick(cards, Qt::Key_Return);
    QTest::keyClick(cards, Qt::Key_Up);
    QTest::keyClick(cards, Qt::Key_Space);
    EXPECT_EQ(opened, (QStringList{"u2", "u1"}));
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
    // Matches Zephyr through its description "the rocket", whatever the case.
    screen->searchField()->setText(QStringLiteral("ROCK"));
    EXPECT_EQ(shownOrder(), (QStringList{"Zephyr"}));
    EXPECT_FALSE(screen->controller().canReorder());
    // Row numbers in a narrowed list do not stand for places in the full one, so this drop must be
    // ignored. The empty queue at the end of the test confirms that it wrote nothing.
    screen->cards()->dropRow(0, 1);
    screen->searchField()->setText(QStringLiteral("nothing"));
    EXPECT_TRUE(screen->noMatchLabel()->isVisible());
    // Closing the search also lifts the filter: "nothing" was still typed, yet both projects are
    // back and can be dragged again.
    screen->setSearchOpen(false);
    EXPECT_EQ(shownOrder().size(), 2);
    EXPECT_TRUE(screen->controller().canReorder());
    EXPECT_TRUE(queued().empty());
}

TEST_F(ProjectsScreenTest, WithoutProjectsTheEmptyStateShows)
{
    open();
    // open() has waited for the load to end, so this is the state of a store without projects and
    // not of a list still on its way.
    EXPECT_TRUE(screen->emptyState()->isVisible());
    EXPECT_EQ(screen->emptyState()->messageLabel()->text(),
              appServices().localizationProvider.read().l10n().projectsEmpty());
}

TEST_F(ProjectsScreenTest, ThePinMenuFlipsThePinAndKeepsThePosition)
{
    putProject(QStringLiteral("a"), QStringLiteral("A"), false, 1);
    putProject(QStringLiteral("b"), QStringLiteral("B"), false, 2);
    open();
    // Row 1 is B. Once pinned it comes before A although its position 2 is the higher one, because
    // the pin outranks the position; that is why the position can stay.
    screen->controller().togglePin(screen->controller().shown().at(1));
    ASSERT_TRUE(waitUntil([&] { return shownOrder() == QStringList({"B*", "A"}); }));
    EXPECT_EQ(stored<db::ProjectsTable>(QStringLiteral("b"))->position, 2);
}

// The menu key opens the current card's pin menu; it looks as the pages' menus do and opens over the
// list, not over the pane beside it.
TEST_F(ProjectsScreenTest, ThePinMenuOpensByKeyOverTheListWithTheMenusLook)
{
    putProject(QStringLiteral("a"), QStringLiteral("A"), false, 1);
    open();
    ProjectCardsView* cards = screen->cards();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    cards->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(cards->currentIndex().row(), 0);
    // A context menu event with the keyboard as its reason, as the menu key would cause.
    // sendEvent() returns after the handler has run, so the menu can be looked up right away.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), cards->mapToGlobal(QPoint()));
    QApplication::sendEvent(cards, &key);
    auto* menu = screen->findChild<QMenu*>(QStringLiteral("projectPinMenu"));
    ASSERT_TRUE(menu && menu->isVisible());
    // Made just to compare its style sheet; it has no parent, so the unique_ptr deletes it.
    const std::unique_ptr<QMenu> pageMenu(makeEntryMenu(nullptr, QStringLiteral("pageMenu")));
    EXPECT_EQ(menu->styleSheet(), pageMenu->styleSheet());
    // A menu is a window of its own with a geometry in screen coordinates, so the list's rectangle
    // is mapped to the screen before the two are compared.
    const QRect list(cards->mapToGlobal(QPoint()), cards->size());
    EXPECT_LE(menu->geometry().right(), list.right());
    EXPECT_GE(menu->geometry().left(), list.left());
    menu->close();
}

TEST_F(ProjectsScreenTest, CreateWritesTheProjectAndBlankNamesNothing)
{
    open();
    createProjectDialog(screen, appServices());
    NewProjectDialog* dialog = openNewProjectDialog();
    ASSERT_NE(dialog, nullptr);
    // Blanks alone make no name, so the click must leave the list of projects empty.
    dialog->nameField()->setText(QStringLiteral("   "));
    dialog->createButton()->click();
    drainEvents();
    EXPECT_TRUE(screen->controller().all().empty());

    createProjectDialog(screen, appServices());
    // Looked up anew, since the pointer from the blank attempt need not refer to the dialog now
    // open.
    dialog = openNewProjectDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->deadlineLabel()->text(),
              appServices().localizationProvider.read().l10n().newProjectNoDeadline());
    dialog->nameField()->setText(QStringLiteral("  Launch "));
    dialog->descriptionField()->setPlainText(QStringLiteral(" Go to space "));
    dialog->notStartedBox()->setChecked(true);
    dialog->createButton()->click();
    // Exactly one project also means that the blank attempt has not come in late.
    ASSERT_TRUE(waitUntil([&] { return screen->controller().all().size() == 1; }));
    const db::Project created = screen->controller().all().front();
    // Name and description are both stored without their outer blanks, and the ticked box turns
    // into the status checked below.
    EXPECT_EQ(created.name, QStringLiteral("Launch"));
    EXPECT_EQ(created.description, QStringLiteral("Go to space"));
    EXPECT_EQ(created.status, QStringLiteral("not_started"));
    EXPECT_FALSE(created.deadline.has_value());
}

TEST_F(ProjectsScreenTest, ThePickerOffersFourteenDaysAheadWithinFiveYears)
{
    open();
    createProjectDialog(screen, appServices());
    NewProjectDialog* dialog = openNewProjectDialog();
    ASSERT_NE(dialog, nullptr);
    // This dialog shows that the screen can open one; the date checks use a dialog built by the
    // test, with a fixed today and a picker of its own.
    dialog->close();
    std::optional<std::tuple<QDate, QDate, QDate>> asked;
    // Stands in for the calendar: it notes the three dates it is offered and answers at once with
    // 5 January 2027.
    NewProjectDialog own(
        appServices().localizationProvider.read().l10n(), QStringLiteral("en"), QDate(2026, 12, 14),
        [&](const QDate& initial, const QDate& first, const QDate& last) {
            asked = std::tuple(initial, first, last);
            return QtFuture::makeReadyFuture(std::optional(QDate(2027, 1, 5)));
        },
        nullptr);
    own.pickButton()->click();
    // The picker's answer comes through a future, so pending events are handled before the chosen
    // date is read.
    drainEvents();
    ASSERT_TRUE(asked);
    // 14 December plus 14 days is the 28th, and no day before today is offered. The last day is 5
    // * 365 = 1825 days ahead; as 2028 has a leap day, that falls on 13 and not 14 December 2031.
    EXPECT_EQ(*asked, std::tuple(QDate(2026, 12, 28), QDate(2026, 12, 14), QDate(2031, 12, 13)));
    EXPECT_EQ(own.deadline(), QDate(2027, 1, 5));
    EXPECT_EQ(own.deadlineLabel()->text(), QStringLiteral("Deadline Jan 5, 2027"));
}

} // namespace
} // namespace tavrik::ui

/*
 * Checks the list page from its widgets down to the stored rows: adding, renaming, archiving,
 * merging, exporting, sharing and sorting. Two tests call the menu and height functions directly;
 * the rest build a page, mostly through the fixture's router, and act by clicks, keys or choose().
 * Writes and the page's updates arrive through the event loop, so a change is awaited with
 * waitUntil. Where nothing should happen there is no condition to wait for, so pending events are
 * drained before the check. Tests that close the page look at the path, the database and the toast
 * afterwards, not at the page.
 */
#include "list_screen_fixture.h"

#include "core/direction/text_direction.h"
#include "features/lists/list_menu_entries.h"
#include "features/shared/color_picker.h"
#include "features/shared/empty_state.h"
#include "features/shared/prompt_text.h"
#include "features/shared/refresh_button.h"
#include "features/sharing/activity_sheet.h"
#include "features/sharing/public_link_dialog.h"
#include "features/sharing/share_dialog.h"
#include "features/sharing/shared_chip.h"
#include "features/tasks/inline_add_task.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"
#include "l10n/gen/app_localizations.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

// Takes ownership of the menu: the texts are copied out first, because deleting the menu may
// delete its actions too.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    delete menu;
    return texts;
}

// Entries are compared as whole ordered lists, so an entry that is added, lost or moved fails the
// test as well.
TEST(ListMenuEntriesTest, ByRoleSpaceArchiveAndProject)
{
    const auto l10n = lookupAppLocalizations(QStringLiteral("en"));
    const auto values = [&](const db::TaskList& list) {
        QStringList shown;
        for (const ListMenuEntry& entry : listMenuEntries(list, *l10n))
            shown << entry.value;
        return shown;
    };
    // A list without a role is the user's own and gets the same entries as one with the role
    // "owner".
    db::TaskList own;
    const QStringList everything{"share", "activity", "publiclink", "copyid", "space",   "rename",
                                 "color", "archive",  "export",     "merge",  "project", "delete"};
    EXPECT_EQ(values(own), everything);
    own.sharedRole = QStringLiteral("owner");
    EXPECT_EQ(values(own), everything);
    db::TaskList editor;
    editor.sharedRole = QStringLiteral("editor");
    // An editor loses just the first entry, "share"; mid(1) keeps "activity" through "delete" in
    // the same order.
    EXPECT_EQ(values(editor), everything.mid(1));
    db::TaskList viewer;
    viewer.sharedRole = QStringLiteral("viewer");
    EXPECT_EQ(values(viewer), (QStringList{"activity", "publiclink", "copyid", "export"}));

    // Returns an empty string when no entry has the value, so a missing entry fails the text
    // comparison instead of passing unnoticed.
    const auto textOf = [&](const db::TaskList& list, const QString& value) {
        for (const ListMenuEntry& entry : listMenuEntries(list, *l10n))
            if (entry.value == value)
                return entry.text;
        return QString();
    };
    // The texts name what a tap will do, not the present state: a list with the default space
    // offers Personal, and one already in "personal" offers Work.
    db::TaskList changed;
    EXPECT_EQ(textOf(changed, "space"), u"Move to Personal");
    EXPECT_EQ(textOf(changed, "archive"), u"Archive list");
    EXPECT_EQ(textOf(changed, "project"), u"Link to project…");
    changed.space = QStringLiteral("personal");
    changed.archived = true;
    changed.projectId = QStringLiteral("p1");
    EXPECT_EQ(textOf(changed, "space"), u"Move to Work");
    EXPECT_EQ(textOf(changed, "archive"), u"Restore from archive");
    EXPECT_EQ(textOf(changed, "project"), u"Change project…");
}

// With an add row, 136 is taken off the height: 400 gives 264, while 200 would give 64 and is
// raised to 120. Without one the height is kept, so 200 stays 200, and 100 is still raised to 120.
TEST(ListScreenControllerTest, EmptyBoxKeepsAtLeast120)
{
    EXPECT_EQ(ListScreenController::emptyBoxHeight(200, true), 120);
    EXPECT_EQ(ListScreenController::emptyBoxHeight(400, true), 264);
    EXPECT_EQ(ListScreenController::emptyBoxHeight(200, false), 200);
    EXPECT_EQ(ListScreenController::emptyBoxHeight(100, false), 120);
}

class ListScreenTest : public test::ListScreenFixture {};

TEST_F(ListScreenTest, ShowsTheListAndAddsUndatedTasks)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    ListScreen* screen = openList(list.id);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->titleLabel()->text(), u"Errands");
    EXPECT_EQ(screen->emptyState()->messageLabel()->text(),
              u"No tasks yet.\nAdd one with + below, or move tasks here.");
    ASSERT_TRUE(screen->addRow());
    // The mapped point is the first y below the message. Taking one off lets the row touch it: if
    // the message ends at 300, a row at 300 passes since 300 > 299, and one at 299 fails.
    EXPECT_GT(screen->addRow()->mapTo(screen, QPoint(0, 0)).y(),
              screen->emptyState()->mapTo(screen, QPoint(0, screen->emptyState()->height())).y() - 1)
        << "the row with the + stands below the message that points to it";
    EXPECT_TRUE(screen->stickyButton()->isHidden()) << "no desktop integration in this window";

    // The floating button only moves the focus to the add row.
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    ASSERT_TRUE(screen->addRow());
    EXPECT_TRUE(screen->addRow()->field()->hasFocus());
    QTest::keyClicks(screen->addRow()->field(), QStringLiteral("Milk"));
    QTest::keyClick(screen->addRow()->field(), Qt::Key_Return);
    // The stored title is awaited before front() is read below, which needs at least one task.
    ASSERT_TRUE(waitUntil([&] { return titlesIn(list.id) == QStringList{"Milk"}; }));
    EXPECT_EQ(stored(list.id).front().scheduledDate, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return screen->taskList()->isVisible(); }));
    EXPECT_TRUE(screen->addRow()->field()->hasFocus()) << "the next title can be typed at once";

    // Typed without another click on the button, so this works only if the field kept its focus
    // while the list took the place of the empty state.
    QTest::keyClicks(screen->addRow()->field(), QStringLiteral("Bread"));
    QTest::keyClick(screen->addRow()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return titlesIn(list.id) == QStringList{"Milk", "Bread"}; }));
}

// The add row has to carry its text and focus through both swaps: empty state to list when a task
// arrives, and back again when that task goes.
TEST_F(ListScreenTest, HalfTypedTitleStaysWhenTheEmptyStateAndTheListSwapAndEnterOnlyAdds)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    ListScreen* screen = openList(list.id);
    ASSERT_TRUE(screen);
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    QTest::keyClicks(screen->addRow()->field(), QStringLiteral("Buy"));

    // Stored through the repository and not the add row, as a change from elsewhere would be,
    // while "Buy" is still unfinished.
    const db::Task other = makeTask(list.id, QStringLiteral("From the phone"));
    ASSERT_TRUE(waitUntil([&] { return screen->taskList()->isVisible(); }));
    EXPECT_EQ(screen->addRow()->field()->text(), u"Buy");
    EXPECT_TRUE(screen->addRow()->field()->hasFocus());
    // Continues where the typing stopped. Had the swap selected the text or moved the cursor to
    // the start, the result would not read "Buy milk".
    QTest::keyClicks(screen->addRow()->field(), QStringLiteral(" milk"));

    // This was the list's one task, so deleting it brings the empty state back.
    await(repository().deleteTask(other));
    ASSERT_TRUE(waitUntil([&] { return !screen->taskList()->isVisible(); }));
    EXPECT_EQ(screen->addRow()->field()->text(), u"Buy milk");
    EXPECT_TRUE(screen->addRow()->field()->hasFocus());

    // Enter adds the title; the list's current row, behind the add row, is not opened.
    QTest::keyClick(screen->addRow()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return titlesIn(list.id) == QStringList{"Buy milk"}; }));
    ASSERT_TRUE(waitUntil([&] { return screen->taskList()->isVisible(); }));
    TaskRowsView* rows = screen->taskList()->rows();
    // Gives the list a current row, so that an Enter which leaked through from the field would
    // have something to open.
    rows->setCurrentIndex(rows->model()->index(0, 0));
    QTest::keyClicks(screen->addRow()->field(), QStringLiteral("Bread"));
    QTest::keyClick(screen->addRow()->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return titlesIn(list.id).size() == 2; }));
    // Lets a late editor call reach the log before the log is checked for having none.
    drainEvents();
    EXPECT_TRUE(log.calls.filter(QStringLiteral("editor")).isEmpty()) << log.calls.join(u',').toStdString();
    EXPECT_TRUE(screen->addRow()->field()->text().isEmpty());
}

// Covers both ways to have no list: an id that was never stored, and a list deleted while its page
// is open. The second waits for the list to show first, otherwise the final check would pass
// before anything had loaded.
TEST_F(ListScreenTest, AListThatIsNotThereShowsOnlyProgress)
{
    const db::TaskList list = makeList(QStringLiteral("Gone soon"));
    ListScreen missing(appServices(), log.hooks(), QStringLiteral("no-such-list"), false);
    drainEvents();
    EXPECT_FALSE(missing.showsList());

    ListScreen screen(appServices(), log.hooks(), list.id, true);
    ASSERT_TRUE(waitUntil([&] { return screen.showsList(); }));
    await(repository().deleteList(list.id));
    EXPECT_TRUE(waitUntil([&] { return !screen.showsList(); }));
}

// The last constructor argument decides the form: true builds a pane with a close button and no
// back button, false a page with a back arrow.
TEST_F(ListScreenTest, InAPaneTheCloseButtonEndsTheTitleBarAndAPushedPageLeadsWithItsBackArrow)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        ListScreen pane(appServices(), log.hooks(), list.id, true);
        pane.setLayoutDirection(direction);
        pane.resize(600, 400);
        pane.show();
        ASSERT_TRUE(waitUntil([&] { return pane.showsList(); }));
        auto* close = pane.findChild<QToolButton*>(QStringLiteral("paneClose"));
        ASSERT_TRUE(close);
        // Mapped positions count from the left edge in both directions; they are not mirrored. The
        // close button at the end of the bar therefore has the larger x in left-to-right and the
        // smaller x in right-to-left.
        const QPoint closeAt = close->mapTo(&pane, QPoint());
        const QPoint menuAt = pane.menuButton()->mapTo(&pane, QPoint());
        EXPECT_TRUE(rtl ? closeAt.x() < menuAt.x() : closeAt.x() > menuAt.x()) << rtl;
        EXPECT_EQ(pane.findChild<QToolButton*>(QStringLiteral("backButton")), nullptr);

        ListScreen pushed(appServices(), log.hooks(), list.id, false);
        pushed.setLayoutDirection(direction);
        pushed.resize(600, 400);
        pushed.show();
        ASSERT_TRUE(waitUntil([&] { return pushed.showsList(); }));
        auto* back = pushed.findChild<QToolButton*>(QStringLiteral("backButton"));
        ASSERT_TRUE(back);
        const QPoint backAt = back->mapTo(&pushed, QPoint());
        const QPoint titleAt = pushed.titleLabel()->mapTo(&pushed, QPoint());
        EXPECT_TRUE(rtl ? backAt.x() > titleAt.x() : backAt.x() < titleAt.x()) << rtl;
    }
}

// The refresh button works like its neighbours in the title bar, so it must not look switched off beside
// them: the same ink, and no grey square of its own.
TEST_F(ListScreenTest, TheRefreshButtonIsDrawnAsItsNeighboursAre)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    ListScreen* screen = openList(list.id);
    ASSERT_NE(screen, nullptr);
    QAbstractButton* refresh = screen->refreshButton()->button();
    QToolButton* sort = screen->sortButton();
    ASSERT_TRUE(refresh->isVisible() && refresh->isEnabled());
    // Returns the lowest lightness of any pixel, from 0 for black to 255 for white. The two icons
    // have different shapes, so their darkest ink is compared and not their pictures.
    const auto darkest = [](QWidget* button) {
        const QImage look = button->grab().toImage();
        int least = 255;
        for (int y = 0; y < look.height(); ++y)
            for (int x = 0; x < look.width(); ++x)
                least = std::min(least, look.pixelColor(x, y).lightness());
        return least;
    };
    EXPECT_NEAR(darkest(refresh), darkest(sort), 12);
    // Samples the middle of the button one pixel below its top edge, to read the background
    // instead of the icon. A square drawn behind the refresh icon would differ here.
    const QColor barBehind = sort->grab().toImage().pixelColor(sort->width() / 2, 1);
    EXPECT_EQ(refresh->grab().toImage().pixelColor(refresh->width() / 2, 1), barBehind);
}

// The role is set on the stored row before the page opens, so the page is built for a viewer from
// the start.
TEST_F(ListScreenTest, ViewerGetsAReadOnlyPageAndMenu)
{
    const db::TaskList list = putList(QStringLiteral("Shared"), QStringLiteral("viewer"));
    ListScreen* screen = openList(list.id);
    ASSERT_TRUE(screen);
    // For a viewer the add row is not there at all, while the floating button and the sort button
    // exist but are hidden. Code that uses addRow() has to allow for null.
    EXPECT_EQ(screen->addRow(), nullptr);
    EXPECT_EQ(screen->emptyState()->messageLabel()->text(), u"No tasks yet.") << "nothing to add with";
    EXPECT_TRUE(screen->addButton()->isHidden());
    EXPECT_TRUE(screen->sortButton()->isHidden());
    EXPECT_EQ(menuTexts(screen->buildMenu()),
              (QStringList{"Activity", "Public link…", "Copy list ID", "Export as text file"}));
    // Nothing is taken off the illustration's box for an add row.
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("emptyScroll"));
    ASSERT_TRUE(scroll);
    // The box gets the whole viewport height, with the floor of 120. A viewport of 560 must give
    // 560, not the 424 left after taking off 136 for an add row.
    EXPECT_EQ(screen->emptyState()->parentWidget()->height(),
              std::max(scroll->maximumViewportSize().height(), 120));
}

TEST_F(ListScreenTest, RenameColourAndSpaceWriteTheList)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    ListScreen* screen = openList(list.id);
    ASSERT_TRUE(screen);

    screen->choose(listMenu::rename);
    auto* prompt = router->findChild<PromptTextDialog*>();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->field()->text(), u"Errands");
    // The spaces around the new name are trimmed before it is stored, as the check for "Shopping"
    // shows.
    prompt->field()->setText(QStringLiteral("  Shopping  "));
    QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return storedList(list.id).name == u"Shopping"; }));
    EXPECT_TRUE(waitUntil([&] { return screen->titleLabel()->text() == u"Shopping"; }));

    // An empty answer changes nothing.
    screen->choose(listMenu::rename);
    // The first prompt may still be a child of the router after closing, so the visible one is
    // looked for and not just the first found.
    prompt = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* p : router->findChildren<PromptTextDialog*>())
            if (p->isVisible())
                prompt = p;
        return prompt != nullptr;
    }));
    prompt->field()->clear();
    QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(storedList(list.id).name, u"Shopping");

    screen->choose(listMenu::color);
    ASSERT_TRUE(waitUntil([&] { return BottomSheet::openOver(router.get()) != nullptr; }));
    // Takes the first swatch that is not selected. Picking the current colour would let the wait
    // below pass without any write.
    ColorSwatchButton* other = nullptr;
    for (auto* swatch : BottomSheet::openOver(router.get())->findChildren<ColorSwatchButton*>())
        if (!swatch->isSelected() && !other)
            other = swatch;
    ASSERT_TRUE(other);
    // Copied before the click, as the swatch may be gone once the sheet closes.
    const QString picked = other->hex();
    other->click();
    ASSERT_TRUE(waitUntil([&] { return storedList(list.id).color == picked; }));

    // A new list is not in the personal space, so this one choice moves it there; choosing again
    // would move it back.
    screen->choose(listMenu::space);
    ASSERT_TRUE(waitUntil([&] { return storedList(list.id).space == u"personal"; }));
    drainEvents();
    EXPECT_TRUE(screen->showsList()) << "the page follows the list by id";
    EXPECT_EQ(currentPath(), QStringLiteral("/list/") + list.id);
}

// The toast sits over the router, so it stays usable after the page has closed, and its button has
// to undo the change without that page.
TEST_F(ListScreenTest, ArchivingClosesThePageAndOffersUndo)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    ListScreen* screen = openList(list.id);
    ASSERT_TRUE(screen);
    screen->choose(listMenu::archive);
    ASSERT_TRUE(waitUntil([&] { return currentPath() == u"/"; }));
    EXPECT_TRUE(storedList(list.id).archived);
    EXPECT_EQ(toastText(), u"List archived");
    Toast::current(router.get())->actionButton()->click();
    EXPECT_TRUE(waitUntil([&] { return !storedList(list.id).archived; }));
}

// The same menu entry archives or restores, depending on the list's state. Here the list is
// archived before the page opens, so choosing it restores.
TEST_F(ListScreenTest, RestoringKeepsThePageOpenWithoutUndo)
{
    db::TaskList list = makeList(QStringLiteral("Old"));
    await(repository().updateList(list.copyWith({.archived = true})));
    ListScreen* screen = openList(list.id);
    ASSERT_TRUE(screen);
    screen->choose(listMenu::archive);
    ASSERT_TRUE(waitUntil([&] { return !storedList(list.id).archived; }));
    drainEvents();
    EXPECT_EQ(currentPath(), QStringLiteral("/list/") + list.id);
    // An empty text means that no toast is shown, hence no undo is offered.
    EXPECT_EQ(toastText(), QString());
}

// No dialog or sheet is answered between the choice and the wait, so a question asked first would
// leave the path unchanged and fail the test.
TEST_F(ListScreenTest, DeleteIsAtOnceAndClosesThePage)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    makeTask(list.id, QStringLiteral("A"));
    ListScreen* screen = openList(list.id);
    ASSERT_TRUE(screen);
    screen->choose(listMenu::remove);
    ASSERT_TRUE(waitUntil([&] { return currentPath() == u"/"; }));
    // Deleting marks the row with a time and keeps it, which is why it can still be read; its
    // tasks no longer show up in the list.
    EXPECT_TRUE(storedList(list.id).deletedAt.has_value());
    EXPECT_TRUE(titlesIn(list.id).isEmpty());
}

// Goes through the same question three times: dismissed, cancelled and confirmed. The first two
// must leave the tasks and the list as they were, so the third starts from the same state.
TEST_F(ListScreenTest, MergeAsksFirstAndNamesTheMainList)
{
    const db::TaskList main = putList(QStringLiteral("Today"), {}, true);
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    const db::TaskList viewerList = putList(QStringLiteral("Theirs"), QStringLiteral("viewer"));
    makeTask(list.id, QStringLiteral("A"));
    ListScreen* screen = openList(list.id);
    ASSERT_TRUE(screen);
    // Three lists are stored but one target is expected: the open list cannot be merged into
    // itself, and a viewer cannot add to a list shared with them. The wait also makes sure the
    // targets are loaded before the sheet is opened.
    ASSERT_TRUE(waitUntil([&] { return screen->controller().mergeTargets().size() == 1; }));
    EXPECT_EQ(screen->controller().mergeTargets().front().id, main.id)
        << "neither itself nor a viewer's list";

    // Opens the menu entry, picks the main list in the sheet and waits for the question to be
    // visible. Null means that the sheet had no such row or that no box appeared, so each caller
    // asserts on it.
    const auto openConfirm = [&]() -> QMessageBox* {
        screen->choose(listMenu::merge);
        if (!chooseInSheet(main.id))
            return nullptr;
        QMessageBox* box = nullptr;
        waitUntil([&] {
            box = router->findChild<QMessageBox*>(QStringLiteral("mergeConfirm"));
            return box && box->isVisible();
        });
        return box;
    };
    QMessageBox* box = openConfirm();
    ASSERT_TRUE(box);
    // The main list is stored as "Today" but is named "Main list" to the user, so the question
    // must use the shown name.
    EXPECT_EQ(box->text(), u"Merge \"Errands\" into \"Main list\"?");
    EXPECT_EQ(box->informativeText(),
              u"All tasks move to the end of the other list and this list is deleted.");
    box->reject();
    drainEvents();
    EXPECT_EQ(titlesIn(list.id), QStringList{"A"});
    EXPECT_FALSE(storedList(list.id).deletedAt);

    box = openConfirm();
    ASSERT_TRUE(box);
    // Cancel is found by its label and clicked, which is a different way out from reject() above
    // and must change nothing either.
    for (QAbstractButton* button : box->buttons())
        if (button->text() == u"Cancel")
            button->click();
    drainEvents();
    EXPECT_EQ(titlesIn(list.id), QStringList{"A"});

    box = openConfirm();
    ASSERT_TRUE(box);
    box->findChild<QPushButton*>(QStringLiteral("mergeConfirmButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return currentPath() == u"/"; }));
    EXPECT_TRUE(storedList(list.id).deletedAt.has_value());
    EXPECT_EQ(titlesIn(main.id), QStringList{"A"});
    // The viewer's list was not the target and must not receive the moved task.
    EXPECT_EQ(titlesIn(viewerList.id), QStringList{});
}

TEST_F(ListScreenTest, ExportWritesTheChecklistWithDoneTasks)
{
    // The colon is there on purpose for the file name: it becomes a dash in "Errands- week.txt",
    // while the heading inside the file keeps "Errands: week".
    const db::TaskList list = makeList(QStringLiteral("Errands: week"));
    makeTask(list.id, QStringLiteral("Milk"));
    await(repository().toggleTask(makeTask(list.id, QStringLiteral("Bread"))));
    ListScreen* screen = openList(list.id);
    ASSERT_TRUE(screen);
    // Both tasks have to reach the page's controller first, or the export could be chosen while
    // the list is still incomplete.
    ASSERT_TRUE(waitUntil([&] { return screen->controller().tasks()->size() == 2; }));
    QTemporaryDir dir;
    saveDialog.answer = dir.filePath("out.txt");
    screen->choose(listMenu::exportText);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(dir.filePath("out.txt")); }));
    QFile file(dir.filePath("out.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "# Errands: week\n\n- [ ] Milk\n- [x] Bread\n");
    EXPECT_EQ(saveDialog.asked, QStringList{"Save Errands- week.txt|Errands- week.txt|txt"});
    // The toast gives the suggested name, although the answered path ends in "out.txt".
    EXPECT_EQ(toastText(), u"Saved Errands- week.txt");
}

// The clipboard must hold the id alone, with no link or label around it. It is read straight after
// the choice, with no wait, so the copy has to happen at once.
TEST_F(ListScreenTest, CopyIdPutsTheBareIdOnTheClipboard)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    ListScreen* screen = openList(list.id);
    ASSERT_TRUE(screen);
    screen->choose(listMenu::copyId);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), list.id);
    EXPECT_EQ(toastText(), u"ID copied");
}

TEST_F(ListScreenTest, ShareAndActivityOpenForTheListOverThePage)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    ListScreen* screen = openList(list.id);
    ASSERT_TRUE(screen);
    screen->choose(listMenu::share);
    ShareDialog* dialog = nullptr;
    // The share dialog is a window of its own and is searched for among the top-level widgets,
    // whereas the activity sheet opens over the router. Hidden dialogs are passed over.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<ShareDialog*>(top); found && found->isVisible())
            dialog = found;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Share “Errands”");
    dialog->reject();
    screen->choose(listMenu::activity);
    ASSERT_TRUE(waitUntil([&] { return BottomSheet::openOver(router.get()) != nullptr; }));
    auto* sheet = BottomSheet::openOver(router.get())->findChild<ActivitySheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title()->text(), u"Activity · Errands");
    BottomSheet::openOver(router.get())->closeSheet();
    EXPECT_EQ(currentPath(), QStringLiteral("/list/") + list.id);
}

TEST_F(ListScreenTest, ASharedListShowsWhoSharedItAndAsWhat)
{
    // The same row is put again with one field changed each time, so the open page has to follow
    // the stored list: first the role in the chip changes, then the chip disappears for an owner.
    db::TaskList shared = putList(QStringLiteral("Team"), QStringLiteral("viewer"));
    shared.ownerName = QStringLiteral("Ann");
    putRaw<db::TaskListsTable>(shared);
    ListScreen* screen = openList(shared.id);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->sharedChip()->isVisible());
    EXPECT_EQ(screen->sharedChip()->text(), u"Shared by Ann · Viewer");
    shared.sharedRole = QStringLiteral("editor");
    putRaw<db::TaskListsTable>(shared);
    ASSERT_TRUE(waitUntil([&] { return screen->sharedChip()->text() == u"Shared by Ann · Editor"; }));
    shared.sharedRole = QStringLiteral("owner");
    putRaw<db::TaskListsTable>(shared);
    EXPECT_TRUE(waitUntil([&] { return screen->sharedChip()->isHidden(); }));
}

TEST_F(ListScreenTest, TheProjectPickerLinksTheListAndUnlinksIt)
{
    const db::Project project =
        await(repository().createProject(QStringLiteral("Apollo"), std::nullopt, QString(), false));
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    ListScreen* screen = openList(list.id);
    ASSERT_TRUE(screen);
    // The project must be loaded before the picker opens, so that the sheet has a row for it.
    ASSERT_TRUE(waitUntil([&] { return ui::valueOrEmpty(appServices().projectsProvider).size() == 1; }));
    screen->choose(listMenu::project);
    ASSERT_TRUE(chooseInSheet(project.id));
    ASSERT_TRUE(waitUntil([&] { return storedList(list.id).projectId == project.id; }));
    screen->choose(listMenu::project);
    // The row that unlinks the list carries an empty value, so an empty string picks it; the
    // stored projectId must then be unset.
    ASSERT_TRUE(chooseInSheet(QString()));
    ASSERT_TRUE(waitUntil([&] { return !storedList(list.id).projectId; }));
}

// The dialog is a top-level window, so it is found among those and not under the router, and its
// title must name the open list.
TEST_F(ListScreenTest, PublicLinkOpensThePublicLinkDialogForTheList)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    ListScreen* screen = openList(list.id);
    ASSERT_TRUE(screen);
    screen->choose(listMenu::publicLink);
    PublicLinkDialog* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<PublicLinkDialog*>(top); found && found->isVisible())
            dialog = found;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Public link — Errands");
    dialog->reject();
}

TEST_F(ListScreenTest, SortPutsOpenTasksFirst)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    // A is made first and then marked as done, so the order before sorting is A, B. One click must
    // store B, A; with the open task first from the start the test would prove nothing.
    await(repository().toggleTask(makeTask(list.id, QStringLiteral("A"))));
    makeTask(list.id, QStringLiteral("B"));
    ListScreen* screen = openList(list.id);
    ASSERT_TRUE(screen);
    QTest::mouseClick(screen->sortButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return titlesIn(list.id) == QStringList({"B", "A"}); }));
}

} // namespace
} // namespace tavrik::ui

/*
 * Exercises the search screen from stored items to painted pixels. Tests write lists, tasks,
 * notes, projects and tags, open the screen through the router, then type, click, choose from chip
 * menus or write to the store again. The outcome is read from the controller's results, the titles
 * of the rows, the chips, the log of hook calls and the store itself. Stored data reaches the
 * screen asynchronously, so tests wait for an expected total or state before checking details,
 * whereas typing and filter choices are mostly checked at once. The helpers work on the screen
 * pointer, so the screen has to be opened before they are used.
 */
#include "search_fixture.h"
#include "shown_text.h"

#include "features/search/filter_chip.h"
#include "features/search/search_action.h"
#include "features/search/search_controller.h"
#include "features/search/search_results_model.h"
#include "features/search/search_results_view.h"
#include "features/search/search_screen.h"
#include "features/shared/empty_state.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace tavrik::test {
namespace {

using ui::SearchKind;

class SearchScreenTest : public SearchFixture {
protected:
    // Pending events have run on return, but that is no promise that the stored items have
    // arrived; tests that need them wait for their total as well.
    ui::SearchScreen& openScreen()
    {
        router([this] {
            m_screen = new ui::SearchScreen(appServices(), log.hooks());
            return m_screen;
        });
        drainEvents();
        return *m_screen;
    }
    // The titles of the shown rows, headings included.
    QStringList shown() const
    {
        // Since headings are rows of the model, the first item found stands at index 1, as in
        // "TASKS · 1", "Dentist". Several tests rely on that with shown().at(1).
        const auto& model = m_screen->resultsView()->resultsModel();
        QStringList titles;
        for (int row = 0; row < model.rowCount(); ++row)
            titles << model.index(row).data().toString();
        return titles;
    }
    // Keys are added to the text already in the input, so typing " Report" and then "xyz" searches
    // for " Reportxyz". Clear the input first to start a new query.
    void type(const QString& text) { QTest::keyClicks(m_screen->input(), text); }
    // Every provider the filter bar reads has answered.
    bool loaded()
    {
        return !appServices().tagsProvider.value().loading &&
               !appServices().otherListsProvider.value().loading &&
               !appServices().mainListProvider.value().loading;
    }

    // Assigned inside the factory given to the router, so it is null until a test opens the
    // screen. This class never deletes it.
    ui::SearchScreen* m_screen = nullptr;
};

TEST_F(SearchScreenTest, ListsEverythingAtFirstThenNarrowsAsTheUserTypes)
{
    const auto main = list(QStringLiteral("Today"), true);
    task(main.id, QStringLiteral("Weekly REPORT"), at(3));
    task(main.id, QStringLiteral("Buy milk"), at(4));
    note(QStringLiteral("Ideas"), QStringLiteral("the report draft"), at(2));
    project(QStringLiteral("Website"), QStringLiteral("ongoing"), at(5));
    ui::SearchScreen& screen = openScreen();
    ASSERT_TRUE(waitUntil([&] { return screen.controller().results().total() == 4; }));

    EXPECT_TRUE(screen.input()->hasFocus());
    // Kinds come as tasks, notes, projects. Within the tasks the later time leads: "Buy milk"
    // at(4) stands above "Weekly REPORT" at(3).
    EXPECT_EQ(shown(), (QStringList{"TASKS · 2", "Buy milk", "Weekly REPORT", "NOTES · 1", "Ideas",
                                    "PROJECTS · 1", "Website"}));
    EXPECT_EQ(screen.countLabel()->text(), QStringLiteral("4 results"));
    EXPECT_FALSE(screen.clearAction()->isVisible());

    // The leading space and the capital must not matter. "Ideas" has no "report" in its title, so
    // it can only be found through the note's text.
    type(QStringLiteral(" Report"));
    EXPECT_EQ(shown(), (QStringList{"TASKS · 1", "Weekly REPORT", "NOTES · 1", "Ideas"}));
    EXPECT_TRUE(screen.clearAction()->isVisible());

    type(QStringLiteral("xyz"));
    EXPECT_EQ(screen.countLabel()->text(), QStringLiteral("0 results"));
    EXPECT_TRUE(screen.emptyState()->isVisible());
    EXPECT_EQ(screen.emptyState()->messageLabel()->text(), QStringLiteral("No matches."));

    // Clearing has to bring back all 4 items and hide the clear action again, as on opening.
    screen.clearAction()->trigger();
    EXPECT_TRUE(screen.input()->text().isEmpty());
    EXPECT_EQ(screen.controller().results().total(), 4);
    EXPECT_FALSE(screen.clearAction()->isVisible());
}

TEST_F(SearchScreenTest, FollowsTheStoreWhileAQueryIsShownAndKeepsItsPlace)
{
    const auto main = list(QStringLiteral("Today"), true);
    // Forty rows make the list taller than the viewport, and the added seconds give each task its
    // own time, so the order is definite.
    for (int i = 0; i < 40; ++i)
        task(main.id, QStringLiteral("report %1").arg(i), at(3).addSecs(i));
    ui::SearchScreen& screen = openScreen();
    type(QStringLiteral("report"));
    ASSERT_TRUE(waitUntil([&] { return screen.controller().results().total() == 40; }));
    ui::SearchResultsView* view = screen.resultsView();
    // setValue clamps to the maximum, so the scroll range has to grow past 300 before the position
    // can be set there.
    ASSERT_TRUE(waitUntil([&] { return view->verticalScrollBar()->maximum() > 300; }));
    view->verticalScrollBar()->setValue(300);

    // The new task has the latest time and enters at the top, above the scrolled position, where a
    // rebuilt list would most easily lose its place. The unrelated one must not count: 40 + 1 =
    // 41.
    task(main.id, QStringLiteral("New report"), at(10));
    task(main.id, QStringLiteral("Unrelated"), at(10));
    ASSERT_TRUE(waitUntil([&] { return screen.controller().results().total() == 41; }));
    EXPECT_EQ(shown().at(1), QStringLiteral("New report"));
    EXPECT_EQ(view->verticalScrollBar()->value(), 300);
    EXPECT_EQ(screen.countLabel()->text(), QStringLiteral("41 results"));
}

TEST_F(SearchScreenTest, ATaskRenamedWhileTheScreenIsOpenIsFoundByItsNewTitleOnly)
{
    const auto main = list(QStringLiteral("Today"), true);
    std::vector<db::Task> errands;
    // The task to be renamed sits in the middle of 300, so neither the first nor the last entry
    // being refreshed would be enough to find it.
    for (int i = 0; i < 300; ++i)
        errands.push_back(task(main.id, QStringLiteral("errand %1").arg(i), at(3).addSecs(i)));
    ui::SearchScreen& screen = openScreen();
    type(QStringLiteral("dentist"));
    ASSERT_TRUE(waitUntil([&] { return screen.controller().results().total() == 0; }));

    // The query stays as typed; only the store changes, and the total has to go from 0 to 1 by
    // itself.
    await(repository().updateTask(errands[150], {.title = QStringLiteral("Dentist")}));
    ASSERT_TRUE(waitUntil([&] { return screen.controller().results().total() == 1; }));
    EXPECT_EQ(shown().at(1), QStringLiteral("Dentist"));

    screen.input()->clear();
    // Eleven tasks were made with this text in their title: "errand 15" and "errand 150" to
    // "errand 159". Number 150 is now "Dentist", which leaves 10; an index still holding the old
    // title would give 11.
    type(QStringLiteral("errand 15"));
    EXPECT_EQ(screen.controller().results().total(), 10);
    EXPECT_FALSE(shown().contains(QStringLiteral("errand 150")));
}

TEST_F(SearchScreenTest, QuickWritesLeaveTheResultsOfTheNewest)
{
    const auto main = list(QStringLiteral("Today"), true);
    const db::Task errand = task(main.id, QStringLiteral("errand"), at(3));
    ui::SearchScreen& screen = openScreen();
    type(QStringLiteral("errand"));
    ASSERT_TRUE(waitUntil([&] { return screen.controller().results().total() == 1; }));

    // Each write lands in the store's live query while the build for the one before may be running.
    for (const QString title :
         {QStringLiteral("errand one"), QStringLiteral("errand two"), QStringLiteral("errand three")}) {
        // The write is started without awaiting it. The loop goes on once the live query has the
        // new title, which says nothing about whether the screen's results have caught up, and
        // that overlap is what the test is after.
        repository().updateTask(errand, {.title = title});
        ASSERT_TRUE(waitUntil([&] {
            // The store holds a single task, so front() is the one being renamed. The empty check
            // comes first because the provider may have no value yet.
            const repo::TaskRecords tasks = valueOrEmpty(appServices().allTasksProvider);
            return !tasks.empty() && tasks.front().title == title;
        }));
    }
    ASSERT_TRUE(waitUntil([&] { return shown().contains(QStringLiteral("errand three")); }));
    // Seeing the third title once is not enough: results built for an earlier write could still
    // arrive and replace it. Running the pending events gives them the chance to do so before the
    // final check.
    drainEvents();
    EXPECT_EQ(screen.controller().results().total(), 1);
    EXPECT_EQ(shown().at(1), QStringLiteral("errand three"));
}

TEST_F(SearchScreenTest, ChipsNarrowTheKindsAndTheLastKindStays)
{
    project(QStringLiteral("Website"), QStringLiteral("ongoing"), at(5));
    note(QStringLiteral("Ideas"), {}, at(2));
    ui::SearchScreen& screen = openScreen();
    ASSERT_TRUE(waitUntil([&] { return screen.controller().results().total() == 2; }));

    // All kinds are on at first, so a click takes one out. After tasks and notes only projects is
    // left.
    QTest::mouseClick(screen.kindChip(SearchKind::tasks), Qt::LeftButton);
    QTest::mouseClick(screen.kindChip(SearchKind::notes), Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{"PROJECTS · 1", "Website"}));
    // This click would leave no kind at all, so it must change nothing: the chip stays checked and
    // the filter still equals the projects value alone.
    QTest::mouseClick(screen.kindChip(SearchKind::projects), Qt::LeftButton);
    EXPECT_TRUE(screen.kindChip(SearchKind::projects)->isChecked());
    EXPECT_FALSE(screen.kindChip(SearchKind::tasks)->isChecked());
    EXPECT_EQ(screen.controller().filters().kinds, int(SearchKind::projects));
}

TEST_F(SearchScreenTest, MenusSetTheFiltersAndTheChipsShowThem)
{
    const auto main = list(QStringLiteral("Today"), true);
    const auto errands = list(QStringLiteral("Errands"));
    const auto home = tag(QStringLiteral("home"));
    // Priority 3 is what the menu calls "High" further down.
    task(main.id, QStringLiteral("Pay rent"), at(3), [](db::Task& t) { t.priority = 3; });
    // Tag ids are kept in the task as the text of a JSON array, here with one id.
    task(errands.id, QStringLiteral("Buy milk"), at(4),
         [&](db::Task& t) { t.tagIds = QStringLiteral(R"(["%1"])").arg(home.id); });
    note(QStringLiteral("Ideas"), {}, at(2));
    project(QStringLiteral("Website"), QStringLiteral("ongoing"), at(5));
    ui::SearchScreen& screen = openScreen();
    ASSERT_TRUE(waitUntil([&] { return screen.controller().results().total() == 4; }));
    // The list and tag chips depend on other providers than the results, so the total above does
    // not tell that they are shown yet.
    ASSERT_TRUE(waitUntil(
        [&] { return screen.listChip()->isVisibleTo(&screen) && screen.tagChip()->isVisibleTo(&screen); }));

    // Picks a menu item without opening the menu. The signal is emitted by hand so that whatever
    // the menu prepares when about to show is done before its actions are read. The first item
    // with the text is triggered; if there is none the test is marked as failed but runs on.
    const auto choose = [](ui::FilterChip* chip, const QString& text) {
        QMenu* menu = chip->menu();
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action->trigger();
        ADD_FAILURE() << "no item " << text.toStdString();
    };

    choose(screen.priorityChip(), QStringLiteral("High"));
    // Notes and projects have no priority, so the filter drops them and only the tasks heading
    // remains.
    EXPECT_EQ(shown(), (QStringList{"TASKS · 1", "Pay rent"}));
    EXPECT_EQ(screen.priorityChip()->text(), QStringLiteral("High"));
    EXPECT_TRUE(screen.priorityChip()->isActive());
    EXPECT_FALSE(screen.priorityChip()->icon().isNull());
    // Each filter is set back before the next is tried, because they add up; the total of 4 shows
    // that nothing is left over.
    choose(screen.priorityChip(), QStringLiteral("Any priority"));
    EXPECT_EQ(screen.controller().results().total(), 4);
    EXPECT_EQ(screen.priorityChip()->text(), QStringLiteral("Priority"));
    EXPECT_FALSE(screen.priorityChip()->isActive());

    // The main list goes by "Main list" in the menu and on the chip, not by its stored title
    // "Today".
    choose(screen.listChip(), QStringLiteral("Main list"));
    EXPECT_EQ(shown(), (QStringList{"TASKS · 1", "Pay rent"}));
    EXPECT_EQ(screen.listChip()->text(), QStringLiteral("Main list"));
    choose(screen.listChip(), QStringLiteral("Any list"));

    choose(screen.tagChip(), QStringLiteral("#home"));
    EXPECT_EQ(shown(), (QStringList{"TASKS · 1", "Buy milk"}));
    EXPECT_EQ(screen.tagChip()->text(), QStringLiteral("#home"));
    choose(screen.tagChip(), QStringLiteral("Any tag"));

    // The chip shows the shorter "Done" for the item "Done only". No task is done, so nothing is
    // found, and since no text was typed the empty state invites the user to search where a failed
    // query would say "No matches."
    choose(screen.doneChip(), QStringLiteral("Done only"));
    EXPECT_EQ(screen.doneChip()->text(), QStringLiteral("Done"));
    EXPECT_EQ(screen.countLabel()->text(), QStringLiteral("0 results"));
    EXPECT_EQ(screen.emptyState()->messageLabel()->text(),
              QStringLiteral("Type to search, or use the filters."));

    // The done filter is still on here, so only the chip's label and tooltip are checked, not the
    // rows.
    choose(screen.typeChip(), QStringLiteral("Voice"));
    EXPECT_EQ(screen.typeChip()->text(), QStringLiteral("Voice"));
    EXPECT_EQ(screen.typeChip()->toolTip(), QStringLiteral("Voice"));
}

// Qt takes an ampersand in menu and button text as a mnemonic and may show a tooltip with markup
// as rich text. The comparisons therefore go through helpers for the text as shown, in the menu
// item first and then on the chip once the item is chosen.
TEST_F(SearchScreenTest, ListAndTagNamesShowAsTheyAreInMenusAndOnChips)
{
    list(hostileName);
    tag(hostileName);
    ui::SearchScreen& screen = openScreen();
    ASSERT_TRUE(waitUntil(
        [&] { return screen.listChip()->isVisibleTo(&screen) && screen.tagChip()->isVisibleTo(&screen); }));
    // The local name shown is the expected text and hides the method of the same name inside the
    // loop. Tags carry a "#" before their name, lists nothing.
    for (auto [chip, shown] : {std::pair{screen.listChip(), hostileName},
                               std::pair{screen.tagChip(), QStringLiteral("#") + hostileName}}) {
        SCOPED_TRACE(shown.toStdString());
        QMenu* menu = chip->menu();
        emit menu->aboutToShow();
        QAction* item = nullptr;
        for (QAction* action : menu->actions())
            if (shownButtonText(action->text()) == shown)
                item = action;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(shownToolTip(item->toolTip()), shown);
        item->trigger();
        EXPECT_EQ(shownButtonText(chip->text()), shown);
        EXPECT_FALSE(makesMnemonic(chip->text()));
        EXPECT_EQ(shownToolTip(chip->toolTip()), shown);
    }
}

TEST_F(SearchScreenTest, ListAndTagChipsShowOnlyWhenThereAreListsAndTags)
{
    ui::SearchScreen& screen = openScreen();
    // Until the providers have answered, the chips could be hidden merely because nothing has
    // arrived, and the two checks for hidden chips would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    EXPECT_FALSE(screen.listChip()->isVisibleTo(&screen));
    EXPECT_FALSE(screen.tagChip()->isVisibleTo(&screen));
    EXPECT_TRUE(screen.typeChip()->isVisibleTo(&screen));

    // Added while the screen is open, so the chips have to appear without it being opened again.
    list(QStringLiteral("Errands"));
    tag(QStringLiteral("home"));
    EXPECT_TRUE(waitUntil([&] { return screen.listChip()->isVisibleTo(&screen); }));
    EXPECT_TRUE(waitUntil([&] { return screen.tagChip()->isVisibleTo(&screen); }));
}

TEST_F(SearchScreenTest, LabelsOfFiltersWhoseItemIsGone)
{
    ui::SearchScreen& screen = openScreen();
    ui::SearchController& controller = screen.controller();
    // None of the three values is known to the screen. The list label falls back to the chip's
    // plain "List", the tag label keeps its "#" with no name after it, and the type label shows
    // the raw value.
    controller.chooseList(QStringLiteral("no-such-list"));
    controller.chooseTag(QStringLiteral("no-such-tag"));
    controller.chooseType(QStringLiteral("sticker"));
    EXPECT_EQ(controller.listLabel(), QStringLiteral("List"));
    EXPECT_EQ(controller.tagLabel(), QStringLiteral("#"));
    EXPECT_EQ(controller.typeLabel(), QStringLiteral("sticker"));
}

TEST_F(SearchScreenTest, TaskRowsShowTheirListAndDayOtherSpacesShowNoList)
{
    const auto main = list(QStringLiteral("Today"), true);
    const auto errands = list(QStringLiteral("Errands"));
    // This list belongs to another space, so its tasks are found but its name is not shown.
    const auto personal = list(QStringLiteral("Home"), false, QStringLiteral("personal"));
    const auto inMain = task(main.id, QStringLiteral("a"), at(3));
    const auto scheduled = task(errands.id, QStringLiteral("b"), at(3), [&](db::Task& t) {
        t.scheduledDate = QDateTime(QDate(2026, 12, 20), QTime(0, 0));
    });
    const auto otherSpaceScheduled = task(personal.id, QStringLiteral("c"), at(3), [&](db::Task& t) {
        t.scheduledDate = QDateTime(QDate(2026, 12, 20), QTime(0, 0));
    });
    const auto otherSpace = task(personal.id, QStringLiteral("d"), at(3));
    ui::SearchScreen& screen = openScreen();
    // Tasks can be found before the lists have loaded, and a detail asked for then would lack its
    // list name, hence both conditions.
    ASSERT_TRUE(waitUntil(
        [&] { return screen.controller().hasLists() && screen.controller().results().total() == 4; }));

    const ui::SearchController& controller = screen.controller();
    // List and day are joined by " · ". When the list name is withheld the separator stays in
    // front of the day, giving " · Dec 20"; with no day either, the detail is empty.
    EXPECT_EQ(controller.taskDetail(inMain), QStringLiteral("Main list"));
    EXPECT_EQ(controller.taskDetail(scheduled), QStringLiteral("Errands · Dec 20"));
    EXPECT_EQ(controller.taskDetail(otherSpaceScheduled), QStringLiteral(" · Dec 20"));
    EXPECT_EQ(controller.taskDetail(otherSpace), QString());
}

TEST_F(SearchScreenTest, CountsInEnglishAndArabic)
{
    const auto main = list(QStringLiteral("Today"), true);
    task(main.id, QStringLiteral("only one"), at(3));
    ui::SearchScreen& screen = openScreen();
    ASSERT_TRUE(waitUntil([&] { return screen.controller().results().total() == 1; }));
    EXPECT_EQ(screen.countLabel()->text(), QStringLiteral("1 result"));

    // The language changes while the screen is open, so labels made afterwards must follow it
    // without a new screen.
    appServices().settings.setLocale(QStringLiteral("ar"));
    drainEvents();
    type(QStringLiteral("zzz"));
    // Arabic has its own wording for zero, without a numeral, where English writes "0 results".
    EXPECT_EQ(screen.countLabel()->text(), QStringLiteral("لا نتائج"));
    EXPECT_EQ(screen.emptyState()->messageLabel()->text(), QStringLiteral("لا توجد نتائج مطابقة."));
}

TEST_F(SearchScreenTest, ClickAndEnterOpenTheItemsAndTheCheckBoxTicksATask)
{
    const auto main = list(QStringLiteral("Today"), true);
    const auto milk = task(main.id, QStringLiteral("Buy milk"), at(6));
    const auto ideas = note(QStringLiteral("Ideas"), QStringLiteral("first\nsecond"), at(5));
    const auto site = project(QStringLiteral("Website"), QStringLiteral("ongoing"), at(4));
    // The screen is opened here without openScreen because the test needs the router, whose
    // current path tells which page a click led to.
    ui::Router& nav = router([this] {
        m_screen = new ui::SearchScreen(appServices(), log.hooks());
        return m_screen;
    });
    ASSERT_TRUE(waitUntil([&] { return m_screen->controller().results().total() == 3; }));
    ui::SearchResultsView* view = m_screen->resultsView();
    const auto& model = view->resultsModel();

    const int taskRow = model.rowOf(ui::SearchResultsModel::RowKind::task, milk.id);
    // The middle of the row lies outside the check box, so the click counts as opening the task.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model.index(taskRow)).center());
    EXPECT_EQ(log.calls, QStringList{"editor Buy milk"});

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->taskGeometry(taskRow).checkBox.center());
    // The tick is written asynchronously, so the store is asked again until the task is done.
    ASSERT_TRUE(waitUntil([&] { return await(repository().getTask(milk.id))->done; }));

    const int noteRow = model.rowOf(ui::SearchResultsModel::RowKind::note, ideas.id);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model.index(noteRow)).center());
    EXPECT_EQ(nav.currentPath(), "/note/" + ideas.id);
    // Back to the search page, so that the keyboard part below starts from the results again.
    nav.pop();

    view->setFocus();
    // Enter acts on the current row, so the project is made current without a click, which would
    // already open it.
    view->setCurrentIndex(model.index(model.rowOf(ui::SearchResultsModel::RowKind::project, site.id)));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(nav.currentPath(), "/project/" + site.id);
}

TEST_F(SearchScreenTest, AViewersTaskIsShownButTakesNoTickTapOrPriority)
{
    auto shared = list(QStringLiteral("Team"));
    // The helper has already stored the list; it is written again with the viewer role, so the
    // task below falls under a list the user may only read.
    shared.sharedRole = QStringLiteral("viewer");
    putRaw<db::TaskListsTable>(shared);
    const auto theirs = task(shared.id, QStringLiteral("Their task"), at(6));
    router([this] {
        m_screen = new ui::SearchScreen(appServices(), log.hooks());
        return m_screen;
    });
    ASSERT_TRUE(waitUntil([&] { return m_screen->controller().results().total() == 1; }));
    ui::SearchResultsView* view = m_screen->resultsView();
    const int row = view->resultsModel().rowOf(ui::SearchResultsModel::RowKind::task, theirs.id);
    // The check box still has its place in the row, so the click does hit it and has to be
    // ignored.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->taskGeometry(row).checkBox.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->resultsModel().index(row)).center());
    // Called on the controller directly: the refusal must not depend on the view alone.
    await(m_screen->controller().setPriority(theirs, 3));
    // Nothing is expected to happen, so there is no condition to wait for. Running the pending
    // events lets a wrong write or call surface before the checks.
    drainEvents();
    EXPECT_TRUE(log.calls.isEmpty());
    const db::Task stored = *await(repository().getTask(theirs.id));
    EXPECT_FALSE(stored.done);
    EXPECT_EQ(stored.priority, theirs.priority);
}

TEST_F(SearchScreenTest, TasksShowAsTheRowOfTheListsWithTagsAndMoreButtonMirroredInArabic)
{
    const auto main = list(QStringLiteral("Today"), true);
    const auto errands = tag(QStringLiteral("errands"));
    const auto milk = task(main.id, QStringLiteral("Buy milk"), at(6),
                           [&](db::Task& t) { t.tagIds = QStringLiteral("[\"%1\"]").arg(errands.id); });
    // Three copies of the sentence are meant to be too wide for one line, to compare this row's
    // height with that of the short title.
    const auto essay = task(
        main.id, QString(QStringLiteral("A long title that needs more than one line ")).repeated(3), at(5));
    ui::SearchScreen& screen = openScreen();
    ASSERT_TRUE(waitUntil([&] { return screen.controller().results().total() == 2; }));
    ui::SearchResultsView* view = screen.resultsView();
    const auto& model = view->resultsModel();
    const int milkRow = model.rowOf(ui::SearchResultsModel::RowKind::task, milk.id);
    const int essayRow = model.rowOf(ui::SearchResultsModel::RowKind::task, essay.id);

    const ui::TaskRowInfo& info = screen.controller().taskRow(milk);
    ASSERT_EQ(info.badges.size(), 1u);
    EXPECT_EQ(info.badges.front().text, u"errands");
    // The geometry is copied next, so the view must have laid out the badge by then; front() on an
    // empty set of badges would be undefined.
    ASSERT_TRUE(waitUntil([&] { return !view->taskGeometry(milkRow).badges.empty(); }));
    const ui::TaskRowGeometry g = view->taskGeometry(milkRow);
    const QRect row = view->visualRect(model.index(milkRow));
    EXPECT_FALSE(g.moreButton.isNull());
    EXPECT_TRUE(g.grip.isNull()) << "found tasks are not dragged";
    for (const QRect& part : {g.checkBox, g.title, g.moreButton, g.badges.front()})
        EXPECT_TRUE(row.contains(part)) << "no part is cut off the row";
    EXPECT_GT(view->visualRect(model.index(essayRow)).height(), row.height()) << "a long title wraps";
    EXPECT_LT(g.checkBox.left(), g.title.left());
    EXPECT_GT(g.moreButton.left(), g.title.right());

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, g.moreButton.center());
    EXPECT_EQ(log.calls, QStringList{"actions Buy milk"});
    // The priority menu is found as a child of the view, so it must exist by the time the click
    // returns. Its first action sets priority 3.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, g.priorityFlag.center());
    auto* priorities = view->findChild<QMenu*>();
    ASSERT_TRUE(priorities);
    priorities->actions().front()->trigger();
    ASSERT_TRUE(waitUntil([&] { return await(repository().getTask(milk.id))->priority == 3; }));
    // An open popup takes the mouse and keyboard, so it is closed before the test goes on.
    priorities->close();
    EXPECT_EQ(log.calls, QStringList{"actions Buy milk"}) << "the flag opens nothing else";

    appServices().settings.setLocale(QStringLiteral("ar"));
    ASSERT_TRUE(waitUntil([&] { return view->layoutDirection() == Qt::RightToLeft; }));
    drainEvents();
    const ui::TaskRowGeometry mirrored = view->taskGeometry(milkRow);
    const QRect arRow = view->visualRect(model.index(milkRow));
    EXPECT_GT(mirrored.checkBox.left(), mirrored.title.right()) << "the check box leads on the right";
    EXPECT_LT(mirrored.moreButton.right(), mirrored.title.left());
    // The check box keeps its distance from the leading edge. With a row from 0 to 399 and a box
    // from 12 to 31, the English gap is 12; mirrored, the box spans 368 to 387 and 399 - 387 is 12
    // again.
    EXPECT_EQ(arRow.right() - mirrored.checkBox.right(), g.checkBox.left() - row.left());
}

TEST_F(SearchScreenTest, MenuChipsOpenMenusOf48PixelRowsAndMakeRoomForTheirArrow)
{
    list(QStringLiteral("Today"), true);
    ui::SearchScreen& screen = openScreen();
    ASSERT_TRUE(waitUntil([&] { return loaded(); }));
    // Both chips are looked up by object name, one with a menu and one without, so that only the
    // first should reserve room for an arrow.
    auto* done = screen.findChild<ui::FilterChip*>(QStringLiteral("doneChip"));
    auto* tasks = screen.findChild<ui::FilterChip*>(QStringLiteral("kindTasks"));
    ASSERT_TRUE(done && done->menu());
    ASSERT_TRUE(tasks && !tasks->menu());
    QFontMetrics metrics(done->font());
    // The label and the arrow's room after it.
    EXPECT_GE(done->width(), metrics.horizontalAdvance(done->text()) + 12 + 26);
    // A chip without a menu must stay below the same sum. For a label 40 pixels wide the menu chip
    // needs at least 40 + 12 + 26 = 78 pixels, and a plain chip fewer than 78.
    EXPECT_LT(tasks->width(), metrics.horizontalAdvance(tasks->text()) + 12 + 26);
    // The menu is opened first so that its rows are laid out before they are measured.
    done->menu()->popup(QPoint(0, 0));
    drainEvents();
    for (QAction* action : done->menu()->actions())
        EXPECT_EQ(done->menu()->actionGeometry(action).height(), 48);
    done->menu()->close();

    // The arrow sits at the chip's end on either side, and the label keeps off it: no dark label ink
    // within the arrow's room.
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        appServices().settings.setLocale(language);
        drainEvents();
        const bool rtl = language == u"ar";
        const QImage look = done->grab().toImage();
        int ink = 0;
        for (int x = 0; x < 24; ++x)
            for (int y = 0; y < look.height(); ++y) {
                // x counts inwards from the arrow's end. In an image 100 pixels wide, English
                // reads columns 99 down to 76 and Arabic columns 0 to 23.
                const QColor pixel = look.pixelColor(rtl ? x : look.width() - 1 - x, y);
                // The alpha test is needed because a fully transparent pixel can read as black,
                // which would count as ink outside the chip's rounded shape.
                ink += pixel.alpha() > 128 && pixel.lightness() < 60 ? 1 : 0;
            }
        EXPECT_EQ(ink, 0) << language.toStdString();
    }
}

TEST_F(SearchScreenTest, SearchActionOpensTheSearchPage)
{
    appServices().loggedInProvider.set(true);
    ui::SearchAction action(appServices());
    EXPECT_EQ(action.toolTip(), QStringLiteral("Search tasks, lists and notes"));
    QTest::mouseClick(&action, Qt::LeftButton);
    // The test hands the action no router of its own, so the page it opened is read from the
    // router provider of the services.
    EXPECT_EQ(appServices().routerProvider.read().currentPath(), QStringLiteral("/search"));
}

} // namespace
} // namespace tavrik::test

/*
 * Tests the controllers behind the home screen without building its widgets: the main list with
 * its counts, the cards of lists and notes with search and drops, and the ongoing task. A test
 * stores rows through the repository or directly, builds a controller over the same container and
 * waits, because values reach the controller through providers some event turns later. Awaiting a
 * write thus says that the store has it, while waitUntil says that the controller shows it.
 * Besides contents, some tests compare card identity and count signals, to hold the controllers to
 * announcing no more than what changed.
 */
#include "home_fixture.h"

#include "features/home/focus_card_controller.h"
#include "features/home/lists_section_controller.h"
#include "features/home/main_section_controller.h"
#include "features/motion/today_snapshot.h"

#include <QSignalSpy>

#include <algorithm>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

class MainSectionControllerTest : public test::HomeFixture {};

TEST_F(MainSectionControllerTest, WithoutAMainListNothingIsWritten)
{
    MainSectionController controller(appServices());
    // mainList() is empty during loading too, so the end of loading is awaited; without that the
    // checks below could pass before the answer is known.
    ASSERT_TRUE(waitUntil([&] { return !appServices().mainListProvider.value().loading; }));
    EXPECT_FALSE(controller.mainList());
    EXPECT_EQ(controller.subtitle(), u"Syncing your account…");
    // Both writers complete without a list to write to, and the store stays empty: the title is
    // dropped, not put into some other list.
    await(controller.addTask(QStringLiteral("lost?")));
    await(controller.sortOpenFirst());
    EXPECT_TRUE(await(repository().allTasks()).empty());
}

TEST_F(MainSectionControllerTest, CountsTheDayAndAddsTasksForToday)
{
    const db::TaskList main = makeMainList();
    makeTask(main.id, QStringLiteral("A"));
    makeTask(main.id, QStringLiteral("B"), true);
    makeTask(main.id, QStringLiteral("C"));
    MainSectionController controller(appServices());
    ASSERT_TRUE(waitUntil([&] { return controller.tasks().size() == 3; }));
    EXPECT_EQ(controller.subtitle(), u"2 open · 1 done");
    // B is done and therefore left out, while the order of the open ones is kept.
    EXPECT_EQ(controller.openTitles(), (QStringList{"A", "C"}));

    await(controller.addTask(QStringLiteral("D")));
    ASSERT_TRUE(waitUntil([&] { return controller.tasks().size() == 4; }));
    const db::Task added = controller.tasks().back();
    EXPECT_EQ(added.title, u"D");
    // The task was added at 10:00 on the virtual clock, but the schedule holds the start of that
    // day.
    EXPECT_EQ(added.scheduledDate, QDate(2026, 12, 14).startOfDay());
    EXPECT_EQ(controller.subtitle(), u"3 open · 1 done");

    // A tick patches the row where it stands; the counts follow it both ways.
    const auto tick = [&](const QString& title) {
        const auto& tasks = controller.tasks();
        const auto task =
            std::find_if(tasks.begin(), tasks.end(), [&](const db::Task& t) { return t.title == title; });
        // A failed ASSERT in a lambda leaves the lambda alone; the test body after the call still
        // runs.
        ASSERT_NE(task, tasks.end());
        // A tick leaves the number of tasks as it was, so the size cannot tell when it has
        // arrived. The shared value is compared with the one held before the write instead.
        const auto before = controller.sharedTasks();
        await(repository().toggleTask(*task));
        ASSERT_TRUE(waitUntil([&] { return controller.sharedTasks() != before; }));
    };
    // Starting from A, C and D open and B done: ticking A gives 2 and 2, ticking B reopens it for
    // 3 and 1, ticking C gives 2 and 2 again, and ticking A reopens it for 3 and 1.
    tick(QStringLiteral("A"));
    EXPECT_EQ(controller.subtitle(), u"2 open · 2 done");
    tick(QStringLiteral("B"));
    tick(QStringLiteral("C"));
    EXPECT_EQ(controller.subtitle(), u"2 open · 2 done");
    tick(QStringLiteral("A"));
    EXPECT_EQ(controller.subtitle(), u"3 open · 1 done");
}

// A long main list shows its first rows while the rest is read; its counts wait for the whole.
TEST_F(MainSectionControllerTest, ALongMainListShowsItsFirstRowsAndCountsOnlyTheWhole)
{
    const db::TaskList main = makeMainList();
    const QDateTime created = at(14, 9);
    // The rows are written directly and in one transaction, which spares a commit for each of
    // them.
    await(appServices().databaseProvider.read().run([&](sql::Connection& c) {
        c.transaction([&] {
            // Every third task is done, from 0 to 597: 200 of the 600, which leaves 400 open.
            for (int n = 0; n < 600; ++n)
                sql::insert<db::TasksTable>(c, db::Task{.id = QStringLiteral("t%1").arg(n),
                                                        .createdAt = created,
                                                        .updatedAt = created,
                                                        .listId = main.id,
                                                        .title = QStringLiteral("Task %1").arg(n),
                                                        .done = n % 3 == 0,
                                                        .position = n,
                                                        .color = main.color});
        });
    }));
    MainSectionController controller(appServices());
    std::vector<std::pair<std::size_t, QString>> seen;
    // Each change is recorded with the size and the subtitle of that moment, because the partial
    // stage is over by the time the wait below returns.
    QObject::connect(&controller, &MainSectionController::changed, &controller,
                     [&] { seen.emplace_back(controller.tasks().size(), controller.subtitle()); });

    ASSERT_TRUE(waitUntil([&] { return controller.tasks().size() == 600; }));
    EXPECT_EQ(controller.subtitle(), u"400 open · 200 done");
    // The first change that had tasks at all. Were the list to arrive in one piece, this entry
    // would hold 600 and the comparison would fail.
    const auto part = std::find_if(seen.begin(), seen.end(), [](const auto& s) { return s.first > 0; });
    ASSERT_NE(part, seen.end());
    EXPECT_LT(part->first, 600u) << "the first rows come before the rest";
    // A subtitle of blanks passes as well as an empty one; what must not appear is a count.
    EXPECT_EQ(part->second.trimmed(), QString()) << "no count of a part";
}

class ListsSectionControllerTest : public test::HomeFixture {};

// A card holds a list or a note. The list is tested first, and the note is dereferenced without a
// test when there is no list.
QStringList titlesOf(const std::vector<ListsSectionController::Card>& cards)
{
    QStringList titles;
    for (const auto& card : cards)
        titles << (card->list ? card->list->name : card->note->title);
    return titles;
}

TEST_F(ListsSectionControllerTest, CardsLatestFirstFilteredByNameTitleOrBody)
{
    makeMainList();
    db::TaskList groceries = makeList(QStringLiteral("Groceries"));
    makeTask(groceries.id, QStringLiteral("milk"));
    // Read again because putRaw replaces the whole row: writing back the copy from before the task
    // was made could undo what createTask changed in the list.
    groceries = *await(appServices().databaseProvider.read().run(
        [id = groceries.id](sql::Connection& c) { return sql::selectById<db::TaskListsTable>(c, id); }));
    groceries.updatedAt = at(10, 9);
    putRaw<db::TaskListsTable>(groceries);
    makeList(QStringLiteral("Trip"), at(13, 9));
    makeNote(QStringLiteral("Ideas"), QStringLiteral("buy a kite"), at(12, 9));
    makeNote(QStringLiteral("Pinned-less"), QString(), at(11, 9));
    ListsSectionController controller(appServices());
    // Two lists and two notes make four; the main list gets no card. The dates 13, 12, 11 and 10
    // December give the expected order, latest first.
    ASSERT_TRUE(waitUntil([&] { return controller.cards().size() == 4; }));
    EXPECT_EQ(titlesOf(controller.cards()), (QStringList{"Trip", "Ideas", "Pinned-less", "Groceries"}));
    EXPECT_EQ(controller.countsLine(), u"2 lists · 2 notes");
    // The task count may arrive after the card itself, so it has a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return controller.cards().back()->taskCount == 1; }));

    // "GROC" and "i" show that case does not matter: "i" finds the capital in Ideas as well as the
    // small letter in Trip.
    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"GROC", {"Groceries"}},
        {"kite", {"Ideas"}}, // the body, when the title does not match
        {"i", {"Trip", "Ideas", "Pinned-less", "Groceries"}},
        {"nothing like it", {}},
    };
    // The cards are read right after the query is set, with no wait, so filtering has to happen
    // within set(). The counts line keeps telling of the whole, even when no card matches.
    for (const auto& c : cases) {
        appServices().listsSearchProvider.set(QString::fromUtf8(c.query));
        EXPECT_EQ(titlesOf(controller.cards()), c.expected) << c.query;
        EXPECT_EQ(controller.countsLine(), u"2 lists · 2 notes");
    }
}

// A tick changes one card at most: every other card stays the object it was, so that its view is left
// alone, and a tick that no card shows is not announced at all.
TEST_F(ListsSectionControllerTest, AWriteRemakesOnlyTheCardItChanges)
{
    const db::TaskList main = makeMainList();
    const db::Task onMain = makeTask(main.id, QStringLiteral("on main"));
    const db::TaskList errands = makeList(QStringLiteral("Errands"), at(13, 9));
    const db::Task post = makeTask(errands.id, QStringLiteral("post"));
    makeList(QStringLiteral("Trip"), at(12, 9));
    makeNote(QStringLiteral("Ideas"), QString(), at(11, 9));
    ListsSectionController controller(appServices());
    // An empty Card stands for no match. Callers dereference the result, so they ask for names
    // that are known to be there.
    const auto cardOf = [&](const QString& name) {
        for (const ListsSectionController::Card& card : controller.cards())
            if ((card->list ? card->list->name : card->note->title) == name)
                return card;
        return ListsSectionController::Card();
    };
    // For a change that must not happen there is nothing to wait for. Each round runs the events
    // and then an empty database job, so that reads started by those events get the chance to
    // finish and to deliver in the next round.
    const auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            drainEvents();
            await(appServices().databaseProvider.read().run([](sql::Connection&) {}));
        }
        drainEvents();
    };
    // The size is tested first, which keeps cardOf from being dereferenced before the cards exist.
    // The snapshot is awaited too, so that its first arrival is not mistaken later for an effect
    // of a tick.
    ASSERT_TRUE(waitUntil([&] {
        return controller.cards().size() == 3 && cardOf("Errands")->firstTasks.size() == 1 &&
               !appServices().todaySnapshotProvider().value().loading;
    }));
    settle();
    const auto trip = cardOf("Trip");
    const auto ideas = cardOf("Ideas");
    const auto errandsBefore = cardOf("Errands");
    // The spy is made after settling, so signals of the first load are not counted.
    QSignalSpy announced(&controller, &ListsSectionController::changed);

    // The main list has no card, so this tick must cause neither a signal nor a new card object.
    await(repository().toggleTask(onMain));
    settle();
    EXPECT_EQ(announced.count(), 0) << "the main list has no card";
    EXPECT_EQ(cardOf("Errands"), errandsBefore);

    await(repository().toggleTask(post));
    ASSERT_TRUE(waitUntil([&] { return cardOf("Errands")->firstTasks.front().done; }));
    // At least one, since a write may reach the cards in more than one step.
    EXPECT_GE(announced.count(), 1);
    EXPECT_NE(cardOf("Errands"), errandsBefore);
    EXPECT_EQ(cardOf("Trip"), trip);
    EXPECT_EQ(cardOf("Ideas"), ideas);
}

TEST_F(ListsSectionControllerTest, DropsRefusedOnTheOwnListAndOnAViewersList)
{
    db::TaskList own = makeList(QStringLiteral("Own"));
    db::TaskList other = makeList(QStringLiteral("Other"));
    // The two copies keep the id of the stored list and differ in the role alone, in memory.
    // acceptsDrop is static and judges the record it is handed, so nothing needs storing.
    db::TaskList viewed = other;
    viewed.sharedRole = QStringLiteral("viewer");
    db::TaskList edited = other;
    edited.sharedRole = QStringLiteral("editor");
    const TaskDrag drag{makeTask(own.id, QStringLiteral("T")), own.id};
    EXPECT_FALSE(ListsSectionController::acceptsDrop(own, drag));
    EXPECT_FALSE(ListsSectionController::acceptsDrop(viewed, drag));
    EXPECT_TRUE(ListsSectionController::acceptsDrop(other, drag));
    EXPECT_TRUE(ListsSectionController::acceptsDrop(edited, drag));

    ListsSectionController controller(appServices());
    // Asking drop() directly shows that it refuses by itself, also when a caller has not asked
    // acceptsDrop first.
    EXPECT_FALSE(await(controller.drop(own, drag)));
    EXPECT_EQ(storedTask(drag.task.id).listId, own.id);
}

TEST_F(ListsSectionControllerTest, DropMovesAndUndoMovesBack)
{
    db::TaskList from = makeList(QStringLiteral("From"));
    db::TaskList to = makeList(QStringLiteral("To"));
    // The drag keeps the task as it was before the move and the id of its source list, which is
    // what the undo needs to find the way back.
    const TaskDrag drag{makeTask(from.id, QStringLiteral("T")), from.id};
    ListsSectionController controller(appServices());
    EXPECT_TRUE(await(controller.drop(to, drag)));
    EXPECT_EQ(storedTask(drag.task.id).listId, to.id);
    EXPECT_EQ(controller.movedMessage(to), u"Moved to To");
    await(controller.undoDrop(to, drag));
    EXPECT_EQ(storedTask(drag.task.id).listId, from.id);

    // Undo has nowhere to go when the source list is not stored.
    const TaskDrag stray{storedTask(drag.task.id), QStringLiteral("no-such-list")};
    // The task is back in From by now. This drag names a source that was never stored, so the drop
    // works and the undo leaves the task in To.
    await(controller.drop(to, stray));
    await(controller.undoDrop(to, stray));
    EXPECT_EQ(storedTask(drag.task.id).listId, to.id);
}

TEST_F(ListsSectionControllerTest, UndoNeverMovesIntoADeletedListNorATaskThatMovedOn)
{
    const db::TaskList from = makeList(QStringLiteral("From"));
    const db::TaskList to = makeList(QStringLiteral("To"));
    const TaskDrag drag{makeTask(from.id, QStringLiteral("T")), from.id};
    ListsSectionController controller(appServices());
    ASSERT_TRUE(await(controller.drop(to, drag)));
    // The source list is deleted between the drop and the undo. The task had already left it, so
    // it must neither be deleted along with it nor be moved back into it.
    await(repository().deleteList(from.id));
    await(controller.undoDrop(to, drag));
    EXPECT_EQ(storedTask(drag.task.id).listId, to.id);
    EXPECT_FALSE(storedTask(drag.task.id).deletedAt);

    // Moved on by the user after the drop: the undo leaves it where it is now.
    const db::TaskList back = makeList(QStringLiteral("Back"));
    const db::TaskList elsewhere = makeList(QStringLiteral("Elsewhere"));
    const TaskDrag fromBack{makeTask(back.id, QStringLiteral("U")), back.id};
    ASSERT_TRUE(await(controller.drop(to, fromBack)));
    // The undo still holds a drag that says Back to To. It has to compare with where the task is
    // stored now, or it would pull the task out of Elsewhere.
    await(repository().moveTask(storedTask(fromBack.task.id), elsewhere));
    await(controller.undoDrop(to, fromBack));
    EXPECT_EQ(storedTask(fromBack.task.id).listId, elsewhere.id);
}

class FocusCardControllerTest : public test::HomeFixture {};

TEST_F(FocusCardControllerTest, CompletingOffersUndoThatBringsTheOngoingTaskBack)
{
    const db::TaskList main = makeMainList();
    const db::Task task = makeTask(main.id, QStringLiteral("Write report"));
    FocusCardController controller(appServices());
    ASSERT_TRUE(waitUntil([&] { return !controller.task(); }));
    await(repository().setFocus(task));
    // The label is a value of its own and may come later than the task, so both are awaited before
    // it is dereferenced.
    ASSERT_TRUE(waitUntil([&] { return controller.task() && controller.listLabel(); }));
    // The stored name of this list is "Today"; the main list goes by a fixed label instead.
    EXPECT_EQ(*controller.listLabel(), u"Main list");

    // The callback is copied out of the signal, because the reference handed to the slot need not
    // outlive the emission.
    std::function<void()> undo;
    QString offered;
    QObject::connect(&controller, &FocusCardController::undoOffered,
                     [&](const QString& message, const std::function<void()>& u) {
                         offered = message;
                         undo = u;
                     });
    await(controller.toggle());
    EXPECT_EQ(offered, u"Task done");
    EXPECT_TRUE(storedTask(task.id).done);
    // Completing ends the ongoing state as well, so the undo has two things to restore: the task
    // is open again and it is the ongoing one again.
    ASSERT_TRUE(waitUntil([&] { return !controller.task(); }));
    undo();
    ASSERT_TRUE(waitUntil([&] { return controller.task().has_value(); }));
    EXPECT_FALSE(controller.task()->done);

    await(controller.stop());
    ASSERT_TRUE(waitUntil([&] { return !controller.task(); }));
}

TEST_F(FocusCardControllerTest, OtherSpaceAndDeletedListStillShow)
{
    db::TaskList list = makeList(QStringLiteral("Home chores"));
    const db::Task task = makeTask(list.id, QStringLiteral("Fix tap"));
    await(repository().setFocus(task));
    // A list of the other space, deleted elsewhere while its task stays ongoing here.
    list.space = QStringLiteral("personal");
    list.deletedAt = at(14, 9);
    putRaw<db::TaskListsTable>(list);
    FocusCardController controller(appServices());
    ASSERT_TRUE(waitUntil([&] { return controller.task() && controller.listLabel(); }));
    // A lookup that kept to the current space, or to lists that are not deleted, would find no
    // label here.
    EXPECT_EQ(*controller.listLabel(), u"Home chores");
}

} // namespace
} // namespace tavrik::ui

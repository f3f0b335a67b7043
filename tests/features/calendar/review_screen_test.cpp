/*
 * Opens the review screen on stored tasks, projects, updates and archive entries and reads its
 * labels by object name. Tests seed the store, open the screen, and settle until the controller or
 * the view has an answer that meets their condition. Some then act, by clicking a done button or
 * posting an update, and wait again for the new figures. Others check the empty state and the
 * right-to-left layout.
 */
#include "planning_fixture.h"
#include "text_placement.h"

#include "features/review/review_charts.h"
#include "features/review/review_screen.h"
#include "features/shared/async_view.h"
#include "features/shared/toast.h"

#include <QLabel>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

class ReviewScreenTest : public test::PlanningFixture<ReviewScreen> {
protected:
    // Stores the project directly with fixed dates in the past, and returns the row so that
    // updates can be tied to its id.
    db::Project makeProject(const QString& name, const QString& status)
    {
        db::Project p;
        p.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        p.createdAt = at(1, 9);
        p.updatedAt = at(1, 9);
        p.startDate = at(1, 0);
        p.name = name;
        p.status = status;
        p.color = QStringLiteral("#1fa06b");
        putRaw<db::ProjectsTable>(p);
        return p;
    }
    void postUpdate(const db::Project& project, const QDateTime& createdAt)
    {
        db::ProjectUpdate u;
        u.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        u.createdAt = createdAt;
        u.updatedAt = createdAt;
        u.projectId = project.id;
        u.body = QStringLiteral("Progress");
        putRaw<db::ProjectUpdatesTable>(u);
    }
    // Dereferences the controller's answer, so it needs one to exist. Inside a settle condition
    // that holds, because the state is tested before the condition is called.
    const ReviewData& data() { return *screen->controller().data(); }
    // The screen computes again, and shows its spinner, once the archive it watches gives its first value,
    // which may come after a first answer: only an answer after it is the settled one.
    void settle(const std::function<bool()>& condition)
    {
        ASSERT_TRUE(waitUntil([&] {
            return !appServices().archiveProvider.value().loading &&
                   screen->controller().state() == ReviewController::State::data && condition();
        }));
        drainEvents();
    }
    // Lists the texts in the order findChildren walks the widget tree, so the expected lists below
    // also fix the order in which the labels were created.
    QStringList texts(const QString& name)
    {
        QStringList result;
        for (QLabel* label : screen->content()->findChildren<QLabel*>(name))
            result << label->text();
        return result;
    }
};

TEST_F(ReviewScreenTest, ShowsTheDayAndFinishesATask)
{
    const db::TaskList main = makeMainList();
    // The clock goes back a day while this task is made, so that it counts as created on the 13th
    // and shows as open for 1 day. It returns to the 14th before the next task.
    shell.clock.set(at(13, 18));
    makeScheduled(main.id, QStringLiteral("Carried"), QDate(2026, 12, 13));
    shell.clock.set(at(14, 10));
    makeScheduled(main.id, QStringLiteral("Fresh"), QDate(2026, 12, 14));
    // Due tomorrow, so it must not raise the number of open tasks above 2.
    makeScheduled(main.id, QStringLiteral("Later"), QDate(2026, 12, 15));
    const db::Project quiet = makeProject(QStringLiteral("Website"), QStringLiteral("ongoing"));
    const db::Project paused = makeProject(QStringLiteral("Garden"), QStringLiteral("paused"));
    postUpdate(paused, at(6, 12));
    // From another space it counts; once deleted it does not.
    makeArchived(QStringLiteral("Personal"), at(12, 9), {}, QStringLiteral("personal"));
    db::ArchiveEntry gone = makeArchived(QStringLiteral("Gone"), at(12, 10));
    gone.deletedAt = at(12, 11);
    putRaw<db::ArchiveEntriesTable>(gone);

    open();
    settle([&] { return data().openTasks.size() == 2; });
    // One finished entry in fourteen days is 1 / 14, about 0.07, shown as 0.1. Two would also show
    // 0.1, so it is the plain count of 1 that proves the deleted entry is left out.
    EXPECT_EQ(texts(QStringLiteral("statValue")), (QStringList{"0", "2", "1", "1", "0.1", "1"}));
    EXPECT_EQ(texts(QStringLiteral("openTaskTitle")), (QStringList{"Carried", "Fresh"}));
    EXPECT_EQ(texts(QStringLiteral("openTaskAge")), QStringList{"open for 1 day"});
    // Website comes first as the stale project, since it is ongoing without updates; Garden is
    // paused and is not listed there. Then both follow in the statistics, Garden ahead with 1
    // update against 0.
    EXPECT_EQ(texts(QStringLiteral("projectName")), (QStringList{"Website", "Garden", "Website"}));
    EXPECT_EQ(texts(QStringLiteral("projectSummary")),
              (QStringList{"1 update · last 8 days ago", "0 updates · last never"}));
    EXPECT_EQ(texts(QStringLiteral("reviewSection")).first(), QStringLiteral("Today · Monday, December 14"));
    EXPECT_EQ(screen->content()->findChildren<Sparkline*>().size(), 2);
    EXPECT_EQ(screen->content()->findChildren<DayBars*>().size(), 1);
    EXPECT_EQ(quiet.status, QStringLiteral("ongoing"));

    const auto doneButtons = screen->content()->findChildren<QToolButton*>(QStringLiteral("reviewDone"));
    ASSERT_EQ(doneButtons.size(), 2);
    EXPECT_EQ(doneButtons.first()->toolTip(), QStringLiteral("Done"));
    // The first button belongs to the first open task, "Carried", so "Fresh" is the one that must
    // remain.
    QTest::mouseClick(doneButtons.first(), Qt::LeftButton);
    settle([&] { return data().doneToday == 1; });
    EXPECT_EQ(texts(QStringLiteral("openTaskTitle")), QStringList{"Fresh"});
    // "Fresh" was created today, so it has no age label.
    EXPECT_TRUE(texts(QStringLiteral("openTaskAge")).isEmpty());
    EXPECT_EQ(data().dayCounts.back().second, 1);
}

// Today's reference stands for a task of a list that its owner has since shared with the user to view only.
TEST_F(ReviewScreenTest, DoneOnATaskSharedToViewOnlySaysSoAndChangesNothing)
{
    makeMainList();
    db::TaskList shared = makeList(QStringLiteral("Olga's plans"));
    const db::Task olgas = makeTask(shared.id, QStringLiteral("Book the room"));
    // The reference has an id of its own, apart from the task it stands for, which is why both
    // rows are checked at the end.
    const db::Task reference = await(repository().putListTaskOnToday(olgas));
    shared.sharedRole = QStringLiteral("viewer");
    putRaw<db::TaskListsTable>(shared);

    open();
    settle([&] { return data().openTasks.size() == 1; });
    const auto doneButtons = screen->content()->findChildren<QToolButton*>(QStringLiteral("reviewDone"));
    ASSERT_EQ(doneButtons.size(), 1);
    QTest::mouseClick(doneButtons.first(), Qt::LeftButton);
    // The message appears some time after the click, and until then there may be no toast, hence
    // the null test in the condition.
    ASSERT_TRUE(waitUntil([&] {
        Toast* toast = Toast::current(screen);
        return toast && toast->text() == u"This task is shared with you to view only.";
    }));
    EXPECT_FALSE(Toast::current(screen)->actionButton()->isVisible()) << "nothing to undo";
    // Lets work that is still queued run before the store is read, so that a late write would be
    // noticed.
    drainEvents();
    EXPECT_FALSE(storedTask(reference.id).done);
    EXPECT_FALSE(storedTask(olgas.id).done);
    EXPECT_EQ(texts(QStringLiteral("openTaskTitle")), QStringList{"Book the room"});
}

TEST_F(ReviewScreenTest, AProjectUpdateWrittenWhileOpenShowsWithoutAnyTaskChanging)
{
    makeMainList();
    shell.clock.set(at(14, 10));
    const db::Project project = makeProject(QStringLiteral("Website"), QStringLiteral("ongoing"));
    open();
    // Seeing the zero first ensures that the later summary comes from the update posted while the
    // screen is open, not from the first load.
    settle([&] { return texts(QStringLiteral("projectSummary")) == QStringList{"0 updates · last never"}; });

    // Written as the app writes it, which tells the store of the updates and the project alone.
    await(repository().postProjectUpdate(project, QStringLiteral("Progress")));
    settle([&] { return texts(QStringLiteral("projectSummary")) == QStringList{"1 update · last today"}; });
}

TEST_F(ReviewScreenTest, NothingYetReadsAsEmpty)
{
    open();
    // With nothing stored, not even a main list, the view must still arrive at its data state and
    // show zeros.
    settle([&] { return screen->async()->state() == AsyncView::State::data; });
    EXPECT_EQ(screen->async()->state(), AsyncView::State::data);
    EXPECT_EQ(texts(QStringLiteral("statValue")), (QStringList{"0", "0", "0", "0", "0.0", "0"}));
    EXPECT_TRUE(texts(QStringLiteral("openTaskTitle")).isEmpty());
    EXPECT_TRUE(texts(QStringLiteral("reviewHint")).contains(QStringLiteral("No project updates yet.")));
}

TEST_F(ReviewScreenTest, FigureTilesHoldNumberAndLabelAtTheStartOfAnArabicInterface)
{
    // Set before open(), so the screen is built from right to left from the start.
    appServices().settings.setLocale(QStringLiteral("ar"));
    // Restores English even when an assertion returns early; as a local it runs while the fixture
    // still exists.
    const auto english = qScopeGuard([this] { appServices().settings.setLocale(QStringLiteral("en")); });
    open();
    settle([&] { return screen->async()->state() == AsyncView::State::data; });
    const auto values = screen->content()->findChildren<QLabel*>(QStringLiteral("statValue"));
    ASSERT_FALSE(values.isEmpty());
    const QRect number = test::paintedTextRect(*values.first());
    // The start of a line is its right edge here. The painted digits are measured rather than the
    // label, whose box may be wider than its text, and up to 4 pixels of slack are allowed.
    EXPECT_GE(number.right(), values.first()->contentsRect().right() - 4) << "a number starts at the right";
    // Extends the check to the whole screen; an empty list means no text was found away from its
    // start.
    EXPECT_EQ(test::textsAwayFromTheirStart(*screen), QStringList());
}

} // namespace
} // namespace tavrik::ui

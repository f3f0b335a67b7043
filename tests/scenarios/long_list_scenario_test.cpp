/*
 * Puts 3000 tasks in one list, opens it and checks that the scroll range equals the summed heights
 * of the rows and that the rows in the middle are painted. The tasks are written straight to the
 * database in one transaction and announced once afterwards; the test waits until the model holds
 * them all before it measures. Painting is judged from a grab of the viewport, by counting pixels
 * that differ from the background.
 */
#include "scenario_fixture.h"

#include "features/lists/list_screen.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"
#include "platform/sql/table.h"

#include <QImage>
#include <QScrollBar>

#include <map>

namespace tavrik::ui {
namespace {

class LongListScenarioTest : public ScenarioFixture {
protected:
    // A list of many tasks an earlier sync brought, every third one with a title that wraps.
    db::TaskList storeLongList(int count)
    {
        const db::TaskList list =
            test::await(appServices->repositoryProvider.read().createList(QStringLiteral("Reading list")));
        const QDateTime created = appServices->clock().now().addDays(-1);
        test::await(appServices->databaseProvider.read().run([&](sql::Connection& db) {
            db.transaction([&] {
                for (int n = 0; n < count; ++n) {
                    // Tasks 0, 3, 6 and so on get the wrapping title, 1000 of 3000. Positions
                    // start at 1, so book-0 comes first and book-1, with a short title, second.
                    db::Task task{.id = QStringLiteral("book-%1").arg(n),
                                  .createdAt = created,
                                  .updatedAt = created,
                                  .listId = list.id,
                                  .title = n % 3 == 0 ? QStringLiteral("Book %1, a title long enough to wrap "
                                                                       "onto a second line of its row, as "
                                                                       "it goes on and on about the book "
                                                                       "and why it is worth a read")
                                                            .arg(n)
                                                      : QStringLiteral("Book %1").arg(n),
                                  .position = n + 1,
                                  .color = QStringLiteral("#3563e9")};
                    sql::insert<db::TasksTable>(db, task);
                }
            });
        }));
        appServices->databaseProvider.read().notifyChanged();
        return list;
    }

    // How many pixels of the area differ from the colour most of it has: ink of what was painted there.
    static int inkIn(const QImage& image, const QRect& area)
    {
        // The commonest colour counts as background: in an area of 10 by 10 pixels with 70 white
        // and 30 of other shades the result is 30, and an area of a single colour gives 0. The
        // area must lie inside the image.
        std::map<QRgb, int> colours;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++colours[image.pixel(x, y)];
        int most = 0;
        for (const auto& [colour, count] : colours)
            most = std::max(most, count);
        return area.width() * area.height() - most;
    }
};

TEST_F(LongListScenarioTest, ALongListOfWrappingTitlesSpansItsWholeLengthAndPaintsTheMiddleScrolledTo)
{
    startAsMain();
    root->resize(1000, 760);
    ASSERT_TRUE(test::waitUntil([&] { return shownWidget<LoginScreen>() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    const db::TaskList list = storeLongList(3000);

    router().push(QStringLiteral("/list/") + list.id);
    ListScreen* screen = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (screen = shownWidget<ListScreen>()) != nullptr; }));
    TaskRowsView* rows = screen->taskList()->rows();
    const TaskListModel& model = screen->taskList()->controller().model();
    ASSERT_TRUE(
        test::waitUntil([&] { return model.taskRowCount() == 3000 && model.rowsToComeCount() == 0; }));
    test::drainEvents();

    // The scroll bar spans every row, as measured or as estimated, and no less than a line each.
    QScrollBar* bar = rows->verticalScrollBar();
    int length = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        length += rows->visualRect(model.index(row)).height();
    EXPECT_EQ(bar->maximum() + bar->pageStep(), length);
    // With rows in order of position, row 1 has a short title, so 3000 times its height is the
    // length if nothing wrapped; the wrapping third must push the sum above that.
    EXPECT_GT(length, 3000 * rows->visualRect(model.index(1)).height());

    bar->setValue(bar->maximum() / 2);
    test::drainEvents();
    const QImage shown = rows->viewport()->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    // Counting starts one past the row at the top, which may be cut off, and stops at the first
    // row that reaches the lower edge. Without the count, a loop that never ran would pass
    // unnoticed.
    int inSight = 0;
    // The rows wholly in sight.
    for (int row = rows->indexAt(QPoint(1, 1)).row() + 1;
         row < model.taskRowCount() &&
         rows->visualRect(model.index(row)).bottom() < rows->viewport()->height();
         ++row, ++inSight) {
        const QRect title = rows->partRect(model.infoAt(row)->task.id, TaskRowPart::body);
        ASSERT_FALSE(title.isEmpty()) << "row " << row;
        // The grab is in device pixels: at a ratio of 2, a title at (10, 20) of 300 by 18 is read
        // at (20, 40), 600 by 36.
        const QRect pixels(title.topLeft() * ratio, title.size() * ratio);
        EXPECT_GT(inkIn(shown, pixels.intersected(shown.rect())), 20) << "row " << row << " is painted";
    }
    EXPECT_GT(inSight, 5);
    // Wrapping titles are spread evenly, so half the scroll range lies near row 1500, and 1000
    // leaves a margin. An invalid index has row -1 and fails here too.
    EXPECT_GT(rows->indexAt(QPoint(1, 1)).row(), 1000);
}

} // namespace
} // namespace tavrik::ui

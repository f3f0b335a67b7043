/*
 * Drives a task list view in a shown window with synthetic mouse, key and drag events, then checks
 * the rows in its model, the tasks in the store and the calls its hooks logged. The fixture stores
 * four tasks, A to D, and waits for them to show, so a test body starts from "ABCD". A change goes
 * from a click or a repository write through the store back to the model asynchronously, which is
 * why the tests poll with waitUntil before they look. Several tests at the end hand records
 * straight to the view instead, to check row heights, the scroll place and the order of measuring
 * over thousands of rows.
 */
#include "task_list_fixture.h"
#include "text_placement.h"
#include "shown_text.h"

#include "core/direction/text_direction.h"
#include "features/shared/toast.h"
#include "features/tasks/inline_add_task.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

// The window owns the view through Qt parenting and is a member of this class, so both are
// destroyed before the members of the base fixture, whose services the view was built with.
class TaskListViewTest : public test::TaskListFixture {
protected:
    void SetUp() override
    {
        window.resize(480, 640);
        auto* layout = new QVBoxLayout(&window);
        list = makeList(QStringLiteral("Errands"));
        for (const char* title : {"A", "B", "C", "D"})
            makeTask(list.id, QString::fromLatin1(title));
        view = new TaskListView(appServices(), list.id, log.hooks(), &window);
        layout->addWidget(view);
        follow(*view, list.id);
        // Clicks and drags aim at rectangles taken from laid-out rows, so the window has to be
        // exposed and filled before a test body runs. A failed ASSERT here makes the framework
        // skip the body.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(waitUntil([&] { return rowsShown() == "ABCD"; }));
    }
    TaskRowsView* rows() { return view->rows(); }
    QWidget* viewport() { return rows()->viewport(); }
    // Joins the titles in model order. With one-letter titles the result states both which tasks
    // are present and their order: "BCAD" means A now stands third. It reads the model, so it can
    // lag behind the store until the view has caught up.
    QString rowsShown()
    {
        QString shown;
        const auto& model = view->controller().model();
        for (int row = 0; row < model.taskRowCount(); ++row)
            shown += model.infoAt(row)->task.title;
        return shown;
    }
    // The first row with this title wins, and an unknown title gives a null string. After a rename
    // the lookup has to use the new title.
    QString idOf(const QString& title)
    {
        const auto& model = view->controller().model();
        for (int row = 0; row < model.taskRowCount(); ++row)
            if (model.infoAt(row)->task.title == title)
                return model.infoAt(row)->task.id;
        return {};
    }
    // The point is in viewport coordinates, as the event helpers expect. It holds for the current
    // layout only, so take it again after rows move, change height or are mirrored.
    QPoint centreOf(const QString& title, TaskRowPart part)
    {
        return rows()->partRect(idOf(title), part).center();
    }
    // Takes the timestamp from the caller, so a gesture's speed depends on the test's numbers and
    // not on how fast the machine runs. sendEvent delivers at once: what the handler does directly
    // is done when this returns.
    void send(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons,
              quint64 time)
    {
        QMouseEvent event(type, at, viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        event.setTimestamp(time);
        QApplication::sendEvent(viewport(), &event);
    }
    // A slow horizontal drag of the row by dx: no fling.
    void swipe(const QString& title, int dx)
    {
        const QPoint start = centreOf(title, TaskRowPart::body);
        quint64 time = 1000;
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, time);
        // Multiplying before dividing makes the last step land exactly on dx. For dx = 170 the
        // moves are at 42, 85, 127 and 170 px, at times 1400, 1800, 2200 and 2600; the release
        // follows at 3000 without further travel.
        for (int step = 1; step <= 4; ++step)
            send(QEvent::MouseMove, start + QPoint(dx * step / 4, 0), Qt::NoButton, Qt::LeftButton,
                 time += 400);
        send(QEvent::MouseButtonRelease, start + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton, time += 400);
        drainEvents();
    }
    // Asked anew at each use because a toast goes away by itself; null means that none is showing.
    Toast* toast() { return Toast::current(&window); }
    // Tasks of the list, one line each, as given to the view rather than stored.
    // Every third title wraps onto two or three lines. Some rows name a tag that is gone, so that their
    // estimates keep room for a badge that they do not show.
    std::vector<db::Task> wrappingList(int count) const
    {
        std::vector<db::Task> tasks = longList(count);
        // The title repeats once for even i and twice for odd i: row 0 has it once, row 3 twice,
        // row 6 once. Multiples of four are even, so the wider upper-case letters fall on titles
        // that have it once.
        for (int i = 0; i < count; i += 3) {
            QString& title = tasks[std::size_t(i)].title;
            title =
                QStringLiteral("Wrapping %1 with a title long enough to take more than one line of the row, ")
                    .arg(i)
                    .repeated(1 + i % 2);
            if (i % 4 == 0)
                title = title.toUpper();
        }
        // Rows 1, 8, 15 and so on. Some of them, such as 15, also have a wrapping title, so both
        // causes of a wrong estimate can meet in one row.
        for (int i = 1; i < count; i += 7)
            tasks[std::size_t(i)].tagIds = QStringLiteral("[\"gone\"]");
        return tasks;
    }
    // The length of the column as the view now has it: measured heights and estimates.
    int columnLength()
    {
        const TaskListModel& model = view->controller().model();
        int length = 0;
        // Counts to rowCount, which includes the item after the tasks, because that item takes up
        // height in the column too.
        for (int row = 0; row < model.rowCount(); ++row)
            length += rows()->visualRect(model.index(row)).height();
        return length;
    }
    int scrollLength()
    {
        // A scroll bar's maximum is the content length less one page, so adding the page back
        // gives the full length: 3000 px of rows in a 600 px viewport have a maximum of 2400. This
        // makes it comparable with columnLength.
        QScrollBar* bar = rows()->verticalScrollBar();
        return bar->maximum() + bar->pageStep();
    }
    std::vector<db::Task> longList(int count) const
    {
        // Ids, titles and positions all follow the index, so row i can be found as "long-i" and
        // the order is known in advance. The tasks carry this list's id but are not written to the
        // store.
        std::vector<db::Task> tasks;
        for (int i = 0; i < count; ++i)
            tasks.push_back({.id = QStringLiteral("long-%1").arg(i),
                             .listId = list.id,
                             .title = QStringLiteral("Long %1").arg(i),
                             .position = i,
                             .color = QStringLiteral("#3563e9")});
        return tasks;
    }
    db::Task storedByTitle(const QString& title)
    {
        // Reads the store and not the model, so it sees a write before the view does. Without a
        // match a default task comes back, which lets callers poll for a title that is not there
        // yet.
        for (const db::Task& t : stored(list.id))
            if (t.title == title)
                return t;
        return {};
    }

    QWidget window;
    db::TaskList list;
    TaskListView* view = nullptr;
};

TEST_F(TaskListViewTest, TickingByMouseShowsUndoForThreeSeconds)
{
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf("B", TaskRowPart::checkBox));
    ASSERT_TRUE(waitUntil([&] { return storedByTitle("B").done; }));
    ASSERT_TRUE(waitUntil([&] { return toast() != nullptr; }));
    EXPECT_EQ(toast()->text(), "Task done");
    // The toast and the model's new state arrive separately, so both are awaited before Undo is
    // pressed.
    ASSERT_TRUE(waitUntil([&] { return view->controller().model().infoAt(1)->task.done; }));

    QTest::mouseClick(toast()->actionButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !storedByTitle("B").done; }));

    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf("C", TaskRowPart::checkBox));
    ASSERT_TRUE(waitUntil([&] { return toast() != nullptr; }));
    // The fixture's timers move only when advanced, so the three seconds pass without a real wait.
    // The toast has to be up first, or the time would pass before it began to count.
    shell.timers.advance(std::chrono::milliseconds(3000));
    EXPECT_TRUE(waitUntil([&] { return toast() == nullptr; }));
    // Ticking a row must not also open its editor or its actions, which would have been logged.
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(TaskListViewTest, SwipesDeleteTowardsTheEndAndEditTowardsTheStartMirroredInArabic)
{
    // The effect is "nothing", "deleted" or the exact text the hook is expected to log, such as
    // "editor A".
    struct Case {
        Qt::LayoutDirection direction;
        double share; // of the row's width, positive to the right
        const char* title;
        QString effect;
    };
    // The shares lie on both sides of two limits. Deleting needs the longer way: 0.3 does nothing
    // and 0.45 deletes. Editing needs less: 0.25 does nothing and 0.35 opens the editor. From
    // right to left the signs swap. The order matters too, since the cases share one list: A is
    // deleted last among its own, then B is edited before it is deleted, and C remains for the
    // final case.
    const std::vector<Case> cases{
        {Qt::LeftToRight, 0.3, "A", "nothing"},    {Qt::LeftToRight, -0.25, "A", "nothing"},
        {Qt::LeftToRight, -0.35, "A", "editor A"}, {Qt::LeftToRight, 0.45, "A", "deleted"},
        {Qt::RightToLeft, 0.35, "B", "editor B"},  {Qt::RightToLeft, -0.45, "B", "deleted"},
        {Qt::RightToLeft, -0.3, "C", "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(c.direction)).arg(c.share).toStdString());
        // The new direction has to be laid out before swipe asks for the row's rectangle, hence
        // the drain.
        view->setLayoutDirection(c.direction);
        drainEvents();
        log.calls.clear();
        const QString before = rowsShown();
        const QString title = QString::fromLatin1(c.title);
        swipe(title, int(c.share * viewport()->width()));
        // Whatever the outcome, letting go ends the swipe, so no row may be left marked as being
        // swiped.
        EXPECT_TRUE(rows()->motion().swipingId.isEmpty());
        if (c.effect == "deleted") {
            // Deletion goes through the store and has to be awaited. The other two outcomes are
            // settled once swipe has drained the events, so they are checked directly.
            ASSERT_TRUE(waitUntil([&] { return !rowsShown().contains(title); }));
            ASSERT_TRUE(waitUntil([&] { return toast() != nullptr; }));
            EXPECT_EQ(toast()->text(), "Task deleted");
            EXPECT_TRUE(log.calls.isEmpty());
        } else if (c.effect == "nothing") {
            EXPECT_TRUE(log.calls.isEmpty());
            EXPECT_EQ(rowsShown(), before);
        } else {
            EXPECT_EQ(log.calls, QStringList{c.effect});
        }
    }
}

TEST_F(TaskListViewTest, DeleteKeyDeletesTheCurrentRowAndUndoBringsItBack)
{
    rows()->setFocus();
    // Index 2 is C. The key acts on the current row, and the view needs the focus to receive it.
    rows()->setCurrentIndex(view->controller().model().index(2));
    QTest::keyClick(rows(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return rowsShown() == "ABD"; }));
    ASSERT_TRUE(waitUntil([&] { return toast() != nullptr; }));
    QTest::mouseClick(toast()->actionButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return rowsShown() == "ABCD"; }));
}

TEST_F(TaskListViewTest, DraggingByTheHandleReordersOnceOnDrop)
{
    int queuedDuringDrag = -1;
    int queuedBefore = queuedCount();
    // The runner is called with the prepared drag in place of a real drag, and plays the part of
    // the window system by sending the enter, move and drop events itself. It runs inside the
    // mouse move below, so the whole drag is over when that send returns.
    rows()->setDragRunner([&](QDrag* drag) {
        EXPECT_EQ(rows()->motion().draggingId, idOf("A"));
        const QPoint target = centreOf("C", TaskRowPart::body);
        QDragEnterEvent enter(target, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &enter);
        QDragMoveEvent move(target, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        EXPECT_TRUE(move.isAccepted());
        // Hovering over C, at index 2, aims at that index: taking A out of "ABCD" and putting it
        // in at 2 gives "BCAD".
        EXPECT_EQ(rows()->motion().dropRow, 2);
        // Taken after the hover and before the drop, to show that moving over rows queues no
        // write.
        queuedDuringDrag = queuedCount();
        QDropEvent drop(target, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &drop);
    });
    const QPoint handle = centreOf("A", TaskRowPart::dragHandle);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, handle);
    // 20 px is far enough from the press to count as a drag. If no drag began, queuedDuringDrag
    // would keep its -1 and the next check would fail.
    send(QEvent::MouseMove, handle + QPoint(0, 20), Qt::NoButton, Qt::LeftButton, 5000);
    EXPECT_EQ(queuedDuringDrag, queuedBefore);
    EXPECT_TRUE(waitUntil([&] { return rowsShown() == "BCAD"; }));
    EXPECT_EQ(titlesIn(list.id), (QStringList{"B", "C", "A", "D"}));
    EXPECT_TRUE(rows()->motion().draggingId.isEmpty());
    EXPECT_EQ(rows()->motion().dropRow, -1);
}

TEST_F(TaskListViewTest, ATaskDraggedInFromAnotherListIsAppendedOnce)
{
    const db::TaskList otherList = makeList(QStringLiteral("Other"));
    makeTask(otherList.id, QStringLiteral("E"));
    // The second view gets empty hooks, so nothing it does can appear in this test's log.
    auto* other = new TaskListView(appServices(), otherList.id, {}, &window);
    window.layout()->addWidget(other);
    follow(*other, otherList.id);
    ASSERT_TRUE(waitUntil([&] { return other->controller().model().taskRowCount() == 1; }));

    int drops = 0;
    // The drag starts in the other view, but its events go to the first view's viewport, as when
    // the pointer crosses from one list to the next. The mime data is the only thing the drop
    // event carries over.
    other->rows()->setDragRunner([&](QDrag* drag) {
        // Below the last row: the list's last item.
        const QRect lastRow = rows()->visualRect(view->controller().model().lastItemIndex());
        const QPoint target = lastRow.center();
        QDragEnterEvent enter(target, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(target, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &drop);
        drops += drop.isAccepted() ? 1 : 0;
    });
    const QString e = other->controller().model().infoAt(0)->task.id;
    // This point belongs to the other view's viewport, so the fixture's helpers, which use the
    // first view, cannot be used for the press and the move.
    const QPoint handle = other->rows()->partRect(e, TaskRowPart::dragHandle).center();
    QTest::mousePress(other->rows()->viewport(), Qt::LeftButton, {}, handle);
    QMouseEvent move(QEvent::MouseMove, handle + QPoint(0, 30),
                     other->rows()->viewport()->mapToGlobal(handle), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(other->rows()->viewport(), &move);

    EXPECT_EQ(drops, 1);
    ASSERT_TRUE(waitUntil([&] { return rowsShown() == "ABCDE"; }));
    EXPECT_EQ(titlesIn(list.id), (QStringList{"A", "B", "C", "D", "E"}));
    // The task has to leave its old list as well: the drop moves it and does not copy it.
    EXPECT_TRUE(waitUntil([&] { return other->controller().model().taskRowCount() == 0; }));
}

TEST_F(TaskListViewTest, LongPressStartsSelectionAndTheBulkBarDeletesAfterAsking)
{
    const QPoint body = centreOf("B", TaskRowPart::body);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, body);
    // The press becomes long through the hand-driven timers, between press and release. Advancing
    // after the release would test an ordinary click.
    shell.timers.advance(TaskRowsView::longPressDelay);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, body);
    ASSERT_EQ(log.calls, QStringList{"actions B +select"});
    // The log keeps the callback that was passed with the actions call. Calling it stands for the
    // user choosing to select in that menu.
    log.lastOnSelect();
    EXPECT_TRUE(view->bulkBar()->isVisible());
    EXPECT_EQ(view->selectedLabel()->text(), "1 selected");

    // While a selection is active, a click on a row's body adds the row to it. The log still holds
    // one call, so the click did not open the editor.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf("D", TaskRowPart::body));
    EXPECT_EQ(view->selectedLabel()->text(), "2 selected");
    EXPECT_EQ(log.calls.size(), 1);

    QTest::mouseClick(view->bulkButton(3), Qt::LeftButton);
    // The box can be found straight after the click, so the question is shown without blocking the
    // click handler; otherwise the test could not go on to answer it.
    auto* question = window.findChild<QMessageBox*>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), "Delete 2 tasks?");
    QPushButton* confirm = nullptr;
    // The button is looked up by its label because the order of a message box's buttons depends on
    // the platform's style.
    for (QAbstractButton* button : question->buttons())
        if (button->text() == "Delete")
            confirm = qobject_cast<QPushButton*>(button);
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return rowsShown() == "AC"; }));
    EXPECT_FALSE(view->bulkBar()->isVisible());
}

TEST_F(TaskListViewTest, CloseEndsSelectionAndCancelKeepsIt)
{
    // Selection begins through the controller here, since the long press that normally leads to it
    // has its own test.
    view->controller().startSelection(idOf("A"));
    QTest::mouseClick(view->bulkButton(3), Qt::LeftButton);
    auto* question = window.findChild<QMessageBox*>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), "Delete 1 tasks?");
    // Turning the question down leaves both the tasks and the selection as they were, so the user
    // can change the selection and try again.
    question->reject();
    drainEvents();
    EXPECT_TRUE(view->controller().selecting());
    EXPECT_EQ(rowsShown(), "ABCD");
    QTest::mouseClick(view->bulkButton(4), Qt::LeftButton);
    EXPECT_FALSE(view->bulkBar()->isVisible());
}

TEST_F(TaskListViewTest, TagChipsFilterTheRows)
{
    EXPECT_FALSE(view->filterBar()->isVisible());
    const db::Tag tag = await(repository().createTag(test::hostileName));
    db::Task c = storedByTitle("C");
    // The tag ids are stored as the text of a JSON array, here with a single entry.
    c.tagIds = QStringLiteral("[\"%1\"]").arg(tag.id);
    await(repository().updateTask(c));
    ASSERT_TRUE(waitUntil([&] { return view->filterBar()->isVisible(); }));
    // Two chips for one tag: the first, "All", stands for no filter and is checked until a tag is
    // chosen.
    ASSERT_EQ(view->filterChips().size(), 2);
    EXPECT_EQ(view->filterChips()[0]->text(), "All");
    EXPECT_TRUE(view->filterChips()[0]->isChecked());
    // Qt reads an ampersand in button text as a shortcut mark. The name is therefore compared in
    // the form the user sees, and the raw text must not give the chip a shortcut.
    EXPECT_EQ(test::shownButtonText(view->filterChips()[1]->text()), test::hostileName);
    EXPECT_FALSE(test::makesMnemonic(view->filterChips()[1]->text()));

    QTest::mouseClick(view->filterChips()[1], Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(rowsShown(), "C");
    EXPECT_TRUE(view->filterChips()[1]->isChecked());
    // Pressing "All" has to bring back the tasks without the tag, in their old order: filtering
    // hides rows and does not remove them.
    QTest::mouseClick(view->filterChips()[0], Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(rowsShown(), "ABCD");
}

TEST_F(TaskListViewTest, TitlesStartAtTheSideTheirOwnDirectionBeginsInEitherInterface)
{
    db::Task a = storedByTitle("A");
    a.title = QStringLiteral("مهمة اليوم");
    await(repository().updateTask(a));
    db::Task b = storedByTitle("B");
    b.title = QStringLiteral("Call the vendor");
    await(repository().updateTask(b));
    // Puts the language back even when an ASSERT leaves the test early.
    const auto english = qScopeGuard([this] { appServices().settings.setLocale(QStringLiteral("en")); });
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        appServices().settings.setLocale(language);
        ASSERT_TRUE(
            waitUntil([&] { return rowsShown().contains(a.title) && rowsShown().contains(b.title); }));
        drainEvents();
        const bool rightToLeft = language == QStringLiteral("ar");
        const QImage shot = viewport()->grab().toImage();
        // Both titles are checked in both interface languages, so each script is seen once with
        // the interface and once against it.
        for (const db::Task& task : {a, b}) {
            const QRect box = rows()->partRect(task.id, TaskRowPart::checkBox);
            const QRect flag = rows()->partRect(task.id, TaskRowPart::priorityFlag);
            // The title column: between the check box and the priority flag.
            const QRect title =
                rightToLeft ? QRect(QPoint(flag.right() + 1, box.top()), box.bottomLeft() - QPoint(1, 0))
                            : QRect(box.topRight() + QPoint(1, 0), QPoint(flag.left() - 1, box.bottom()));
            // The background is sampled 3 px beyond the check box on the title's side, so it is
            // the row's own colour as painted. Pixels that differ from it count as ink.
            const QColor background =
                shot.pixelColor(rightToLeft ? box.left() - 3 : box.right() + 3, box.center().y());
            const auto [first, end] = test::inkColumns(shot, title, background);
            ASSERT_LT(first, end) << task.title.toStdString();
            // The end column is exclusive, so the right edge is taken exclusive as well. With
            // title.right() at 300 and ink ending before 291, the gap is 301 - 291 = 10. The side
            // measured follows the title's own direction and not the interface's.
            const int gap =
                directionOf(task.title) == Qt::RightToLeft ? title.right() + 1 - end : first - title.left();
            EXPECT_LE(gap, 16) << language.toStdString() << " " << task.title.toStdString();
        }
    }
}

// As on a start with stored data: the chips are made before the view is in its window, whose look makes
// them taller.
TEST_F(TaskListViewTest, TheTagBarHoldsItsChipsWhenTheyAreMadeBeforeTheViewIsInItsWindow)
{
    const db::Tag tag = await(repository().createTag(QStringLiteral("errands")));
    db::Task c = storedByTitle("C");
    c.tagIds = QStringLiteral("[\"%1\"]").arg(tag.id);
    await(repository().updateTask(c));
    // The view has no parent yet, so its chips are made and sized without the host's style. Adding
    // it to the layout below hands it to the host, which then owns it.
    TaskListView* early = new TaskListView(appServices(), list.id, log.hooks());
    follow(*early, list.id);
    ASSERT_TRUE(waitUntil([&] { return early->filterChips().size() == 2; }));

    QWidget host;
    // The padding makes the chips taller once the view is in this window. A bar that kept the
    // height it worked out earlier would cut them off.
    host.setStyleSheet(QStringLiteral("QToolButton { padding: 12px; }"));
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(early);
    host.resize(480, 640);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    drainEvents();
    ASSERT_TRUE(early->filterBar()->isVisible());
    for (QToolButton* chip : early->filterChips()) {
        // The rectangle is mapped into the bar's coordinates because a chip's own position is
        // relative to its direct parent, which need not be the bar.
        const QRect shown = QRect(chip->mapTo(early->filterBar(), QPoint()), chip->size());
        EXPECT_TRUE(early->filterBar()->rect().contains(shown))
            << chip->height() << " px chip in a " << early->filterBar()->height() << " px bar";
    }
}

TEST_F(TaskListViewTest, PriorityFlagMenuSetsThePriority)
{
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf("A", TaskRowPart::priorityFlag));
    QMenu* menu = nullptr;
    // The predicate also stores the popup it finds. The menu may not be open right after the
    // click, so it is polled for.
    ASSERT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[0]->text(), "High");
    EXPECT_TRUE(menu->actions()[3]->isChecked());
    // Triggering an action from code does not close the popup, so it is closed by hand. The first
    // entry, "High", is stored as 3; a new task starts with the last entry checked.
    menu->actions()[0]->trigger();
    menu->close();
    EXPECT_TRUE(waitUntil([&] { return storedByTitle("A").priority == 3; }));
}

TEST_F(TaskListViewTest, ALiveChangeKeepsCurrentRowAndScrollInPlace)
{
    for (int i = 0; i < 60; ++i)
        makeTask(list.id, QStringLiteral("T%1").arg(i));
    // The 60 new tasks and the first four.
    ASSERT_TRUE(waitUntil([&] { return view->controller().model().taskRowCount() == 64; }));
    drainEvents();
    const QModelIndex current = view->controller().model().index(30);
    // The id is kept because an index only names a position, while the test has to know that the
    // same task stays current.
    const QString currentId = current.data(TaskListModel::TaskIdRole).toString();
    rows()->setCurrentIndex(current);
    // The scroll is repeated inside the wait because it has no effect until the new rows are laid
    // out and the bar has a range.
    ASSERT_TRUE(waitUntil([&] {
        rows()->scrollTo(current, QAbstractItemView::PositionAtCenter);
        return rows()->verticalScrollBar()->value() > 0;
    }));
    drainEvents();
    const int scroll = rows()->verticalScrollBar()->value();

    // Another window renames the current task; a pull renames one above it.
    db::Task renamed = storedTask(currentId);
    renamed.title = QStringLiteral("renamed");
    await(repository().updateTask(renamed));
    // Row 10 lies above the current row, so laying it out again could push everything in sight.
    // The scroll value has to stay the same to the pixel.
    db::Task pulled =
        storedTask(view->controller().model().index(10).data(TaskListModel::TaskIdRole).toString());
    pulled.title = QStringLiteral("pulled");
    putRaw<db::TasksTable>(pulled);
    ASSERT_TRUE(waitUntil([&] { return view->controller().model().infoAt(10)->task.title == "pulled"; }));
    ASSERT_TRUE(waitUntil([&] { return view->controller().model().infoAt(30)->task.title == "renamed"; }));
    drainEvents();

    EXPECT_EQ(rows()->currentIndex().data(TaskListModel::TaskIdRole).toString(), currentId);
    EXPECT_EQ(rows()->verticalScrollBar()->value(), scroll);
}

// A long list describes the rows on screen, and the others only once they come into sight: what it keeps
// follows the screen, not the length of the list.
TEST_F(TaskListViewTest, ALongListDescribesTheRowsOnScreenAndTheOthersAsTheyComeIntoSight)
{
    const QDateTime now = appServices().clock().now();
    const QString listId = list.id;
    // The rows are inserted in one transaction directly on the connection, past the repository.
    // Nothing announces such a write, so the change is signalled by hand afterwards.
    await(appServices().databaseProvider.read().run([now, listId](sql::Connection& c) {
        c.transaction([&] {
            for (int i = 0; i < 400; ++i)
                sql::insert<db::TasksTable>(c, {.id = QStringLiteral("long-%1").arg(i),
                                                .createdAt = now,
                                                .updatedAt = now,
                                                .listId = listId,
                                                .title = QStringLiteral("Long %1").arg(i),
                                                .position = 1000 + i});
        });
    }));
    appServices().databaseProvider.read().notifyChanged();
    const TaskListModel& model = view->controller().model();
    ASSERT_TRUE(waitUntil([&] { return model.taskRowCount() == 404; }));
    drainEvents();
    const auto rowsInSight = [&] {
        int inSight = 0;
        for (int row = 0; row < model.rowCount(); ++row)
            inSight += rows()->viewport()->rect().intersects(rows()->visualRect(model.index(row))) ? 1 : 0;
        return inSight;
    };
    // The bounds count the rows in sight when each is taken: a loaded machine may lay the view out late.
    const int inSightAtTop = rowsInSight();
    EXPECT_GT(model.describedCount(), 0);
    // The ten extra rows leave room for a few described just outside the viewport, yet the bound
    // stays far below the 404 in the list.
    EXPECT_LE(model.describedCount(), inSightAtTop + 10) << "a screenful of rows, not the list";

    rows()->scrollToBottom();
    ASSERT_TRUE(waitUntil([&] {
        return rows()->viewport()->rect().intersects(
            rows()->visualRect(model.index(model.rowOf(QStringLiteral("long-399")))));
    }));
    drainEvents();
    // Descriptions made at the top may be kept, so the bound is two screenfuls and some slack.
    // Describing every row passed on the way down would exceed it.
    EXPECT_LE(model.describedCount(), inSightAtTop + rowsInSight() + 20);
    const int last = model.rowOf(QStringLiteral("long-399"));
    EXPECT_TRUE(rows()->viewport()->rect().intersects(rows()->visualRect(model.index(last))));
}

// A long list read in parts shows its whole length from its first part: its rows to come stand as high
// as its one-line rows. The rest takes their places without moving what is in sight and describes only
// what comes into sight.
TEST_F(TaskListViewTest, ALongListReadInPartsShowsItsWholeLengthFromItsFirstPart)
{
    std::vector<db::Task> tasks = longList(3000);
    auto part =
        std::make_shared<repo::TaskRecords>(std::vector<db::Task>(tasks.begin(), tasks.begin() + 100));
    // 100 rows are given and 2900 announced, which makes 3000 rows and, with the item after the
    // tasks, the 3001 expected below.
    part->setRowsToCome(2900);
    view->setTasks(TaskListController::SharedTasks(part));
    const TaskListModel& model = view->controller().model();
    ASSERT_EQ(model.rowCount(), 3001);
    QScrollBar* scroll = rows()->verticalScrollBar();
    const auto heightOf = [&](int row) { return rows()->visualRect(model.index(row)).height(); };
    ASSERT_TRUE(waitUntil([&] { return heightOf(2999) > 0; }));
    // Row 2500 is still to come and row 50 has been given. Equal heights are what let the scroll
    // range stay the same when the real rows arrive.
    EXPECT_EQ(heightOf(2500), heightOf(50));
    const int range = scroll->maximum();
    scroll->setValue(range / 2);
    drainEvents();
    const int middle = scroll->value();
    ASSERT_GT(middle, 0);

    // The second call passes the full list and not just the missing 2900, so the model has to
    // recognise the first 100 and fill in the others in place.
    view->setTasks(std::make_shared<const repo::TaskRecords>(tasks));
    ASSERT_TRUE(waitUntil([&] { return model.taskRowCount() == 3000 && model.rowsToComeCount() == 0; }));
    drainEvents();
    EXPECT_EQ(scroll->maximum(), range);
    EXPECT_EQ(scroll->value(), middle);
    EXPECT_LT(model.describedCount(), 100) << "the rows in sight, not the rest";
    EXPECT_EQ(model.infoAt(2999)->task.title, "Long 2999");
}

// A long list scrolled far down keeps its place when its rows are laid out again: after a row in sight
// wraps onto more lines, and in a narrower window.
TEST_F(TaskListViewTest, ALongListScrolledFarDownKeepsItsPlaceWhenItsRowsAreLaidOutAgain)
{
    std::vector<db::Task> tasks = longList(3000);
    view->setTasks(std::make_shared<const repo::TaskRecords>(tasks));
    const TaskListModel& model = view->controller().model();
    QScrollBar* scroll = rows()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return rows()->visualRect(model.index(2999)).height() > 0; }));
    drainEvents();
    scroll->setValue(scroll->maximum() / 2);
    drainEvents();
    const auto topRow = [&] { return rows()->indexAt(QPoint(1, 1)).row(); };
    const int top = topRow();
    // With over a thousand rows above, even a small error in their heights would add up and shift
    // the top row.
    ASSERT_GT(top, 1000);

    // Two rows below the top one, so it is in sight but its growth only pushes rows beneath it.
    // The top row has no reason to move.
    tasks[std::size_t(top + 2)].title =
        QStringLiteral("A title far too long for one line of the list, so that it wraps onto a second");
    view->setTasks(std::make_shared<const repo::TaskRecords>(tasks));
    ASSERT_TRUE(waitUntil([&] {
        return rows()->visualRect(model.index(top + 2)).height() >
               rows()->visualRect(model.index(top)).height();
    }));
    drainEvents();
    EXPECT_EQ(topRow(), top);

    window.resize(360, 640);
    // The narrower width changes how titles wrap. The test first waits until the rows are laid out
    // for that width, then until the wrapped row and the next one touch again, since before that
    // the old layout would be checked.
    ASSERT_TRUE(waitUntil([&] { return view->rows()->tile().rowWidth() == viewport()->width(); }));
    ASSERT_TRUE(waitUntil([&] {
        return rows()->visualRect(model.index(top + 2)).bottom() ==
               rows()->visualRect(model.index(top + 3)).top() - 1;
    }));
    drainEvents();
    EXPECT_EQ(topRow(), top);
}

// Rows keep their laid-out heights across changes, except a row whose new title needs more lines.
TEST_F(TaskListViewTest, ARenameThatWrapsGrowsItsRowAndMovesTheRowsBelowIt)
{
    // Finds the row again by title at each call, so it follows the task after other rows have
    // moved. After the rename it has to be asked with the new title.
    const auto rectOf = [&](const QString& title) {
        return rows()->visualRect(
            view->controller().model().index(view->controller().model().rowOf(idOf(title))));
    };
    const int oneLine = rectOf(QStringLiteral("B")).height();
    db::Task renamed = storedByTitle(QStringLiteral("B"));
    renamed.title =
        QStringLiteral("A title far too long for one line of the list, so that it wraps onto a second");
    await(repository().updateTask(renamed));

    ASSERT_TRUE(waitUntil([&] { return rectOf(renamed.title).height() > oneLine; }));
    // QRect's bottom is the last pixel inside, so rows without a gap or overlap differ by one: a
    // row at 40 that is 30 high ends at 69, and the next starts at 70.
    EXPECT_TRUE(
        waitUntil([&] { return rectOf(QStringLiteral("C")).top() == rectOf(renamed.title).bottom() + 1; }));
}

TEST_F(TaskListViewTest, TheFooterIsTheLastRowAndStaysThereAsRowsChange)
{
    auto* footer = new InlineAddTask(appServices().localizationProvider.read().l10n(),
                                     QStringLiteral("New task…"), [this](const QString& title) {
                                         return appServices().write([this, title](repo::Repository& r) {
                                             // The empty continuation drops the created task, so
                                             // the write yields no value. The new row reaches the
                                             // view through the store like any other change.
                                             return r.createTask(list.id, title).then([](db::Task) {});
                                         });
                                     });
    view->setFooter(footer);
    drainEvents();
    QTest::mouseClick(footer->field(), Qt::LeftButton);
    // The spaces around the letter are typed on purpose: the new row's title has to be a bare "E".
    QTest::keyClicks(footer->field(), QStringLiteral("  E "));
    QTest::keyClick(footer->field(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return rowsShown() == "ABCDE"; }));
    // A fifth task moves the last item down by one row. The footer has to move with it and keep
    // its focus, so the next task can be typed at once.
    EXPECT_EQ(rows()->indexWidget(view->controller().model().lastItemIndex()), footer);
    EXPECT_TRUE(footer->field()->hasFocus());
}

// The scroll bar spans the whole list as soon as its rows are known, on estimates for the rows not yet
// measured; measurements that correct the heights above the top row leave that row where it stands.
TEST_F(TaskListViewTest, ALongListSpansItsWholeEstimatedLengthAndKeepsItsTopRowAsHeightsAreMeasured)
{
    bool held = true;
    // The callback decides after a measured row whether the turn goes on. Answering no keeps
    // nearly the whole list on estimates, so they can be examined before they are replaced.
    rows()->setSliceGoesOn([&](int) { return !held; });
    view->setTasks(std::make_shared<const repo::TaskRecords>(wrappingList(3000)));
    const TaskListModel& model = view->controller().model();
    ASSERT_EQ(model.taskRowCount(), 3000);
    drainEvents();
    EXPECT_GT(rows()->unmeasuredRowCount(), 2500) << "a turn measures one row while held";
    const int estimated = columnLength();
    // The bar has to agree with the estimates exactly, or its length would be wrong until the last
    // row is measured.
    EXPECT_EQ(scrollLength(), estimated);

    rows()->verticalScrollBar()->setValue(rows()->verticalScrollBar()->maximum() / 2);
    drainEvents();
    const int top = rows()->indexAt(QPoint(1, 1)).row();
    ASSERT_GT(top, 1000);
    const int topY = rows()->visualRect(model.index(top)).top();
    // Rows in sight are measured even while the slices are held, so the user never looks at an
    // estimated height.
    for (int row = top; rows()->visualRect(model.index(row)).top() < viewport()->height(); ++row)
        EXPECT_TRUE(rows()->rowMeasured(row)) << "row " << row << " is in sight";

    held = false;
    ASSERT_TRUE(waitUntil([&] { return rows()->unmeasuredRowCount() == 0; }));
    drainEvents();
    const int measured = columnLength();
    // Equal lengths would mean that no estimate was wrong, and the checks on the top row would
    // then prove nothing. The next line keeps the total error below a tenth.
    EXPECT_NE(measured, estimated) << "the estimates were corrected";
    EXPECT_LT(std::abs(measured - estimated), measured / 10);
    EXPECT_EQ(scrollLength(), measured);
    EXPECT_EQ(rows()->indexAt(QPoint(1, 1)).row(), top);
    // The row's own pixel position is compared, not the scroll value, which has to change when
    // heights above the row are corrected.
    EXPECT_EQ(rows()->visualRect(model.index(top)).top(), topY);
}

// The rows out of sight are measured a slice a turn, the rows near the place scrolled to first.
TEST_F(TaskListViewTest, ALongListIsMeasuredInSlicesNearestTheRowsInSightFirst)
{
    constexpr int slice = 40;
    int turns = 0;
    int most = 0;
    bool held = true;
    // The count starts at 1 in each turn, so a call with 1 marks a new turn. Once released, a turn
    // goes on while fewer than 40 rows are measured and so stops at 40.
    rows()->setSliceGoesOn([&](int measured) {
        turns += measured == 1 ? 1 : 0;
        most = std::max(most, measured);
        return !held && measured < slice;
    });
    view->setTasks(std::make_shared<const repo::TaskRecords>(wrappingList(3000)));
    const TaskListModel& model = view->controller().model();
    drainEvents();
    rows()->verticalScrollBar()->setValue(rows()->verticalScrollBar()->maximum() / 2);
    drainEvents();
    // Starts just under the last row in sight and skips rows measured already while the slices
    // were held. What remains is the nearest unmeasured row below, which should come first.
    int below = rows()->indexAt(QPoint(1, viewport()->height() - 1)).row() + 1;
    while (rows()->rowMeasured(below))
        ++below;
    ASSERT_LT(below, 2000);

    held = false;
    turns = 0;
    const int unmeasured = rows()->unmeasuredRowCount();
    // A single pass of the event loop may measure one slice at most, so that input and painting
    // get their turn between slices.
    QCoreApplication::processEvents();
    EXPECT_LE(unmeasured - rows()->unmeasuredRowCount(), slice);
    EXPECT_TRUE(rows()->rowMeasured(below)) << "the row under the last in sight comes first";
    // The last row is the one farthest below the place scrolled to, so it must still be waiting
    // after the first slice.
    EXPECT_FALSE(rows()->rowMeasured(model.taskRowCount() - 1));

    ASSERT_TRUE(waitUntil([&] { return rows()->unmeasuredRowCount() == 0; }));
    EXPECT_EQ(most, slice);
    // The division rounds down: 2930 rows left need 74 turns of 40, and the check asks for at
    // least 73.
    EXPECT_GE(turns, unmeasured / slice);
}

} // namespace
} // namespace tavrik::ui

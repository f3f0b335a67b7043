#include "features/tasks/task_list_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace tavrik::ui {
namespace {

std::vector<TaskRowInfo> rowsOf(const QString& ids, const QString& changedTitle = {})
{
    std::vector<TaskRowInfo> rows;
    for (const QChar id : ids) {
        TaskRowInfo row;
        row.task.id = QString(id);
        row.task.title = QString(id) == changedTitle ? QStringLiteral("changed") : QString(id);
        rows.push_back(row);
    }
    return rows;
}

QString idsIn(const TaskListModel& model)
{
    QString ids;
    for (int row = 0; row < model.taskRowCount(); ++row)
        ids += model.infoAt(row)->task.id;
    return ids;
}

TEST(TaskListModelTest, NewRowsArriveAsSingleChangesThatKeepTrackedRows)
{
    // New rows side by side come as one insertion: the rest of a long list after its first part.
    const std::vector<std::tuple<QString, QString, int>> cases{
        {"ABCD", "BCAD", 0},   {"ABCD", "ADBC", 0},   {"ABCD", "DCBA", 0},   {"ABCD", "AXBD", 1},
        {"ABCD", "", 0},       {"", "ABC", 1},        {"ABCDEF", "FB", 0},   {"ABC", "CXAYB", 2},
        {"AB", "ABCDEF", 1},   {"AB", "XYAZWB", 2},   {"ABC", "XYZABC", 1},  {"ABCDEF", "ABEF", 0},
        {"ABCDEF", "CDEF", 0}, {"ABCDEF", "ABCD", 0}, {"ABEF", "ABCDEF", 1}, {"ABCD", "ABDC", 0},
    };
    for (const auto& [from, to, insertions] : cases) {
        SCOPED_TRACE((from + " -> " + to).toStdString());
        TaskListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.setRows(rowsOf(from));
        const QPersistentModelIndex tracked(from.isEmpty() ? QModelIndex() : model.index(1));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        model.setRows(rowsOf(to));

        EXPECT_EQ(idsIn(model), to);
        EXPECT_EQ(resets.size(), 0);
        EXPECT_EQ(inserted.size(), insertions);
        EXPECT_EQ(model.rowCount(), to.size() + 1);
        EXPECT_TRUE(model.data(model.lastItemIndex(), TaskListModel::IsLastItemRole).toBool());
        if (tracked.isValid()) {
            EXPECT_EQ(tracked.data(TaskListModel::TaskIdRole).toString(), from.mid(1, 1));
        }
    }
}

TEST(TaskListModelTest, AChangedRowIsReportedAloneAndAnUnchangedOneNotAtAll)
{
    TaskListModel model;
    model.setRows(rowsOf("ABC"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);

    model.setRows(rowsOf("ABC", "B"));

    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.front().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(moved.size(), 0);
    model.setRows(rowsOf("ABC", "B"));
    EXPECT_EQ(changed.size(), 1);
}

TEST(TaskListModelTest, PlayerEventsReportOnlyTheRowsWhosePlayStateChanged)
{
    TaskListModel model;
    std::vector<TaskRowInfo> rows = rowsOf("ABCDE");
    rows[1].task.mediaId = QStringLiteral("m1");
    rows[3].task.mediaId = QStringLiteral("m2");
    model.setRows(rows);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QString playing;
    const auto event = [&] {
        changes.clear();
        model.refreshPlaying([&](const QString& mediaId) {
            return PlayButtonLook{.current = mediaId == playing, .playing = mediaId == playing};
        });
        QStringList told;
        for (const QList<QVariant>& change : changes) {
            const auto first = change.at(0).value<QModelIndex>();
            const auto last = change.at(1).value<QModelIndex>();
            EXPECT_EQ(change.at(2).value<QList<int>>(), QList<int>{TaskListModel::IsPlayingRole});
            for (int row = first.row(); row <= last.row(); ++row)
                told << model.infoAt(row)->task.id;
        }
        return told;
    };
    EXPECT_EQ(event(), QStringList{}) << "nothing plays yet";
    playing = QStringLiteral("m1");
    EXPECT_EQ(event(), QStringList{"B"});
    EXPECT_TRUE(model.data(model.index(1), TaskListModel::IsPlayingRole).toBool());
    EXPECT_EQ(event(), QStringList{}) << "a position update changes no row";
    playing = QStringLiteral("m2");
    EXPECT_EQ(event(), (QStringList{"B", "D"}));
    EXPECT_FALSE(model.data(model.index(1), TaskListModel::IsPlayingRole).toBool());
    playing.clear();
    EXPECT_EQ(event(), QStringList{"D"});
}

// Rows placed over a long list are described only when a view asks for one, and kept while they stay as
// they are: an update in place describes the changed row again, with its new text, even once the
// result its rows were first placed over is gone.
TEST(TaskListModelTest, PlacedRowsAreDescribedWhenFirstShownAndAgainOnlyOnceChanged)
{
    auto tasks = std::make_shared<std::vector<db::Task>>();
    for (int i = 0; i < 100; ++i)
        tasks->push_back({.id = QStringLiteral("t%1").arg(i), .title = QStringLiteral("Task %1").arg(i)});
    const auto placesOver = [](const std::vector<db::Task>& over) {
        std::vector<TaskRowPlace> places;
        for (const db::Task& task : over)
            places.push_back({.task = &task});
        return places;
    };
    int described = 0;
    const TaskListModel::Describer describe = [&](const TaskRowPlace& place) {
        ++described;
        TaskRowInfo info;
        info.task = *place.task;
        return info;
    };
    TaskListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setPlaces(placesOver(*tasks), describe, false);
    described = 0;

    EXPECT_EQ(model.rowCount(), 101);
    EXPECT_EQ(model.data(model.index(5), Qt::DisplayRole).toString(), "Task 5");
    EXPECT_EQ(model.rowOf(QStringLiteral("t42")), 42);
    EXPECT_EQ(described, 0) << "titles, ids and order need no description";
    EXPECT_EQ(model.infoAt(3)->task.title, "Task 3");
    EXPECT_EQ(model.infoAt(3)->task.title, "Task 3");
    EXPECT_EQ(model.describedAt(7)->task.title, "Task 7");
    EXPECT_EQ(described, 2);
    EXPECT_EQ(model.describedCount(), 1) << "a row laid out but not shown is not kept";

    // A tick in place: a new result laid out as the old one, the old one then dropped.
    auto next = std::make_shared<std::vector<db::Task>>(*tasks);
    (*next)[3].title = QStringLiteral("Renamed");
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.moveTasks(tasks->data(), next->data(), next->size());
    model.replaceRow(3, {.task = &(*next)[3]});
    tasks.reset();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.front().at(0).toModelIndex().row(), 3);
    EXPECT_EQ(model.infoAt(3)->task.title, "Renamed");
    EXPECT_EQ(model.data(model.index(4), Qt::DisplayRole).toString(), "Task 4");

    // The same rows placed again keep what was described; sources that changed describe every row again.
    auto same = std::make_shared<std::vector<db::Task>>(*next);
    changed.clear();
    described = 0;
    model.setPlaces(placesOver(*same), describe, false);
    next.reset();
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(model.infoAt(3)->task.title, "Renamed");
    EXPECT_EQ(described, 0);
    model.setPlaces(placesOver(*same), describe, true);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(model.describedCount(), 0);

    // The rest of a long list after its first part keeps what the first rows described.
    TaskListModel growing;
    QAbstractItemModelTester growingTester(&growing, QAbstractItemModelTester::FailureReportingMode::Warning);
    const std::vector<TaskRowPlace> all = placesOver(*same);
    growing.setPlaces({all.begin(), all.begin() + 10}, describe, false);
    const QPersistentModelIndex tracked(growing.index(2));
    EXPECT_EQ(growing.infoAt(2)->task.title, "Task 2");
    described = 0;
    QSignalSpy grown(&growing, &QAbstractItemModel::rowsInserted);
    growing.setPlaces(all, describe, false);
    ASSERT_EQ(grown.size(), 1);
    EXPECT_EQ(grown.front().at(1).toInt(), 10);
    EXPECT_EQ(grown.front().at(2).toInt(), 99);
    EXPECT_EQ(growing.describedCount(), 1);
    EXPECT_EQ(tracked.row(), 2);
    EXPECT_EQ(growing.infoAt(2)->task.title, "Task 2");
    EXPECT_EQ(growing.infoAt(50)->task.title, "Task 50");
    EXPECT_EQ(growing.rowOf(QStringLiteral("t99")), 99);
    EXPECT_EQ(described, 1);
}

// The rows still to come of a long list read in parts stand between its first rows and the last item.
// The rest, once read, takes their places where they stand; only a difference in length is inserted or
// removed, so the view keeps its layout and scroll.
TEST(TaskListModelTest, TheRestOfALongListTakesThePlacesOfItsRowsToCome)
{
    std::vector<db::Task> tasks;
    for (int i = 0; i < 100; ++i)
        tasks.push_back({.id = QStringLiteral("t%1").arg(i), .title = QStringLiteral("Task %1").arg(i)});
    std::vector<TaskRowPlace> all;
    for (const db::Task& task : tasks)
        all.push_back({.task = &task});
    const TaskListModel::Describer describe = [](const TaskRowPlace& place) {
        return TaskRowInfo{.task = *place.task};
    };
    struct Case {
        int toCome;
        int inserted;
        int removed;
    };
    // The first part is 10 rows of 100: rows to come counted right, too many (a filter left some out),
    // too few (tasks added since the count), and none.
    for (const Case& c : {Case{90, 0, 0}, Case{95, 0, 5}, Case{80, 10, 0}, Case{0, 90, 0}}) {
        SCOPED_TRACE(c.toCome);
        TaskListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.setToComeText(QStringLiteral("Loading…"));
        model.setPlaces({all.begin(), all.begin() + 10}, describe, false, std::size_t(c.toCome));
        ASSERT_EQ(model.rowCount(), 10 + c.toCome + 1);
        EXPECT_EQ(model.data(model.index(10), Qt::AccessibleTextRole).toString(),
                  c.toCome > 0 ? "Loading…" : "");
        EXPECT_EQ(model.data(model.index(10), Qt::DisplayRole).toString(), "")
            << "no keyboard search finds it";
        EXPECT_FALSE(TaskListModel::isToCome(model.index(9)));
        EXPECT_EQ(TaskListModel::isToCome(model.index(10)), c.toCome > 0);
        EXPECT_EQ(model.placeAt(10), nullptr);
        EXPECT_FALSE(TaskListModel::isToCome(model.lastItemIndex()));
        EXPECT_TRUE(model.data(model.lastItemIndex(), TaskListModel::IsLastItemRole).toBool());
        EXPECT_FALSE(model.data(model.index(10), TaskListModel::IsLastItemRole).toBool() && c.toCome > 0);
        const QPersistentModelIndex first(model.index(2));
        const QPersistentModelIndex toCome(c.toCome > 40 ? model.index(40) : QModelIndex());
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        model.setPlaces(all, describe, false);

        const auto count = [](const QSignalSpy& spy) {
            int rows = 0;
            for (const QList<QVariant>& signal : spy)
                rows += signal.at(2).toInt() - signal.at(1).toInt() + 1;
            return rows;
        };
        EXPECT_EQ(count(inserted), c.inserted);
        EXPECT_EQ(count(removed), c.removed);
        EXPECT_EQ(model.rowCount(), 101);
        EXPECT_EQ(model.rowsToComeCount(), 0);
        EXPECT_EQ(first.row(), 2);
        if (toCome.isValid()) {
            EXPECT_EQ(toCome.row(), 40);
            EXPECT_EQ(toCome.data(TaskListModel::TaskIdRole).toString(), "t40");
        }
        EXPECT_EQ(model.infoAt(99)->task.title, "Task 99");
        EXPECT_FALSE(TaskListModel::isToCome(model.index(50)));
    }
}

// A group's head is held once and shared by the places made from it: heads made anew that read the
// same leave their row as it is, and one whose count changed is reported.
TEST(TaskListModelTest, GroupHeadsAreComparedByWhatTheyHold)
{
    const db::Task task{.id = QStringLiteral("t1"), .title = QStringLiteral("Update")};
    const auto placesWith = [&](int done) {
        return std::vector<TaskRowPlace>{
            {.task = &task,
             .group = SharedGroupHead(TodayGroupHead{.key = QStringLiteral("p1"), .done = done, .total = 2})},
            {.readOnly = true,
             .group = SharedGroupHead(
                 TodayGroupHead{.key = QStringLiteral("p2"), .total = 1, .headerOnly = true})},
        };
    };
    const TaskListModel::Describer describe = [](const TaskRowPlace& place) {
        TaskRowInfo info;
        if (place.task)
            info.task = *place.task;
        info.group = *place.group;
        return info;
    };
    TaskListModel model;
    model.setPlaces(placesWith(0), describe, false);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.setPlaces(placesWith(0), describe, false);
    EXPECT_EQ(changed.size(), 0);
    model.setPlaces(placesWith(1), describe, false);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.front().at(0).toModelIndex().row(), 0);
    EXPECT_EQ(model.infoAt(0)->group->done, 1);
    EXPECT_EQ(model.rowOf(TaskListModel::groupRowId(QStringLiteral("p2"))), 1);
    // A long list holds a place for every row, and few rows head a group.
    EXPECT_LE(sizeof(TaskRowPlace), 3 * sizeof(void*));
}

} // namespace
} // namespace tavrik::ui

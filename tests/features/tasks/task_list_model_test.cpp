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
    const std::vector<std::pair<QString, QString>> cases{
        {"ABCD", "BCAD"}, {"ABCD", "ADBC"}, {"ABCD", "DCBA"}, {"ABCD", "AXBD"},
        {"ABCD", ""},     {"", "ABC"},      {"ABCDEF", "FB"}, {"ABC", "CXAYB"},
    };
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE((from + " -> " + to).toStdString());
        TaskListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.setRows(rowsOf(from));
        const QPersistentModelIndex tracked(from.isEmpty() ? QModelIndex() : model.index(1));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        model.setRows(rowsOf(to));

        EXPECT_EQ(idsIn(model), to);
        EXPECT_EQ(resets.size(), 0);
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
        model.refreshPlaying([&](const QString& mediaId) { return mediaId == playing; });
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

} // namespace
} // namespace tavrik::ui

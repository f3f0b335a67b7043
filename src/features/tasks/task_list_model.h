#pragma once

#include "features/media/play_button_look.h"
#include "features/tasks/task_row_info.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QSharedData>

#include <functional>
#include <memory>
#include <vector>

namespace tavrik::ui {

// The head of a Today group as the rows placed with it hold it: shared, and one pointer wide, as few rows
// head a group and a long list holds many rows. Two are equal when they hold equal heads.
class SharedGroupHead {
public:
    SharedGroupHead() = default;
    explicit SharedGroupHead(TodayGroupHead head);

    explicit operator bool() const { return bool(m_data); }
    const TodayGroupHead& operator*() const { return m_data->head; }
    const TodayGroupHead* operator->() const { return &m_data->head; }
    bool operator==(const SharedGroupHead& other) const;

private:
    struct Data : QSharedData {
        explicit Data(TodayGroupHead head)
            : head(std::move(head))
        {
        }
        TodayGroupHead head;
    };
    QExplicitlySharedDataPointer<const Data> m_data;
};

// Where a row of a task list stands and what marks it beside its task: enough to order the rows and tell
// which changed. What the row shows is described from it only when the row is first shown, so that a long
// list costs what is on screen.
struct TaskRowPlace {
    // The row's task, held by whoever gave the places; none for the header of a group without a task of
    // its own.
    const db::Task* task = nullptr;
    bool inGroup = false;
    bool readOnly = false;
    bool partBreak = false;
    // Absent outside selection mode.
    std::optional<bool> selected;
    // Of a row that heads a Today group.
    SharedGroupHead group;

    // Everything but the task: what the rows' giver decides beside it.
    bool sameMarks(const TaskRowPlace& other) const;
};

// The rows of a task list, then the rows still to come of a long list read in parts, then one last item
// (the footer, or an empty drop row). A new set of rows is applied as removals, moves, insertions and
// changes of single rows, never as a reset, so that the view keeps its selection, current row and scroll
// position.
class TaskListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TaskIdRole = Qt::UserRole + 1, IsLastItemRole, IsPlayingRole };
    using Describer = std::function<TaskRowInfo(const TaskRowPlace& place)>;

    using QAbstractListModel::QAbstractListModel;
    ~TaskListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Rows described in full by the caller.
    void setRows(std::vector<TaskRowInfo> rows);
    // Rows described by describe when first asked for; their tasks must outlive them or be moved
    // (moveTasks). A row keeps its description while its task and marks stay, unless describeAll: then
    // every row is described again, as what they show beside their tasks has changed. rowsToCome rows
    // stand after them, counted but not yet read: the new rows that follow take their places first.
    void setPlaces(std::vector<TaskRowPlace> places, Describer describe, bool describeAll,
                   std::size_t rowsToCome = 0);
    // The tasks the places point into now stand, in the same order, from to on.
    void moveTasks(const db::Task* from, const db::Task* to, std::size_t count);
    // Changes one row of those placed in place; it is described again when next asked for.
    void replaceRow(int row, TaskRowPlace place);
    // Asks how the rows' play buttons show now and reports only the rows whose answer changed, with
    // IsPlayingRole: a player event (a position, a state) must not repaint or lay out the whole list.
    void refreshPlaying(const std::function<PlayButtonLook(const QString& mediaId)>& lookOf);
    int taskRowCount() const { return int(m_rows.size()); }
    int rowsToComeCount() const { return int(m_rowsToCome); }
    // What a screen reader says of a row still to come.
    void setToComeText(QString text) { m_toComeText = std::move(text); }
    // The row described, kept for as long as the row stays as it is.
    const TaskRowInfo* infoAt(int row) const;
    // The row described without keeping the description: for laying out every row of a long list.
    std::optional<TaskRowInfo> describedAt(int row) const;
    const TaskRowPlace* placeAt(int row) const;
    int rowOf(const QString& taskId) const;
    // How many rows have been described and kept.
    int describedCount() const;
    // The height of the row at that width, measured once while the row stays as it is: laying a long list
    // out again then describes only the rows that changed.
    int rowHeight(int row, int width, const std::function<int()>& measure) const;
    // How many rows have no height measured at that width; rows still to come have theirs.
    int unmeasuredRows(int width) const;
    // The heights measured so far no longer hold (another font).
    void forgetHeights();
    QModelIndex lastItemIndex() const { return index(taskRowCount() + rowsToComeCount()); }

    static const TaskRowInfo* infoOf(const QModelIndex& index);
    // A row still to come, shown as such until its task is read.
    static bool isToCome(const QModelIndex& index);
    static const TaskRowPlace* placeOf(const QModelIndex& index);
    // The id of a group's header row.
    static QString groupRowId(const QString& key);

private:
    struct Row {
        TaskRowPlace place;
        // Made when first asked for; given with the row by setRows.
        mutable std::unique_ptr<TaskRowInfo> described;
        // At m_measuredWidth; none while 0.
        mutable int height = 0;
    };
    static QString idOf(const Row& row);
    bool sameRow(const Row& shown, const Row& next, bool nextGiven) const;
    // nextGiven: the rows come described, from setRows. Every row left is a new one or one that stays as
    // it was, so all are of the new kind once applied.
    void applyRows(std::vector<Row> rows, bool nextGiven);
    // Applies rows that differ from the shown ones only by one run inserted or one run removed between
    // rows that stay at both ends; false, having changed nothing, for any other difference.
    bool applyRun(std::vector<Row>& rows, bool nextGiven);
    // Takes the row as it now stands at that place; reports it unless it shows as before.
    void updateRow(int at, Row& next, bool nextGiven);
    // Takes rows that follow the shown ones: into the places of rows to come first, then after them.
    void appendRows(std::vector<Row>& rows);
    void setRowsToCome(std::size_t rows);
    TaskRowInfo describe(const Row& row) const;

    std::vector<Row> m_rows;
    std::size_t m_rowsToCome = 0;
    QString m_toComeText;
    // The rows came described, from setRows, rather than placed: every row is one or the other, as each
    // new set of rows takes the place of every row before it.
    bool m_rowsGiven = false;
    Describer m_describe;
    // The width the rows' heights were measured at.
    mutable int m_measuredWidth = -1;
    // How the rows' play buttons showed at the last refresh, by task.
    QHash<QString, PlayButtonLook> m_playLooks;
};

} // namespace tavrik::ui

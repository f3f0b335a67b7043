#include "features/calendar/fitted_task_list.h"

#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"
#include "features/tasks/task_tile.h"

#include <QEvent>
#include <QTimer>

namespace tavrik::ui {

namespace {

class RowsFitter final : public QObject {
public:
    explicit RowsFitter(TaskRowsView* rows)
        : QObject(rows)
        , m_rows(rows)
    {
        rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        rows->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        rows->installEventFilter(this);
        QAbstractItemModel* model = rows->model();
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, signal, this, &RowsFitter::schedule);
        connect(model, &QAbstractItemModel::dataChanged, this, &RowsFitter::schedule);
        connect(model, &QAbstractItemModel::modelReset, this, &RowsFitter::schedule);
        connect(model, &QAbstractItemModel::layoutChanged, this, &RowsFitter::schedule);
        fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
            schedule();
        return QObject::eventFilter(watched, event);
    }

private:
    // Row heights depend on the width that the layout gives, so the fit waits for the layout to settle.
    void schedule()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_scheduled = false;
            fit();
        });
    }

    void fit()
    {
        int height = 2 * m_rows->frameWidth();
        const int count = m_rows->model()->rowCount();
        for (int row = 0; row < count; ++row)
            height += m_rows->sizeHintForRow(row);
        if (m_rows->height() != height)
            m_rows->setFixedHeight(height);
    }

    TaskRowsView* m_rows;
    bool m_scheduled = false;
};

} // namespace

void fitToRows(TaskListView* list)
{
    // The room a scrolling list keeps after its last row would only open a gap under a fitted one.
    list->rows()->tile().setLastItemHeight(0, false);
    new RowsFitter(list->rows());
    list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

} // namespace tavrik::ui

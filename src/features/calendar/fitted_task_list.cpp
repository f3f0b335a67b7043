#include "features/calendar/fitted_task_list.h"

#include "features/tasks/task_list_view.h"
#include "features/tasks/task_rows_view.h"
#include "features/tasks/task_tile.h"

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
        // The rows a long day's list has out of the page's sight are measured a slice a turn, their
        // heights estimated until then.
        rows->setSightClipped(true);
        connect(rows, &EstimatedRowsView::contentHeightChanged, this, &RowsFitter::schedule);
        fit();
    }

private:
    // Growing the list while its rows are measured would measure again from within the measurement.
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
        const int height = 2 * m_rows->frameWidth() + m_rows->contentHeight();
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

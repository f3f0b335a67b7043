#pragma once

#include "features/tasks/task_list_model.h"
#include "features/tasks/task_tile.h"

#include <QListView>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// A few tasks in the small row form, as tall as its rows and without scrolling: a tap on a row asks for
// the row's check-box action, a secondary click for the task's actions.
class CompactTaskRows final : public QListView {
    Q_OBJECT
public:
    explicit CompactTaskRows(QWidget* parent = nullptr);

    void setTasks(const std::vector<db::Task>& tasks, bool readOnly, const AppLocalizations& l10n,
                  const QDate& today);
    const TaskListModel& rowsModel() const { return m_model; }
    // The row of that task in viewport coordinates; empty when not shown.
    QRect rowRect(const QString& taskId) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void tapped(const QString& taskId);
    void actionsAsked(const QString& taskId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString taskIdAt(const QPoint& point) const;
    int rowsHeight() const;

    TaskRowMotion m_motion;
    TaskListModel m_model;
    TaskTile* m_tile;
};

} // namespace tavrik::ui

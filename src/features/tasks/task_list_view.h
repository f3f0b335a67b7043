#pragma once

#include "features/tasks/task_list_controller.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QLabel;

class QToolButton;

namespace tavrik::ui {

class TaskRowsView;

// The tasks of one list as a scrolled column of rows, with the tag filter above them, the bulk bar of
// selection mode below them, and an optional footer as the last row.
class TaskListView final : public QWidget {
    Q_OBJECT
public:
    TaskListView(AppServices& appServices, const QString& listId, TaskRowHooks hooks = {},
                 QWidget* parent = nullptr);
    ~TaskListView() override;

    void setTasks(std::vector<db::Task> tasks);
    void setTasks(TaskListController::SharedTasks tasks);
    // A main list: Today references stand in collapsible groups under their projects.
    void setGroupToday(bool groupToday);
    // Shown as the last row of the list; without one the last row is an empty drop row.
    void setFooter(QWidget* footer);

    TaskListController& controller() { return *m_controller; }
    TaskRowsView* rows() const { return m_rows; }
    QWidget* filterBar() const { return m_filterBar; }
    // The filter chips: "All" first, then one per used tag.
    QList<QToolButton*> filterChips() const;
    QWidget* bulkBar() const { return m_bulkBar; }
    QLabel* selectedLabel() const { return m_selectedLabel; }
    QToolButton* bulkButton(int position) const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildFilterBar();
    void fitFilterBar();
    void updateBulkBar();
    void confirmBulkDelete();
    void retranslate();
    void placeFooter();

    AppServices& m_appServices;
    std::unique_ptr<TaskListController> m_controller;
    QScrollArea* m_filterBar;
    QWidget* m_chips;
    QHBoxLayout* m_chipsLayout;
    TaskRowsView* m_rows;
    QWidget* m_bulkBar;
    QLabel* m_selectedLabel;
    QList<QToolButton*> m_bulkButtons;
    QPointer<QWidget> m_footer;
    bool m_restylePending = false;
    // The colours the bars' icons and background were drawn in.
    AppPalette m_barColors;
};

} // namespace tavrik::ui

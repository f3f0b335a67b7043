#pragma once

#include "features/tasks/task_list_view.h"
#include "features/tasks/task_row_hooks.h"

#include <QPointer>
#include <QDate>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class CalendarPageController;
class QuickAdd;

// Everything under the month grid for the selected day: its title and add button, the add field, its
// open and finished tasks of the main list and what the archive holds for it. The task lists are
// rebuilt only when their tasks change, which the controller's revision of the day tells cheaply; the
// lists reuse their rows themselves.
class CalendarDaySection final : public QWidget {
    Q_OBJECT
public:
    CalendarDaySection(AppServices& appServices, TaskRowHooks hooks, CalendarPageController& controller,
                       QWidget* parent = nullptr);

    void refresh();

    QLabel* title() const { return m_title; }
    QPushButton* addButton() const { return m_addButton; }
    QuickAdd* quickAdd() const { return m_quickAdd; }
    QLabel* emptyLine() const { return m_emptyLine; }
    TaskListView* openList() const { return m_open; }
    TaskListView* doneList() const { return m_done; }
    QLabel* completedLabel() const { return m_completedLabel; }
    QWidget* archiveRows() const { return m_archiveRows; }

private:
    void placeLists();
    void showTasks(TaskListView* list, TaskListController::SharedTasks& shown, std::vector<db::Task> tasks);
    void showArchive();

    AppServices& m_appServices;
    TaskRowHooks m_hooks;
    CalendarPageController& m_controller;
    QVBoxLayout* m_column;
    QLabel* m_title;
    QPushButton* m_addButton;
    QuickAdd* m_quickAdd;
    QLabel* m_emptyLine;
    QPointer<TaskListView> m_open;
    QPointer<TaskListView> m_done;
    QLabel* m_completedLabel;
    QWidget* m_archiveRows;
    QVBoxLayout* m_archiveLayout;
    TaskListController::SharedTasks m_shownOpen;
    TaskListController::SharedTasks m_shownDone;
    // The day and its revision that the lists show.
    std::optional<std::pair<QDate, quint64>> m_shownRevision;
    std::vector<db::ArchiveEntry> m_shownArchive;
};

} // namespace tavrik::ui

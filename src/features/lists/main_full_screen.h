#pragma once

#include "features/export/save_text_file.h"
#include "features/lists/main_list_controller.h"
#include "features/tasks/task_row_hooks.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tavrik::ui {

class EmptyState;
class HoldToRecord;
class ListIconButton;
class InlineAddTask;
class TaskListView;

// The active space's main list as a page of its own: a dated title, the tasks with a switch that hides
// done ones, export, the archive, and an add row that dates new tasks today.
class MainFullScreen final : public QWidget {
    Q_OBJECT
public:
    MainFullScreen(AppServices& appServices, TaskRowHooks hooks, QWidget* parent = nullptr);

    MainListController& controller() { return m_controller; }
    // Where the export asks for a path; the save-file dialog unless a test stands in for it.
    void setSavePathPicker(SavePathPicker pick) { m_pickSavePath = std::move(pick); }

    QLabel* titleLabel() const { return m_title; }
    QToolButton* showDoneButton() const;
    QToolButton* exportButton() const;
    QToolButton* archiveButton() const { return m_archiveButton; }
    QToolButton* voiceButton() const;
    HoldToRecord* holdToRecord() const { return m_hold; }
    QToolButton* addButton() const { return m_addButton; }
    // The add row that is shown, or none without a main list.
    InlineAddTask* addRow() const;
    // The tasks, or none while the empty state shows.
    TaskListView* taskList() const;
    EmptyState* emptyState() const { return m_emptyState; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTitleBar();
    QWidget* buildBody();
    void showMainList();
    void showTasks();
    void retranslate();
    void exportList();

    AppServices& m_appServices;
    TaskRowHooks m_hooks;
    MainListController m_controller;
    SavePathPicker m_pickSavePath = pickSavePath;
    QLabel* m_title = nullptr;
    ListIconButton* m_voiceButton = nullptr;
    HoldToRecord* m_hold = nullptr;
    ListIconButton* m_showDone = nullptr;
    ListIconButton* m_export = nullptr;
    QToolButton* m_archiveButton = nullptr;
    QToolButton* m_addButton = nullptr;
    QStackedWidget* m_body = nullptr;
    QVBoxLayout* m_listHolder = nullptr;
    TaskListView* m_taskList = nullptr;
    InlineAddTask* m_listAddRow = nullptr;
    QWidget* m_emptyPage = nullptr;
    EmptyState* m_emptyState = nullptr;
    InlineAddTask* m_emptyAddRow = nullptr;
};

} // namespace tavrik::ui

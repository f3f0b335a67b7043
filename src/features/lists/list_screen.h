#pragma once

#include "features/export/save_text_file.h"
#include "features/lists/list_screen_controller.h"
#include "features/tasks/task_row_hooks.h"

#include <QWidget>

class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class AsyncView;
class BidiText;
class ListColorDot;
class ListEmptyScroll;
class ListBodyHost;
class EmptyState;
class InlineAddTask;
class ListProjectChip;
class RefreshButton;
class SharedChip;
class TaskListView;

// The page of one task list: its title row, its tasks with an add row, and the list menu. Shown as a
// pushed page with a way back, or in a detail pane with a close button (inPane). While no live list has
// the id it shows only a progress indicator.
class ListScreen final : public QWidget {
    Q_OBJECT
public:
    ListScreen(AppServices& appServices, TaskRowHooks hooks, const QString& listId, bool inPane,
               QWidget* parent = nullptr);

    ListScreenController& controller() { return m_controller; }
    // True while the list is shown, false while the progress indicator is.
    bool showsList() const;
    // The menu as it opens now; its actions carry the entries' values as data.
    QMenu* buildMenu();
    // What choosing the menu entry of that value does.
    void choose(const QString& value);
    // Where the export asks for a path; the save-file dialog unless a test stands in for it.
    void setSavePathPicker(SavePathPicker pick) { m_pickSavePath = std::move(pick); }

    QLabel* titleLabel() const;
    SharedChip* sharedChip() const { return m_sharedChip; }
    QToolButton* menuButton() const { return m_menuButton; }
    QToolButton* stickyButton() const { return m_stickyButton; }
    QToolButton* sortButton() const { return m_sortButton; }
    QToolButton* voiceButton() const { return m_voiceButton; }
    QToolButton* addButton() const { return m_addButton; }
    RefreshButton* refreshButton() const { return m_refresh; }
    // The add row that is shown (under the tasks or under the empty state), or none for a viewer.
    InlineAddTask* addRow() const;
    TaskListView* taskList() const { return m_taskList; }
    EmptyState* emptyState() const { return m_emptyState; }
    // Puts the keyboard focus in the add row; while the list is still loading, as soon as it shows.
    void focusAddRow();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildTitleBar(bool inPane);
    QWidget* buildBody();
    void showList();
    void showTasks();
    void retranslate();
    void placeAddButton();
    void placeEmptyBox();
    void mergeAway(const db::TaskList& list);
    void offerMergeTargets(const db::TaskList& list);
    void confirmMerge(const db::TaskList& list, const db::TaskList& target);
    void archive(const db::TaskList& list);
    void exportList(const db::TaskList& list);

    AppServices& m_appServices;
    ListScreenController m_controller;
    SavePathPicker m_pickSavePath = pickSavePath;
    AsyncView* m_async;
    QWidget* m_titleRow = nullptr;
    ListColorDot* m_colorDot = nullptr;
    BidiText* m_name = nullptr;
    ListProjectChip* m_projectChip = nullptr;
    QToolButton* m_closeButton = nullptr;
    SharedChip* m_sharedChip = nullptr;
    QToolButton* m_voiceButton = nullptr;
    QToolButton* m_sortButton = nullptr;
    QToolButton* m_stickyButton = nullptr;
    QToolButton* m_menuButton = nullptr;
    RefreshButton* m_refresh = nullptr;
    QToolButton* m_addButton = nullptr;
    ListBodyHost* m_bodyHost = nullptr;
    QStackedWidget* m_body = nullptr;
    TaskListView* m_taskList = nullptr;
    InlineAddTask* m_listAddRow = nullptr;
    ListEmptyScroll* m_emptyPage = nullptr;
    QWidget* m_emptyBox = nullptr;
    EmptyState* m_emptyState = nullptr;
    InlineAddTask* m_emptyAddRow = nullptr;
    bool m_focusAddRowWhenShown = false;
    std::optional<QString> m_shownProject;
    std::optional<bool> m_shownProjectMain;
    std::optional<bool> m_shownViewer;
};

} // namespace tavrik::ui

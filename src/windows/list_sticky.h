#pragma once

#include "data/db/gen/tables.h"

#include <QFuture>
#include <QMetaObject>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {
class TaskListView;
}

namespace tavrik::windows {

class StickyBar;

// Today's main list (no list id) or one list as a sticky: compact rows, open work first, and an input
// that adds a task.
class ListSticky final : public QWidget {
    Q_OBJECT
public:
    ListSticky(AppServices& appServices, std::optional<QString> listId, StickyBar& bar,
               QWidget* parent = nullptr);
    ~ListSticky() override;

    // Adds the input's text as a task, dated today in a main list; a blank text adds nothing.
    QFuture<void> add();

    const std::optional<db::TaskList>& list() const { return m_list; }
    int openCount() const { return m_openCount; }
    QWidget* addRow() const { return m_addRow; }
    QLineEdit* input() const { return m_input; }
    QToolButton* addButton() const { return m_addButton; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* openLabel() const { return m_open; }
    // None while there is no list.
    ui::TaskListView* tasksView() const { return m_tasksView; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    void onList();
    void onTasks();
    void showBar();
    void retranslate();

    AppServices& m_appServices;
    std::optional<QString> m_listId;
    StickyBar& m_bar;
    std::optional<db::TaskList> m_list;
    QMetaObject::Connection m_tasksWatch;
    int m_openCount = 0;
    bool m_hasTasks = false;
    QColor m_accent;
    QColor m_muted;
    QWidget* m_addRow;
    QLineEdit* m_input;
    QToolButton* m_addButton;
    QLabel* m_open;
    QLabel* m_empty;
    ui::TaskListView* m_tasksView = nullptr;
};

} // namespace tavrik::windows

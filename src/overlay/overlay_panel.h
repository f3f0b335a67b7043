#pragma once

#include "data/db/gen/tables.h"
#include "data/repository/task_records.h"

#include <QFrame>
#include <QFuture>
#include <QMetaObject>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::overlay {

class OverlayTaskRow;

// The expanded bubble: today's main list of the active space with its counts, an input that adds a task
// for today, and one row per task that a tap ticks or unticks; a tick refused because the task is shared
// with the user to view only is told.
class OverlayPanel final : public QFrame {
    Q_OBJECT
public:
    static constexpr QSize expandedSize{340, 460};

    explicit OverlayPanel(AppServices& appServices, QWidget* parent = nullptr);
    ~OverlayPanel() override;

    // Adds the input's text to the main list, dated today; a blank text adds nothing.
    QFuture<void> add();
    // Shows the date and the counts again: the day may have turned since.
    void showHeader();

    QLabel* heading() const { return m_heading; }
    // The counts while signed in, else the hint to sign in.
    QLabel* counts() const { return m_counts; }
    QToolButton* collapseButton() const { return m_collapse; }
    QWidget* inputRow() const { return m_inputRow; }
    QLineEdit* input() const { return m_input; }
    QToolButton* addButton() const { return m_addButton; }
    QLabel* emptyLabel() const { return m_empty; }
    // The rows shown, in the list's order.
    std::vector<OverlayTaskRow*> rows() const;

signals:
    void collapseRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void onList();
    void onTasks();
    void retranslate();
    void restyle();
    void toggle(const db::Task& task);

    AppServices& m_appServices;
    std::optional<db::TaskList> m_list;
    repo::TaskRecords m_tasks;
    QMetaObject::Connection m_tasksWatch;
    QColor m_surface;
    QLabel* m_heading;
    QLabel* m_counts;
    QToolButton* m_collapse;
    QWidget* m_inputRow;
    QLineEdit* m_input;
    QToolButton* m_addButton;
    QLabel* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_rowsArea;
    QVBoxLayout* m_rowsColumn;
};

} // namespace tavrik::overlay

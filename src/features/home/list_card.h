#pragma once

#include "features/home/lists_section_controller.h"
#include "features/shared/card_frame.h"
#include "features/tasks/task_row_hooks.h"

class QLabel;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class CardHeader;
class CompactTaskRows;

// A list on the lists section: its first three tasks in the small row form, and a drop target for
// task rows dragged from another list.
class ListCard final : public CardFrame {
    Q_OBJECT
public:
    static constexpr int shownTasks = shownTasksPerCard;

    ListCard(AppServices& appServices, ListsSectionController& controller, TaskRowHooks hooks,
             QWidget* parent = nullptr);

    void setCard(const HomeCard& card);
    const db::TaskList& list() const { return m_list; }
    CardHeader* header() const { return m_header; }
    CompactTaskRows* rows() const { return m_rows; }
    // "+n more" or "Empty list"; hidden when neither applies.
    QLabel* footnote() const { return m_footnote; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
    void tapRow(const QString& taskId);
    void askActions(const QString& taskId);
    std::optional<db::Task> taskOf(const QString& taskId) const;

    AppServices& m_appServices;
    ListsSectionController& m_controller;
    TaskRowHooks m_hooks;
    db::TaskList m_list;
    // The tasks shown, and how many the list holds.
    std::vector<db::Task> m_tasks;
    int m_taskCount = 0;
    CardHeader* m_header;
    CompactTaskRows* m_rows;
    QLabel* m_footnote;
};

} // namespace tavrik::ui

#pragma once

#include "features/tasks/task_tile.h"

#include <QHash>
#include <QStyledItemDelegate>

namespace tavrik::ui {

class SearchController;

// Paints the rows of the search results: headings, task rows with the line under them, and the dense
// rows of notes and projects. A task is the row of the lists, so its height follows its title and
// badges; each height is kept until the task or the width changes, so that laying out thousands of
// rows after each keystroke stays cheap. The other kinds have a fixed height.
class SearchResultDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int headerHeight = 36;
    // The line under a task's row.
    static constexpr int taskDetailHeight = 20;
    static constexpr int noteHeight = 64;
    static constexpr int projectHeight = 52;

    explicit SearchResultDelegate(const SearchController& controller, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the parts of a task's row sit, for a row at that place; the row's height adds the line
    // under it.
    TaskRowGeometry taskGeometry(const QStyleOptionViewItem& option, const TaskRowInfo& info) const;

private:
    struct SizedRow {
        TaskRowInfo info;
        int width = 0;
        int height = 0;
    };

    void paintHeader(QPainter& painter, const QStyleOptionViewItem& option, const QString& text) const;
    void paintTask(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintNote(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintProject(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintHover(QPainter& painter, const QStyleOptionViewItem& option) const;

    const SearchController& m_controller;
    TaskRowMotion m_motion;
    TaskTile m_tile{m_motion};
    mutable QHash<QString, SizedRow> m_heights;
};

} // namespace tavrik::ui

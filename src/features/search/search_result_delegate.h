#pragma once

#include <QStyledItemDelegate>

namespace tavrik::ui {

class SearchController;

// Paints the rows of the search results: headings, task rows with the line under them, and the dense
// rows of notes and projects. Every row kind has a fixed height, so that laying out thousands of rows
// after each keystroke stays cheap.
class SearchResultDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int headerHeight = 36;
    static constexpr int taskHeight = 58;
    static constexpr int noteHeight = 64;
    static constexpr int projectHeight = 52;

    explicit SearchResultDelegate(const SearchController& controller, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The check box of a task row, in the view's coordinates.
    static QRect checkBoxRect(const QRect& row, Qt::LayoutDirection direction);

private:
    void paintHeader(QPainter& painter, const QStyleOptionViewItem& option, const QString& text) const;
    void paintTask(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintNote(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintProject(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintHover(QPainter& painter, const QStyleOptionViewItem& option) const;

    const SearchController& m_controller;
};

} // namespace tavrik::ui

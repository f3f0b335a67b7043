#pragma once

#include <QStyledItemDelegate>

namespace tavrik::ui {

class ArchiveController;

// Paints the archive's rows: headings, the cards of archived lists and notes with their "Restore"
// button, and the day cards of finished tasks, one row per entry.
class ArchiveDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ArchiveDelegate(const ArchiveController& controller, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The "Restore" button of a list or note card, in the view's coordinates.
    QRect restoreRect(const QRect& row, const QFont& font, Qt::LayoutDirection direction) const;

private:
    const ArchiveController& m_controller;
};

} // namespace tavrik::ui

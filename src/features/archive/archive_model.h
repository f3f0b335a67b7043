#pragma once

#include "features/archive/archive_controller.h"

#include <QAbstractListModel>

namespace tavrik::ui {

// The archive page's rows; each change of the store gives a new set, shown with one reset.
class ArchiveModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, ItemIdRole };

    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<ArchiveRow> rows);
    const ArchiveRow* rowAt(int row) const;
    // The row of the list or note with that id, or -1.
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<ArchiveRow> m_rows;
};

// The id of the row's list, note or entry; empty for headings and day rows.
QString archiveRowId(const ArchiveRow& row);

} // namespace tavrik::ui

/*
 * Holds the archive's rows in one vector and serves them to a Qt view as a flat list. setRows
 * swaps the whole vector inside a model reset, so indexes taken before it are no longer valid and
 * a caller finds an item again by its id through rowOf. The overrides that read a row go through
 * rowAt, which gives null for a number outside the vector, so an invalid index (row -1) has no
 * flags and no data.
 */
#include "features/archive/archive_model.h"

namespace tavrik::ui {

QString archiveRowId(const ArchiveRow& row)
{
    if (row.list)
        return row.list->id;
    if (row.note)
        return row.note->id;
    if (row.entry)
        return row.entry->id;
    return {};
}

void ArchiveModel::setRows(std::vector<ArchiveRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

const ArchiveRow* ArchiveModel::rowAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[std::size_t(row)] : nullptr;
}

int ArchiveModel::rowOf(const QString& id) const
{
    // The first match wins. Headings and day rows have an empty id themselves, so an empty id is
    // refused rather than matched to one of them.
    for (int row = 0; row < int(m_rows.size()); ++row)
        if (!id.isEmpty() && archiveRowId(m_rows[std::size_t(row)]) == id)
            return row;
    return -1;
}

int ArchiveModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

Qt::ItemFlags ArchiveModel::flags(const QModelIndex& index) const
{
    const ArchiveRow* row = rowAt(index.row());
    if (!row)
        return Qt::NoItemFlags;
    // Only the cards of lists and notes open something.
    const bool opens = row->kind == ArchiveRow::Kind::list || row->kind == ArchiveRow::Kind::note;
    return opens ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

QVariant ArchiveModel::data(const QModelIndex& index, int role) const
{
    const ArchiveRow* row = rowAt(index.row());
    if (!row)
        return {};
    switch (role) {
    case KindRole:
        return int(row->kind);
    case ItemIdRole:
        return archiveRowId(*row);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // What the row carries decides before its kind does: only a row without a list, note or
        // entry falls through to the day or the heading.
        if (row->list)
            return row->list->name;
        if (row->note)
            return row->note->title;
        if (row->entry)
            return row->entry->title;
        if (row->kind == ArchiveRow::Kind::day)
            return row->day;
        return row->heading;
    default:
        return {};
    }
}

} // namespace tavrik::ui

#pragma once

#include "features/search/search_index.h"

#include <QAbstractListModel>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The found tasks, notes and projects as one list of rows, each kind under its heading. A new query
// replaces all rows at once: one reset, however many rows change.
class SearchResultsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum class RowKind { header, task, note, project };
    enum Role { RowKindRole = Qt::UserRole + 1, ItemIdRole };
    struct Row {
        RowKind kind;
        // The position in the corpus, or for a heading its SearchKind.
        int item;
    };

    using QAbstractListModel::QAbstractListModel;

    void setResults(SearchResults results, const AppLocalizations& l10n);
    const SearchResults& results() const { return m_results; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const Row* rowAt(int row) const;
    const db::Task* taskAt(int row) const;
    const db::Note* noteAt(int row) const;
    const db::Project* projectAt(int row) const;
    QString headerAt(int row) const;
    // The row of that item, or -1.
    int rowOf(RowKind kind, const QString& id) const;

private:
    QString itemId(const Row& row) const;

    SearchResults m_results;
    std::vector<Row> m_rows;
    QString m_headers[3];
};

} // namespace tavrik::ui

/*
 * Flattens one set of search results into rows for a list view. setResults builds the rows, and
 * each row holds its kind and a position in the corpus instead of the item, so lookups by row go
 * through rowAt and then into the corpus. Rows, headings and results must change together within
 * one model reset, or the positions would point at the wrong items.
 */
#include "features/search/search_results_model.h"

#include "l10n/gen/app_localizations.h"

namespace tavrik::ui {

namespace {

// The place of a kind's heading in m_headers; it must match the order in which setResults fills
// that array.
int sectionOf(SearchKind kind)
{
    switch (kind) {
    case SearchKind::tasks:
        return 0;
    case SearchKind::notes:
        return 1;
    case SearchKind::projects:
        break;
    }
    return 2;
}

// A label of Tasks with 3 hits becomes TASKS · 3.
QString heading(const QString& label, std::size_t count)
{
    return label.toUpper() + QStringLiteral(" · ") + QString::number(count);
}

} // namespace

void SearchResultsModel::setResults(SearchResults results, const AppLocalizations& l10n)
{
    beginResetModel();
    m_results = std::move(results);
    m_rows.clear();
    // Room for the items and up to three headings: 5 tasks and 2 notes reserve 10 places and fill
    // 9.
    m_rows.reserve(std::size_t(m_results.total()) + 3);
    // A kind without hits gets no heading. Tasks 4 and 7 with project 2 give five rows: heading,
    // 4, 7, heading, 2.
    const auto addSection = [this](SearchKind kind, RowKind rowKind, const std::vector<int>& items) {
        if (items.empty())
            return;
        m_rows.push_back({RowKind::header, int(kind)});
        for (int item : items)
            m_rows.push_back({rowKind, item});
    };
    addSection(SearchKind::tasks, RowKind::task, m_results.tasks);
    addSection(SearchKind::notes, RowKind::note, m_results.notes);
    addSection(SearchKind::projects, RowKind::project, m_results.projects);
    // The texts are made here, so a new language shows after the next setResults.
    m_headers[0] = heading(l10n.searchKindTasks(), m_results.tasks.size());
    m_headers[1] = heading(l10n.searchKindNotes(), m_results.notes.size());
    m_headers[2] = heading(l10n.searchKindProjects(), m_results.projects.size());
    endResetModel();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Null for a row outside the list, such as the -1 of an invalid index; the pointer lasts until the
// next setResults.
const SearchResultsModel::Row* SearchResultsModel::rowAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[std::size_t(row)] : nullptr;
}

const db::Task* SearchResultsModel::taskAt(int row) const
{
    const Row* found = rowAt(row);
    // The kind is checked first, as item is a position in a different list for each kind.
    return found && found->kind == RowKind::task ? m_results.corpus->tasks()[std::size_t(found->item)]
                                                 : nullptr;
}

const db::Note* SearchResultsModel::noteAt(int row) const
{
    const Row* found = rowAt(row);
    return found && found->kind == RowKind::note ? &m_results.corpus->notes()[std::size_t(found->item)]
                                                 : nullptr;
}

const db::Project* SearchResultsModel::projectAt(int row) const
{
    const Row* found = rowAt(row);
    return found && found->kind == RowKind::project ? &m_results.corpus->projects()[std::size_t(found->item)]
                                                    : nullptr;
}

QString SearchResultsModel::headerAt(int row) const
{
    const Row* found = rowAt(row);
    return found && found->kind == RowKind::header ? m_headers[sectionOf(SearchKind(found->item))]
                                                   : QString();
}

QString SearchResultsModel::itemId(const Row& row) const
{
    const auto& corpus = *m_results.corpus;
    switch (row.kind) {
    case RowKind::task:
        return corpus.tasks()[std::size_t(row.item)]->id;
    case RowKind::note:
        return corpus.notes()[std::size_t(row.item)].id;
    case RowKind::project:
        return corpus.projects()[std::size_t(row.item)].id;
    case RowKind::header:
        break;
    }
    return {};
}

int SearchResultsModel::rowOf(RowKind kind, const QString& id) const
{
    // A walk over the rows, comparing the kind too, so that a note is not taken for a task with
    // the same id.
    for (int row = 0; row < int(m_rows.size()); ++row)
        if (m_rows[std::size_t(row)].kind == kind && itemId(m_rows[std::size_t(row)]) == id)
            return row;
    return -1;
}

Qt::ItemFlags SearchResultsModel::flags(const QModelIndex& index) const
{
    const Row* row = rowAt(index.row());
    if (!row)
        return Qt::NoItemFlags;
    // Headings are passed over by the keyboard and take no clicks.
    return row->kind == RowKind::header ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    const Row* row = rowAt(index.row());
    if (!row)
        return {};
    switch (role) {
    case RowKindRole:
        return int(row->kind);
    case ItemIdRole:
        return itemId(*row);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Each lookup gives null for a row of another kind, so a heading falls through to
        // headerAt.
        if (const db::Task* task = taskAt(index.row()))
            return task->title;
        if (const db::Note* note = noteAt(index.row()))
            return note->title;
        if (const db::Project* project = projectAt(index.row()))
            return project->name;
        return headerAt(index.row());
    default:
        return {};
    }
}

} // namespace tavrik::ui

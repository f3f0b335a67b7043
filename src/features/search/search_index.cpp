#include "features/search/search_index.h"

#include <algorithm>

namespace tavrik::ui {

namespace {

template <class Row>
void keepLiveLatestFirst(std::vector<Row>& rows)
{
    std::erase_if(rows, [](const Row& row) { return row.deletedAt.has_value(); });
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.updatedAt > b.updatedAt; });
}

template <class Row, class Text>
std::vector<QString> foldedTexts(const std::vector<Row>& rows, Text text)
{
    std::vector<QString> texts;
    texts.reserve(rows.size());
    for (const Row& row : rows)
        texts.push_back(text(row).toLower());
    return texts;
}

bool matches(const QString& folded, const QString& query)
{
    return query.isEmpty() || folded.contains(query);
}

bool keepsTask(const db::Task& task, const SearchFilters& filters)
{
    if (filters.done == DoneFilter::open && task.done)
        return false;
    if (filters.done == DoneFilter::done && !task.done)
        return false;
    if (filters.priority && task.priority != *filters.priority)
        return false;
    if (filters.listId && task.listId != *filters.listId)
        return false;
    if (filters.type && task.type != *filters.type)
        return false;
    // The stored JSON text is searched as it stands, as the server's clients do.
    if (filters.tagId && !task.tagIds.contains(*filters.tagId))
        return false;
    return true;
}

bool keepsProject(const db::Project& project, const SearchFilters& filters)
{
    const bool ongoing = project.status == QLatin1String("ongoing");
    if (filters.done == DoneFilter::open)
        return ongoing;
    if (filters.done == DoneFilter::done)
        return !ongoing;
    return true;
}

} // namespace

QString foldQuery(const QString& input)
{
    return input.trimmed().toLower();
}

SearchCorpus::SearchCorpus(std::vector<db::Task> tasks, std::vector<db::Note> notes,
                           std::vector<db::Project> projects)
    : m_tasks(std::move(tasks))
    , m_notes(std::move(notes))
    , m_projects(std::move(projects))
{
    keepLiveLatestFirst(m_tasks);
    keepLiveLatestFirst(m_notes);
    keepLiveLatestFirst(m_projects);
    const QChar newline(u'\n');
    m_taskTexts = foldedTexts(m_tasks, [&](const db::Task& t) { return t.title + newline + t.transcript; });
    m_noteTexts = foldedTexts(m_notes, [&](const db::Note& n) { return n.title + newline + n.body; });
    m_projectTexts =
        foldedTexts(m_projects, [&](const db::Project& p) { return p.name + newline + p.description; });
}

SearchResults findInCorpus(std::shared_ptr<const SearchCorpus> corpus, const QString& query,
                           const SearchFilters& filters)
{
    SearchResults results;
    results.corpus = corpus;
    if (!corpus)
        return results;
    const bool narrowsTasksOnly = filters.priority || filters.listId || filters.type;
    if (filters.has(SearchKind::tasks)) {
        const auto& tasks = corpus->tasks();
        for (int i = 0; i < int(tasks.size()); ++i)
            if (keepsTask(tasks[std::size_t(i)], filters) &&
                matches(corpus->taskTexts()[std::size_t(i)], query))
                results.tasks.push_back(i);
    }
    if (filters.has(SearchKind::notes) && !narrowsTasksOnly && !filters.tagId &&
        filters.done == DoneFilter::all) {
        const auto& texts = corpus->noteTexts();
        for (int i = 0; i < int(texts.size()); ++i)
            if (matches(texts[std::size_t(i)], query))
                results.notes.push_back(i);
    }
    if (filters.has(SearchKind::projects) && !narrowsTasksOnly && !filters.tagId) {
        const auto& projects = corpus->projects();
        for (int i = 0; i < int(projects.size()); ++i)
            if (keepsProject(projects[std::size_t(i)], filters) &&
                matches(corpus->projectTexts()[std::size_t(i)], query))
                results.projects.push_back(i);
    }
    return results;
}

} // namespace tavrik::ui

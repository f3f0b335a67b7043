/*
 * Prepares lower-cased texts of tasks, notes and projects, and scans them with a query and
 * filters. Building a SearchCorpus orders the live rows and takes over the texts of unchanged
 * tasks from the corpus before it. findInCorpus then returns positions into that corpus and hands
 * the corpus along with them, so they stay meaningful after a newer one takes its place. The query
 * must have gone through foldQuery first.
 */
#include "features/search/search_index.h"

#include <QHash>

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

// The comparison is case-sensitive, so both sides must be lower-cased already. An empty query
// keeps every row, which lets the filters list rows on their own.
bool matches(const QString& folded, const QString& query)
{
    return query.isEmpty() || folded.contains(query);
}

// An unset filter lets the task through, and all set ones must agree. Presence is what counts: a
// priority filter holding 0 still filters.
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

// The status stands in for a done flag: "ongoing" counts as open, and any other status as done.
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

SearchCorpus::SearchCorpus(repo::TaskRecords tasks, std::vector<db::Note> notes,
                           std::vector<db::Project> projects, const SearchCorpus* previous)
    : m_taskRecords(std::move(tasks))
    , m_notes(std::move(notes))
    , m_projects(std::move(projects))
{
    foldTasks(previous);
    orderTasks();
    // Sorting must come before folding, because the texts of notes and projects are matched to
    // their rows by position.
    keepLiveLatestFirst(m_notes);
    keepLiveLatestFirst(m_projects);
    // The newline keeps a query from matching across two fields: title "ab" with body "cd" is not
    // found by "abcd".
    const QChar newline(u'\n');
    m_noteTexts = foldedTexts(m_notes, [&](const db::Note& n) { return n.title + newline + n.body; });
    m_projectTexts =
        foldedTexts(m_projects, [&](const db::Project& p) { return p.name + newline + p.description; });
}

void SearchCorpus::foldTasks(const SearchCorpus* previous)
{
    // A write leaves the other records where they stood, so the previous records are walked beside these
    // and looked up by id only where the two part.
    const repo::TaskRecords* before = previous ? &previous->m_taskRecords : nullptr;
    std::size_t at = 0;
    auto beforeAt = before ? before->begin() : repo::TaskRecords::const_iterator();
    // Filled at the first lookup and kept for the rest of the walk, so records that all meet their
    // predecessors in step cost no hashing.
    std::optional<QHash<QString, std::size_t>> placesBefore;
    const auto findBefore = [&](const QString& id) {
        if (!placesBefore) {
            placesBefore.emplace();
            placesBefore->reserve(qsizetype(before->size()));
            std::size_t place = 0;
            for (const db::Task& task : *before)
                placesBefore->insert(task.id, place++);
        }
        const auto found = placesBefore->constFind(id);
        return found == placesBefore->cend() ? std::optional<std::size_t>() : std::optional(*found);
    };
    const QChar newline(u'\n');
    m_taskFolded.reserve(m_taskRecords.size());
    for (const db::Task& task : m_taskRecords) {
        // A deleted record still takes an empty entry, since m_taskFolded is indexed by place in
        // m_taskRecords.
        if (task.deletedAt) {
            m_taskFolded.emplace_back();
            continue;
        }
        // With A, B, C before and A, N, B, C now, A matches and the walk moves to B. N is not
        // found by id, so it is folded anew while the walk stays on B, ready for the next record.
        if (before && (at == before->size() || beforeAt->id != task.id)) {
            if (const std::optional<std::size_t> place = findBefore(task.id)) {
                at = *place;
                beforeAt = before->begin() + std::ptrdiff_t(at);
            }
        }
        if (before && at < before->size() && beforeAt->id == task.id) {
            // An equal address means both deliveries share the record, which saves comparing its
            // strings.
            const db::Task& old = *beforeAt;
            // A deleted record's text was never folded.
            const bool same =
                !old.deletedAt &&
                (&old == &task || (old.title == task.title && old.transcript == task.transcript));
            m_taskFolded.push_back(same ? previous->m_taskFolded[at]
                                        : (task.title + newline + task.transcript).toLower());
            ++at;
            ++beforeAt;
            continue;
        }
        m_taskFolded.push_back((task.title + newline + task.transcript).toLower());
    }
}

void SearchCorpus::orderTasks()
{
    // Sorting pairs leaves m_taskRecords untouched, so its places still index m_taskFolded.
    // Records at places 0, 1, 2 with times 5, 9, 5 come out as places 1, 0, 2.
    std::vector<std::pair<const db::Task*, std::size_t>> entries;
    entries.reserve(m_taskRecords.size());
    std::size_t place = 0;
    for (const db::Task& task : m_taskRecords) {
        if (!task.deletedAt)
            entries.emplace_back(&task, place);
        ++place;
    }
    // Equal times keep the store's order.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first->updatedAt != b.first->updatedAt ? a.first->updatedAt > b.first->updatedAt
                                                        : a.second < b.second;
    });
    m_tasks.reserve(entries.size());
    m_taskPlaces.reserve(entries.size());
    for (const auto& [task, at] : entries) {
        m_tasks.push_back(task);
        m_taskPlaces.push_back(at);
    }
}

SearchResults findInCorpus(std::shared_ptr<const SearchCorpus> corpus, const QString& query,
                           const SearchFilters& filters)
{
    SearchResults results;
    results.corpus = corpus;
    if (!corpus)
        return results;
    // Only tasks are tested against these three, so setting one leaves notes and projects out.
    const bool narrowsTasksOnly = filters.priority || filters.listId || filters.type;
    if (filters.has(SearchKind::tasks)) {
        const auto& tasks = corpus->tasks();
        for (int i = 0; i < int(tasks.size()); ++i)
            if (keepsTask(*tasks[std::size_t(i)], filters) &&
                matches(corpus->taskText(std::size_t(i)), query))
                results.tasks.push_back(i);
    }
    // No done state is read from a note, so notes appear only under DoneFilter::all. Projects
    // below still answer that filter through their status.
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

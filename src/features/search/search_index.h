#pragma once

#include "data/db/gen/tables.h"
#include "data/repository/task_records.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tavrik::ui {

enum class SearchKind { tasks = 1, notes = 2, projects = 4 };
enum class DoneFilter { all, open, done };

struct SearchFilters {
    // A set of SearchKind bits; never empty.
    int kinds = int(SearchKind::tasks) | int(SearchKind::notes) | int(SearchKind::projects);
    DoneFilter done = DoneFilter::all;
    std::optional<int> priority;
    std::optional<QString> listId;
    std::optional<QString> type;
    std::optional<QString> tagId;

    bool has(SearchKind kind) const { return (kinds & int(kind)) != 0; }
    bool operator==(const SearchFilters&) const = default;
};

// What the input's text is matched as: trimmed and lower-cased by the Unicode default rules, whatever
// the interface language.
QString foldQuery(const QString& input);

// The rows that can be found, each with its searched text folded once, live rows only, latest change
// first. Made anew only when the store delivers new rows, so a keystroke only scans prepared texts. The
// tasks are the store's records themselves, shared with the live query that delivered them.
class SearchCorpus {
public:
    // previous: the corpus this one follows, whose folded texts of tasks whose title and transcript did
    // not change are taken over, so that one write does not fold every task again.
    SearchCorpus(repo::TaskRecords tasks, std::vector<db::Note> notes, std::vector<db::Project> projects,
                 const SearchCorpus* previous = nullptr);

    const std::vector<const db::Task*>& tasks() const { return m_tasks; }
    const std::vector<db::Note>& notes() const { return m_notes; }
    const std::vector<db::Project>& projects() const { return m_projects; }
    // Of tasks()[i].
    const QString& taskText(std::size_t i) const { return m_taskFolded[m_taskPlaces[i]]; }
    const std::vector<QString>& noteTexts() const { return m_noteTexts; }
    const std::vector<QString>& projectTexts() const { return m_projectTexts; }

private:
    void foldTasks(const SearchCorpus* previous);
    void orderTasks();

    repo::TaskRecords m_taskRecords;
    // By place in m_taskRecords.
    std::vector<QString> m_taskFolded;
    std::vector<const db::Task*> m_tasks;
    // The place in m_taskRecords of each of m_tasks.
    std::vector<std::size_t> m_taskPlaces;
    std::vector<db::Note> m_notes;
    std::vector<db::Project> m_projects;
    std::vector<QString> m_noteTexts;
    std::vector<QString> m_projectTexts;
};

// The rows of one corpus that a query and filters keep, as positions into the corpus, each kind in the
// corpus's order (latest change first).
struct SearchResults {
    std::shared_ptr<const SearchCorpus> corpus;
    std::vector<int> tasks;
    std::vector<int> notes;
    std::vector<int> projects;

    int total() const { return int(tasks.size() + notes.size() + projects.size()); }
};

// query: already folded (foldQuery).
SearchResults findInCorpus(std::shared_ptr<const SearchCorpus> corpus, const QString& query,
                           const SearchFilters& filters);

} // namespace tavrik::ui

#pragma once

#include "data/db/gen/tables.h"
#include "data/repository/task_digests.h"
#include "features/tasks/task_drag.h"
#include "platform/shared_value.h"

#include <QFuture>
#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// How many of a list's tasks its card shows.
inline constexpr int shownTasksPerCard = 3;

// One card of the lists section: a list with its tasks, or a note.
struct HomeCard {
    QDateTime updatedAt;
    std::optional<db::TaskList> list;
    // The first live tasks of the list, of any state, as many as a card shows; a card holds no more,
    // so that 10,000 tasks are not copied into the cards.
    std::vector<db::Task> firstTasks;
    // Every live task of the list.
    int taskCount = 0;
    std::optional<db::Note> note;

    QString id() const { return list ? list->id : note->id; }
    // Unique among lists and notes alike.
    QString key() const { return (list ? QStringLiteral("list:") : QStringLiteral("note:")) + id(); }
};

// The logic of the lists section without widgets: the cards of the space's other lists and notes, the
// latest change first, filtered by the search query, the counts line, and dropping tasks on list cards.
// A card that a change leaves as it was stays the same object, so that its view need not be refreshed, and
// a change that leaves every card and count as it was is not announced.
class ListsSectionController final : public QObject {
    Q_OBJECT
public:
    explicit ListsSectionController(AppServices& appServices, QObject* parent = nullptr);

    using Card = std::shared_ptr<const HomeCard>;

    // The cards that match the query.
    const std::vector<Card>& cards() const { return m_cards; }
    int listCount() const { return m_listCount; }
    int noteCount() const { return m_noteCount; }
    // "<lists> · <notes>", counted before the filter.
    QString countsLine() const;

    // A viewer's list takes no drop, and no list takes a task back from itself.
    static bool acceptsDrop(const db::TaskList& list, const TaskDrag& drag);
    // Moves the dragged task to the list; true when it was written. Undo puts it back into its source
    // list while that list still exists.
    QFuture<bool> drop(const db::TaskList& list, const TaskDrag& drag);
    QFuture<void> undoDrop(const db::TaskList& list, const TaskDrag& drag);
    QString movedMessage(const db::TaskList& list) const;
    QFuture<void> toggleTask(const db::Task& task);
    // Also for the undo of a card that has gone meanwhile.
    static QFuture<void> toggleTask(AppServices& appServices, const db::Task& task);

signals:
    void changed();

private:
    void rebuild();
    // Takes the lists' first tasks once per result: the lists, notes and search change far more often.
    void takeFirstTasks();
    // The results the cards were last made from, held so that a new result is told by its address.
    struct Sources {
        std::shared_ptr<const void> lists;
        std::shared_ptr<const void> notes;
        std::shared_ptr<const void> firstTasks;
    };

    AppServices& m_appServices;
    SharedValue<std::vector<repo::ListCardTasks>> m_countedTasks;
    // Into the counted result.
    QHash<QString, const std::vector<db::Task>*> m_firstTasksOfList;
    Sources m_sources;
    // Every card before the filter, by the id of its list or note, as the last change left it.
    QHash<QString, Card> m_listCards;
    QHash<QString, Card> m_noteCards;
    std::vector<Card> m_cards;
    int m_listCount = 0;
    int m_noteCount = 0;
};

} // namespace tavrik::ui

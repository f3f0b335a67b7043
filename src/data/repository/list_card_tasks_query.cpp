#include "data/repository/list_card_tasks_query.h"

#include <algorithm>

namespace tavrik::repo {

namespace {

const QString tasksTable = QStringLiteral("tasks");

using Cards = std::vector<ListCardTasks>;

// The shown cards with those of the read lists replaced by what was read: a list without live tasks left.
std::shared_ptr<const Cards> withLists(const Cards& shown, const QSet<QString>& read, Cards fresh)
{
    auto cards = std::make_shared<Cards>();
    cards->reserve(shown.size() + fresh.size());
    for (const ListCardTasks& card : shown) {
        if (!read.contains(card.listId))
            cards->push_back(card);
    }
    std::move(fresh.begin(), fresh.end(), std::back_inserter(*cards));
    return cards;
}

} // namespace

ListCardTasksQuery::ListCardTasksQuery(sql::Database* database, int firstCount)
    : LiveQuery<Cards>(database, {tasksTable}, {})
    , m_firstCount(firstCount)
{
}

void ListCardTasksQuery::start()
{
    const bool wholeAsked = takeWholeRun() || !m_value;
    std::optional<QSet<QString>> followed = takeChanges().keysToFollow(tasksTable, wholeAsked);
    database()
        ->run([followed = std::move(followed), shown = m_value.shared(),
               firstCount = m_firstCount](sql::Connection& db) -> std::shared_ptr<const Cards> {
            if (!followed) {
                QStringList lists;
                db.query(QStringLiteral("SELECT id FROM task_lists"), {},
                         [&lists](const sql::Statement& row) { lists.push_back(row.text(0)); });
                return std::make_shared<const Cards>(readListCardTasks(db, lists, firstCount));
            }
            // A task changed stands in its list now, or stood among the first ones of the list it left: a
            // list it left from further down keeps its first tasks.
            const QSet<QString>& keys = *followed;
            QSet<QString> touched = readListsOf(db, keys);
            for (const ListCardTasks& card : *shown) {
                if (std::any_of(card.first.begin(), card.first.end(),
                                [&keys](const db::Task& task) { return keys.contains(task.id); }))
                    touched.insert(card.listId);
            }
            return withLists(*shown, touched, readListCardTasks(db, touched.values(), firstCount));
        })
        .then(this, [this](std::shared_ptr<const Cards> cards) { publish(std::move(cards)); })
        .onFailed(this, [this](const std::exception& error) {
            // The changes this run took are lost with it: read every list next time.
            markWholeRun();
            fail(QString::fromUtf8(error.what()));
        });
}

} // namespace tavrik::repo

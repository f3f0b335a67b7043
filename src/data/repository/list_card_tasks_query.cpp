#include "data/repository/list_card_tasks_query.h"

#include <algorithm>

namespace tavrik::repo {

namespace {

const QString followedTasksTable = QStringLiteral("tasks");

using Cards = std::vector<ListCardTasks>;

// The shown cards with those of the read lists replaced by what was read: a list without live tasks left.
// The shown cards themselves when what was read is what they hold.
std::shared_ptr<const Cards> withLists(const std::shared_ptr<const Cards>& shownCards,
                                       const QSet<QString>& read, Cards fresh)
{
    const Cards& shown = *shownCards;
    const auto unchanged = [&] {
        std::size_t held = 0;
        for (const ListCardTasks& card : shown) {
            if (!read.contains(card.listId))
                continue;
            ++held;
            if (std::none_of(fresh.begin(), fresh.end(),
                             [&card](const ListCardTasks& f) { return f == card; }))
                return false;
        }
        return held == fresh.size();
    };
    if (unchanged())
        return shownCards;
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
    : LiveQuery<Cards>(database, {followedTasksTable}, {})
    , m_firstCount(firstCount)
{
}

void ListCardTasksQuery::start()
{
    const bool wholeAsked = takeWholeRun() || !m_value;
    std::optional<QSet<QString>> followed = takeChanges().keysToFollow(followedTasksTable, wholeAsked);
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
            return withLists(shown, touched, readListCardTasks(db, touched.values(), firstCount));
        })
        .then(this,
              [this](std::shared_ptr<const Cards> cards) {
                  // A write that left every card's first tasks as they were is not announced.
                  if (cards == m_value.shared())
                      runFinished();
                  else
                      publish(std::move(cards));
              })
        .onFailed(this, [this](const std::exception& error) {
            // The changes this run took are lost with it: read every list next time.
            markWholeRun();
            fail(QString::fromUtf8(error.what()));
        });
}

} // namespace tavrik::repo

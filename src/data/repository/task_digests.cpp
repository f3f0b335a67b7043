#include "data/repository/task_digests.h"

#include "data/db/record_support.h"

#include <QSet>

#include <string>
#include <unordered_map>

namespace tavrik::repo {

namespace {

// Many tasks share few lists: each list's id is made once and shared by all of its tasks.
class SharedTexts {
public:
    const QString& of(std::string_view utf8)
    {
        auto found = m_texts.find(utf8);
        if (found == m_texts.end())
            found = m_texts.emplace(std::string(utf8), QString::fromUtf8(utf8.data(), qsizetype(utf8.size())))
                        .first;
        return found->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
};

} // namespace

std::vector<ListCardTasks> readListCardTasks(sql::Connection& db, int firstCount)
{
    // Both read the index of live tasks by list: the counts without touching a row, the first tasks
    // without sorting the list.
    std::vector<ListCardTasks> lists;
    db.query(QStringLiteral("SELECT list_id, count(*) FROM tasks WHERE deleted_at IS NULL GROUP BY list_id"),
             {}, [&lists](const sql::Statement& row) {
                 lists.push_back({row.text(0), int(row.integer(1)), {}});
             });
    const QString first =
        QStringLiteral("WHERE list_id = ? AND deleted_at IS NULL ORDER BY rowid LIMIT %1").arg(firstCount);
    for (ListCardTasks& list : lists)
        list.first = sql::select<db::TasksTable>(db, first, {list.listId});
    return lists;
}

namespace {

const QString dayStateColumns = QStringLiteral(
    "SELECT rowid, id, list_id, done, scheduled_date, is_recurring, origin_task_id FROM tasks ");

void appendDayStates(sql::Connection& db, const QString& sql, const std::vector<sql::Value>& args,
                     SharedTexts& listIds, StoredDayStates& into)
{
    db.query(sql, args, [&](const sql::Statement& row) {
        into.rowids.push_back(row.integer(0));
        into.states.push_back({
            .id = row.text(1),
            .listId = listIds.of(row.utf8(2)),
            .done = db::readColumn<bool>(row, 3),
            .scheduledDate = db::readNullable<QDateTime>(row, 4),
            .isRecurring = db::readColumn<bool>(row, 5),
            .originTaskId = db::readNullable<QString>(row, 6),
        });
    });
}

} // namespace

StoredDayStates readTaskDayStates(sql::Connection& db)
{
    StoredDayStates read;
    SharedTexts listIds;
    appendDayStates(db, dayStateColumns + QStringLiteral("WHERE deleted_at IS NULL ORDER BY rowid"), {},
                    listIds, read);
    return read;
}

StoredDayStates readTaskDayStatesOf(sql::Connection& db, const QSet<QString>& ids)
{
    StoredDayStates read;
    SharedTexts listIds;
    const QString byId = dayStateColumns + QStringLiteral("WHERE id = ? AND deleted_at IS NULL");
    for (const QString& id : ids)
        appendDayStates(db, byId, {id}, listIds, read);
    return read;
}

std::vector<QString> readProjectsWithDoneTasks(sql::Connection& db)
{
    std::vector<QString> projects;
    db.query(QStringLiteral("SELECT DISTINCT project_id FROM tasks "
                            "WHERE project_id IS NOT NULL AND done = 1 AND deleted_at IS NULL"),
             {}, [&projects](const sql::Statement& row) { projects.push_back(row.text(0)); });
    return projects;
}

} // namespace tavrik::repo

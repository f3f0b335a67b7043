#include "data/sync/sync_pull.h"

#include "data/db/app_database.h"

#include <QHash>

#include <cmath>

namespace tavrik::sync {
namespace {

const QString syncSeqKey = QStringLiteral("sync_seq");
const QString viewer = QStringLiteral("viewer");
const QString editor = QStringLiteral("editor");

bool isStored(sql::Connection& db, const QString& table, const QString& id)
{
    return db.selectOne(QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"id\" = ?").arg(table), {id}).has_value();
}

template <class Record>
void appendNewlyShared(sql::Connection& db, const std::vector<Record>& rows, const QString& table,
                       const QString& kind, std::vector<SharedItem>& out)
{
    for (const Record& row : rows) {
        if (row.deletedAt || (row.sharedRole != viewer && row.sharedRole != editor))
            continue;
        // Stored rows count whether deleted or not: the user already knew of them.
        if (!isStored(db, table, row.id))
            out.push_back({kind, row.id, row.name, row.ownerName.value_or(QString())});
    }
}

std::vector<SharedItem> newlyShared(sql::Connection& db, const PullAnswer& answer)
{
    std::vector<SharedItem> items;
    appendNewlyShared(db, answer.projects, QStringLiteral("projects"), QStringLiteral("project"), items);
    appendNewlyShared(db, answer.taskLists, QStringLiteral("task_lists"), QStringLiteral("list"), items);
    return items;
}

std::optional<qint64> myUserId(sql::Connection& db)
{
    bool ok = false;
    const qint64 id =
        db::AppDatabase::getValue(db, QStringLiteral("my_user_id")).value_or(QString()).toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

bool truncatesTo(double number, qint64 whole)
{
    return std::fabs(number) < 9.2e18 && qint64(number) == whole;
}

bool holdsUser(const std::optional<QString>& assigneeIds, qint64 userId)
{
    if (!assigneeIds || assigneeIds->isEmpty())
        return false;
    const std::optional<Json> ids = parseJson(*assigneeIds);
    if (!ids || !ids->is_array())
        return false;
    for (const Json& id : *ids) {
        if (!id.is_number())
            return false;
        if (id.is_number_integer() ? id.get<qint64>() == userId : truncatesTo(id.get<double>(), userId))
            return true;
    }
    return false;
}

std::vector<db::ProjectTask> newlyAssigned(sql::Connection& db, const PullAnswer& answer)
{
    std::vector<db::ProjectTask> tasks;
    const std::optional<qint64> me = myUserId(db);
    if (!me)
        return tasks;
    for (const db::ProjectTask& task : answer.projectTasks) {
        if (task.deletedAt || task.doneDate || !holdsUser(task.assigneeIds, *me))
            continue;
        const auto stored = sql::selectById<db::ProjectTasksTable>(db, task.id);
        if (!stored || !holdsUser(stored->assigneeIds, *me))
            tasks.push_back(task);
    }
    return tasks;
}

template <class Table>
void storeAll(sql::Connection& db, const std::vector<typename Table::Record>& rows)
{
    for (const auto& row : rows)
        sql::insertOrReplace<Table>(db, row);
}

const QHash<QString, QString>& tableOfEntity()
{
    static const QHash<QString, QString> tables{
        {QStringLiteral("tasklist"), QStringLiteral("task_lists")},
        {QStringLiteral("tag"), QStringLiteral("tags")},
        {QStringLiteral("note"), QStringLiteral("notes")},
        {QStringLiteral("project"), QStringLiteral("projects")},
        {QStringLiteral("task"), QStringLiteral("tasks")},
        {QStringLiteral("subtask"), QStringLiteral("sub_tasks")},
        {QStringLiteral("taskcomment"), QStringLiteral("task_comments")},
        {QStringLiteral("archiveentry"), QStringLiteral("archive_entries")},
        {QStringLiteral("projecttask"), QStringLiteral("project_tasks")},
        {QStringLiteral("projectupdate"), QStringLiteral("project_updates")},
        {QStringLiteral("media"), QStringLiteral("media_items")},
        {QStringLiteral("attachment"), QStringLiteral("attachments")},
    };
    return tables;
}

void deleteRows(sql::Connection& db, const std::vector<PulledDeletion>& deletions)
{
    for (const PulledDeletion& deletion : deletions) {
        const auto table = tableOfEntity().constFind(deletion.entity);
        if (table == tableOfEntity().cend())
            continue;
        if (db.execute(QStringLiteral("DELETE FROM \"%1\" WHERE \"id\" = ?").arg(*table), {deletion.id}) > 0)
            db.markChanged(*table);
        // A deleted project takes its tasks along; its project tasks, updates and lists stay.
        if (deletion.entity == QLatin1String("project") &&
            db.execute(QStringLiteral("DELETE FROM \"tasks\" WHERE \"project_id\" = ?"), {deletion.id}) > 0)
            db.markChanged(QStringLiteral("tasks"));
    }
}

} // namespace

qint64 readSyncSeq(sql::Connection& db)
{
    bool ok = false;
    const qint64 seq = db::AppDatabase::getValue(db, syncSeqKey).value_or(QString()).toLongLong(&ok);
    return ok ? seq : 0;
}

PullOutcome applyPull(sql::Connection& db, const Json& answer, qint64 since)
{
    return applyPull(db, readPullAnswer(answer), since);
}

PullOutcome applyPull(sql::Connection& db, const PullAnswer& answer, qint64 since)
{
    return db.transaction([&] {
        PullOutcome outcome;
        if (since != 0)
            outcome.newlyShared = newlyShared(db, answer);
        storeAll<db::TaskListsTable>(db, answer.taskLists);
        storeAll<db::TagsTable>(db, answer.tags);
        storeAll<db::NotesTable>(db, answer.notes);
        storeAll<db::ProjectsTable>(db, answer.projects);
        storeAll<db::TasksTable>(db, answer.tasks);
        storeAll<db::SubTasksTable>(db, answer.subTasks);
        storeAll<db::TaskCommentsTable>(db, answer.taskComments);
        if (since != 0)
            outcome.newlyAssigned = newlyAssigned(db, answer);
        storeAll<db::ProjectTasksTable>(db, answer.projectTasks);
        storeAll<db::ProjectUpdatesTable>(db, answer.projectUpdates);
        storeAll<db::ArchiveEntriesTable>(db, answer.archiveEntries);
        storeAll<db::MediaItemsTable>(db, answer.mediaItems);
        storeAll<db::AttachmentsTable>(db, answer.attachments);
        deleteRows(db, answer.deletions);
        db::AppDatabase::setValue(db, syncSeqKey, answer.seq);
        return outcome;
    });
}

} // namespace tavrik::sync

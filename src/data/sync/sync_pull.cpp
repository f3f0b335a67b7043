#include "data/sync/sync_pull.h"

#include "data/db/app_database.h"
#include "data/sync/pull_rows.h"
#include "data/sync/replace_writer.h"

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

// Lists and projects shared with the user (as viewer or editor) that the store has never held, not
// even as deleted rows.
template <class Record>
void appendNewlyShared(sql::Connection& db, const Json& answer, const char* key,
                       Record (*reader)(const JsonFields&), const QString& table, const QString& kind,
                       LocalMidnights& midnights, std::vector<SharedItem>& out)
{
    const Json* list = entityList(answer, key, Presence::optional);
    if (!list)
        return;
    for (size_t i = 0; i < list->size(); ++i) {
        const Record row = reader(JsonFields((*list)[i], key, i, &midnights));
        if (row.deletedAt || (row.sharedRole != viewer && row.sharedRole != editor))
            continue;
        if (!isStored(db, table, row.id))
            out.push_back({kind, row.id, row.name, row.ownerName.value_or(QString())});
    }
}

std::vector<SharedItem> newlyShared(sql::Connection& db, const Json& answer, LocalMidnights& midnights)
{
    std::vector<SharedItem> items;
    appendNewlyShared(db, answer, "project", readProject, QStringLiteral("projects"),
                      QStringLiteral("project"), midnights, items);
    appendNewlyShared(db, answer, "tasklist", readTaskList, QStringLiteral("task_lists"),
                      QStringLiteral("list"), midnights, items);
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

std::vector<db::ProjectTask> newlyAssigned(sql::Connection& db, const std::vector<db::ProjectTask>& pulled)
{
    std::vector<db::ProjectTask> tasks;
    const std::optional<qint64> me = myUserId(db);
    if (!me)
        return tasks;
    for (const db::ProjectTask& task : pulled) {
        if (task.deletedAt || task.doneDate || !holdsUser(task.assigneeIds, *me))
            continue;
        const auto stored = sql::selectById<db::ProjectTasksTable>(db, task.id);
        if (!stored || !holdsUser(stored->assigneeIds, *me))
            tasks.push_back(task);
    }
    return tasks;
}

template <class Record>
std::vector<Record> readAll(const Json& answer, const char* key, Presence presence,
                            Record (*reader)(const JsonFields&), LocalMidnights& midnights)
{
    std::vector<Record> records;
    if (const Json* list = entityList(answer, key, presence)) {
        records.reserve(list->size());
        for (size_t i = 0; i < list->size(); ++i)
            records.push_back(reader(JsonFields((*list)[i], key, i, &midnights)));
    }
    return records;
}

// Rows are read and written one at a time; a malformed one throws and the transaction takes back
// the rows before it.
template <class Table>
void storeAll(sql::Connection& db, const Json& answer, const char* key, Presence presence,
              typename Table::Record (*reader)(const JsonFields&), LocalMidnights& midnights)
{
    const Json* list = entityList(answer, key, presence);
    if (!list)
        return;
    ReplaceWriter<Table> writer(db);
    for (size_t i = 0; i < list->size(); ++i)
        writer.write(reader(JsonFields((*list)[i], key, i, &midnights)));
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
    if (!answer.is_object())
        throw SyncFormatError(QStringLiteral("malformed sync answer: not a JSON object"));
    using enum Presence;
    for (const char* key : {"tasklist", "tag", "note", "task", "archiveentry", "deleted"})
        entityList(answer, key, required);
    LocalMidnights midnights;
    return db.transaction([&] {
        PullOutcome outcome;
        if (since != 0)
            outcome.newlyShared = newlyShared(db, answer, midnights);
        storeAll<db::TaskListsTable>(db, answer, "tasklist", required, readTaskList, midnights);
        storeAll<db::TagsTable>(db, answer, "tag", required, readTag, midnights);
        storeAll<db::NotesTable>(db, answer, "note", required, readNote, midnights);
        storeAll<db::ProjectsTable>(db, answer, "project", optional, readProject, midnights);
        storeAll<db::TasksTable>(db, answer, "task", required, readTask, midnights);
        storeAll<db::SubTasksTable>(db, answer, "subtask", optional, readSubTask, midnights);
        storeAll<db::TaskCommentsTable>(db, answer, "taskcomment", optional, readTaskComment, midnights);
        const auto projectTasks = readAll(answer, "projecttask", optional, readProjectTask, midnights);
        if (since != 0)
            outcome.newlyAssigned = newlyAssigned(db, projectTasks);
        ReplaceWriter<db::ProjectTasksTable> projectTaskWriter(db);
        for (const db::ProjectTask& task : projectTasks)
            projectTaskWriter.write(task);
        storeAll<db::ProjectUpdatesTable>(db, answer, "projectupdate", optional, readProjectUpdate,
                                          midnights);
        storeAll<db::ArchiveEntriesTable>(db, answer, "archiveentry", required, readArchiveEntry, midnights);
        storeAll<db::MediaItemsTable>(db, answer, "media", optional, readMediaItem, midnights);
        storeAll<db::AttachmentsTable>(db, answer, "attachment", optional, readAttachment, midnights);
        deleteRows(db, readAll(answer, "deleted", required, readDeletion, midnights));
        db::AppDatabase::setValue(db, syncSeqKey, seqText(answer));
        return outcome;
    });
}

QFuture<PullOutcome> pullChanges(db::AppDatabase& store, SyncEndpoint& client, QObject* context)
{
    return store.run(readSyncSeq)
        .then(context,
              [&store, &client, context](qint64 since) {
                  return client.pull(since)
                      .then(context,
                            [&store, since](SyncEndpoint::Answer answer) {
                                // Read and written on the store's worker: a large answer keeps the
                                // window responsive.
                                return store.run([answer, since](sql::Connection& db) {
                                    return applyPull(db, *answer, since);
                                });
                            })
                      .unwrap();
              })
        .unwrap();
}

} // namespace tavrik::sync

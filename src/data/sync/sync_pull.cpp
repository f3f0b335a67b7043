#include "data/sync/sync_pull.h"

#include "data/db/app_database.h"
#include "data/sync/pull_rows.h"
#include "data/sync/replace_writer.h"
#include "data/sync/sync_push.h"
#include "data/sync/store_session.h"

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

std::optional<QString> idOf(const Json& row)
{
    if (!row.is_object())
        return std::nullopt;
    const auto id = row.find("id");
    if (id == row.end() || !id->is_string())
        return std::nullopt;
    return fromStd(id->get_ref<const std::string&>());
}

// One row built by its entity's rules, or nothing when it breaks them; then it is noted in `setAside`
// when that is given.
template <class Record>
std::optional<Record> readRow(const Json& list, const char* key, size_t index,
                              Record (*reader)(const JsonFields&), LocalMidnights& midnights,
                              std::vector<SetAsideRow>* setAside)
{
    try {
        return reader(JsonFields(list[index], key, index, &midnights));
    } catch (const SyncFormatError& error) {
        if (setAside)
            setAside->push_back(
                {QString::fromLatin1(key), idOf(list[index]), QString::fromUtf8(error.what())});
        return std::nullopt;
    }
}

// Lists and projects shared with the user (as viewer or editor) that the store has never held, not
// even as deleted rows. Rows that break their rules are set aside when they are stored.
template <class Record>
void appendNewlyShared(sql::Connection& db, const Json& answer, const char* key, const QString& table,
                       const QString& kind, LocalMidnights& midnights, std::vector<SharedItem>& out)
{
    const Json* list = entityList(answer, key, Presence::optional);
    if (!list)
        return;
    for (size_t i = 0; i < list->size(); ++i) {
        const std::optional<Record> row = readRow(*list, key, i, readRecord<Record>, midnights, nullptr);
        if (!row || row->deletedAt || (row->sharedRole != viewer && row->sharedRole != editor))
            continue;
        if (!isStored(db, table, row->id))
            out.push_back({kind, row->id, row->name, row->ownerName.value_or(QString())});
    }
}

std::vector<SharedItem> newlyShared(sql::Connection& db, const Json& answer, LocalMidnights& midnights)
{
    std::vector<SharedItem> items;
    appendNewlyShared<db::Project>(db, answer, "project", QStringLiteral("projects"),
                                   QStringLiteral("project"), midnights, items);
    appendNewlyShared<db::TaskList>(db, answer, "tasklist", QStringLiteral("task_lists"),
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
                            Record (*reader)(const JsonFields&), LocalMidnights& midnights,
                            std::vector<SetAsideRow>& setAside)
{
    std::vector<Record> records;
    if (const Json* list = entityList(answer, key, presence)) {
        records.reserve(list->size());
        for (size_t i = 0; i < list->size(); ++i) {
            if (std::optional<Record> row = readRow(*list, key, i, reader, midnights, &setAside))
                records.push_back(std::move(*row));
        }
    }
    return records;
}

// The changes made here since the push read the queue, which the next push sends, each with the time
// it will give the server. A pulled row older than such a change would undo it on this computer until
// that push; worse, a later change built on the undone row would send it back. The server keeps the
// newer of the two (the pushed one on a tie), and so does the pull.
class QueuedChanges {
public:
    explicit QueuedChanges(sql::Connection& db)
    {
        // In queue order, so the last change of a row gives its time, as the push merges them.
        db.query(QStringLiteral("SELECT \"entity\", \"entity_id\", \"updated_at\", \"data\" "
                                "FROM \"pending_mutations\" ORDER BY \"seq\""),
                 {}, [&](const sql::Statement& row) {
                     if (isSendablePayload(row.utf8(3)))
                         m_sentAtMs.insert(keyOf(row.text(0), row.text(1)), row.integer(2) * 1000);
                 });
    }

    bool outdates(const char* entity, const QString& id, const QDateTime& pulledUpdatedAt) const
    {
        if (m_sentAtMs.isEmpty())
            return false;
        const auto sentAt = m_sentAtMs.constFind(keyOf(QString::fromLatin1(entity), id));
        return sentAt != m_sentAtMs.cend() && pulledUpdatedAt.toMSecsSinceEpoch() <= *sentAt;
    }

private:
    static QString keyOf(const QString& entity, const QString& id) { return entity + u':' + id; }

    QHash<QString, qint64> m_sentAtMs;
};

// Rows are read and written one at a time, for the thousands of rows of a first pull.
template <class Table>
void storeAll(sql::Connection& db, const Json& answer, const char* key, Presence presence,
              LocalMidnights& midnights, const QueuedChanges& queued, std::vector<SetAsideRow>& setAside)
{
    const Json* list = entityList(answer, key, presence);
    if (!list)
        return;
    ReplaceWriter<Table> writer(db);
    for (size_t i = 0; i < list->size(); ++i) {
        const auto row = readRow(*list, key, i, readRecord<typename Table::Record>, midnights, &setAside);
        if (row && !queued.outdates(key, row->id, row->updatedAt))
            writer.write(*row);
    }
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
    const qint64 seq = pulledSeq(answer);
    LocalMidnights midnights;
    return db.transaction([&] {
        PullOutcome outcome;
        std::vector<SetAsideRow>& aside = outcome.setAside;
        if (since != 0)
            outcome.newlyShared = newlyShared(db, answer, midnights);
        const QueuedChanges queued(db);
        storeAll<db::TaskListsTable>(db, answer, "tasklist", required, midnights, queued, aside);
        storeAll<db::TagsTable>(db, answer, "tag", required, midnights, queued, aside);
        storeAll<db::NotesTable>(db, answer, "note", required, midnights, queued, aside);
        storeAll<db::ProjectsTable>(db, answer, "project", optional, midnights, queued, aside);
        storeAll<db::TasksTable>(db, answer, "task", required, midnights, queued, aside);
        storeAll<db::SubTasksTable>(db, answer, "subtask", optional, midnights, queued, aside);
        storeAll<db::TaskCommentsTable>(db, answer, "taskcomment", optional, midnights, queued, aside);
        const auto projectTasks =
            readAll(answer, "projecttask", optional, readRecord<db::ProjectTask>, midnights, aside);
        if (since != 0)
            outcome.newlyAssigned = newlyAssigned(db, projectTasks);
        ReplaceWriter<db::ProjectTasksTable> projectTaskWriter(db);
        for (const db::ProjectTask& task : projectTasks) {
            if (!queued.outdates("projecttask", task.id, task.updatedAt))
                projectTaskWriter.write(task);
        }
        storeAll<db::ProjectUpdatesTable>(db, answer, "projectupdate", optional, midnights, queued, aside);
        storeAll<db::ArchiveEntriesTable>(db, answer, "archiveentry", required, midnights, queued, aside);
        storeAll<db::MediaItemsTable>(db, answer, "media", optional, midnights, queued, aside);
        storeAll<db::AttachmentsTable>(db, answer, "attachment", optional, midnights, queued, aside);
        deleteRows(db, readAll(answer, "deleted", required, readDeletion, midnights, aside));
        db::AppDatabase::setValue(db, syncSeqKey, QString::number(seq));
        return outcome;
    });
}

QFuture<PullOutcome> pullChanges(db::AppDatabase& store, SyncEndpoint& client, QObject* context)
{
    struct Start {
        qint64 since = 0;
        std::optional<QString> session;
    };
    return store.run([](sql::Connection& db) {
                    return Start{readSyncSeq(db), readSession(db)};
                })
        .then(context,
              [&store, &client, context](const Start& start) {
                  // Signed out: the tokens this window may still hold are no one's to pull with.
                  if (isClosed(start.session))
                      return QtFuture::makeReadyFuture(PullOutcome{});
                  return client.pull(start.since)
                      .then(context,
                            [&store, start](SyncEndpoint::Answer answer) {
                                // Read and written on the store's worker: a large answer keeps the
                                // window responsive.
                                return store.run([answer, start](sql::Connection& db) {
                                    return db.transaction([&] {
                                        // The store moved on while the answer was on its way: a sign-out
                                        // or a sign-in emptied it, or another window of the profile
                                        // pulled. Applied, the answer would bring back an account's rows
                                        // after its sign-out, or into the next account's store; the next
                                        // run asks again from where the store stands.
                                        if (readSyncSeq(db) != start.since ||
                                            readSession(db) != start.session)
                                            return PullOutcome{};
                                        return applyPull(db, *answer, start.since);
                                    });
                                });
                            })
                      .unwrap();
              })
        .unwrap();
}

} // namespace tavrik::sync

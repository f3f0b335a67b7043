#include "data/sync/sync_pull.h"

#include "data/db/app_database.h"
#include "data/sync/pull_reader.h"
#include "data/sync/pull_rows.h"
#include "data/sync/replace_writer.h"
#include "data/sync/sync_push.h"
#include "data/sync/store_session.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>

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

// One row built by its entity's rules, or nothing when it breaks them; then it is noted in `setAside`.
template <class Record>
std::optional<Record> readRow(const Json& row, const char* key, size_t index,
                              Record (*reader)(const JsonFields&), LocalMidnights& midnights,
                              std::vector<SetAsideRow>& setAside)
{
    try {
        return reader(JsonFields(row, key, index, &midnights));
    } catch (const SyncFormatError& error) {
        setAside.push_back({QString::fromLatin1(key), idOf(row), QString::fromUtf8(error.what())});
        return std::nullopt;
    }
}

// Shared with the user (as viewer or editor) and never held by the store, not even as a deleted row.
template <class Record>
bool isNewlyShared(sql::Connection& db, const Record& row, const QString& table)
{
    return !row.deletedAt && (row.sharedRole == viewer || row.sharedRole == editor) &&
           !isStored(db, table, row.id);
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

bool isNewlyAssigned(sql::Connection& db, const db::ProjectTask& task, qint64 me)
{
    if (task.deletedAt || task.doneDate || !holdsUser(task.assigneeIds, me))
        return false;
    const auto stored = sql::selectById<db::ProjectTasksTable>(db, task.id);
    return !stored || !holdsUser(stored->assigneeIds, me);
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

// The rows the answer reports deleted. They are removed once every row of the answer is written,
// wherever the list stands in it, so a deletion wins over a row the same answer sends; until then they
// wait in the connection's temporary store, not in memory, for an answer can hold millions.
class PendingDeletions {
public:
    explicit PendingDeletions(sql::Connection& db)
        : m_db(db)
    {
        m_db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS \"pulled_deletions\" "
                                 "(\"entity\" TEXT NOT NULL, \"id\" TEXT NOT NULL)"));
        m_db.exec(QStringLiteral("DELETE FROM temp.\"pulled_deletions\""));
    }

    void add(const PulledDeletion& deletion)
    {
        if (tableOfEntity().contains(deletion.entity))
            m_db.execute(QStringLiteral("INSERT INTO temp.\"pulled_deletions\" VALUES (?, ?)"),
                         {deletion.entity, deletion.id});
    }

    // Deleting each in turn leaves what deleting them all at once does: none adds a row back.
    void apply()
    {
        for (auto it = tableOfEntity().cbegin(); it != tableOfEntity().cend(); ++it)
            remove(it.value(), QStringLiteral("id"), it.key());
        // A deleted project takes its tasks along; its project tasks, updates and lists stay.
        remove(QStringLiteral("tasks"), QStringLiteral("project_id"), QStringLiteral("project"));
        m_db.exec(QStringLiteral("DELETE FROM temp.\"pulled_deletions\""));
    }

private:
    void remove(const QString& table, const QString& column, const QString& entity)
    {
        const QString sql =
            QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" IN "
                           "(SELECT \"id\" FROM temp.\"pulled_deletions\" WHERE \"entity\" = ?)")
                .arg(table, column);
        if (m_db.execute(sql, {entity}) > 0)
            m_db.markChanged(table);
    }

    sql::Connection& m_db;
};

// Writes the rows of one answer batch by batch as they are read, working out on the way what is new
// for the user against what the store held before the answer.
class PullWriter {
public:
    PullWriter(sql::Connection& db, qint64 since)
        : m_db(db)
        , m_since(since)
        , m_me(since != 0 ? myUserId(db) : std::nullopt)
        , m_queued(db)
        , m_deletions(db)
        , m_writers{ReplaceWriter<db::TaskListsTable>(db),      ReplaceWriter<db::TagsTable>(db),
                    ReplaceWriter<db::NotesTable>(db),          ReplaceWriter<db::ProjectsTable>(db),
                    ReplaceWriter<db::TasksTable>(db),          ReplaceWriter<db::SubTasksTable>(db),
                    ReplaceWriter<db::TaskCommentsTable>(db),   ReplaceWriter<db::ProjectTasksTable>(db),
                    ReplaceWriter<db::ProjectUpdatesTable>(db), ReplaceWriter<db::ArchiveEntriesTable>(db),
                    ReplaceWriter<db::MediaItemsTable>(db),     ReplaceWriter<db::AttachmentsTable>(db)}
    {
    }

    void take(const PulledBatch& batch)
    {
        const std::string_view key = batch.key;
        if (key == "tasklist")
            store<db::TaskListsTable>(batch, [&](const db::TaskList& row) {
                if (m_since != 0 && isNewlyShared(m_db, row, QStringLiteral("task_lists")))
                    m_sharedLists.push_back(
                        {QStringLiteral("list"), row.id, row.name, row.ownerName.value_or(QString())});
            });
        else if (key == "project")
            store<db::ProjectsTable>(batch, [&](const db::Project& row) {
                if (m_since != 0 && isNewlyShared(m_db, row, QStringLiteral("projects")))
                    m_sharedProjects.push_back(
                        {QStringLiteral("project"), row.id, row.name, row.ownerName.value_or(QString())});
            });
        else if (key == "projecttask")
            store<db::ProjectTasksTable>(batch, [&](const db::ProjectTask& row) {
                if (m_me && isNewlyAssigned(m_db, row, *m_me))
                    m_outcome.newlyAssigned.push_back(row);
            });
        else if (key == "tag")
            store<db::TagsTable>(batch);
        else if (key == "note")
            store<db::NotesTable>(batch);
        else if (key == "task")
            store<db::TasksTable>(batch);
        else if (key == "subtask")
            store<db::SubTasksTable>(batch);
        else if (key == "taskcomment")
            store<db::TaskCommentsTable>(batch);
        else if (key == "projectupdate")
            store<db::ProjectUpdatesTable>(batch);
        else if (key == "archiveentry")
            store<db::ArchiveEntriesTable>(batch);
        else if (key == "media")
            store<db::MediaItemsTable>(batch);
        else if (key == "attachment")
            store<db::AttachmentsTable>(batch);
        else if (key == "deleted")
            remember(batch);
    }

    PullOutcome finish(const PulledSummary& summary)
    {
        for (const char* key : {"tasklist", "tag", "note", "task", "archiveentry", "deleted"}) {
            if (std::find(summary.lists.begin(), summary.lists.end(), key) == summary.lists.end())
                throw SyncFormatError(QStringLiteral("malformed sync answer: the list \"%1\" is missing")
                                          .arg(QLatin1String(key)));
        }
        const qint64 seq = pulledSeq(summary.values);
        m_deletions.apply();
        db::AppDatabase::setValue(m_db, syncSeqKey, QString::number(seq));
        m_outcome.newlyShared = std::move(m_sharedProjects);
        m_outcome.newlyShared.insert(m_outcome.newlyShared.end(), m_sharedLists.begin(), m_sharedLists.end());
        return std::move(m_outcome);
    }

private:
    template <class Table, class Look = void (*)(const typename Table::Record&)>
    void store(
        const PulledBatch& batch, Look look = [](const typename Table::Record&) {})
    {
        auto& writer = std::get<ReplaceWriter<Table>>(m_writers);
        for (size_t i = 0; i < batch.rows.size(); ++i) {
            const auto row = readRow(batch.rows[i], batch.key, batch.firstIndex + i,
                                     readRecord<typename Table::Record>, m_midnights, m_outcome.setAside);
            if (!row)
                continue;
            look(*row);
            if (!m_queued.outdates(batch.key, row->id, row->updatedAt))
                writer.write(*row);
        }
    }

    void remember(const PulledBatch& batch)
    {
        for (size_t i = 0; i < batch.rows.size(); ++i) {
            if (const auto deletion = readRow(batch.rows[i], batch.key, batch.firstIndex + i, readDeletion,
                                              m_midnights, m_outcome.setAside))
                m_deletions.add(*deletion);
        }
    }

    sql::Connection& m_db;
    qint64 m_since;
    std::optional<qint64> m_me;
    LocalMidnights m_midnights;
    const QueuedChanges m_queued;
    PendingDeletions m_deletions;
    std::tuple<ReplaceWriter<db::TaskListsTable>, ReplaceWriter<db::TagsTable>, ReplaceWriter<db::NotesTable>,
               ReplaceWriter<db::ProjectsTable>, ReplaceWriter<db::TasksTable>,
               ReplaceWriter<db::SubTasksTable>, ReplaceWriter<db::TaskCommentsTable>,
               ReplaceWriter<db::ProjectTasksTable>, ReplaceWriter<db::ProjectUpdatesTable>,
               ReplaceWriter<db::ArchiveEntriesTable>, ReplaceWriter<db::MediaItemsTable>,
               ReplaceWriter<db::AttachmentsTable>>
        m_writers;
    std::vector<SharedItem> m_sharedProjects;
    std::vector<SharedItem> m_sharedLists;
    PullOutcome m_outcome;
};

} // namespace

qint64 readSyncSeq(sql::Connection& db)
{
    bool ok = false;
    const qint64 seq = db::AppDatabase::getValue(db, syncSeqKey).value_or(QString()).toLongLong(&ok);
    return ok ? seq : 0;
}

PullOutcome applyPull(sql::Connection& db, QIODevice& answer, qint64 since)
{
    return db.transaction([&] {
        PullWriter writer(db, since);
        const PulledSummary summary =
            readPulled(answer, [&](const PulledBatch& batch) { writer.take(batch); });
        return writer.finish(summary);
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
                            [&store, start](SyncEndpoint::PullAnswer answer) {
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
                                        return applyPull(db, *answer->open(), start.since);
                                    });
                                });
                            })
                      .unwrap();
              })
        .unwrap();
}

} // namespace tavrik::sync

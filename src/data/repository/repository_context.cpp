/*
 * Carries out the steps that writes share inside a job: finding the active space, queuing changes
 * for sync, handing out order numbers, and bumping lists and projects. The helpers that take a
 * connection open no transaction of their own; they rely on the one the caller's write has begun,
 * so an exception undoes rows and queued changes together. Only the active space is kept in memory
 * here, behind a mutex because callers set it from their own thread while jobs read it on the
 * worker.
 */
#include "data/repository/repository_context.h"

#include "data/repository/payloads.h"
#include "data/repository/write_access.h"

namespace tavrik::repo {
namespace {

const QString ordKey = QStringLiteral("ord");
const QString activeSpaceKey = QStringLiteral("active_space");
const QString defaultSpace = QStringLiteral("work");
constexpr qint64 ordStart = 100;

} // namespace

RepositoryContext::RepositoryContext(db::AppDatabase& store, const Clock& clock)
    : m_store(store)
    , m_clock(clock)
{
}

QString RepositoryContext::activeSpace(sql::Connection& db)
{
    if (auto cached = cachedActiveSpace())
        return *cached;
    // The store is read without holding the mutex, so a thread that only wants the cached value
    // does not wait for SQL. That gap is why the cache is tested again below.
    const QString space = db::AppDatabase::getValue(db, activeSpaceKey).value_or(defaultSpace);
    std::lock_guard lock(m_spaceMutex);
    // A setActiveSpace that raced with the read wins.
    if (!m_activeSpace)
        m_activeSpace = space;
    return *m_activeSpace;
}

void RepositoryContext::cacheActiveSpace(const QString& space)
{
    std::lock_guard lock(m_spaceMutex);
    m_activeSpace = space;
}

std::optional<QString> RepositoryContext::cachedActiveSpace() const
{
    std::lock_guard lock(m_spaceMutex);
    return m_activeSpace;
}

void RepositoryContext::enqueue(sql::Connection& db, const QString& entity, const QString& entityId,
                                const QString& op, const Json& payload, const QDateTime& at)
{
    requireWriteAccess(db, entity, entityId);
    enqueueWritable(db, entity, entityId, op, payload, at);
}

void RepositoryContext::enqueueWritable(sql::Connection& db, const QString& entity, const QString& entityId,
                                        const QString& op, const Json& payload, const QDateTime& at)
{
    const auto row = db::PendingMutationsCompanion::insert(entity, entityId, op, dumpJson(payload), at);
    // The row's text is built only for a failure: every write queues a change.
    sql::detail::insertColumns(db, db::PendingMutationsTable::info(), row.toColumns(),
                               sql::InsertMode::Insert, [&row] { return row.describe(); });
}

void RepositoryContext::enqueueDelete(sql::Connection& db, const QString& entity, const QString& entityId,
                                      const QDateTime& at)
{
    // A deletion carries an empty object as its payload; the entity and id alone say what goes.
    enqueue(db, entity, entityId, op::remove, Json::object(), at);
}

qint64 RepositoryContext::nextOrd(sql::Connection& db)
{
    const std::optional<QString> stored = db::AppDatabase::getValue(db, ordKey);
    bool isNumber = false;
    qint64 last = stored.value_or(QString()).toLongLong(&isNumber);
    // Missing or unreadable text counts as 100: a stored "abc" gives 101, while a stored "250"
    // gives 251.
    if (!isNumber)
        last = ordStart;
    if (stored)
        return nextOrdAfter(db, last);
    // The first number must go through setValue, which creates the entry; the update in
    // nextOrdAfter would find no row to change.
    db::AppDatabase::setValue(db, ordKey, QString::number(last + 1));
    return last + 1;
}

qint64 RepositoryContext::nextOrdAfter(sql::Connection& db, qint64 stored)
{
    // Every task placed advances it: a stored counter is updated in place, cheaper than an upsert.
    const qint64 next = stored + 1;
    // The passed value is not checked against the store, so an outdated one would hand out a
    // number a second time.
    sql::updateById<db::KeyValuesTable>(db, {.value = QString::number(next)}, ordKey);
    return next;
}

void RepositoryContext::touchList(sql::Connection& db, const QString& listId, const QDateTime& at)
{
    if (const auto list = sql::selectById<db::TaskListsTable>(db, listId))
        touchList(db, *list, at);
}

void RepositoryContext::touchList(sql::Connection& db, const db::TaskList& list, const QDateTime& at)
{
    // The list was read in this job: its role is what the store would answer.
    if (isViewOnlyRole(list.sharedRole))
        throw ViewOnlyError(entity::taskList, list.id);
    sql::updateById<db::TaskListsTable>(db, db::TaskListsCompanion{.updatedAt = at}, list.id);
    enqueueWritable(db, entity::taskList, list.id, op::upsert, listData(list), at);
}

void RepositoryContext::touchProject(sql::Connection& db, const QString& projectId) const
{
    // Takes its own reading of the clock rather than the caller's time, and changes no row when
    // the id is unknown.
    sql::update<db::ProjectsTable>(db, db::ProjectsCompanion{.updatedAt = now()}, QStringLiteral("id = ?"),
                                   {projectId});
}

QStringList RepositoryContext::statesOf(sql::Connection& db, const QString& projectId)
{
    const auto project = sql::selectById<db::ProjectsTable>(db, projectId);
    return project ? projectStatusList(project->taskStatuses) : QStringList();
}

} // namespace tavrik::repo

/*
 * Brings the store into a new day. Within one transaction it resumes projects, then for each main
 * list closes the tasks of past days, renews the recurring templates and sees to the items of
 * ongoing projects, and stores the day at the end. runIfDue does this only when the stored day is
 * behind, run whatever is stored. The ids of archive entries and template instances are derived
 * from the task's id, with the day where one task can have several, so that repeating a pass meets
 * the same rows instead of adding more.
 */
#include "data/domain/local_rollover.h"

#include "data/domain/recurring_template.h"
#include "data/domain/work_schedule.h"
#include "platform/uuid.h"

#include <QDebug>

namespace tavrik::domain {
namespace {

using repo::RepositoryContext;

const QString lastRolloverKey = QStringLiteral("last_rollover_date");
const QString workScheduleKey = QStringLiteral("work_schedule");
const QString rolloverFailurePrefix = QStringLiteral("rollover failed: ");

bool isEmpty(const std::optional<QString>& text)
{
    return !text || text->isEmpty();
}

// Only a task outside any project, not made from a template and not from the calendar, is carried
// over to today when left unfinished.
bool isPlain(const db::Task& task)
{
    return isEmpty(task.projectId) && isEmpty(task.originTaskId) && task.source != QLatin1String("calendar");
}

// The stored day lies before today, or nothing usable is stored.
bool isDue(sql::Connection& db, const QDateTime& today)
{
    const std::optional<QString> stored = db::AppDatabase::getValue(db, lastRolloverKey);
    if (!stored)
        return true;
    const QDate last = QDate::fromString(*stored, Qt::ISODate);
    // A stored day later than today, as after the clock was set back, is not due: nothing runs
    // until that day has passed.
    return !last.isValid() || last < today.date();
}

// Written over an entry of the same id, so rolling the same task over again keeps one entry.
void archive(sql::Connection& db, const QString& id, const db::Task& task, const db::TaskList& mainList,
             const std::optional<QString>& projectId, const QDateTime& now)
{
    // The entry stands under the day the task was planned for, not the day of the rollover. That
    // date is read unchecked, so callers may pass only tasks that have one.
    const db::ArchiveEntry entry{.id = id,
                                 .createdAt = now,
                                 .updatedAt = now,
                                 .date = *task.scheduledDate,
                                 .title = task.title,
                                 .taskType = task.type,
                                 .listName = mainList.name,
                                 .projectId = projectId,
                                 .sourceTaskId = task.id,
                                 .space = mainList.space};
    sql::insertOrUpdate<db::ArchiveEntriesTable>(db, entry);
}

// Not queued: every device drops the same past tasks by itself.
void dropLocally(sql::Connection& db, const db::Task& task, const QDateTime& now)
{
    sql::update<db::TasksTable>(db, db::TasksCompanion{.deletedAt = std::optional<QDateTime>(now)},
                                QStringLiteral("id = ?"), {task.id});
}

bool hasInstanceOn(sql::Connection& db, const QString& templateId, const QDateTime& day)
{
    // Rows marked deleted count too, so an instance dropped today is not brought back by another
    // run on the same day.
    return db
        .selectOne(
            QStringLiteral("SELECT 1 FROM tasks WHERE origin_task_id = ? AND scheduled_date = ? LIMIT 1"),
            {templateId, sql::toValue(day)})
        .has_value();
}

db::Task instanceOf(const db::Task& recurringTemplate, const db::TaskList& mainList, const QDateTime& today,
                    const QDateTime& now)
{
    // The same template and day give the same id on every device, and the next day gives another.
    // The instance goes into the main list, whichever list the template is in. As it is not
    // recurring itself, it is never taken for a template, and its originTaskId keeps
    // closePastTasks from carrying it over.
    return db::Task{.id = uuidV5(recurringTemplate.id, repo::isoDate(today)),
                    .createdAt = now,
                    .updatedAt = now,
                    .listId = mainList.id,
                    .title = recurringTemplate.title,
                    .type = recurringTemplate.type,
                    .transcript = QString(),
                    .done = false,
                    .scheduledDate = today,
                    .isRecurring = false,
                    .recurrence = QStringLiteral("none"),
                    .originTaskId = recurringTemplate.id,
                    .position = recurringTemplate.position,
                    .color = recurringTemplate.color,
                    .tagIds = recurringTemplate.tagIds,
                    .priority = recurringTemplate.priority};
}

} // namespace

LocalRollover::LocalRollover(db::AppDatabase& store, repo::Repository& repository)
    : m_store(store)
    , m_context(repository.context())
{
}

// A failure is logged and comes back as false, just like a day already done; run leaves it in its
// future for the caller.
QFuture<bool> LocalRollover::runIfDue()
{
    // The work holds its own copy of the context and does not capture this, so it never touches
    // the rollover object.
    return m_store
        .run([context = m_context](sql::Connection& db) {
            return db.transaction([&] {
                const QDateTime today = repo::dateOnly(context->now());
                if (!isDue(db, today))
                    return false;
                runAll(*context, db, today);
                return true;
            });
        })
        .onFailed([](const std::exception& error) {
            qDebug().noquote() << rolloverFailurePrefix + QString::fromUtf8(error.what());
            return false;
        })
        .onFailed([] {
            // Takes whatever was thrown that is not a std::exception, which the handler above lets
            // pass.
            qDebug().noquote() << rolloverFailurePrefix + QStringLiteral("unknown error");
            return false;
        });
}

QFuture<void> LocalRollover::run(const QDateTime& today)
{
    return m_store.run([context = m_context, today](sql::Connection& db) {
        db.transaction([&] { runAll(*context, db, repo::dateOnly(today)); });
    });
}

// One transaction for the whole day: a failure leaves no pass half-done and no stored date, so the
// next start does all of it again.
void LocalRollover::runAll(RepositoryContext& context, sql::Connection& db, const QDateTime& today)
{
    // Comes before the lists, so that the query for ongoing projects in runFor sees what it
    // changed.
    repo::ProjectOperations::resumeDueProjects(context, db, today);
    const auto mainLists =
        sql::select<db::TaskListsTable>(db, QStringLiteral("WHERE is_main = 1 AND deleted_at IS NULL"));
    for (const db::TaskList& mainList : mainLists)
        runFor(context, db, mainList, today);
    db::AppDatabase::setValue(db, lastRolloverKey, repo::isoDate(today));
}

void LocalRollover::runFor(RepositoryContext& context, sql::Connection& db, const db::TaskList& mainList,
                           const QDateTime& today)
{
    const QDateTime now = context.now();
    // Past tasks are closed before the project items are ensured, so an unfinished item of an
    // earlier day in this list is already marked deleted by then.
    closePastTasks(context, db, mainList, today, now);
    renewTemplates(context, db, mainList, today, now);

    const auto ongoing = sql::select<db::ProjectsTable>(
        db, QStringLiteral("WHERE deleted_at IS NULL AND status = 'ongoing' AND space = ?"),
        {mainList.space});
    for (const db::Project& project : ongoing)
        repo::ProjectTaskOperations::ensureProjectItem(context, db, project, today);
}

void LocalRollover::closePastTasks(RepositoryContext& context, sql::Connection& db,
                                   const db::TaskList& mainList, const QDateTime& today, const QDateTime& now)
{
    const auto pastTasks = sql::select<db::TasksTable>(
        db,
        QStringLiteral("WHERE list_id = ? AND deleted_at IS NULL AND scheduled_date < ? "
                       "ORDER BY position, created_at"),
        {mainList.id, sql::toValue(today)});
    for (const db::Task& task : pastTasks) {
        // A template keeps its row from day to day; renewTemplates deals with its past date.
        if (isRecurringTemplate(task))
            continue;
        if (task.done) {
            const std::optional<QString> projectId =
                isEmpty(task.projectId) ? task.refProjectId : task.projectId;
            archive(db, uuidV5(task.id, QStringLiteral("archive")), task, mainList, projectId, now);
            dropLocally(db, task, now);
        } else if (isPlain(task)) {
            // The first planned day is kept through every later carry. A task planned for Monday
            // gets Monday here on Tuesday; on Wednesday that value is found and kept while the
            // scheduled date moves on, and its carry day is then 3.
            const QDateTime carriedSince = task.carriedSince.value_or(*task.scheduledDate);
            repo::TaskOperations::updateTask(
                context, db,
                task.copyWith({.scheduledDate = std::optional<QDateTime>(today),
                               .carriedSince = std::optional<QDateTime>(carriedSince)}));
        } else {
            // A missed template instance, project item or calendar task leaves no archive entry.
            dropLocally(db, task, now);
        }
    }
}

void LocalRollover::renewTemplates(RepositoryContext& context, sql::Connection& db,
                                   const db::TaskList& mainList, const QDateTime& today, const QDateTime& now)
{
    // Only the days of the schedule are used; whether it is enabled makes no difference to
    // recurrence.
    const std::set<int> workDays = WorkSchedule::decode(db::AppDatabase::getValue(db, workScheduleKey)).days;
    const auto candidates = sql::select<db::TasksTable>(
        db, QStringLiteral("WHERE deleted_at IS NULL AND is_recurring = 1 AND recurrence <> 'none' "
                           "ORDER BY created_at, id"));
    std::set<QString> viewOnlyLists;
    for (const sql::Row& row :
         db.select(QStringLiteral("SELECT id FROM task_lists WHERE shared_role = 'viewer'")))
        viewOnlyLists.insert(row.text(0));
    // Taken by value, because the template may be replaced below and the later checks must see its
    // cleared date.
    for (db::Task recurringTemplate : candidates) {
        if (!isRecurringTemplate(recurringTemplate))
            continue;
        // The template of a list shared to view only is written by its owner alone.
        const bool writable = !viewOnlyLists.contains(recurringTemplate.listId);
        // A past date on the template itself means that its own occurrence is over. If done it is
        // archived first, as the next step clears the date and the done mark that the entry
        // depends on.
        if (writable && recurringTemplate.scheduledDate && *recurringTemplate.scheduledDate < today) {
            if (recurringTemplate.done) {
                // One template can be archived many times, so the day is part of the id: done on
                // Monday and again on Tuesday it leaves two entries, while a repeat for Monday
                // writes over the first.
                const QString id =
                    uuidV5(recurringTemplate.id,
                           QStringLiteral("archive-") + repo::isoDate(*recurringTemplate.scheduledDate));
                archive(db, id, recurringTemplate, mainList, std::nullopt, now);
            }
            // A cleared field becomes empty, whereas a field not named here keeps its value.
            recurringTemplate = recurringTemplate.copyWith({.done = false,
                                                            .doneAt = db::cleared<QDateTime>(),
                                                            .scheduledDate = db::cleared<QDateTime>()});
            repo::TaskOperations::updateTask(context, db, recurringTemplate);
        }
        if (!recursOn(recurringTemplate, today.date(), workDays))
            continue;
        // Dated today, the template stands for the day's occurrence itself, and an instance would
        // double it.
        if (recurringTemplate.scheduledDate && recurringTemplate.scheduledDate->date() == today.date())
            continue;
        // The id stays the same all day, so without this check a second run would write over the
        // instance and undo changes such as its done mark.
        if (hasInstanceOn(db, recurringTemplate.id, today))
            continue;
        sql::insertOrUpdate<db::TasksTable>(db, instanceOf(recurringTemplate, mainList, today, now));
    }
}

// A weekday outside 1 to 7 matches no day.
bool LocalRollover::recursOn(const db::Task& recurringTemplate, const QDate& day,
                             const std::set<int>& workDays)
{
    const int weekday = day.dayOfWeek();
    if (recurringTemplate.recurrence == QLatin1String("daily"))
        return true;
    // These are the work days of the stored schedule, not Monday to Friday: with days 1, 2 and 6,
    // a Saturday matches and a Friday does not.
    if (recurringTemplate.recurrence == QLatin1String("weekdays"))
        return workDays.contains(weekday);
    if (recurringTemplate.recurrence == QLatin1String("weekly"))
        return recurringTemplate.recurWeekday == qint64(weekday);
    // An unknown recurrence matches no day, so its template makes no instances.
    return false;
}

} // namespace tavrik::domain

/*
 * Loads one task and the task it repeats from, turns both into editable fields, and passes the
 * edits on as a TaskSave. load() fetches the rows and finishLoad() keeps two copies of the fields:
 * m_opened as the base line and m_fields as the user changes it. From then on followStored()
 * merges stored changes into the fields the user left alone, and the setters go through update().
 * save() sends both copies with the opened rows, so the write can tell an edit from an untouched
 * field. The stores are reached through the Services functions, which servicesOf() binds to the
 * application.
 */
#include "features/task_editor/task_editor_controller.h"

#include "core/app_services.h"
#include "data/api/api_client.h"
#include "data/domain/reminders.h"
#include "data/repository/repository.h"
#include "features/task_editor/task_fields.h"
#include "platform/continue_on.h"

#include <QDebug>

#include <algorithm>

namespace tavrik::ui {

namespace {

// The fields that belong to the row itself, as stored.
TaskEditorFields ownFieldsOf(const db::Task& task)
{
    // The repeat and reminder fields keep their defaults here. finishLoad() fills them, and
    // followStored() does not compare them.
    TaskEditorFields fields;
    fields.title = task.title;
    fields.description = task.description.value_or(QString());
    fields.priority = int(task.priority);
    fields.done = task.done;
    fields.assignees = assigneesOf(task);
    fields.tagIds = tagIdsOrNone(task);
    // Keeps the no-repeats rule of tagIds. setTagIds() does the same, so the comparison with the
    // opened fields sees lists built alike.
    fields.tagIds.removeDuplicates();
    return fields;
}

} // namespace

// The lambdas hold appServices by reference, so it must outlive the returned Services and whatever
// controller uses them.
TaskEditorController::Services TaskEditorController::servicesOf(AppServices& appServices)
{
    Services services;
    services.getTask = [&appServices](const QString& id) {
        return appServices.repositoryProvider.read().getTask(id);
    };
    services.writeSave = [&appServices](const TaskSave& save) {
        // The save is copied into both nested lambdas, so neither depends on the caller's plan
        // still existing when it runs.
        return appServices.write([save](repo::Repository& repository) {
            return repository.context()->write([save](repo::RepositoryContext& context, sql::Connection& db) {
                // The rows are read again on the connection that writes them, so save.rows()
                // merges the edits into the current values and not into those loaded when the
                // editor opened.
                const std::optional<db::Task> storedTask =
                    repo::RepositoryCore::getTask(db, save.openedTask.id);
                std::optional<db::Task> storedSource;
                if (save.openedSource)
                    storedSource = repo::RepositoryCore::getTask(db, save.openedSource->id);
                for (const db::Task& row : save.rows(storedTask, storedSource))
                    repo::TaskOperations::updateTask(context, db, row);
            });
        });
    };
    services.rearmReminders = [&appServices] {
        domain::Reminders* reminders = &appServices.remindersProvider.read();
        // The work days are read before the query starts and captured by value, so the
        // continuation works with the days as they were at the call.
        const std::set<int> days = appServices.settings.workSchedule().days;
        // With reminders as its context, the continuation runs in that object's thread. It returns
        // a future itself, and unwrap() flattens the two, so the result finishes only when the
        // reminders are synced.
        return appServices.repositoryProvider.read()
            .reminderTasks()
            .then(reminders,
                  [reminders, days, &appServices](const std::vector<db::Task>& tasks) {
                      return reminders->syncTaskReminders(
                          tasks, days, [&appServices](const QSet<QString>& ids) {
                              return appServices.repositoryProvider.read().openTaskIdsAmong(ids);
                          });
                  })
            .unwrap();
    };
    services.watchTask = [&appServices](const QString& id) {
        return appServices.repositoryProvider.read().watchTask(id);
    };
    services.clock = &appServices.clock();
    return services;
}

// m_clock reads m_services, not the moved-from parameter, which relies on m_services being
// declared before it. Without a clock in the services the system clock is used.
TaskEditorController::TaskEditorController(Services services, QString taskId, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_clock(m_services.clock ? m_services.clock : &SystemClock::instance())
    , m_taskId(std::move(taskId))
{
    // Gives the date a valid value before load() has finished; today() needs m_clock, which is set
    // by now.
    m_fields.reminderDate = today();
}

// Ends in either loaded() or missing(). A row marked deleted, an absent row and a failed lookup
// all give missing(). A task with an origin needs a second lookup before finishLoad() runs, and if
// that one fails or finds nothing the task opens as one without a source.
void TaskEditorController::load()
{
    continueOn(
        this, m_services.getTask(m_taskId),
        [this](const std::optional<db::Task>& task) {
            if (!task || task->deletedAt) {
                emit missing();
                return;
            }
            if (!task->originTaskId || task->originTaskId->isEmpty()) {
                finishLoad(*task, std::nullopt);
                return;
            }
            // An unreadable repeat source is treated like none.
            continueOn(
                this, m_services.getTask(*task->originTaskId),
                [this, task](const std::optional<db::Task>& source) { finishLoad(*task, source); },
                [this, task](std::exception_ptr) { finishLoad(*task, std::nullopt); });
        },
        [this](std::exception_ptr error) {
            qDebug().noquote() << "task editor load failed:" << api::ApiClient::describe(error);
            emit missing();
        });
}

void TaskEditorController::finishLoad(const db::Task& task, const std::optional<db::Task>& source)
{
    m_task = task;
    m_repeatSource = source;
    TaskEditorFields fields = ownFieldsOf(task);
    fields.reminderDate = today();
    // Repeat settings come from the source when there is one, since that is the row applyRepeat()
    // will write them to; otherwise the task carries its own.
    const db::Task& base = source ? *source : task;
    fields.recurrence = base.isRecurring ? base.recurrence : QStringLiteral("none");
    // A one-off task takes its reminder from reminderAt. Without one, remind stays off, but the
    // date picker is prepared with the scheduled date, or today if there is none.
    if (fields.recurrence == QStringLiteral("none")) {
        fields.remind = task.reminderAt.has_value();
        if (task.reminderAt) {
            fields.reminderDate = task.reminderAt->date();
            // Seconds are dropped, as in setReminderTime(), so 08:15:42 opens as 08:15 and picking
            // 08:15 again does not count as an edit.
            fields.reminderTime = QTime(task.reminderAt->time().hour(), task.reminderAt->time().minute());
        } else if (task.scheduledDate) {
            fields.reminderDate = task.scheduledDate->date();
        }
    } else {
        // A repeating task has a time of day only. Text "07:30" gives 07:30, while text that
        // cannot be parsed leaves the reminder on at the default 09:00.
        fields.remind = base.reminderTime && !base.reminderTime->isEmpty();
        if (fields.remind)
            fields.reminderTime = parseHourMinute(*base.reminderTime).value_or(fields.reminderTime);
    }
    // Both copies start equal, so nothing counts as edited until a setter changes m_fields.
    m_opened = fields;
    m_fields = fields;
    m_loading = false;
    if (m_services.watchTask) {
        m_stored = std::make_unique<StreamProvider<std::optional<db::Task>>>(
            [watch = m_services.watchTask, id = m_taskId] { return watch(id); });
        // Connected before the first value() call, so a change signalled from that call on is not
        // missed. The fields are already set, which followStored() relies on.
        connect(m_stored.get(), &ProviderNotifier::changed, this, &TaskEditorController::followStored);
        m_stored->value();
    }
    emit loaded();
}

// Nothing is merged while there is no value yet or when the row is gone; the fields then stay as
// they are.
void TaskEditorController::followStored()
{
    const auto& value = m_stored->value();
    if (!value.data || !*value.data)
        return;
    const TaskEditorFields stored = ownFieldsOf(**value.data);
    bool replaced = false;
    // A field the user has not touched shows the stored value; one being edited keeps what was typed.
    const auto follow = [&](auto member) {
        // Three values decide. With "A" opened, "A" in the field and "B" stored, the field becomes
        // "B". With "A2" typed, the field and its base line stay, so the save still sees an edit.
        if (m_fields.*member == m_opened.*member && !(stored.*member == m_opened.*member)) {
            m_fields.*member = stored.*member;
            // The base line moves along with the field; otherwise the taken-over value would look
            // like the user's own edit when saving.
            m_opened.*member = stored.*member;
            replaced = true;
        }
    };
    follow(&TaskEditorFields::title);
    follow(&TaskEditorFields::description);
    follow(&TaskEditorFields::priority);
    follow(&TaskEditorFields::done);
    follow(&TaskEditorFields::assignees);
    follow(&TaskEditorFields::tagIds);
    if (replaced)
        emit fieldsReplaced();
}

// Uses the same helper as applyRepeat(), so the weekday shown follows the rule by which one is
// stored. Without a source the task stands in for both rows.
int TaskEditorController::weeklyWeekdayNumber() const
{
    return weeklyWeekday(m_repeatSource.value_or(m_task), m_task, today());
}

// The change is made on a copy and compared, so a setter called with the value already held emits
// nothing. A widget that writes back what it was just given therefore starts no signal loop.
void TaskEditorController::update(const std::function<void(TaskEditorFields&)>& change)
{
    TaskEditorFields next = m_fields;
    change(next);
    if (next == m_fields)
        return;
    m_fields = std::move(next);
    emit fieldsChanged();
}

void TaskEditorController::setTitle(const QString& title)
{
    update([&](TaskEditorFields& f) { f.title = title; });
}

void TaskEditorController::setDescription(const QString& description)
{
    update([&](TaskEditorFields& f) { f.description = description; });
}

void TaskEditorController::setPriority(int priority)
{
    // Out-of-range values are pulled in, so 7 becomes 3 and -1 becomes 0.
    update([&](TaskEditorFields& f) { f.priority = std::clamp(priority, 0, 3); });
}

void TaskEditorController::setDone(bool done)
{
    update([&](TaskEditorFields& f) { f.done = done; });
}

void TaskEditorController::setAssignees(const QStringList& names)
{
    update([&](TaskEditorFields& f) { f.assignees = names; });
}

void TaskEditorController::setTagIds(const QStringList& ids)
{
    QStringList unique = ids;
    unique.removeDuplicates();
    update([&](TaskEditorFields& f) { f.tagIds = unique; });
}

void TaskEditorController::setRecurrence(const QString& recurrence)
{
    update([&](TaskEditorFields& f) {
        f.recurrence = recurrence;
        // Turning the repeat off would otherwise turn its daily time into a one-off reminder on
        // reminderDate, which the user never chose. A task that already had reminderAt keeps its
        // reminder.
        if (recurrence == QStringLiteral("none") && !m_repeatSource && !m_task.reminderAt)
            f.remind = false;
    });
}

void TaskEditorController::setRemind(bool remind)
{
    update([&](TaskEditorFields& f) { f.remind = remind; });
}

void TaskEditorController::setReminderTime(const QTime& time)
{
    update([&](TaskEditorFields& f) { f.reminderTime = QTime(time.hour(), time.minute()); });
}

void TaskEditorController::setReminderDate(const QDate& date)
{
    update([&](TaskEditorFields& f) { f.reminderDate = date; });
}

// Returns true once a write has been started, not when it has succeeded; the outcome comes as
// saved() or saveFailed(). After a success m_saving stays set, so this controller accepts no
// second save.
bool TaskEditorController::save(const QString& pendingName)
{
    if (m_loading || m_saving || m_fields.title.trimmed().isEmpty())
        return false;
    m_saving = true;
    emit savingChanged(true);

    // A snapshot of the rows and fields, so later edits do not reach the write already under way.
    TaskSave plan{.openedTask = m_task,
                  .openedSource = m_repeatSource,
                  .opened = m_opened,
                  .edited = m_fields,
                  .now = m_clock->now()};
    const QString pending = pendingName.trimmed();
    // The name goes into the plan only, and m_fields keeps its list. " Ann " is added as "Ann", or
    // not at all when "Ann" is already there.
    if (!pending.isEmpty() && !plan.edited.assignees.contains(pending))
        plan.edited.assignees << pending;

    QFuture<void> written;
    // A throw before there is a future is turned into a failed one, so both kinds of failure reach
    // the handler that clears m_saving.
    try {
        written = m_services.writeSave(plan);
    } catch (...) {
        written = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    continueOn(
        this, written,
        [this] {
            // The edits are stored: reminders that fail to arm are logged, not reported as a lost save.
            QFuture<void> rearmed;
            try {
                rearmed = m_services.rearmReminders();
            } catch (...) {
                rearmed = QtFuture::makeExceptionalFuture(std::current_exception());
            }
            continueOn(
                this, rearmed, [this] { emit saved(); },
                [this](std::exception_ptr error) {
                    qDebug().noquote() << "task reminders failed:" << api::ApiClient::describe(error);
                    emit saved();
                });
        },
        [this](std::exception_ptr error) {
            // Cleared before the signals go out, so a listener that asks isSaving() or tries again
            // finds the controller ready.
            m_saving = false;
            emit savingChanged(false);
            emit saveFailed(api::ApiClient::describe(error));
        });
    return true;
}

} // namespace tavrik::ui

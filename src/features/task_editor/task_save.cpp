/*
 * Works out which rows a save writes. rows() first lays the changed fields over the stored task,
 * then applies the repeat settings to the source, or to the task itself when it has none. Each
 * step compares the edited fields with the opened ones and leaves alone what did not change.
 */
#include "features/task_editor/task_save.h"

#include "features/task_editor/task_fields.h"
#include "platform/json.h"

namespace tavrik::ui {

namespace {

QString jsonList(const QStringList& texts)
{
    // Starts as an array, so an empty list is written as an empty array and not as null.
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(text);
    return dumpJson(list);
}

} // namespace

// The first value found wins. A target without recurWeekday but dated on a Wednesday gives 3,
// whatever the instance's date is.
int weeklyWeekday(const db::Task& target, const db::Task& instance, const QDate& today)
{
    if (target.recurWeekday)
        return int(*target.recurWeekday);
    if (target.scheduledDate)
        return target.scheduledDate->date().dayOfWeek();
    if (instance.scheduledDate)
        return instance.scheduledDate->date().dayOfWeek();
    return today.dayOfWeek();
}

std::vector<db::Task> TaskSave::rows(const std::optional<db::Task>& storedTask,
                                     const std::optional<db::Task>& storedSource) const
{
    // If the row is no longer stored, the one from opening is the base.
    const db::Task instance = editedTask(storedTask.value_or(openedTask));
    if (!openedSource) {
        // A copy, because applyRepeat() changes its target while reading the instance; the two
        // must not be the same object.
        db::Task single = instance;
        applyRepeat(single, instance);
        return {single};
    }
    // The source takes only the repeat settings; title, tags and the other fields go to the
    // instance alone. It is returned even when its settings did not change.
    db::Task target = storedSource.value_or(*openedSource);
    applyRepeat(target, instance);
    return {instance, target};
}

db::Task TaskSave::editedTask(const db::Task& stored) const
{
    db::Task task = stored;
    if (edited.title != opened.title)
        task.title = edited.title.trimmed();
    if (edited.priority != opened.priority)
        task.priority = edited.priority;
    if (edited.done != opened.done) {
        task.done = edited.done;
        if (edited.done) {
            // A time already stored wins: a task completed elsewhere at 10:00 keeps 10:00 when
            // saved as done at 12:00.
            task.doneAt = stored.doneAt.value_or(now);
            task.focused = false;
        } else {
            task.doneAt.reset();
        }
    }
    if (edited.assignees != opened.assignees) {
        // The single assignee mirrors the first name of the list. value(0) gives an empty string
        // for an empty list, where indexing would be out of range.
        task.assignee = edited.assignees.value(0);
        task.assignees = edited.assignees.isEmpty() ? QString() : jsonList(edited.assignees);
    }
    if (edited.description != opened.description)
        task.description = edited.description;
    // Unreadable stored ids were shown as none; writing them back as they are would fail the save.
    if (edited.tagIds != opened.tagIds || !parseJson(stored.tagIds).value_or(Json()).is_array())
        task.tagIds = jsonList(edited.tagIds);
    return task;
}

void TaskSave::applyRepeat(db::Task& target, const db::Task& instance) const
{
    if (edited.repeatEquals(opened))
        return;
    const QDate today = now.date();
    if (edited.recurrence != QStringLiteral("none")) {
        const bool weekly = edited.recurrence == QStringLiteral("weekly");
        // Must come before recurWeekday is overwritten, since the weekday already stored is the
        // first choice.
        const int weekday = weeklyWeekday(target, instance, today);
        target.isRecurring = true;
        target.recurrence = edited.recurrence;
        target.recurWeekday = weekly ? std::optional<qint64>(weekday) : std::nullopt;
        target.reminderTime =
            edited.remind ? std::optional<QString>(hourMinute(edited.reminderTime)) : std::nullopt;
        // A repeating row is reminded by time of day, such as "07:05", so a one-off moment is
        // cleared.
        target.reminderAt.reset();
        return;
    }
    // Checked before isRecurring is cleared. A repeating row without a date would otherwise be
    // left with neither a repeat nor a day.
    if (target.isRecurring && !target.scheduledDate)
        target.scheduledDate = today.startOfDay();
    target.isRecurring = false;
    target.recurrence = QStringLiteral("none");
    target.recurWeekday.reset();
    target.reminderTime.reset();
    // A one-off reminder belongs to a task that stands alone; with a source, reminderAt is left
    // untouched.
    if (!openedSource) {
        target.reminderAt =
            edited.remind
                ? std::optional<QDateTime>(QDateTime(
                      edited.reminderDate, QTime(edited.reminderTime.hour(), edited.reminderTime.minute())))
                : std::nullopt;
    }
}

} // namespace tavrik::ui

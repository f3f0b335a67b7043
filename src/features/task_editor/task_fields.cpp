/*
 * Converts between stored task values and the forms the editor works with: name lists, tag ids and
 * times of day.
 */
#include "features/task_editor/task_fields.h"

#include "data/repository/task_operations.h"
#include "platform/json.h"

namespace tavrik::ui {

QStringList assigneesOf(const db::Task& task)
{
    const QString listed = task.assignees.value_or(QString());
    if (!listed.trimmed().isEmpty()) {
        const std::optional<Json> decoded = parseJson(listed);
        // A decoded list is final, even an empty one: "[]" gives no names and does not fall back
        // to the single assignee. Elements that are not texts, or are blank, are skipped, so a
        // list of "Ann", 3 and " " gives just "Ann".
        if (decoded && decoded->is_array()) {
            QStringList names;
            for (const Json& element : *decoded) {
                if (!element.is_string())
                    continue;
                const QString name = QString::fromStdString(element.get<std::string>());
                if (!name.trimmed().isEmpty())
                    names << name;
            }
            return names;
        }
    }
    const QString single = task.assignee.value_or(QString()).trimmed();
    return single.isEmpty() ? QStringList() : QStringList{single};
}

QStringList tagIdsOrNone(const db::Task& task)
{
    try {
        return repo::TaskOperations::tagIdsOf(task);
    } catch (const std::exception&) {
        return {};
    }
}

QString hourMinute(const QTime& time)
{
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

std::optional<QTime> parseHourMinute(const QString& text)
{
    // More lenient than what hourMinute() writes: "7:5" gives 07:05. "24:00" fails the range check
    // and "09:30:00" has three parts, so both give none.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts[0].trimmed().toInt(&hourOk);
    const int minute = parts[1].trimmed().toInt(&minuteOk);
    if (!hourOk || !minuteOk || !QTime::isValid(hour, minute, 0))
        return std::nullopt;
    return QTime(hour, minute);
}

} // namespace tavrik::ui

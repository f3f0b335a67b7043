/*
 * Converts the two assignee columns of a task between JSON text and Qt lists. Both readers go
 * through arrayIn, which gives nullopt for absent, blank, unparsable or non-array text; they
 * differ in how they treat a wrong element inside the array.
 */
#include "features/project_tasks/assignees.h"

#include "platform/json.h"

namespace tavrik::ui {

namespace {

std::optional<Json> arrayIn(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    std::optional<Json> value = parseJson(*text);
    if (!value || !value->is_array())
        return std::nullopt;
    return value;
}

} // namespace

QList<qint64> projectAssigneeIds(const db::ProjectTask& task)
{
    const std::optional<Json> array = arrayIn(task.assigneeIds);
    if (!array)
        return {};
    QList<qint64> ids;
    for (const Json& element : *array) {
        // One non-number voids the whole list, so [4,"x"] gives no ids. Skipping just that element
        // would shift later ids against the names paired with them by position.
        if (!element.is_number())
            return {};
        ids.append(element.is_number_float() ? static_cast<qint64>(element.get<double>())
                                             : element.get<qint64>());
    }
    return ids;
}

QStringList projectAssigneeNames(const db::ProjectTask& task)
{
    const std::optional<Json> array = arrayIn(task.assignees);
    if (!array)
        return {};
    QStringList names;
    for (const Json& element : *array)
        names.append(element.is_string() ? QString::fromStdString(element.get<std::string>())
                                         : QString::fromStdString(element.dump()));
    return names;
}

QString encodeIds(const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return {};
    Json array = Json::array();
    for (qint64 id : ids)
        array.push_back(id);
    return QString::fromStdString(array.dump());
}

QString encodeIds(const QStringList& names)
{
    if (names.isEmpty())
        return {};
    Json array = Json::array();
    for (const QString& name : names)
        array.push_back(name.toStdString());
    return QString::fromStdString(array.dump());
}

} // namespace tavrik::ui

/*
 * Turns the server's department overview into what the page shows: display names, ordered
 * employees, a header line and the first state of a card. The functions keep no state and work on
 * the Json they are given. Missing or wrongly typed lists, and absent parts of the header, lead to
 * empty results or are left out, so a partial answer can still be shown.
 */
#include "features/people/department_overview.h"

#include "features/shared/person_fields.h"
#include "l10n/gen/app_localizations.h"

#include <QDateTime>

#include <algorithm>

namespace tavrik::ui {

namespace {

// The limit is inclusive.
constexpr std::size_t openCardTasks = 5;

} // namespace

QString userDisplayName(const Json& user)
{
    // The first of these that is present and not empty wins, so a user with an empty name and a
    // username is shown by the username.
    for (const char* key : {"name", "username", "email"}) {
        if (const auto text = optionalText(user, key); text && !text->isEmpty())
            return *text;
    }
    return {};
}

// Returns copies, so the result stays valid after the source is gone. A missing key and a value
// that is not an array both give an empty list.
std::vector<Json> listAt(const Json& map, const char* key)
{
    std::vector<Json> items;
    if (!map.is_object())
        return items;
    const auto found = map.find(key);
    if (found == map.end() || !found->is_array())
        return items;
    for (const Json& item : *found)
        items.push_back(item);
    return items;
}

std::vector<Json> sortedEmployees(std::vector<Json> employees, const QString& sort)
{
    if (sort == departmentSort::open) {
        // Most open tasks first. The stable sort keeps equal employees in the order they came:
        // counts 3, 5, 3 become 5 and then the two 3s as before.
        std::stable_sort(employees.begin(), employees.end(), [](const Json& a, const Json& b) {
            return integerAt(a, "open", 0) > integerAt(b, "open", 0);
        });
    } else if (sort == departmentSort::oldest) {
        std::stable_sort(employees.begin(), employees.end(), [](const Json& a, const Json& b) {
            // The fallback of -1 puts an employee without this value after one whose oldest task
            // is 0 days old.
            return integerAt(a, "oldest_open_days", -1) > integerAt(b, "oldest_open_days", -1);
        });
    } else {
        // Every sort value other than the two above comes here. The lower-cased name is worked out
        // once per employee instead of at each comparison.
        std::vector<std::pair<QString, Json>> keyed;
        keyed.reserve(employees.size());
        // std::move() is only a cast here: the employee is moved inside emplace_back(), after the
        // name has been read from it.
        for (Json& employee : employees)
            keyed.emplace_back(userDisplayName(mapAt(employee, "user")).toLower(), std::move(employee));
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The elements left behind were moved from, so they are dropped before the sorted ones
        // come in.
        employees.clear();
        for (auto& [key, employee] : keyed)
            employees.push_back(std::move(employee));
    }
    return employees;
}

QString departmentHeaderLine(const Json& overview, const AppLocalizations& l10n)
{
    const Json department = mapAt(overview, "department");
    QStringList parts;
    const auto manager = department.find("manager");
    if (manager != department.end() && manager->is_object())
        parts << l10n.departmentManagerLine(userDisplayName(*manager));
    // Without a count from the server, the length of the employee list stands in.
    const qint64 members =
        integerAt(department, "member_count", qint64(listAt(overview, "employees").size()));
    parts << l10n.peopleMembers(int(members));
    // A missing or unreadable time gives an invalid date, and the line then goes without that
    // part. A valid one is shown in local time: 09:30 UTC reads 11:30 at UTC+2.
    const QDateTime generated =
        QDateTime::fromString(optionalText(overview, "generated_at").value_or(QString()), Qt::ISODateWithMs);
    if (generated.isValid())
        parts << l10n.departmentAsOf(generated.toLocalTime().time().toString(QStringLiteral("HH:mm")));
    return parts.join(QStringLiteral(" · "));
}

bool cardStartsOpen(const Json& employee)
{
    // Five tasks start open and six start closed; a missing task list counts as empty, so that
    // card starts open.
    return listAt(employee, "tasks").size() <= openCardTasks;
}

} // namespace tavrik::ui

/*
 * Sorts an organisation's members into department groups and answers questions about roles and
 * names. It works directly on the server's JSON, so each helper tolerates missing or oddly typed
 * fields. Grouping first collects members by department name in a sorted map, then moves managers
 * to the front and puts members without a usable department last.
 */
#include "features/shared/company.h"

#include "features/shared/person_fields.h"

#include <algorithm>
#include <map>

namespace tavrik::ui {

namespace {

// Gives an empty list when the member is not an object or has no departments array, and skips
// entries that are not objects, so callers can search each result without checking its type.
std::vector<Json> departmentsOf(const Json& member)
{
    std::vector<Json> departments;
    const auto found = member.is_object() ? member.find("departments") : member.end();
    if (member.is_object() && found != member.end() && found->is_array()) {
        for (const Json& department : *found)
            if (department.is_object())
                departments.push_back(department);
    }
    return departments;
}

} // namespace

bool Company::isAdmin() const
{
    return optionalText(organisation, "my_role") == QStringLiteral("admin");
}

std::vector<MemberGroup> Company::grouped() const
{
    std::map<QString, std::vector<Json>> byName;
    std::vector<Json> without;
    for (const Json& member : members) {
        const std::vector<Json> departments = departmentsOf(member);
        if (departments.empty()) {
            without.push_back(member);
            continue;
        }
        for (const Json& department : departments) {
            // A department without a name lands under the empty key, which the loop below merges
            // into the members without a department.
            byName[optionalText(department, "name").value_or(QString())].push_back(member);
        }
    }
    std::vector<MemberGroup> groups;
    for (auto& [name, group] : byName) {
        if (name.isEmpty()) {
            without.insert(without.end(), group.begin(), group.end());
            continue;
        }
        // Stable, so the server's order survives within managers and within the rest: A, B
        // (manager), C becomes B, A, C.
        std::stable_partition(group.begin(), group.end(),
                              [&name](const Json& member) { return managesDepartment(member, name); });
        groups.push_back({name, std::move(group)});
    }
    if (!without.empty())
        groups.push_back({QString(), std::move(without)});
    return groups;
}

bool managesDepartment(const Json& member, const QString& department)
{
    for (const Json& entry : departmentsOf(member)) {
        const auto manager = entry.find("is_manager");
        // Only a JSON true counts as managing; a number or a text does not.
        if (optionalText(entry, "name") == department && manager != entry.end() && *manager == Json(true))
            return true;
    }
    return false;
}

QString memberName(const Json& member)
{
    if (const auto name = optionalText(member, "name"); name && !name->isEmpty())
        return *name;
    return optionalText(member, "username").value_or(QString());
}

} // namespace tavrik::ui

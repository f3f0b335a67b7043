/*
 * Answers the signed-in user's questions about colleagues, organisation and departments. Each
 * handler starts from the caller's id, looks up memberships through the organisation helpers, and
 * builds its JSON from those and the synced rows. The list handlers give an empty list to a user
 * without an organisation, though people can still come from shares. The department overview is
 * the one handler with a further permission check, and it computes its figures afresh on each
 * call.
 */
#include "test_server/entity_rules.h"
#include "test_server/json_access.h"
#include "test_server/organisations.h"
#include "test_server/routes.h"
#include "test_server/rows.h"
#include "test_server/shares.h"
#include "test_server/sql_values.h"
#include "test_server/time_format.h"
#include "test_server/users.h"

#include <algorithm>
#include <map>
#include <set>

namespace tavrik::testserver {

namespace {

// 86,400,000 milliseconds. The LL suffix makes the whole product 64-bit.
constexpr qint64 dayMs = 24LL * 3600 * 1000;

// Names of what one person shares with the caller. As sets they come out sorted, and two
// containers of the same name appear once.
struct Connections {
    std::set<std::string> projects;
    std::set<std::string> lists;
};

// Gives empty text when the container is not found or its name is not text.
std::string nameOfContainer(RowStore& rows, const std::string& container)
{
    const auto item = rows.findContainer(container);
    return item ? stringAt(item->row, "name") : std::string();
}

// The people the user works with: the organisation's members and everybody a share connects them to.
void people(Call& call)
{
    ServerContext& context = call.context;
    RowStore rows(context);
    // Keyed by user id, so somebody who is both a fellow member and a share partner appears once,
    // and the reply is ordered by id.
    std::map<qint64, Connections> people;
    if (const auto organisation = organisationIdOf(context, call.user())) {
        // Indexing alone creates the entry, with no projects or lists yet.
        for (const qint64 member : organisationMembers(context, *organisation))
            people[member];
    }
    // Pending shares count as well as accepted ones. Rows without a user_id name no person to
    // list, so they are left out.
    for (const auto& row : context.sql().select(
             QStringLiteral("SELECT owner_id, user_id, container FROM shares WHERE status != 'declined' "
                            "AND user_id IS NOT NULL AND (owner_id = ? OR user_id = ?)"),
             {call.user(), call.user()})) {
        // Picks the other side of the share. For caller 7, a row with owner 7 and user 9 gives 9,
        // and one with owner 4 and user 7 gives 4.
        const qint64 other = integerOf(row, "owner_id") == call.user() ? integerOf(row, "user_id")
                                                                       : integerOf(row, "owner_id");
        const std::string container = textOf(row, "container");
        auto& connections = people[other];
        (container.starts_with("list:") ? connections.lists : connections.projects)
            .insert(nameOfContainer(rows, container));
    }
    // Done after both sources, because the organisation's member list contains the caller too.
    people.erase(call.user());

    Json list = Json::array();
    for (const auto& [id, connections] : people) {
        // An id whose account no longer exists is skipped instead of failing the whole reply.
        const auto user = findUser(context, id);
        if (!user)
            continue;
        Json person = userSummary(*user);
        Json departments = Json::array();
        for (const Json& department : departmentsOf(context, id))
            departments.push_back(department["name"]);
        person["departments"] = departments;
        person["projects"] = connections.projects;
        person["lists"] = connections.lists;
        list.push_back(person);
    }
    call.json(200, list);
}

// Without an organisation the value stays null. The is_object() test matters, since indexing a
// null JSON value for writing would turn it into an object.
void organisation(Call& call)
{
    Json organisation = organisationOf(call.context, call.user());
    if (organisation.is_object())
        organisation["my_role"] = organisation["role"];
    call.json(200, {{"organisation", organisation}});
}

// Lists the caller too, unlike people(). Role and departments are looked up for each member in
// turn.
void members(Call& call)
{
    ServerContext& context = call.context;
    Json list = Json::array();
    if (const auto organisation = organisationIdOf(context, call.user())) {
        for (const qint64 id : organisationMembers(context, *organisation)) {
            const auto user = findUser(context, id);
            Json member = userSummary(*user);
            member["role"] = organisationOf(context, id)["role"];
            member["departments"] = departmentsOf(context, id);
            list.push_back(member);
        }
    }
    call.json(200, list);
}

void departments(Call& call)
{
    Json list = Json::array();
    if (const auto organisation = organisationIdOf(call.context, call.user())) {
        for (const Department& department : departmentsOfOrganisation(call.context, *organisation))
            list.push_back({{"id", department.id}, {"name", department.name}});
    }
    call.json(200, list);
}

// Gives an empty object for an id without an account, so the reply keeps its shape.
Json userMap(ServerContext& context, qint64 id)
{
    const auto user = findUser(context, id);
    return user ? userSummary(*user) : Json::object();
}

// The department's projects: those its members own and those it was added to as a member's department.
std::vector<StoredRow> departmentProjects(ServerContext& context, const Department& department)
{
    std::vector<StoredRow> projects;
    // Both conditions filter one table, so a project that is owned by a member and also shared
    // with the department is returned once. Only accepted shares count here. The order follows
    // seq.
    for (const auto& row : context.sql().select(
             QStringLiteral("SELECT id FROM synced_rows WHERE entity = 'project' AND deleted = 0 AND "
                            "(container IN (SELECT container FROM shares WHERE department = ? AND status = "
                            "'accepted') OR owner_id IN (SELECT user_id FROM department_members WHERE "
                            "department_id = ?)) ORDER BY seq"),
             {textValue(department.id), textValue(department.id)})) {
        if (auto project = RowStore(context).find("project", textOf(row.at(0))))
            projects.push_back(*project);
    }
    return projects;
}

// Shows a department's projects and the workload of its members. An unknown department and one of
// another organisation both give 404. Within the organisation, the caller must manage this
// department or be an organisation admin, else the answer is 403.
void overview(Call& call)
{
    ServerContext& context = call.context;
    const auto department = findDepartment(context, call.arg(1));
    // An empty optional differs from any number, so a caller without an organisation gets the 404
    // as well.
    if (!department || organisationIdOf(context, call.user()) != department->organisationId)
        throw notFound();
    const auto members = departmentMembers(context, department->id);
    const bool manages = std::any_of(members.begin(), members.end(), [&](const DepartmentMember& member) {
        return member.userId == call.user() && member.isManager;
    });
    if (!manages && !isOrganisationAdmin(context, call.user()))
        throw forbidden();

    RowStore rows(context);
    const qint64 now = context.nowMs();
    // Today and the six days before it: on the 10th this gives the 4th, and the 4th itself still
    // counts.
    const std::string weekStart = isoDay(now - 6 * dayMs);
    std::set<qint64> memberIds;
    for (const DepartmentMember& member : members)
        memberIds.insert(member.userId);

    Json projects = Json::array();
    // What one member has to do, gathered across all the projects. oldestDays stays empty until an
    // open task is met, which keeps "nothing open" apart from "opened today".
    struct Work {
        Json tasks = Json::array();
        int doneWeek = 0;
        std::optional<qint64> oldestDays;
    };
    std::map<qint64, Work> work;
    for (const StoredRow& project : departmentProjects(context, *department)) {
        int open = 0, done = 0, unassigned = 0;
        // Missing fields become null. The same object is put into each task and is the base of the
        // project's own entry.
        const Json projectRef = {{"id", project.id},
                                 {"name", project.row.value("name", Json())},
                                 {"color", project.row.value("color", Json())}};
        for (const StoredRow& task : rows.inContainer(project.container)) {
            // A project's container can hold rows of other kinds, which must not be counted as
            // tasks.
            if (task.entity != "projecttask")
                continue;
            const std::string doneDate = stringAt(task.row, "done_date");
            const std::vector<qint64> assignees = assigneeIdsOf(task.row);
            if (!doneDate.empty()) {
                ++done;
            } else {
                ++open;
                // Counts open tasks only; a finished task without assignees is not reported as
                // unassigned.
                unassigned += assignees.empty() ? 1 : 0;
            }
            // A task with two assignees counts once in the project's totals but appears under both
            // members. Assignees from outside the department get no entry.
            for (const qint64 assignee : assignees) {
                if (!memberIds.contains(assignee))
                    continue;
                Work& mine = work[assignee];
                if (!doneDate.empty()) {
                    // Cut to its first ten characters, the day part, so a full timestamp compares
                    // with weekStart as text. Year-first dates sort the same way as text and as
                    // dates.
                    mine.doneWeek += doneDate.substr(0, 10) >= weekStart ? 1 : 0;
                    continue;
                }
                const auto created = parseInstant(stringAt(task.row, "created_at"));
                // Integer division gives whole days: 47 hours count as 1. A creation time that
                // cannot be parsed counts as 0.
                const qint64 days = created ? (now - *created) / dayMs : 0;
                mine.oldestDays = std::max(mine.oldestDays.value_or(0), days);
                mine.tasks.push_back({{"id", task.id},
                                      {"title", task.row.value("title", Json())},
                                      {"project", projectRef},
                                      {"days_open", days},
                                      {"status", task.row.value("status", Json())},
                                      {"priority", task.row.value("priority", Json())},
                                      {"assignee_count", assignees.size()}});
            }
        }
        Json entry = projectRef;
        entry["open"] = open;
        entry["done"] = done;
        entry["unassigned_open"] = unassigned;
        projects.push_back(entry);
    }

    Json employees = Json::array();
    Json manager = nullptr;
    for (const DepartmentMember& member : members) {
        // Members come ordered by user id, so with several managers the one with the lowest id is
        // named. With none it stays null.
        if (member.isManager && manager.is_null())
            manager = userMap(context, member.userId);
        // Indexing creates an empty entry for a member without tasks, who is then listed with 0
        // open, 0 done and a null age.
        const Work& mine = work[member.userId];
        employees.push_back({{"user", userMap(context, member.userId)},
                             {"tasks", mine.tasks},
                             {"open", mine.tasks.size()},
                             {"done_week", mine.doneWeek},
                             {"oldest_open_days", mine.oldestDays ? Json(*mine.oldestDays) : Json()}});
    }
    call.json(200, {{"department",
                     {{"id", department->id},
                      {"name", department->name},
                      {"manager", manager},
                      {"member_count", members.size()}}},
                    {"projects", projects},
                    {"employees", employees},
                    {"generated_at", isoUtc(now)}});
}

} // namespace

// All of these require a signed-in user. The group in the last path reaches overview() as arg(1),
// the department's id.
void addOrganisationRoutes(Router& router)
{
    router.get(api("/people/"), Access::SignedIn, people);
    router.get(api("/org/"), Access::SignedIn, organisation);
    router.get(api("/org/members/"), Access::SignedIn, members);
    router.get(api("/org/departments/"), Access::SignedIn, departments);
    router.get(api("/org/departments/([^/]+)/overview/"), Access::SignedIn, overview);
}

} // namespace tavrik::testserver

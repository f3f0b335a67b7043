/*
 * Stores and reads organisations, their departments and the members of both. Every function is a
 * single SQL statement on the context's database, with the values bound as parameters, and nothing
 * is cached, so a change shows in the next read. Organisations have numeric ids given by the
 * database, while departments have text ids made here. A missing single record comes back as
 * nullopt or JSON null, and a missing list as an empty one.
 */
#include "test_server/organisations.h"

#include "test_server/sql_values.h"
#include "platform/uuid.h"

namespace tavrik::testserver {

// The new id is read straight after the insert, since another insert on the same connection would
// change it.
qint64 createOrganisation(ServerContext& context, const std::string& name)
{
    context.sql().execute(QStringLiteral("INSERT INTO organisations (name) VALUES (?)"), {textValue(name)});
    return context.sql().lastInsertRowId();
}

// With OR REPLACE, a row whose unique key is already taken overwrites the old one instead of
// failing. The role is stored as given, without a check.
void addOrganisationMember(ServerContext& context, qint64 organisationId, qint64 userId,
                           const std::string& role)
{
    context.sql().execute(
        QStringLiteral("INSERT OR REPLACE INTO org_members (user_id, org_id, role) VALUES (?, ?, ?)"),
        {userId, organisationId, textValue(role)});
}

// The id is made before the insert, so it can be returned without asking the database.
std::string createDepartment(ServerContext& context, qint64 organisationId, const std::string& name)
{
    const std::string id = newUuidV4().toStdString();
    context.sql().execute(QStringLiteral("INSERT INTO departments (id, org_id, name) VALUES (?, ?, ?)"),
                          {textValue(id), organisationId, textValue(name)});
    return id;
}

// The flag is stored as 1 or 0 and read back as "not 0". A row that collides on a unique key is
// replaced, as with organisation members.
void addDepartmentMember(ServerContext& context, const std::string& departmentId, qint64 userId,
                         bool isManager)
{
    context.sql().execute(QStringLiteral("INSERT OR REPLACE INTO department_members (department_id, user_id, "
                                         "is_manager) VALUES (?, ?, ?)"),
                          {textValue(departmentId), userId, qint64(isManager ? 1 : 0)});
}

// Reads one row, so the callers treat a user as belonging to at most one organisation.
std::optional<qint64> organisationIdOf(ServerContext& context, qint64 userId)
{
    const auto row =
        context.sql().selectOne(QStringLiteral("SELECT org_id FROM org_members WHERE user_id = ?"), {userId});
    if (!row)
        return std::nullopt;
    return sql::integerOf(row->at(0));
}

// Does not say which organisation the user administers. A caller that guards a particular one must
// compare organisationIdOf() as well, as the department overview does.
bool isOrganisationAdmin(ServerContext& context, qint64 userId)
{
    return context.sql()
        .selectOne(QStringLiteral("SELECT 1 FROM org_members WHERE user_id = ? AND role = 'admin'"), {userId})
        .has_value();
}

// Ordered by user id, which gives the member list a stable order. An unknown organisation gives an
// empty vector.
std::vector<qint64> organisationMembers(ServerContext& context, qint64 organisationId)
{
    std::vector<qint64> members;
    for (const auto& row : context.sql().select(
             QStringLiteral("SELECT user_id FROM org_members WHERE org_id = ? ORDER BY user_id"),
             {organisationId}))
        members.push_back(sql::integerOf(row.at(0)));
    return members;
}

// Columns are read by name, so SELECT * does not depend on their order in the table.
std::vector<Department> departmentsOfOrganisation(ServerContext& context, qint64 organisationId)
{
    std::vector<Department> departments;
    for (const auto& row : context.sql().select(
             QStringLiteral("SELECT * FROM departments WHERE org_id = ? ORDER BY name"), {organisationId}))
        departments.push_back({textOf(row, "id"), integerOf(row, "org_id"), textOf(row, "name")});
    return departments;
}

// Finds a department of any organisation. Comparing its organisationId with the caller's is left
// to the code that uses it.
std::optional<Department> findDepartment(ServerContext& context, const std::string& id)
{
    const auto row =
        context.sql().selectOne(QStringLiteral("SELECT * FROM departments WHERE id = ?"), {textValue(id)});
    if (!row)
        return std::nullopt;
    return Department{textOf(*row, "id"), integerOf(*row, "org_id"), textOf(*row, "name")};
}

// The order by user id also decides which manager the department overview names when there are
// several.
std::vector<DepartmentMember> departmentMembers(ServerContext& context, const std::string& departmentId)
{
    std::vector<DepartmentMember> members;
    for (const auto& row :
         context.sql().select(QStringLiteral("SELECT user_id, is_manager FROM department_members WHERE "
                                             "department_id = ? ORDER BY user_id"),
                              {textValue(departmentId)}))
        members.push_back({integerOf(row, "user_id"), integerOf(row, "is_manager") != 0});
    return members;
}

// The inner join means that a membership whose organisation row is missing gives null, just like
// no membership.
Json organisationOf(ServerContext& context, qint64 userId)
{
    const auto row = context.sql().selectOne(
        QStringLiteral(
            "SELECT o.id, o.name, m.role FROM org_members m JOIN organisations o ON o.id = m.org_id "
            "WHERE m.user_id = ?"),
        {userId});
    if (!row)
        return nullptr;
    return {{"id", integerOf(*row, "id")}, {"name", textOf(*row, "name")}, {"role", textOf(*row, "role")}};
}

// Gives an array even without departments, so callers can loop over it unchecked. A user may be in
// several, sorted by name.
Json departmentsOf(ServerContext& context, qint64 userId)
{
    Json departments = Json::array();
    for (const auto& row : context.sql().select(
             QStringLiteral(
                 "SELECT d.id, d.name, m.is_manager FROM department_members m "
                 "JOIN departments d ON d.id = m.department_id WHERE m.user_id = ? ORDER BY d.name"),
             {userId}))
        departments.push_back({{"id", textOf(row, "id")},
                               {"name", textOf(row, "name")},
                               {"is_manager", integerOf(row, "is_manager") != 0}});
    return departments;
}

} // namespace tavrik::testserver

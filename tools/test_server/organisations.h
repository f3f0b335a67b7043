/*
 * Declares the records and functions through which the test server's organisations and departments
 * are set up and read. The create functions return the id that the matching add function needs, so
 * an organisation or department is created before its members are added. The last two functions
 * give JSON for replies; the others return plain values.
 */
#pragma once

#include "platform/json.h"
#include "test_server/server_context.h"

#include <optional>
#include <string>
#include <vector>

namespace tavrik::testserver {

// A department belongs to exactly one organisation, named by its numeric id; its own id is text.
struct Department {
    std::string id;
    qint64 organisationId = 0;
    std::string name;
};

// One person's place in a department. The manager flag holds for that department alone, and is
// separate from the organisation role.
struct DepartmentMember {
    qint64 userId = 0;
    bool isManager = false;
};

qint64 createOrganisation(ServerContext& context, const std::string& name);
// Role "admin" administers the organisation; any other role is a plain member.
void addOrganisationMember(ServerContext& context, qint64 organisationId, qint64 userId,
                           const std::string& role);
std::string createDepartment(ServerContext& context, qint64 organisationId, const std::string& name);
void addDepartmentMember(ServerContext& context, const std::string& departmentId, qint64 userId,
                         bool isManager);

// Empty when the user belongs to no organisation.
std::optional<qint64> organisationIdOf(ServerContext& context, qint64 userId);
bool isOrganisationAdmin(ServerContext& context, qint64 userId);
std::vector<qint64> organisationMembers(ServerContext& context, qint64 organisationId);
std::vector<Department> departmentsOfOrganisation(ServerContext& context, qint64 organisationId);
// Empty for an unknown id; the caller's right to see the department is not checked.
std::optional<Department> findDepartment(ServerContext& context, const std::string& id);
std::vector<DepartmentMember> departmentMembers(ServerContext& context, const std::string& departmentId);

// The profile's "organisation": {"id", "name", "role"}, or null without one.
Json organisationOf(ServerContext& context, qint64 userId);
// The profile's "departments": [{"id", "name", "is_manager"}].
Json departmentsOf(ServerContext& context, qint64 userId);

} // namespace tavrik::testserver

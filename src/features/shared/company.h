#pragma once

#include "platform/json.h"

#include <QString>

#include <vector>

namespace tavrik::ui {

// The members of one department; an empty name holds the members without a department.
struct MemberGroup {
    QString department;
    std::vector<Json> members;
};

// The user's organisation and its members as the server lists them.
struct Company {
    Json organisation;
    std::vector<Json> members;

    bool isAdmin() const;
    // The members by department: departments in plain (case-sensitive) order, each department's managers
    // first, a member of two departments in both; those without a department last, when there are any.
    std::vector<MemberGroup> grouped() const;
};

// Whether the member manages the department of that name.
bool managesDepartment(const Json& member, const QString& department);
// A member's display name: the name, else the user name, else empty.
QString memberName(const Json& member);

} // namespace tavrik::ui

#pragma once

#include "platform/json.h"

#include <QString>

#include <vector>

namespace tavrik::ui {

// The people of one department in the share dialog; an empty name holds those without a department.
struct PeopleGroup {
    QString department;
    std::vector<Json> people;
};

// The people the share dialog may still offer, in the people list's order: those whose address has no
// share other than a declined one (addresses compared without regard to case).
std::vector<Json> availablePeople(const std::vector<Json>& shares, const std::vector<Json>& people);

// At most eight of the available people whose name, user name or address holds the typed text.
std::vector<Json> shareSuggestions(const std::vector<Json>& available, const QString& typed);

// The available people by department, departments ordered without regard to case, a person in each of
// their departments; those without one last, when there are any.
std::vector<PeopleGroup> shareGroups(const std::vector<Json>& available);

} // namespace tavrik::ui

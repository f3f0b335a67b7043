#pragma once

#include "features/shared/company.h"
#include "platform/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace tavrik::ui {

// One row of the people screen's list.
struct PeopleRow {
    enum class Kind { companyHeader, groupHeader, member, divider, sharedHeader, empty, person };
    Kind kind;
    // The member or person; for the company header, the organisation.
    Json data;
    // The department whose group a member or group header belongs to; empty: no department.
    QString department;
    // A group header's member count.
    int count = 0;
};

// The rows of the people screen: the company's members by department when there is a company, then the
// people the user shares with, or the empty state when there are none.
std::vector<PeopleRow> peopleRows(const std::optional<Company>& company, const std::vector<Json>& people);

} // namespace tavrik::ui

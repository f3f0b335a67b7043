/*
 * Flattens the company's grouped members and the shared people into one ordered list, so that a
 * flat list model can show headers and entries alike.
 */
#include "features/people/people_rows.h"

namespace tavrik::ui {

std::vector<PeopleRow> peopleRows(const std::optional<Company>& company, const std::vector<Json>& people)
{
    using Kind = PeopleRow::Kind;
    std::vector<PeopleRow> rows;
    if (company) {
        rows.push_back({Kind::companyHeader, company->organisation, {}, 0});
        for (MemberGroup& group : company->grouped()) {
            // The members' rows repeat the department, because the delegate asks per row whether
            // that member manages it.
            rows.push_back({Kind::groupHeader, Json(), group.department, int(group.members.size())});
            for (Json& member : group.members)
                rows.push_back({Kind::member, std::move(member), group.department, 0});
        }
        rows.push_back({Kind::divider, Json(), {}, 0});
        rows.push_back({Kind::sharedHeader, Json(), {}, 0});
    }
    // Under a company this row stands below the shared header.
    if (people.empty())
        rows.push_back({Kind::empty, Json(), {}, 0});
    for (const Json& person : people)
        rows.push_back({Kind::person, person, {}, 0});
    return rows;
}

} // namespace tavrik::ui

/*
 * Works out whom the share dialog can offer. availablePeople() first takes away those who already
 * have a share; shareSuggestions() then picks from the rest by the typed text, and shareGroups()
 * sorts them by department. The functions keep no state and return copies, so a result does not
 * change with the list it came from.
 */
#include "features/sharing/share_people.h"

#include "features/shared/person_fields.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace tavrik::ui {

namespace {

constexpr std::size_t maxSuggestions = 8;

// A missing address stays absent instead of becoming an empty text, so it is a key of its own in
// availablePeople().
std::optional<QString> lowerEmail(const Json& map)
{
    const std::optional<QString> email = optionalText(map, "email");
    return email ? std::optional(email->toLower()) : std::nullopt;
}

} // namespace

std::vector<Json> availablePeople(const std::vector<Json>& shares, const std::vector<Json>& people)
{
    // A share without an address hides the people without one too: neither can be told apart.
    std::set<std::optional<QString>> taken;
    for (const Json& share : shares) {
        // A share without a status also takes its address. A declined one leaves it free, unless
        // another share holds the same address.
        if (optionalText(share, "status") != QStringLiteral("declined"))
            taken.insert(lowerEmail(share));
    }
    std::vector<Json> available;
    for (const Json& person : people) {
        if (!taken.contains(lowerEmail(person)))
            available.push_back(person);
    }
    return available;
}

std::vector<Json> shareSuggestions(const std::vector<Json>& available, const QString& typed)
{
    const QString query = typed.trimmed().toLower();
    std::vector<Json> found;
    // Every text contains the empty one, so without this the first eight people would be offered.
    if (query.isEmpty())
        return found;
    for (const Json& person : available) {
        // One joined text, so a query may run across fields: "lee ann" finds the name Ann Lee with
        // the user name anna.
        const QString searched = QStringList{optionalText(person, "name").value_or(QString()),
                                             optionalText(person, "username").value_or(QString()),
                                             optionalText(person, "email").value_or(QString())}
                                     .join(QLatin1Char(' '))
                                     .toLower();
        if (searched.contains(query))
            found.push_back(person);
        if (found.size() == maxSuggestions)
            break;
    }
    return found;
}

std::vector<PeopleGroup> shareGroups(const std::vector<Json>& available)
{
    std::vector<PeopleGroup> departments;
    PeopleGroup others;
    for (const Json& person : available) {
        const QStringList names = textList(person, "departments");
        if (names.isEmpty()) {
            others.people.push_back(person);
            continue;
        }
        for (const QString& name : names) {
            auto group = std::find_if(departments.begin(), departments.end(),
                                      [&name](const PeopleGroup& g) { return g.department == name; });
            // Names are matched with their case here, so Sales and sales form two groups; the
            // stable sort below keeps them side by side in the order met.
            if (group == departments.end())
                group = departments.insert(departments.end(), PeopleGroup{name, {}});
            group->people.push_back(person);
        }
    }
    std::stable_sort(departments.begin(), departments.end(), [](const PeopleGroup& a, const PeopleGroup& b) {
        return a.department.toLower() < b.department.toLower();
    });
    // Added after the sort, since an empty name would sort to the front.
    if (!others.people.empty())
        departments.push_back(std::move(others));
    return departments;
}

} // namespace tavrik::ui

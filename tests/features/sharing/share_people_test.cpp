/*
 * Checks the functions that decide whom a user is offered when sharing: people left over once the
 * shares are taken out, people who match a typed text, and people grouped by department. They work
 * on JSON values alone, without a window or a server, and the results are mostly compared as lists
 * of ids, so their order counts too.
 */
#include "features/sharing/share_people.h"

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

// The user name is built from the id, so a search for "user20" can match neither a name nor an
// address.
Json person(int id, const std::string& name, const std::string& email, Json departments = Json::array())
{
    return {{"id", id},
            {"name", name},
            {"username", "user" + std::to_string(id)},
            {"email", email},
            {"departments", departments}};
}

std::vector<int> personIds(const std::vector<Json>& people)
{
    std::vector<int> ids;
    for (const Json& p : people)
        ids.push_back(p["id"].get<int>());
    return ids;
}

TEST(SharePeopleTest, PeopleWithALiveShareAreNotOfferedAndADeclinedOneOffersThemAgain)
{
    const std::vector<Json> people{person(1, "Ann", "ann@example.org"), person(2, "Bob", "Bob@Example.org"),
                                   person(3, "Cy", "cy@example.org"), person(4, "Di", "di@example.org")};
    // Addresses are compared without regard to case, in both directions: ANN@ hides ann@, and bob@
    // hides Bob@. An open invitation hides a person like an accepted one, while a declined one
    // does not, so 3 stays along with 4, who has no share.
    const std::vector<Json> shares{{{"email", "ANN@example.org"}, {"status", "accepted"}},
                                   {{"email", "bob@example.org"}, {"status", "sent"}},
                                   {{"email", "cy@example.org"}, {"status", "declined"}}};
    EXPECT_EQ(personIds(availablePeople(shares, people)), (std::vector<int>{3, 4}));
}

TEST(SharePeopleTest, AShareWithoutAnAddressHidesThePeopleWithoutOne)
{
    Json nameless = person(5, "Eve", "");
    // The key is removed altogether, which is not the same as an empty address.
    nameless.erase("email");
    const std::vector<Json> people{nameless, person(6, "Fay", "fay@example.org")};
    // A share without an address matches a person without one, so Eve drops out and Fay stays.
    // With no shares both are offered.
    EXPECT_EQ(personIds(availablePeople({Json{{"status", "accepted"}}}, people)), std::vector<int>{6});
    EXPECT_EQ(personIds(availablePeople({}, people)), (std::vector<int>{5, 6}));
}

TEST(SharePeopleTest, SuggestionsMatchNameUserNameOrAddressAndStopAtEight)
{
    std::vector<Json> people;
    for (int i = 1; i <= 10; ++i)
        people.push_back(person(i, "Worker " + std::to_string(i), "w" + std::to_string(i) + "@corp.org"));
    people.push_back(person(20, "Zed", "zed@home.org"));
    // Ten workers match the first text, yet the first eight come back in their given order. Blanks
    // around a text are ignored, and a text of blanks alone offers nobody instead of everybody.
    const struct {
        QString typed;
        std::vector<int> ids;
    } cases[] = {
        {QStringLiteral("  WORKER "), {1, 2, 3, 4, 5, 6, 7, 8}},
        {QStringLiteral("home.org"), {20}},
        {QStringLiteral("user20"), {20}},
        {QStringLiteral("w10@"), {10}},
        {QStringLiteral("   "), {}},
        {QStringLiteral("nobody"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(personIds(shareSuggestions(people, c.typed)), c.ids) << c.typed.toStdString();
}

TEST(SharePeopleTest, GroupsFollowDepartmentsWithoutRegardToCaseAndOthersComeLast)
{
    const std::vector<Json> people{person(1, "Ann", "a@x.org", {"Sales", "design"}),
                                   person(2, "Bob", "b@x.org"), person(3, "Cy", "c@x.org", {"Design"}),
                                   person(4, "Di", "d@x.org", {"Sales"})};
    const std::vector<PeopleGroup> groups = shareGroups(people);
    // Ann belongs to two departments and appears in both. The spellings "design" and "Design" stay
    // separate groups, which with Sales and the rest makes four.
    ASSERT_EQ(groups.size(), 4u);
    // Lower case is compared because the order of the two spellings is left open. They must both
    // come before Sales, although capitals sort first in a plain comparison.
    EXPECT_EQ(groups[0].department.toLower(), u"design");
    EXPECT_EQ(groups[1].department.toLower(), u"design");
    EXPECT_EQ(groups[2].department, u"Sales");
    EXPECT_EQ(personIds(groups[2].people), (std::vector<int>{1, 4}));
    // An empty department name marks the people who have none.
    EXPECT_EQ(groups[3].department, QString());
    EXPECT_EQ(personIds(groups[3].people), std::vector<int>{2});

    const std::vector<PeopleGroup> noOthers = shareGroups({people[0], people[2]});
    // When everyone has a department, no empty group is added at the end.
    ASSERT_EQ(noOthers.size(), 3u);
    EXPECT_EQ(noOthers[2].department, u"Sales");
    // Groups are sorted by name and not by the order of the people: Alpha comes first though beta
    // was given first.
    EXPECT_EQ(shareGroups({person(9, "x", "x@y.org", {"beta"}), person(8, "y", "y@y.org", {"Alpha"})})[0]
                  .department,
              u"Alpha");
}

} // namespace
} // namespace tavrik::ui

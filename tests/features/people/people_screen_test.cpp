/*
 * Checks the people page in three layers: the grouping of a company's members, the rows built from
 * the company and the shared people, and the page itself against the local server. The company and
 * the shared people arrive separately, so tests that need the company wait for it after open() has
 * returned. The last test leaves the page out and measures and paints rows through the delegate
 * alone.
 */
#include "../attachments/attach_fixture.h"

#include "features/shared/company.h"
#include "features/people/people_controller.h"
#include "features/people/people_rows.h"
#include "features/people/people_screen.h"
#include "features/people/people_view.h"
#include "features/people/person_avatar.h"
#include "features/shared/refresh_button.h"

#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

// A member as the server lists one. The departments are entries made by in(), and an empty array
// means a member without a department.
Json member(const std::string& name, Json departments = Json::array(), const std::string& role = "member")
{
    return {{"name", name}, {"email", name + "@x.org"}, {"role", role}, {"departments", departments}};
}

// The manager flag belongs to the membership, not to the person, so one member can manage one
// department and merely belong to another.
Json in(const std::string& department, bool manager = false)
{
    return {{"name", department}, {"is_manager", manager}};
}

QStringList namesOf(const std::vector<Json>& members)
{
    QStringList names;
    for (const Json& m : members)
        names << memberName(m);
    return names;
}

TEST(CompanyTest, GroupsByDepartmentCaseSensitivelyWithManagersFirstAndTheUnplacedLast)
{
    // Ann belongs to two departments and so appears in two groups, while cy has none and ends in
    // the last group, whose name is empty.
    const Company company{{{"name", "Acme"}, {"my_role", "member"}},
                          {member("ann", {in("Sales"), in("design", true)}),
                           member("bob", {in("Sales", true)}), member("cy"), member("di", {in("Zeta")}),
                           member("eve", {in("Sales")})}};
    const std::vector<MemberGroup> groups = company.grouped();
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].department, u"Sales");
    EXPECT_EQ(namesOf(groups[0].members).first(), u"bob") << "the manager first";
    // Bob, ann and eve: a member of several departments counts in each.
    EXPECT_EQ(namesOf(groups[0].members).size(), 3);
    EXPECT_EQ(groups[1].department, u"Zeta") << "capitals sort before small letters";
    EXPECT_EQ(groups[2].department, u"design");
    EXPECT_EQ(namesOf(groups[2].members), QStringList{QStringLiteral("ann")});
    EXPECT_EQ(groups[3].department, QString());
    EXPECT_EQ(namesOf(groups[3].members), QStringList{QStringLiteral("cy")});
    EXPECT_TRUE(managesDepartment(company.members[0], QStringLiteral("design")));
    EXPECT_FALSE(managesDepartment(company.members[0], QStringLiteral("Sales")));
    // The right comes from my_role, the signed-in user's own role, not from the roles in the
    // member list.
    EXPECT_FALSE(company.isAdmin());

    const Company placed{{{"my_role", "admin"}}, {member("ann", {in("Sales")})}};
    ASSERT_EQ(placed.grouped().size(), 1u) << "no group of the unplaced when everybody has a department";
    EXPECT_TRUE(placed.isAdmin());
    // An absent name and an empty one both fall back to the user name.
    EXPECT_EQ(memberName({{"username", "annie"}}), u"annie");
    EXPECT_EQ(memberName({{"name", ""}, {"username", "annie"}}), u"annie");
}

TEST(PeopleRowsTest, TheCompanyComesFirstAndTheEmptyStateStandsForNoSharedPeople)
{
    using Kind = PeopleRow::Kind;
    const auto kinds = [](const std::vector<PeopleRow>& rows) {
        std::vector<Kind> found;
        for (const PeopleRow& row : rows)
            found.push_back(row.kind);
        return found;
    };
    // Without a company there are no headers or dividers: only the people, or one row that says
    // there are none.
    EXPECT_EQ(kinds(peopleRows(std::nullopt, {})), std::vector<Kind>{Kind::empty});
    EXPECT_EQ(kinds(peopleRows(std::nullopt, {Json{{"name", "A"}}})), std::vector<Kind>{Kind::person});
    // One placed and one unplaced member give two groups of one row each. The empty shared part
    // still keeps its divider and header, because the company stands above it.
    const Company company{{{"name", "Acme"}}, {member("ann", {in("Sales")}), member("bob")}};
    const std::vector<PeopleRow> rows = peopleRows(company, {});
    EXPECT_EQ(kinds(rows),
              (std::vector<Kind>{Kind::companyHeader, Kind::groupHeader, Kind::member, Kind::groupHeader,
                                 Kind::member, Kind::divider, Kind::sharedHeader, Kind::empty}));
    EXPECT_EQ(rows[1].count, 1);
}

class PeopleScreenTest : public test::AttachWindowTest {
protected:
    // Waits only until the people request has been answered, with people or with an error. The
    // company may still be on its way at that point.
    PeopleScreen* open()
    {
        auto* screen = add(new PeopleScreen(*appServices));
        EXPECT_TRUE(
            waitUntil([&] { return screen->controller().shown() != PeopleController::Shown::loading; }));
        test::drainEvents();
        return screen;
    }
    // The text of each row from top to bottom. The divider has none and shows up as an empty
    // string, which keeps the positions of the others comparable.
    QStringList shownTexts(PeopleScreen* screen)
    {
        QStringList texts;
        for (int i = 0; i < screen->model().rowCount(); ++i)
            texts << screen->model().data(screen->model().index(i), Qt::DisplayRole).toString();
        return texts;
    }
};

TEST_F(PeopleScreenTest, NobodyAtAllShowsTheCentredEmptyState)
{
    PeopleScreen* screen = open();
    EXPECT_EQ(screen->title()->text(), u"People");
    // With neither a company nor shared people the whole page changes to the empty state, rather
    // than a list with one empty row.
    EXPECT_EQ(screen->shownPage(), screen->emptyState());
    EXPECT_EQ(screen->emptyState()->findChild<QLabel*>(QStringLiteral("peopleEmptyText"))->text(),
              u"Nobody yet. Share a project or a list — everyone you work with will show up here.");
}

TEST_F(PeopleScreenTest, AnAdminSeesTheCompanyByDepartmentAndThePeopleSharedWith)
{
    const qint64 organisation = server.createOrganisation("Acme");
    server.addOrganisationMember(organisation, user.id, "admin");
    const qint64 bob = server.createUser("bob@example.org", "Bob");
    server.addOrganisationMember(organisation, bob);
    server.addDepartmentMember(server.createDepartment(organisation, "Sales"), bob, true);
    PeopleScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->controller().company().has_value(); }));
    test::drainEvents();
    EXPECT_EQ(screen->shownPage(), screen->list());
    // Bob stands here twice, as the manager of Sales and among the shared people, since the two
    // parts are not merged. The signed-in user, ana, has no department and comes in the last
    // group.
    EXPECT_EQ(shownTexts(screen),
              (QStringList{QStringLiteral("Company · Acme"), QStringLiteral("Sales"), QStringLiteral("Bob"),
                           QStringLiteral("No department"), QStringLiteral("ana"), QString(),
                           QStringLiteral("Shared with me"), QStringLiteral("Bob")}));
    EXPECT_EQ(screen->model().texts().managedOnWeb,
              u"Departments and members are managed on the web: 127.0.0.1/organisation/");
    EXPECT_EQ(screen->model().texts().members(2), u"2 members");
}

TEST_F(PeopleScreenTest, APeopleFailureShowsOnlyTheErrorAndARefreshAsksAgain)
{
    const qint64 organisation = server.createOrganisation("Acme");
    server.addOrganisationMember(organisation, user.id);
    server.respondWith(503, {{"detail", "Down for maintenance"}}, {.pathPrefix = "/people/"});
    PeopleScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->controller().company().has_value(); }));
    // The company has loaded by now, yet the failure of the people request hides it too.
    EXPECT_EQ(screen->shownPage(), screen->errorText());
    EXPECT_EQ(screen->errorText()->text(), u"Down for maintenance");

    // The fault must go before the refresh, or the second request would get the same 503.
    server.clearFaults();
    screen->refreshButton()->refresh();
    ASSERT_TRUE(waitUntil([&] { return screen->shownPage() == screen->list(); }));
    // With a company to show, the empty state is the last row of the list and no longer a page of
    // its own.
    EXPECT_EQ(shownTexts(screen).last(),
              u"Nobody yet. Share a project or a list — everyone you work with will show up here.")
        << "a member of a company who shares nothing";
    // One request from opening the page and one from the refresh, with no silent retries between
    // them.
    EXPECT_EQ(server.requestCount("/people/"), 2);
}

// A person's departments, projects and lists each take one line when they fit, a second for more, and
// never a third however many there are.
TEST_F(PeopleScreenTest, APersonsContextLinesWrapToTwoLinesAtMost)
{
    PeopleModel model;
    AvatarPictures pictures(appServices->apiClientProvider.read());
    QListView list;
    list.setModel(&model);
    // The list owns the delegate. It is declared after the model and the pictures and so is
    // destroyed before them, which keeps both alive as long as the delegate.
    auto* delegate = new PeopleDelegate(model, pictures, &list);
    list.setItemDelegate(delegate);
    list.resize(360, 600);
    const auto personIn = [](int projects) {
        Json names = Json::array();
        for (int i = 0; i < projects; ++i)
            names.push_back("Project " + std::to_string(i));
        return Json{{"name", "Ana"}, {"projects", names}};
    };
    // One project fits on a line, six need a second at this width, and 5000 would need far more,
    // which tests the limit.
    model.setRows({{PeopleRow::Kind::person, personIn(1)},
                   {PeopleRow::Kind::person, personIn(6)},
                   {PeopleRow::Kind::person, personIn(5000)}});
    list.show();
    test::drainEvents();
    const auto height = [&](int row) { return list.visualRect(model.index(row)).height(); };
    // The row of six is taller for its second line, and the row of 5000 is no taller than that.
    EXPECT_GT(height(1), height(0));
    EXPECT_EQ(height(2), height(1));

    // The second line is drawn where the row made room for it.
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.widget = &list;
    option.rect = QRect(0, 0, list.viewport()->width(), height(1));
    // Starts fully transparent, so a pixel with some opacity must come from the delegate.
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        delegate->paint(&painter, option, model.index(1));
    }
    // The strip must follow the delegate's layout: it starts at 10 + 22 + 18 = 50 and is 18 high,
    // so it covers the pixel rows 50 to 67. Changing those measures there means changing them
    // here.
    const QRect secondLine(92, 10 + 22 + 18, option.rect.width() - 92 - 16, 18);
    int ink = 0;
    for (int y = secondLine.top(); y <= secondLine.bottom(); ++y)
        for (int x = secondLine.left(); x <= secondLine.right(); ++x)
            ink += qAlpha(image.pixel(x, y)) > 0;
    // A threshold above zero, so that a few stray pixels do not pass for a line of text.
    EXPECT_GT(ink, 20);
}

} // namespace
} // namespace tavrik::ui

// Renders the sharing and people views to /tmp/shots for a look by eye; not part of the test run:
//   tests/tavrik_ui_tests --gtest_also_run_disabled_tests --gtest_filter='*SharingScreenshots*'
#include "../attachments/attach_fixture.h"
#include "../shell/screenshot_look.h"

#include "features/people/department_screen.h"
#include "features/people/people_controller.h"
#include "features/people/people_screen.h"
#include "features/shared/bottom_sheet.h"
#include "features/sharing/activity_sheet.h"
#include "features/sharing/invitations_banner.h"
#include "features/sharing/share_controller.h"
#include "features/sharing/share_dialog.h"
#include "features/sharing/shared_chip.h"

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

// Sets up a company with two departments and a shared list for the pictures. The test body takes
// the same views once per look, and nothing is compared.
class SharingScreenshotsTest : public test::AttachWindowTest {
protected:
    SharingScreenshotsTest()
    {
        server.seedRow(user.id, "tasklist",
                       {{"id", "l-1"},
                        {"name", "Team plans"},
                        {"color", "#1fa06b"},
                        {"created_at", "2026-03-01T08:00:00.000Z"},
                        {"updated_at", "2026-03-01T08:00:00.000Z"}});
        const qint64 organisation = server.createOrganisation("Acme");
        server.addOrganisationMember(organisation, user.id, "admin");
        const std::string sales = server.createDepartment(organisation, "Sales");
        const std::string design = server.createDepartment(organisation, "Design");
        // The long name shows how rows cut their text, and the Arabic one how right-to-left text
        // sits in a left-to-right row and the reverse.
        const char* names[][2] = {{"bob@example.org", "Bob Stone"},
                                  {"cy@example.org", "Cyrus Long-Named Person"},
                                  {"dina@example.org", "دينا"}};
        for (const auto& [email, name] : names) {
            const qint64 id = server.createUser(email, name);
            server.addOrganisationMember(organisation, id);
            // The address is turned into a std::string because == on two C strings would compare
            // pointers. The flag is true for Bob alone.
            server.addDepartmentMember(sales, id, std::string(email) == "bob@example.org");
        }
        server.addDepartmentMember(design, server.createUser("eve@example.org", "Eve"), true);
        // Nobody here has this address, so the dialog shows an invitation beside the people it
        // offers. It is awaited, so the share exists before a view is opened.
        await(api().createShare({.listId = QStringLiteral("l-1"),
                                 .role = QStringLiteral("viewer"),
                                 .email = QStringLiteral("zed@nowhere.org")}));
    }
    // Set up before the constructor body runs, but after the base class, which provides
    // appServices.
    test::ScreenshotLook look{*appServices};
};

// GoogleTest skips tests with this prefix unless disabled ones are asked for. The results of the
// waits are not checked, so a view that loads too slowly shows up as an unfinished picture and not
// as a failure.
TEST_F(SharingScreenshotsTest, DISABLED_SharingAndPeople)
{
    window.resize(520, 760);
    window.show();
    // The body runs again for the next look, so it has to leave the window and the server as it
    // found them: views are closed or deleted, and the canned answer is cleared.
    look.eachLook([&] {
        showShareDialog(&window, *appServices, QStringLiteral("Team plans"), QStringLiteral("l-1"), {});
        // The dialog is found by its type, so one left over from an earlier round could be taken
        // for the new one.
        auto* dialog = window.findChild<ShareDialog*>();
        waitUntil([&] { return dialog->controller().shares().has_value(); });
        look.save(dialog, QStringLiteral("share_dialog"));
        dialog->close();
        // Lets the work queued by the close run before the next view is built.
        test::drainEvents();

        auto* people = add(new PeopleScreen(*appServices));
        waitUntil([&] { return people->controller().company().has_value(); });
        look.save(&window, QStringLiteral("people"));
        // Takes the screen out of the window at once, so that the next picture does not show two
        // views.
        delete people;

        // Full and sparse entries stand side by side: the second project has no color, the second
        // task no status or priority, and the second employee no address and no tasks. The picture
        // thus shows how the screen fills such gaps. The long title tests the cutting of text.
        const Json overview{
            {"department", {{"name", "Sales"}, {"manager", {{"name", "Bob Stone"}}}, {"member_count", 3}}},
            {"projects",
             Json::array({{{"id", "p-1"},
                           {"name", "Launch"},
                           {"color", "#e0447c"},
                           {"open", 4},
                           {"done", 2},
                           {"unassigned_open", 1}},
                          {{"id", "p-2"}, {"name", "Website refresh"}, {"open", 1}, {"done", 0}}})},
            {"employees",
             Json::array({{{"user", {{"name", "Bob Stone"}, {"email", "bob@example.org"}}},
                           {"open", 2},
                           {"done_week", 1},
                           {"oldest_open_days", 15},
                           {"tasks", Json::array({{{"id", "t1"},
                                                   {"title", "Write the launch plan for the spring campaign "
                                                             "with every channel listed"},
                                                   {"project", {{"name", "Launch"}, {"color", "#e0447c"}}},
                                                   {"days_open", 15},
                                                   {"status", "Review"},
                                                   {"priority", 3},
                                                   {"assignee_count", 3}},
                                                  {{"id", "t2"},
                                                   {"title", "Call the printer"},
                                                   {"project", {{"name", "Launch"}, {"color", "#e0447c"}}},
                                                   {"days_open", 2}}})}},
                          {{"user", {{"name", "دينا"}}}, {"open", 0}, {"done_week", 0}}})},
            {"generated_at", "2026-03-12T09:05:00Z"}};
        // Answers requests under this prefix with the JSON above, so the id "d-1" below need not
        // exist on the server.
        server.respondWith(200, overview, {.pathPrefix = "/org/departments/"});
        auto* department = add(new DepartmentScreen(*appServices, QStringLiteral("d-1"), {}));
        waitUntil([&] { return department->controller().overview().has_value(); });
        look.save(&window, QStringLiteral("department"));
        delete department;
        // The canned answer would otherwise stay in force for the views that follow, and into the
        // next look.
        server.clearFaults();

        auto* chip = add(new SharedChip(appServices->localizationProvider.read()));
        chip->setShare(QStringLiteral("Ann"), QStringLiteral("viewer"));
        auto* sheet =
            new ActivitySheet(*appServices, QStringLiteral("Team plans"), QStringLiteral("l-1"), {});
        add(sheet);
        // The condition never holds, so this simply runs events for the full time limit and gives
        // the sheet a chance to load its feed.
        waitUntil([&] { return false; }, 300);
        look.save(&window, QStringLiteral("chip_and_activity"));
        delete chip;
        delete sheet;
    });
}

} // namespace
} // namespace tavrik::ui

/*
 * Runs the members section of a project, and the dialogs that add members and pick assignees,
 * against a local server. Set-up signs Ana in as the owner of project p1 with Bo as a colleague,
 * and open() then puts the section into a window. Members are loaded asynchronously, so a test
 * first waits until the role chips show the expected list and only then acts. Dialogs are found
 * among the application's top-level windows by type and object name, and results are read from the
 * rows, the toasts and the rendered pixels.
 */
#include "projects_fixture.h"

#include "data/api/api_client.h"
#include "features/people/person_avatar.h"
#include "features/project_tasks/assignee_views.h"
#include "features/projects/project_members_section.h"
#include "features/shared/toast.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <httplib.h>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

// Finds a dialog that the code under test opened by itself. Only visible ones count, since a
// closed dialog can exist until it is deleted. It returns null when there is none, so it can be
// polled while a dialog is still to come.
template <class W>
W* openWidget(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<W*>(widget);
            found && found->isVisible() && found->objectName() == name)
            return found;
    }
    return nullptr;
}

// The signed-in owner of a project on the local server, with a colleague in the same department.
class ProjectMembersTest : public test::ProjectsFixture {
protected:
    // Prepares the server and the sign-in, but no widget, so a test can still change the data or
    // the window before open().
    void SetUp() override
    {
        testserver::TestServer& server = shell.server;
        const auto ana = server.createSignedInUser("ana@example.org", "Ana");
        // The tokens must be in the secure store before loadTokens() below reads them, or the
        // client's requests would go out without a sign-in.
        shell.secureStore.set(QStringLiteral("access"), QString::fromStdString(ana.tokens.access));
        shell.secureStore.set(QStringLiteral("refresh"), QString::fromStdString(ana.tokens.refresh));
        const qint64 organisation = server.createOrganisation("Acme");
        server.addOrganisationMember(organisation, ana.id);
        design = server.createDepartment(organisation, "Design");
        server.addDepartmentMember(design, ana.id, true);
        bo = server.createUser("bo@example.org", "Bo");
        server.addOrganisationMember(organisation, bo);
        server.addDepartmentMember(design, bo);
        // Seeded as Ana's own row, which makes her the owner.
        server.seedRow(ana.id, "project",
                       Json{{"id", "p1"}, {"name", "Apollo"}, {"start_date", "2026-03-01"}});
        await(appServices().apiClientProvider.read().loadTokens());
    }
    // Shows the section but does not wait for the members; each test does that through roles().
    // The window takes ownership of the layout and the section.
    void open()
    {
        section = new ProjectMembersSection(appServices(), QStringLiteral("p1"), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(section);
        window.resize(700, 500);
        window.show();
    }
    // The address of a red picture that the user uploaded as their avatar.
    std::string uploadRedAvatar(qint64 userId)
    {
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        // A separate client with a token issued for this user, because the application itself is
        // signed in as Ana.
        httplib::Client client(shell.server.origin());
        const httplib::Headers headers{
            {"Authorization", "Bearer " + shell.server.issueTokens(userId).access}};
        const httplib::MultipartFormDataItems file{{"file", png.toStdString(), "me.png", "image/png"}};
        const auto answer =
            client.Post(std::string(api::ApiClient::basePath) + "/auth/me/avatar/", headers, file);
        EXPECT_TRUE(answer && answer->status == 200);
        // Empty when the upload failed or the answer has no address, which the caller has to
        // check.
        return answer ? Json::parse(answer->body).value("avatar_url", std::string()) : std::string();
    }
    // Leaves room for scaling and smoothing: pure red (255, 0, 0) passes, while a half-blended
    // (255, 128, 128) does not.
    static bool isRedColour(const QColor& colour)
    {
        return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
    }
    // Looks at the centre only, where neither a rounded edge nor a margin can hide the picture.
    static bool isRed(const QImage& image)
    {
        return isRedColour(image.pixelColor(image.width() / 2, image.height() / 2));
    }
    // Counts over the whole image, for checks on where a picture stands and not only whether it is
    // there.
    static int redPixels(const QImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += isRedColour(image.pixelColor(x, y));
        return count;
    }

    // The role chips from top to bottom. The list is empty until the members have loaded, so
    // waiting for a given list of roles also waits for the load.
    QStringList roles()
    {
        QStringList found;
        for (QWidget* row : section->rows())
            found << row->findChild<QLabel*>(QStringLiteral("roleChip"))->text();
        return found;
    }

    std::string design;
    qint64 bo = 0;
    QWidget window;
    // Owned by the window and null until open() has run.
    ProjectMembersSection* section = nullptr;
};

TEST_F(ProjectMembersTest, TheOwnerAddsAColleagueAndRemovesThem)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList{"Owner"}; }));
    EXPECT_TRUE(section->onlyYouText()->isVisibleTo(section));
    EXPECT_TRUE(section->addButton()->isVisibleTo(section));
    // The owner cannot be removed, so that row has no remove button.
    EXPECT_EQ(section->rows().front()->findChild<QToolButton*>(QStringLiteral("removeMember")), nullptr);

    section->showAddDialog();
    auto* dialog = openWidget<AddMembersDialog>(QStringLiteral("addMembersDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->addButton()->isEnabled());
    // Item 0 is the department's heading and item 1 its first person. A tick is addressed by the
    // person and the department together, and the item carries the department's id under this
    // role.
    dialog->setTicked(bo, dialog->list()->item(1)->data(Qt::UserRole + 1).toString(), true);
    ASSERT_TRUE(dialog->addButton()->isEnabled());
    dialog->addButton()->click();
    // No role was chosen in the dialog, so Bo joins as an editor.
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList({"Owner", "Editor"}); }));
    ASSERT_TRUE(waitUntil([&] { return Toast::current(section) != nullptr; }));
    EXPECT_EQ(Toast::current(section)->text(),
              appServices().localizationProvider.read().l10n().membersAdded(1));
    // Bo was the only candidate, so the button gives way to the text that everyone has been added.
    EXPECT_FALSE(section->addButton()->isVisibleTo(section));
    EXPECT_TRUE(section->allAddedText()->isVisibleTo(section));
    EXPECT_TRUE(queued().empty()) << "members are never stored or queued";

    QToolButton* remove = section->rows().at(1)->findChild<QToolButton*>(QStringLiteral("removeMember"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    QMessageBox* confirm = nullptr;
    // The question may open only after the click has returned, so the pointer is set inside the
    // polled condition.
    ASSERT_TRUE(
        waitUntil([&] { return (confirm = openWidget<QMessageBox>(QStringLiteral("confirmDialog"))); }));
    confirm->findChild<QPushButton*>(QStringLiteral("filledButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList{"Owner"}; }));
}

// People are sent one after another in the order they were ticked: Bo succeeds, the unknown id
// fails and Cy is not tried. That leaves two messages, the error and the count of one, which must
// be shown in turn.
TEST_F(ProjectMembersTest, AFailedAddIsReadFirstAndThenHowManyWereAddedBeforeIt)
{
    const qint64 cy = shell.server.createUser("cy@example.org", "Cy");
    shell.server.addDepartmentMember(design, cy);
    open();
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList{"Owner"}; }));
    const QString department = QString::fromStdString(design);
    // An id that no user on the server has, so the request for it is refused.
    const qint64 nobody = 999999;
    section->showAddDialog();
    auto* dialog = openWidget<AddMembersDialog>(QStringLiteral("addMembersDialog"));
    ASSERT_NE(dialog, nullptr);
    for (const qint64 person : {bo, nobody, cy})
        dialog->setTicked(person, department, true);
    dialog->addButton()->click();
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList({"Owner", "Editor"}); }));
    const QString added = appServices().localizationProvider.read().l10n().membersAdded(1);
    ASSERT_NE(Toast::current(section), nullptr);
    const QString error = Toast::current(section)->text();
    EXPECT_NE(error, added) << "the error is shown, not replaced in the same turn";
    EXPECT_TRUE(error.contains(u"No such user")) << error.toStdString();

    // Moves the test's own timers past the life of the first toast, so the second appears without
    // a real wait.
    shell.timers.advance(Toast::defaultDuration);
    ASSERT_TRUE(
        waitUntil([&] { return Toast::current(section) && Toast::current(section)->text() == added; }));
    EXPECT_EQ(roles(), QStringList({"Owner", "Editor"})) << "the person after the failure is not sent";
}

// The columns of a label's image that hold ink, as [first, last].
std::pair<int, int> inkedColumns(QWidget* label)
{
    const QImage image = label->grab().toImage();
    // The corner pixel is taken as the background, so it must not be covered by text.
    const QRgb ground = image.pixel(0, 0);
    int first = image.width(), last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != ground) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    // When nothing is drawn, first is the image's width and last is -1. For a blank label 100 wide
    // that is [100, -1], which the caller recognises by last being smaller than first.
    return {first, last};
}

// An address reads left to right, so it starts on the left, where its own direction begins, even in a
// right-to-left window.
TEST_F(ProjectMembersTest, AnAddressStartsWhereItsOwnDirectionBeginsInARightToLeftWindow)
{
    // Set before the section is created, so that it is laid out from right to left from the start.
    window.setLayoutDirection(Qt::RightToLeft);
    open();
    ASSERT_TRUE(waitUntil([&] { return roles().size() == 1; }));
    QWidget* email = section->rows().front()->findChild<QLabel*>(QStringLiteral("secondaryText"));
    ASSERT_NE(email, nullptr);
    const auto [first, last] = inkedColumns(email);
    ASSERT_GE(last, first) << "the address is drawn";
    EXPECT_LE(first, 4) << "at the start of its own line, on the left";
    // The text ends in the left half, so it really is placed on the left and does not just fill
    // the label.
    EXPECT_LT(last, email->width() / 2);
}

TEST_F(ProjectMembersTest, MembersAreReadAgainAfterASync)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList{"Owner"}; }));
    // Shared meanwhile elsewhere; F5 runs a sync.
    shell.server.shareWith("project", "p1", bo, "viewer");
    // The share was made on the server alone, so the section can learn of it only by reading the
    // members again after the sync.
    await(appServices().syncServiceProvider.read().sync());
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList({"Owner", "Viewer"}); }));
}

TEST_F(ProjectMembersTest, AssigneesArePickedAmongTheMembersInTheirOrder)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList{"Owner"}; }));
    // The outer optional tells whether the answer has come, the inner one whether there is a
    // choice. A plain optional could not tell a picker still open from one that ended without a
    // result.
    std::optional<std::optional<Assignees>> picked;
    // The id 42 is passed as already assigned but is not a member of the project.
    pickAssignees(section, appServices(), QStringLiteral("p1"), {42})
        .then([&](const std::optional<Assignees>& result) { picked = result; });
    PickAssigneesDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (dialog = openWidget<PickAssigneesDialog>(QStringLiteral("pickAssignees"))); }));
    // Ana is the only member, so she is the only person offered.
    EXPECT_EQ(dialog->shownIds().size(), 1);
    dialog->setTicked(dialog->shownIds().front(), true);
    dialog->accept();
    ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }));
    ASSERT_TRUE(picked->has_value());
    EXPECT_EQ((*picked)->second, QStringList{"Ana"}) << "an id no longer among the members is dropped";
}

TEST_F(ProjectMembersTest, WhenTheMembersCannotBeLoadedNoAssigneeCanBePicked)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList{"Owner"}; }));
    std::optional<std::optional<Assignees>> picked;
    pickAssignees(section, appServices(), QStringLiteral("unknown"), {})
        .then([&](const std::optional<Assignees>& result) { picked = result; });
    // The future still completes when the members cannot be loaded, with an empty inner value and
    // a toast that gives the reason.
    ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }, 15000));
    EXPECT_FALSE(picked->has_value());
    EXPECT_EQ(Toast::current(section)->text(),
              appServices().localizationProvider.read().l10n().assigneesOffline());
}

// People are drawn with their pictures; a person whose name is empty is shown without one, never by their
// user name.
TEST_F(ProjectMembersTest, PeopleShowTheirPicturesAndAnEmptyNameStaysEmpty)
{
    // Uploaded first, because the address it returns goes into the fixed answer below.
    const std::string picture = uploadRedAvatar(bo);
    ASSERT_FALSE(picture.empty());
    // Has a user name and an email that could stand in for the empty name, so a fallback to either
    // would show.
    const Json nameless = {
        {"id", 77}, {"name", ""}, {"username", "cy"}, {"email", "cy@example.org"}, {"avatar_url", nullptr}};
    const Json pictured = {{"id", bo}, {"name", "Bo"}, {"email", "bo@example.org"}, {"avatar_url", picture}};
    // Replaces only the reading of the members. The second member has no role on purpose and is
    // expected to show as an editor. Both people are also offered as candidates, so one answer
    // serves the rows and both dialogs.
    shell.server.respondWith(
        200,
        {{"members", Json::array({{{"user", nameless}, {"role", "editor"}}, {{"user", pictured}}})},
         {"candidates", Json::array({{{"department", {{"id", "d1"}, {"name", "Design"}}},
                                      {"users", Json::array({nameless, pictured})}}})},
         {"can_manage", true}},
        {.pathPrefix = "/projects/p1/members/", .method = "GET"});
    open();
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList({"Editor", "Editor"}); }));
    const auto avatarOf = [&](int row) {
        return section->rows().at(row)->findChild<PersonAvatar*>(QStringLiteral("memberAvatar"));
    };
    ASSERT_TRUE(avatarOf(0) && avatarOf(1));
    // With no name there is no first letter, so a question mark takes its place.
    EXPECT_EQ(avatarOf(0)->initial(), u"?");
    EXPECT_EQ(section->rows().at(0)->findChild<QLabel*>(QStringLiteral("memberName"))->text(), u"");
    EXPECT_EQ(avatarOf(1)->width(), 32);
    // The picture is fetched after the row is shown, so the first drawings may lack it.
    EXPECT_TRUE(waitUntil([&] { return isRed(avatarOf(1)->grab().toImage()); })) << "Bo's picture";
    EXPECT_FALSE(isRed(avatarOf(0)->grab().toImage()));

    // The dialog that adds people shows the same, the picture at the end of the row.
    section->showAddDialog();
    auto* adding = openWidget<AddMembersDialog>(QStringLiteral("addMembersDialog"));
    ASSERT_NE(adding, nullptr);
    ASSERT_EQ(adding->list()->count(), 3) << "the department and its two people";
    // An item's text is the name, a line break and the email. The empty name keeps its line, so
    // the text starts with the break.
    EXPECT_EQ(adding->list()->item(1)->text(), u"\ncy@example.org");
    const auto iconOf = [](QListWidget* list, int row) {
        return list->item(row)->icon().pixmap(QSize(28, 28)).toImage();
    };
    EXPECT_TRUE(waitUntil([&] { return isRed(iconOf(adding->list(), 2)); }));
    EXPECT_FALSE(isRed(iconOf(adding->list(), 1)));
    const QRect row = adding->list()->visualItemRect(adding->list()->item(2));
    const QImage shown = adding->list()->viewport()->grab(row).toImage();
    // The icon has to lie in the last 40 pixels of the row, and the next check finds no red in the
    // left half. Together they fix the side on which it stands.
    EXPECT_GT(redPixels(shown.copy(shown.width() - 40, 0, 40, shown.height())), 100)
        << "the picture stands at the end edge";
    EXPECT_EQ(redPixels(shown.copy(0, 0, shown.width() / 2, shown.height())), 0);
    adding->reject();

    // So does the assignee picker, whose nameless member is assigned under an empty name.
    std::optional<std::optional<Assignees>> picked;
    // Unlike the 42 used earlier, 77 is among the members and so remains chosen.
    pickAssignees(section, appServices(), QStringLiteral("p1"), {77})
        .then([&](const std::optional<Assignees>& result) { picked = result; });
    PickAssigneesDialog* picker = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (picker = openWidget<PickAssigneesDialog>(QStringLiteral("pickAssignees"))); }));
    // The picker lists members without a department heading, so Bo is item 1 here and item 2 in
    // the dialog before.
    ASSERT_EQ(picker->list()->count(), 2);
    EXPECT_TRUE(waitUntil([&] { return isRed(iconOf(picker->list(), 1)); }));
    EXPECT_FALSE(isRed(iconOf(picker->list(), 0)));
    picker->accept();
    ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }));
    ASSERT_TRUE(picked->has_value());
    // One assignee with an empty name, which differs from an empty list: the person is kept, and
    // the user name cy is not put in place of the name.
    EXPECT_EQ((*picked)->second, QStringList{QString()});
}

} // namespace
} // namespace tavrik::ui

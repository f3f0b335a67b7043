/*
 * Drives the share dialog of one list with key presses and clicks, and compares what it shows,
 * what its controller holds and what the server has stored. The fixture puts the user, Bob and Cy
 * in one organisation, with Bob in a department and Cy in none, so both kinds of people group
 * appear. open() returns after waiting for the shares and the people; a change then runs through
 * the controller, and idle() tells when it has ended. A reload can replace the row widgets, so
 * tests look them up again after a change. Faults on the test server are set per HTTP method,
 * which lets a change fail while reading still works.
 */
#include "../attachments/attach_fixture.h"

#include "features/shared/progress_circle.h"
#include "features/sharing/share_controller.h"
#include "features/sharing/share_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

class ShareDialogTest : public test::AttachWindowTest {
protected:
    ShareDialogTest()
    {
        server.seedRow(user.id, "tasklist",
                       {{"id", "l-1"},
                        {"name", "Groceries"},
                        {"color", "#1fa06b"},
                        {"created_at", "2026-03-01T08:00:00.000Z"},
                        {"updated_at", "2026-03-01T08:00:00.000Z"}});
        const qint64 organisation = server.createOrganisation("Acme");
        server.addOrganisationMember(organisation, user.id, "admin");
        bob = server.createUser("bob@example.org", "Bob");
        cy = server.createUser("cy@example.org", "Cy");
        server.addOrganisationMember(organisation, bob);
        server.addOrganisationMember(organisation, cy);
        // Bob alone gets a department, so Cy ends up under "Other people you work with".
        server.addDepartmentMember(server.createDepartment(organisation, "Sales"), bob);
        window.show();
    }
    ShareDialog* open()
    {
        // The future is kept in the fixture so that a test can check that closing the dialog
        // finishes it.
        closed =
            showShareDialog(&window, *appServices, QStringLiteral("Groceries"), QStringLiteral("l-1"), {});
        test::drainEvents();
        auto* dialog = window.findChild<ShareDialog*>();
        // The function returns a value, so a fatal ASSERT cannot be used here.
        EXPECT_TRUE(dialog && dialog->isVisible());
        // Shares and people arrive separately, so both are awaited. An empty list of shares counts
        // as read, while people must hold someone, as the fixture has created them.
        EXPECT_TRUE(waitUntil([&] {
            return dialog->controller().shares().has_value() && !dialog->controller().people().empty();
        }));
        return dialog;
    }
    // Reads past the dialog's controller, so a test sees what was stored and not what the dialog
    // believes.
    std::vector<Json> sharesOnServer() { return await(api().listShares(QStringLiteral("l-1"), {})); }
    bool idle(ShareDialog* dialog)
    {
        // Lets queued answers be handled before the flag is read, which makes this fit for polling
        // inside waitUntil.
        test::drainEvents();
        return !dialog->controller().isBusy();
    }
    // Collects the widgets that are not hidden within the area, even if the area itself is hidden.
    // Without a name, type alone decides.
    template <class W>
    std::vector<W*> rows(QWidget* area, const char* name = nullptr)
    {
        std::vector<W*> found;
        for (W* w : area->findChildren<W*>(name ? QString::fromLatin1(name) : QString()))
            if (w->isVisibleTo(area))
                found.push_back(w);
        return found;
    }
    QStringList texts(QWidget* area, const char* name)
    {
        QStringList all;
        for (QLabel* label : rows<QLabel>(area, name))
            all << label->text();
        return all;
    }

    qint64 bob = 0;
    qint64 cy = 0;
    // Finishes when the dialog opened last is closed.
    QFuture<void> closed;
};

TEST_F(ShareDialogTest, InvitesByAddressInLowerCaseAndShowsThePendingInvitation)
{
    ShareDialog* dialog = open();
    EXPECT_EQ(dialog->windowTitle(), u"Share “Groceries”");
    EXPECT_TRUE(dialog->nobody()->isVisible());
    EXPECT_EQ(dialog->nobody()->text(), u"Not shared with anyone yet.");
    EXPECT_FALSE(dialog->spinner()->isVisible());
    EXPECT_EQ(dialog->input()->placeholderText(), u"Type a name or an e-mail address");

    dialog->input()->setText(QStringLiteral("nobody-at-all"));
    QTest::keyClick(dialog->input(), Qt::Key_Return);
    EXPECT_FALSE(dialog->controller().isBusy()) << "a text without an at sign sends nothing";
    // The one request is the read made by open(), so the Return key has added none.
    EXPECT_EQ(server.requestCount("/shares/"), 1) << "only the first read";

    // Blanks at both ends and capitals go in; the server must end up with the trimmed address in
    // lower case.
    dialog->input()->setText(QStringLiteral("  New.Person@Example.ORG "));
    dialog->roleChoice()->setCurrentIndex(1);
    // QComboBox sends activated() for a choice made by the user and not for setCurrentIndex(), so
    // the test sends it itself. Index 1 is Viewer.
    emit dialog->roleChoice()->activated(1);
    QTest::mouseClick(dialog->inviteButton(), Qt::LeftButton);
    // No events have been handled since the click, so the answer cannot have arrived yet.
    EXPECT_FALSE(dialog->inviteButton()->isEnabled()) << "busy while the request runs";
    ASSERT_TRUE(waitUntil([&] { return idle(dialog); }));
    const std::vector<Json> shares = sharesOnServer();
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0]["email"], "new.person@example.org");
    EXPECT_EQ(shares[0]["role"], "viewer");
    EXPECT_TRUE(dialog->input()->text().isEmpty());
    EXPECT_FALSE(dialog->nobody()->isVisible());
    // Nobody with a name belongs to this address, so the address itself is the title of the row.
    EXPECT_EQ(texts(dialog->sharesArea(), "shareRowTitle"),
              QStringList{QStringLiteral("new.person@example.org")});
    EXPECT_EQ(texts(dialog->sharesArea(), "shareRowStatus"),
              QStringList{QStringLiteral("invitation pending")});
    EXPECT_EQ(rows<QLabel>(dialog->sharesArea(), "sharePendingIcon").size(), 1u);
}

TEST_F(ShareDialogTest, AKnownPersonIsAddedWithOneTapChangedToViewerAndRemovedAtOnce)
{
    ShareDialog* dialog = open();
    EXPECT_EQ(texts(dialog->groupsArea(), "shareGroupHeader"),
              (QStringList{QStringLiteral("Sales"), QStringLiteral("Other people you work with")}));
    std::vector<QPushButton*> people = rows<QPushButton>(dialog->groupsArea(), "sharePerson");
    ASSERT_EQ(people.size(), 2u);
    // The groups come in the order of the headers above, so the first person is Bob from Sales and
    // the second is Cy.
    QTest::mouseClick(people[0], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return idle(dialog) && !dialog->controller().shares()->empty(); }));
    std::vector<Json> shares = sharesOnServer();
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0]["email"], "bob@example.org");
    EXPECT_EQ(shares[0]["status"], "accepted") << "no invitation for a known person";
    EXPECT_EQ(texts(dialog->sharesArea(), "shareRowTitle"), QStringList{QStringLiteral("Bob")});
    EXPECT_EQ(texts(dialog->sharesArea(), "shareRowStatus"),
              QStringList{QStringLiteral("bob@example.org · has access")});
    // Bob was the only one in Sales, so the whole group goes and not just his button.
    EXPECT_EQ(texts(dialog->groupsArea(), "shareGroupHeader"),
              QStringList{QStringLiteral("Other people you work with")})
        << "a person with access is offered no more";

    // A tap on a person asks for no role; the share starts as Editor.
    QComboBox* role = rows<QComboBox>(dialog->sharesArea(), "shareRowRole").front();
    EXPECT_EQ(role->currentText(), u"Editor");
    role->setCurrentIndex(1);
    emit role->activated(1);
    ASSERT_TRUE(waitUntil([&] { return idle(dialog) && sharesOnServer()[0]["role"] == "viewer"; }));
    // The box is looked up on each try, because the pointer from before the change may belong to a
    // row that has been replaced.
    ASSERT_TRUE(waitUntil([&] {
        auto boxes = rows<QComboBox>(dialog->sharesArea(), "shareRowRole");
        return !boxes.empty() && boxes.front()->currentText() == u"Viewer";
    }));

    // One click removes the share; no question has to be answered first.
    QTest::mouseClick(rows<QToolButton>(dialog->sharesArea(), "shareRowRemove").front(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return idle(dialog) && dialog->controller().shares()->empty(); }));
    EXPECT_TRUE(sharesOnServer().empty());
    EXPECT_TRUE(dialog->nobody()->isVisible());

    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(closed.isFinished());
}

TEST_F(ShareDialogTest, TypingReplacesTheGroupsWithSuggestions)
{
    ShareDialog* dialog = open();
    // The at sign rules out a match on the name "Cy", so the address must match, and without
    // regard to case.
    QTest::keyClicks(dialog->input(), QStringLiteral("CY@"));
    test::drainEvents();
    EXPECT_FALSE(dialog->groupsArea()->isVisible());
    ASSERT_TRUE(dialog->suggestionsArea()->isVisible());
    std::vector<QPushButton*> suggested = rows<QPushButton>(dialog->suggestionsArea(), "sharePerson");
    ASSERT_EQ(suggested.size(), 1u);
    QTest::mouseClick(suggested[0], Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return idle(dialog) && !dialog->controller().shares()->empty(); }));
    EXPECT_EQ(sharesOnServer()[0]["email"], "cy@example.org");
    // Adding the person clears the field, and the empty field brings the groups back.
    EXPECT_TRUE(dialog->input()->text().isEmpty());
    EXPECT_TRUE(dialog->groupsArea()->isVisible());
}

TEST_F(ShareDialogTest, ARefusedChangeShowsTheServersReasonAndKeepsTheListAndTheText)
{
    ShareDialog* dialog = open();
    // Made without the dialog's knowledge, so its controller still holds an empty list. Should it
    // reload after the refusal, Bob's share would turn up and give that away.
    await(api().createShare(
        {.listId = QStringLiteral("l-1"), .role = QStringLiteral("editor"), .userId = bob}));
    server.respondWith(503, {{"detail", "Down for maintenance"}},
                       {.pathPrefix = "/shares/", .method = "POST"});
    dialog->input()->setText(QStringLiteral("someone@example.org"));
    QTest::keyClick(dialog->input(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return idle(dialog); }));
    EXPECT_TRUE(dialog->errorLine()->isVisible());
    EXPECT_EQ(dialog->errorLine()->text(), u"Down for maintenance");
    // The text stays, so that the same address can be sent again with one key press, as happens
    // below.
    EXPECT_EQ(dialog->input()->text(), u"someone@example.org");
    EXPECT_TRUE(dialog->controller().shares()->empty()) << "not reloaded after a refusal";
    EXPECT_TRUE(dialog->inviteButton()->isEnabled());

    server.clearFaults();
    QTest::keyClick(dialog->input(), Qt::Key_Return);
    EXPECT_FALSE(dialog->errorLine()->isVisible()) << "a new attempt clears the old error";
    // Two shares: the one for Bob made above and the new invitation. The list is read again after
    // a success.
    ASSERT_TRUE(waitUntil([&] { return idle(dialog) && dialog->controller().shares()->size() == 2; }));
}

TEST_F(ShareDialogTest, EnterWhileAShareIsMadeSendsNoSecondOne)
{
    ShareDialog* dialog = open();
    dialog->input()->setText(QStringLiteral("someone@example.org"));
    QTest::keyClick(dialog->input(), Qt::Key_Return);
    // Without a request still running, the second Return would test nothing.
    ASSERT_TRUE(dialog->controller().isBusy());
    QTest::keyClick(dialog->input(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return idle(dialog) && dialog->controller().shares()->size() == 1; }));
    EXPECT_EQ(sharesOnServer().size(), 1u);
}

TEST_F(ShareDialogTest, ARefusedRoleChangeShowsTheRoleThePersonKeeps)
{
    ShareDialog* dialog = open();
    await(api().createShare(
        {.listId = QStringLiteral("l-1"), .role = QStringLiteral("editor"), .userId = bob}));
    // The share was made through the API, so the dialog has to read the list again before it has a
    // row with a role to change.
    dialog->controller().load();
    ASSERT_TRUE(waitUntil([&] { return !rows<QComboBox>(dialog->sharesArea(), "shareRowRole").empty(); }));
    server.respondWith(403, {{"detail", "Not allowed"}}, {.pathPrefix = "/shares/", .method = "PATCH"});
    QComboBox* role = rows<QComboBox>(dialog->sharesArea(), "shareRowRole").front();
    role->setCurrentIndex(1);
    emit role->activated(1);
    // Being idle is not enough, as it would also hold if no request had been sent. The error shows
    // that the refusal came back.
    ASSERT_TRUE(waitUntil([&] { return idle(dialog) && dialog->controller().error().has_value(); }));
    EXPECT_EQ(sharesOnServer()[0]["role"], "editor");
    // The test itself had set the box to Viewer, so Editor here means the dialog has put the old
    // role back.
    EXPECT_EQ(rows<QComboBox>(dialog->sharesArea(), "shareRowRole").front()->currentText(), u"Editor");
}

TEST_F(ShareDialogTest, SharesThatCannotBeReadShowTheErrorInsteadOfTheListAndTheGroups)
{
    // Set before the dialog opens, so that its first read fails. open() cannot be used, because it
    // waits for shares that never come.
    server.respondWith(500, {{"detail", "Broken"}}, {.pathPrefix = "/shares/", .method = "GET"});
    closed = showShareDialog(&window, *appServices, QStringLiteral("Groceries"), QStringLiteral("l-1"), {});
    auto* dialog = window.findChild<ShareDialog*>();
    ASSERT_TRUE(waitUntil([&] { return dialog->controller().error().has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return !dialog->controller().people().empty(); }));
    EXPECT_EQ(dialog->errorLine()->text(), u"Broken");
    EXPECT_FALSE(dialog->spinner()->isVisible());
    // A list that could not be read is not an empty one, so the dialog must not claim that nobody
    // has access.
    EXPECT_FALSE(dialog->nobody()->isVisible());
    // The groups leave out people who already have access, and that is unknown without the shares.
    EXPECT_FALSE(dialog->groupsArea()->isVisible());
    QTest::keyClicks(dialog->input(), QStringLiteral("bob"));
    test::drainEvents();
    EXPECT_EQ(rows<QPushButton>(dialog->suggestionsArea(), "sharePerson").size(), 1u)
        << "suggestions work without the shares";
}

} // namespace
} // namespace tavrik::ui

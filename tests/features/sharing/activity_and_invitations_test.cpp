/*
 * Checks what a user is told about sharing: the lines of an activity feed, the sentence and strip
 * of an invitation, the activity sheet and the role chip. The first two tests hand JSON straight
 * to the text functions and need no server or window. The rest run on a fixture that adds a second
 * account, the owner, to the test server, while the widgets work for the user of the window. An
 * invitation is made over HTTP, read by the provider and then shown as a strip; accepting it has
 * to end in a sync that writes the list to the local database. Tests therefore poll with
 * waitUntil, and move the test timers on by hand before they expect a sync.
 */
#include "../attachments/attach_fixture.h"

#include "core/direction/text_direction.h"
#include "features/people/people_shapes.h"
#include "features/sharing/activity_sheet.h"
#include "features/sharing/invitations_banner.h"
#include "features/sharing/shared_chip.h"
#include "l10n/gen/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

TEST(SharedActivityTest, VerbAndIconFollowTheKindAndADeletionAlwaysReadsDeleted)
{
    const auto l10n = lookupAppLocalizations(QStringLiteral("en"));
    // The rows leave out different keys, so they also pin the fallbacks: no actor_name reads "?",
    // no title reads as empty text, and a missing or unreadable time leaves nothing after the dot.
    // A deletion wins over the entity: projecttask with op delete gives the bin, and without an op
    // the check circle.
    const struct {
        Json entry;
        const char* shape;
        const char* who;
        // Title and time, joined by a dot that stays even when both are empty. 09:05Z must come
        // out as 09:05, so the time has to be shown in UTC or the tests run in a zone with no
        // offset on that day.
        const char* what;
    } cases[] = {
        {{{"entity", "projecttask"},
          {"op", "delete"},
          {"actor_name", "Ann"},
          {"title", "Plan"},
          {"at", "2026-03-12T09:05:00Z"}},
         peopleShape::bin,
         "Ann · deleted",
         "Plan · Mar 12 09:05"},
        {{{"entity", "task"},
          {"op", "update"},
          {"actor_name", "Bob"},
          {"title", "Milk"},
          {"at", "2026-03-12T09:05:00Z"}},
         peopleShape::checkCircle,
         "Bob · changed a task",
         "Milk · Mar 12 09:05"},
        {{{"entity", "projecttask"}, {"actor_name", "Bob"}, {"title", "X"}, {"at", "bad"}},
         peopleShape::checkCircle,
         "Bob · changed a task",
         "X · "},
        {{{"entity", "note"}, {"title", "Minutes"}}, peopleShape::lines, "? · changed a note", "Minutes · "},
        {{{"entity", "projectupdate"}, {"actor_name", "Cy"}},
         peopleShape::megaphone,
         "Cy · posted an update",
         " · "},
        {{{"entity", "tasklist"}, {"actor_name", "Cy"}},
         peopleShape::checklist,
         "Cy · changed the list",
         " · "},
        {{{"entity", "comment"}, {"actor_name", "Cy"}}, peopleShape::pencil, "Cy · made a change", " · "},
    };
    for (const auto& c : cases) {
        const ActivityLine shown =
            describeActivity(c.entry, ActivityFeed::shared, *l10n, QStringLiteral("en"));
        // Compares the characters, since two equal C strings need not share an address. The actor
        // text is added to tell which row failed.
        EXPECT_STREQ(sharedActivityShape(shown.kind), c.shape) << c.who;
        // The expected texts hold a middle dot, which is not ASCII, so they are decoded as UTF-8.
        EXPECT_EQ(shown.who, QString::fromUtf8(c.who));
        EXPECT_EQ(shown.what, QString::fromUtf8(c.what));
    }
}

TEST(InvitationTextTest, OwnerNameAndRoleLabel)
{
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    const auto ar = lookupAppLocalizations(QStringLiteral("ar"));
    EXPECT_EQ(invitationText({{"owner_name", "Ann"}, {"name", "Team"}, {"role", "editor"}}, *en),
              u"Ann shared “Team” with you (Editor)");
    // Without an owner name a question mark stands in for it.
    EXPECT_EQ(invitationText({{"name", "Team"}, {"role", "viewer"}}, *en),
              u"? shared “Team” with you (Viewer)");
    // A role other than editor falls back to Viewer, here "owner", and a missing list name leaves
    // the quotes empty.
    EXPECT_EQ(invitationText({{"owner_name", "Ann"}, {"role", "owner"}}, *en),
              u"Ann shared “” with you (Viewer)");
    // The same invitation as in the first case: the sentence and the role label are translated,
    // while the two names go in unchanged.
    EXPECT_EQ(invitationText({{"owner_name", "Ann"}, {"name", "Team"}, {"role", "editor"}}, *ar),
              u"شارك Ann معك “Team” (محرر)");
}

// Adds an owner with two lists of their own, so the user of the window can get these lists through
// a share and not from their own data.
class InvitationsTest : public test::AttachWindowTest {
protected:
    InvitationsTest()
    {
        owner = server.createUser("owner@example.org", "Olga");
        // The id is part of the name, so a strip that reads "List l-a" also tells which invitation
        // it stands for.
        for (const char* id : {"l-a", "l-b"})
            server.seedRow(owner, "tasklist",
                           {{"id", id},
                            {"name", std::string("List ") + id},
                            {"color", "#1fa06b"},
                            {"created_at", "2026-03-01T08:00:00.000Z"},
                            {"updated_at", "2026-03-01T08:00:00.000Z"}});
        // invite() sends this token itself, which leaves the session of the window's own client
        // untouched.
        ownerTokens = server.issueTokens(owner);
    }
    // The owner invites the user by address, as the owner's own client would.
    void invite(const std::string& listId, const std::string& role)
    {
        httplib::Client client(server.origin());
        const auto answer = client.Post(
            std::string(api::ApiClient::basePath) + "/shares/",
            {{"Authorization", "Bearer " + ownerTokens.access}},
            Json{{"list", listId}, {"email", "ana@example.org"}, {"role", role}}.dump(), "application/json");
        // A fatal assertion needs a function that returns void, and it leaves this helper only.
        // The calling test runs on and then fails at its wait for the strips.
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 201) << answer->body;
    }
    // The texts come in the order of strips(), so comparing them with a list checks the order as
    // well. Relies on a label with this object name in each strip.
    QStringList stripTexts(InvitationsBanner* banner)
    {
        QStringList texts;
        for (QWidget* strip : banner->strips())
            texts << strip->findChild<QLabel*>(QStringLiteral("invitationText"))->text();
        return texts;
    }

    qint64 owner = 0;
    testserver::TokenPair ownerTokens;
};

TEST_F(InvitationsTest, NoInvitationsShowNothingAndLeaveNoGap)
{
    auto* banner = add(new InvitationsBanner(*appServices));
    // An empty banner proves nothing while the first read is still running, so its end is awaited
    // first.
    ASSERT_TRUE(waitUntil([&] { return !appServices->invitationsProvider.value().loading; }));
    EXPECT_TRUE(banner->strips().empty());
    // isHidden() asks about the banner itself, whereas isVisible() would also be false under a
    // hidden parent. A hidden widget takes no room in a layout, which is why no gap remains.
    EXPECT_TRUE(banner->isHidden());
}

TEST_F(InvitationsTest, AcceptingBringsTheListWithTheNextSyncAndDecliningDropsTheInvitation)
{
    // Both invitations exist before the banner is built, so its first read can already bring the
    // two strips.
    invite("l-a", "viewer");
    invite("l-b", "editor");
    auto* banner = add(new InvitationsBanner(*appServices));
    ASSERT_TRUE(waitUntil([&] { return banner->strips().size() == 2; }));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(waitUntil([&] {
        return stripTexts(banner) == QStringList{QStringLiteral("Olga shared “List l-a” with you (Viewer)"),
                                                 QStringLiteral("Olga shared “List l-b” with you (Editor)")};
    }));

    // Taken before the click, so that syncs from the start of the window do not count as the one
    // the acceptance causes.
    const int syncsBefore = server.requestCount("/sync/");
    QTest::mouseClick(banner->strips()[0]->findChild<QPushButton*>(QStringLiteral("invitationAccept")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return banner->strips().size() == 1; }));
    // A new strip takes its width at the next layout.
    EXPECT_TRUE(waitUntil([&] {
        return stripTexts(banner) == QStringList{QStringLiteral("Olga shared “List l-b” with you (Editor)")};
    }));
    // A sync that waits on a timer of up to 300 ms gets its turn here. The count is compared with
    // "greater than", as more than one sync does no harm.
    timers.advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/sync/") > syncsBefore; }));
    // A higher request count shows only that a sync was asked for. The row in the local database
    // shows that its answer was stored, and that happens later, hence the polling.
    ASSERT_TRUE(waitUntil([&] {
        return await(appServices->databaseProvider.read().run([](sql::Connection& c) {
                   return sql::selectById<db::TaskListsTable>(c, QStringLiteral("l-a"));
               }))
            .has_value();
    })) << "the accepted list arrives through the sync";

    // The strip of l-a has gone, so index 0 is now the invitation to l-b.
    QTest::mouseClick(banner->strips()[0]->findChild<QPushButton*>(QStringLiteral("invitationDecline")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return banner->strips().empty(); }));
    EXPECT_TRUE(banner->isHidden());
    // Asks the server itself, so a strip that was merely taken off the screen would not pass.
    EXPECT_TRUE(await(api().invitations()).empty());
}

TEST_F(InvitationsTest, AFailedAnswerKeepsTheInvitationListed)
{
    invite("l-a", "viewer");
    auto* banner = add(new InvitationsBanner(*appServices));
    ASSERT_TRUE(waitUntil([&] { return banner->strips().size() == 1; }));
    // The path holds the id of this one invitation, so the count below covers its acceptance and
    // no other request under /shares/.
    const std::string accept =
        "/shares/" + await(api().invitations())[0]["id"].get<std::string>() + "/accept/";
    // Only POST fails. Reading the invitations still works, which the check after the failure
    // depends on.
    server.respondWith(500, {{"detail", "Broken"}}, {.pathPrefix = "/shares/", .method = "POST"});
    // Taken after the test's own read above, which also counts as a request to this path.
    const int reads = server.requestCount("/shares/invitations/");
    QTest::mouseClick(banner->strips()[0]->findChild<QPushButton*>(QStringLiteral("invitationAccept")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(accept) == 1; }));
    // Asked once whether the answer was taken after all: it was not.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/shares/invitations/") == reads + 1; }));
    test::drainEvents();
    // Counted once the second read is done. The timers then move by the same 300 ms that let a
    // sync start after a successful acceptance, so an unchanged count means that none was planned.
    const int syncs = server.requestCount("/sync/");
    timers.advance(std::chrono::milliseconds(300));
    test::drainEvents();
    EXPECT_EQ(banner->strips().size(), 1u);
    EXPECT_EQ(server.requestCount("/sync/"), syncs);
}

TEST_F(InvitationsTest, AnAcceptTakenByTheServerWhoseAnswerWasLostStillBringsTheList)
{
    invite("l-a", "viewer");
    auto* banner = add(new InvitationsBanner(*appServices));
    ASSERT_TRUE(waitUntil([&] { return banner->strips().size() == 1; }));
    // The server takes the acceptance, and its answer never reaches the window.
    await(api().respondInvitation(
        QString::fromStdString(await(api().invitations())[0]["id"].get<std::string>()), true));
    // The click below now gets a 500 for an invitation that is already accepted. Reading still
    // works, and the invitation missing from that answer is what tells this case from a real
    // failure.
    server.respondWith(500, {{"detail", "Broken"}}, {.pathPrefix = "/shares/", .method = "POST"});
    const int syncs = server.requestCount("/sync/");
    QTest::mouseClick(banner->strips()[0]->findChild<QPushButton*>(QStringLiteral("invitationAccept")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return banner->strips().empty(); }));
    timers.advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/sync/") > syncs; }));
    ASSERT_TRUE(waitUntil([&] {
        return await(appServices->databaseProvider.read().run([](sql::Connection& c) {
                   return sql::selectById<db::TaskListsTable>(c, QStringLiteral("l-a"));
               }))
            .has_value();
    })) << "not only at the next start";
}

TEST_F(InvitationsTest, TheActivitySheetShowsTheServersFeedOrItsError)
{
    // A list of the user's own with no changes made to it, so its feed is empty.
    server.seedRow(user.id, "tasklist",
                   {{"id", "l-own"},
                    {"name", "Mine"},
                    {"color", "#1fa06b"},
                    {"created_at", "2026-03-01T08:00:00.000Z"},
                    {"updated_at", "2026-03-01T08:00:00.000Z"}});
    auto* empty = add(new ActivitySheet(*appServices, QStringLiteral("Mine"), QStringLiteral("l-own"), {}));
    EXPECT_EQ(empty->title()->text(), u"Activity · Mine");
    ASSERT_TRUE(waitUntil([&] { return empty->message()->isVisible(); }));
    EXPECT_EQ(empty->message()->text(), u"No activity yet.");

    // Set after the first sheet has its answer. No method is given, so the fault is not limited to
    // one kind of request under /activity/.
    server.respondWith(503, {{"detail", "Down for maintenance"}}, {.pathPrefix = "/activity/"});
    auto* failed = add(new ActivitySheet(*appServices, QStringLiteral("Mine"), QStringLiteral("l-own"), {}));
    ASSERT_TRUE(waitUntil([&] { return failed->message()->isVisible(); }));
    // The detail text of the server's answer is shown word for word.
    EXPECT_EQ(failed->message()->text(), u"Down for maintenance");
}

TEST_F(InvitationsTest, TheChipsRoleLabelIsViewerOnlyForViewers)
{
    SharedChip chip(appServices->localizationProvider.read());
    chip.setShare(QStringLiteral("Ann"), QStringLiteral("viewer"));
    EXPECT_EQ(chip.text(), u"Shared by Ann · Viewer");
    // Here a role other than viewer reads Editor, the opposite of invitationText(), which falls
    // back to Viewer. An empty owner name leaves two spaces in a row.
    chip.setShare(QString(), QStringLiteral("owner"));
    EXPECT_EQ(chip.text(), u"Shared by  · Editor");
    // A chip marks a list shared by someone else: an editor gets one, while an owner or a list
    // without a role does not.
    EXPECT_TRUE(SharedChip::shownFor(QStringLiteral("editor")));
    EXPECT_FALSE(SharedChip::shownFor(QStringLiteral("owner")));
    EXPECT_FALSE(SharedChip::shownFor(std::nullopt));
}

TEST_F(InvitationsTest, AChipIsNeverWiderThan200AndALongOwnersNameIsCutBeforeTheRole)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* chip = new SharedChip(appServices->localizationProvider.read(), &row);
    layout->addWidget(chip);
    chip->setShare(QStringLiteral("Bartholomew Alexander Fitzgerald-Montgomery"), QStringLiteral("viewer"));
    // With 900 pixels on offer, only the chip's own limit can keep it narrow. Showing the row
    // makes the layout run, so that width() is a real value.
    row.resize(900, 40);
    row.show();
    EXPECT_LE(chip->sizeHint().width(), SharedChip::maxWidth);
    EXPECT_LE(chip->width(), SharedChip::maxWidth);
    // The ellipsis stands before the separator: the name gives way and the role stays whole.
    EXPECT_TRUE(chip->shownText().endsWith(u"… · Viewer")) << chip->shownText().toStdString();
    // Even with 1000 as the width on offer the name is cut, so the limit also holds for callers
    // that paint the text without a widget.
    EXPECT_TRUE(SharedChip::textWithin(chip->font(), appServices->localizationProvider.read().l10n(),
                                       QStringLiteral("Bartholomew Alexander Fitzgerald-Montgomery"),
                                       QStringLiteral("viewer"), 1000)
                    .contains(QChar(0x2026)))
        << "a painted chip is cut at the same width";
    // The same chip takes a new share, and a short name comes out uncut.
    chip->setShare(QStringLiteral("Ann"), QStringLiteral("editor"));
    EXPECT_EQ(chip->shownText(), u"Shared by Ann · Editor");
}

} // namespace
} // namespace tavrik::ui

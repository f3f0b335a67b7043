/*
 * Tests the drawer at three levels: the mapping from profile JSON to what is shown, the order of
 * the sign-out steps, and the drawer widget running on the fixture's services against a scripted
 * server. The widget tests load the tokens first, then script the server's answers, and only then
 * open the drawer and wait for the profile to stop loading. Clicks are sent to widgets found by
 * object name, and the results are read back from the drawer, the router, the store and the
 * server's request counts.
 */
#include "shell_fixture.h"

#include "data/sync/kept_changes.h"
#include "features/drawer/app_drawer.h"
#include "features/drawer/drawer_profile.h"
#include "features/lifecycle/sign_out.h"
#include "features/shared/bottom_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {
namespace {

TEST(DrawerProfileTest, NameInitialAndOrganisationLine)
{
    struct Case {
        const char* profile;
        QString name;
        QString initial;
        std::optional<QString> organisation;
        bool manages;
    };
    const std::vector<Case> cases{
        {R"({"username": "nora", "email": "n@x.org"})", "nora", "N", std::nullopt, false},
        {R"({"email": "sam.lee@example.org"})", "sam.lee", "S", std::nullopt, false},
        {R"({"email": "no-at-sign"})", "", "?", std::nullopt, false},
        {R"({})", "", "?", std::nullopt, false},
        {R"({"username": "a", "organisation": {"name": "", "role": "member"},
             "departments": [{"name": "Sales", "is_manager": false}, {"name": ""}]})",
         "a", "A", QStringLiteral("Sales"), false},
        {R"({"organisation": {"name": "Acme", "role": "admin"}, "departments": [{"name": "Ops"}]})", "", "?",
         QStringLiteral("Acme · Ops"), true},
        {R"({"departments": [{"name": "Ops", "is_manager": true}]})", "", "?", std::nullopt, true},
        {R"({"organisation": {"name": "Acme"}, "departments": [{"name": "Ops", "is_manager": "true"}]})", "",
         "?", QStringLiteral("Acme · Ops"), false},
    };
    for (const Case& c : cases) {
        const DrawerProfile shown = drawerProfileOf(Json::parse(c.profile));
        // The JSON goes into each message, so that a failure tells which row of the table it came
        // from.
        EXPECT_EQ(shown.name, c.name) << c.profile;
        EXPECT_EQ(shown.initial, c.initial) << c.profile;
        EXPECT_EQ(shown.organisationLine, c.organisation) << c.profile;
        EXPECT_EQ(shown.managesSomething, c.manages) << c.profile;
    }
}

// Runs the same set of steps three times, with all of them succeeding, with a failing logout and
// with a failing clear. Each working step records its name, so the vector shows both which steps
// ran and in what order.
TEST(SignOutTest, StepsRunInOrderAndAFailureStopsThereUnlessSecureStorageFailsToForget)
{
    std::vector<QString> steps;
    QObject context;
    SignOutSteps s{
        .closeAllStickies = [&] { steps.push_back(QStringLiteral("stickies")); },
        .logout =
            [&] {
                steps.push_back(QStringLiteral("logout"));
                return test::finished();
            },
        .clearAll =
            [&] {
                steps.push_back(QStringLiteral("clear"));
                return test::finished();
            },
        .setSignedOut = [&] { steps.push_back(QStringLiteral("signed out")); },
        .context = &context,
    };
    test::await(signOut(s));
    const std::vector<QString> all{QStringLiteral("stickies"), QStringLiteral("logout"),
                                   QStringLiteral("clear"), QStringLiteral("signed out")};
    EXPECT_EQ(steps, all);

    // Secure storage that cannot delete the pair keeps no one signed in: the emptied store says so.
    steps.clear();
    // Kept so that the third run can put the working logout back and have the clear as its only
    // failure.
    const auto logout = s.logout;
    // The error arrives through the returned future rather than being thrown by the call, and the
    // step is still recorded before it fails.
    s.logout = [&] {
        steps.push_back(QStringLiteral("logout"));
        return QtFuture::makeExceptionalFuture(
            std::make_exception_ptr(std::runtime_error("secure storage: The collection is locked")));
    };
    test::await(signOut(s));
    EXPECT_EQ(steps, all);

    steps.clear();
    s.logout = logout;
    // This replacement records nothing, so a run that stops here leaves "logout" as the last
    // entry. Had sign-out gone on regardless, "signed out" would come last.
    s.clearAll = [&] {
        QPromise<void> promise;
        promise.start();
        promise.setException(std::make_exception_ptr(std::runtime_error("disk full")));
        promise.finish();
        return promise.future();
    };
    // Waits for the future to finish before asking for its result, because waitForFinished is what
    // rethrows the stored exception into EXPECT_THROW.
    auto failed = signOut(s);
    test::waitUntil([&] { return failed.isFinished(); });
    EXPECT_THROW(failed.waitForFinished(), std::runtime_error);
    EXPECT_EQ(steps.back(), u"logout");
}

class DrawerTest : public ::testing::Test, public test::ShellFixture {
protected:
    // Puts the tokens into storage and has the API client load them. It does not touch
    // loggedInProvider, so tests that depend on the logged-in state set that themselves.
    void signIn()
    {
        storeSignIn();
        test::await(appServices->apiClientProvider.read().loadTokens());
    }
    AppDrawer& openDrawer()
    {
        host.resize(900, 700);
        host.show();
        // The host window owns the drawer through the Qt parent link, so nothing here deletes it.
        drawer = new AppDrawer(*appServices, &host);
        drawer->open();
        return *drawer;
    }
    void waitForProfile()
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(test::waitUntil([&] { return !appServices->profileProvider.value().loading; }));
    }
    // The name must belong to a label inside the drawer, since the result of findChild is used
    // without a null check. Hidden labels are found too.
    QString labelText(const char* name) { return drawer->findChild<QLabel*>(QLatin1String(name))->text(); }
    // The rows of the sheet open over the window, in order.
    QList<QPushButton*> sheetRows()
    {
        // Looked up afresh on each call because sheets come and go during a test. Without an open
        // sheet the list is empty, so callers must have one open before they index into it.
        BottomSheet* sheet = BottomSheet::openOver(&host);
        return sheet ? sheet->findChildren<QPushButton*>(QStringLiteral("sheetChoice"))
                     : QList<QPushButton*>();
    }
    QStringList sheetTexts()
    {
        QStringList texts;
        for (QPushButton* row : sheetRows())
            texts << row->text();
        return texts;
    }

    // As a member of the derived class, the host is destroyed before the ShellFixture base, which
    // takes the drawer down while the services it was given still exist.
    QWidget host;
    AppDrawer* drawer = nullptr;
};

TEST_F(DrawerTest, ServerProfileIsShownStoredAndItsAppearanceTaken)
{
    signIn();
    // The numeric id 7 is expected back from the store as the text "7". With no departments, the
    // organisation line is just "Acme", and the admin role alone is enough to show the department
    // entry.
    server.respondWith(200, Json::parse(R"({"id": 7, "username": "ana", "email": "ana@example.org",
                                       "palette": "rose", "theme_mode": "dark",
                                       "organisation": {"name": "Acme", "role": "admin"}, "departments": []})"),
                       {.pathPrefix = "/api/v1/auth/me/"});
    openDrawer();
    waitForProfile();
    EXPECT_EQ(labelText("drawerName"), u"ana");
    EXPECT_EQ(labelText("drawerEmail"), u"ana@example.org");
    EXPECT_EQ(labelText("drawerOrganisation"), u"Acme");
    EXPECT_TRUE(drawer->findChild<QPushButton*>(QStringLiteral("drawerMyDepartment"))->isVisibleTo(drawer));
    db::AppDatabase& store = appServices->databaseProvider.read();
    // The loading flag does not tell that the profile has been written to the store, so the test
    // waits for the id to appear there before checking it.
    ASSERT_TRUE(test::waitUntil(
        [&] { return test::await(store.getValue(QStringLiteral("my_user_id"))).has_value(); }));
    EXPECT_EQ(test::await(store.getValue(QStringLiteral("my_user_id"))), QStringLiteral("7"));
    EXPECT_EQ(appServices->settings.palette(), u"rose");
    EXPECT_EQ(appServices->settings.themeMode(), domain::ThemeMode::dark);

    // Offline, the stored copy stands in for the server's.
    server.clearFaults();
    // The scripted answer has to be cleared first, so that the profile path now fails instead of
    // returning the 200 from above.
    server.dropConnections({.pathPrefix = "/api/v1/auth/me/"});
    appServices->profileProvider.invalidate();
    waitForProfile();
    EXPECT_EQ(labelText("drawerName"), u"ana");
}

TEST_F(DrawerTest, UnreachableServerWithNothingStoredShowsAQuestionMark)
{
    signIn();
    server.dropConnections({.pathPrefix = "/api/v1/auth/me/"});
    openDrawer();
    waitForProfile();
    // Nothing from the server and nothing stored ends in the same result as an empty profile
    // object: no name and "?" as the initial.
    EXPECT_EQ(drawer->shownProfile().initial, u"?");
    EXPECT_TRUE(labelText("drawerName").isEmpty());
    EXPECT_FALSE(drawer->findChild<QLabel*>(QStringLiteral("drawerEmail"))->isVisibleTo(drawer));
    EXPECT_FALSE(drawer->findChild<QPushButton*>(QStringLiteral("drawerMyDepartment"))->isVisibleTo(drawer));
}

TEST_F(DrawerTest, AvatarIsFetchedOnlyFromAWebAddress)
{
    signIn();
    const std::string pictureUrl = server.origin() + "/api/v1/media/files/pic.png";
    server.respondWith(200, Json{{"username", "ana"}, {"avatar_url", "file:///etc/passwd"}},
                       {.pathPrefix = "/api/v1/auth/me/"});
    openDrawer();
    waitForProfile();
    // The address stays in the profile even though it is not a web address. It is the loading of
    // the image that passes it over, which the null image below shows once pending events have
    // run.
    EXPECT_TRUE(drawer->shownProfile().avatarUrl.has_value());
    test::drainEvents();
    EXPECT_TRUE(drawer->findChild<AvatarView*>()->image().isNull());

    QTest::mouseClick(drawer->findChild<AvatarView*>(), Qt::LeftButton);
    // "Remove picture" is offered because the profile has an avatar address, even though no image
    // was loaded from it.
    EXPECT_EQ(sheetTexts(), (QStringList{"Choose a picture…", "Remove picture"}));
    EXPECT_TRUE(drawer->isOpen()) << "the sheet opens over the drawer";

    // Removing the picture asks the server, then the profile is fetched again.
    server.clearFaults();
    server.respondWith(200, Json{{"username", "ana"}}, {.pathPrefix = "/api/v1/auth/me/"});
    // Taken before the click, so that the wait below reacts only to requests made after it.
    const int fetches = server.requestCount("/auth/me/");
    QTest::mouseClick(sheetRows().at(1), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount("/auth/me/") > fetches; }));
    EXPECT_EQ(server.requestCount("/auth/me/avatar/"), 1);
    waitForProfile();
    // Waits on the profile the drawer shows, since the provider's loading flag alone does not
    // prove that the drawer has taken over the new one.
    ASSERT_TRUE(test::waitUntil([&] { return !drawer->shownProfile().avatarUrl; }));
    drawer->openPictureSheet();
    EXPECT_EQ(sheetTexts(), QStringList{"Choose a picture…"}) << "no picture, nothing to remove";
    QTest::keyClick(BottomSheet::openOver(&host), Qt::Key_Escape);
    EXPECT_EQ(BottomSheet::openOver(&host), nullptr);
}

TEST_F(DrawerTest, MyDepartmentOpensTheOnlyOneOrOffersAChoice)
{
    signIn();
    // Three of the four departments are managed, so the chooser must leave out "Sales". The one
    // with a null name stays in as a row with empty text.
    server.respondWith(200, Json::parse(R"({"username": "ana", "departments": [
                                       {"id": "d1", "name": "Ops", "is_manager": true},
                                       {"id": "d2", "name": "R&D", "is_manager": true},
                                       {"id": "d3", "name": null, "is_manager": true},
                                       {"id": "d4", "name": "Sales", "is_manager": false}]})"),
                       {.pathPrefix = "/api/v1/auth/me/"});
    appServices->loggedInProvider.set(true);
    openDrawer();
    auto* entry = drawer->findChild<QPushButton*>(QStringLiteral("drawerMyDepartment"));
    ASSERT_TRUE(test::waitUntil([&] { return entry->isVisibleTo(drawer); }));
    QTest::mouseClick(drawer->findChild<QPushButton*>(QStringLiteral("drawerMyDepartment")), Qt::LeftButton);
    EXPECT_FALSE(drawer->isOpen());
    BottomSheet* sheet = BottomSheet::openOver(&host);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("choiceSheetHeader"))->text(), u"Choose a department");
    // Qt reads a single "&" in a button's text as a shortcut marker, so "R&D" has to be set as
    // "R&&D" to be displayed as written.
    EXPECT_EQ(sheetTexts(), (QStringList{"Ops", "R&&D", ""})) << "a name of the server is no mnemonic";
    // Row 1 is the second managed department, so its id "d2" must end up in the route.
    QTest::mouseClick(sheetRows().at(1), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil(
        [&] { return appServices->routerProvider.read().currentPath() == u"/department/d2"; }));

    // Dismissing the chooser opens nothing.
    appServices->routerProvider.read().go(QStringLiteral("/"));
    drawer->open();
    QTest::mouseClick(drawer->findChild<QPushButton*>(QStringLiteral("drawerMyDepartment")), Qt::LeftButton);
    ASSERT_NE(BottomSheet::openOver(&host), nullptr);
    QTest::keyClick(BottomSheet::openOver(&host), Qt::Key_Escape);
    test::drainEvents();
    EXPECT_EQ(appServices->routerProvider.read().currentPath(), u"/");
}

TEST_F(DrawerTest, FailedPictureUploadIsReportedAndTheProfileKept)
{
    signIn();
    openDrawer();
    waitForProfile();
    const int fetches = server.requestCount("/auth/me/");
    // There is no file at this path, so the upload cannot succeed. The unchanged request count at
    // the end shows that a failure does not fetch the profile again, unlike a successful removal.
    drawer->uploadPicture(QStringLiteral("/no/such/file.png"));
    auto* error = drawer->findChild<QLabel*>(QStringLiteral("drawerError"));
    ASSERT_TRUE(test::waitUntil([&] { return error->isVisibleTo(drawer); }));
    EXPECT_FALSE(error->text().isEmpty());
    EXPECT_EQ(server.requestCount("/auth/me/"), fetches);
}

TEST_F(DrawerTest, SpaceSwitchAndEntriesCloseTheDrawerFirst)
{
    signIn();
    appServices->loggedInProvider.set(true);
    openDrawer();
    auto* personal = drawer->findChild<QToolButton*>(QStringLiteral("spacePersonal"));
    QTest::mouseClick(personal, Qt::LeftButton);
    // The setting changes some time after the click, so it is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return appServices->settings.activeSpace() == u"personal"; }));
    EXPECT_TRUE(drawer->isOpen()) << "switching the space keeps the drawer open";
    EXPECT_TRUE(personal->isChecked());

    struct Entry {
        const char* name;
        const char* route;
    };
    for (const Entry& e : {Entry{"drawerReview", "/review"}, Entry{"drawerPeople", "/people"},
                           Entry{"drawerArchive", "/archive"}, Entry{"drawerSettings", "/settings"}}) {
        // The previous entry closed the drawer, so each round opens it again. The closing and the
        // new route are both checked right after the click, without waiting.
        drawer->open();
        QTest::mouseClick(drawer->findChild<QPushButton*>(QLatin1String(e.name)), Qt::LeftButton);
        EXPECT_FALSE(drawer->isOpen());
        EXPECT_EQ(appServices->routerProvider.read().currentPath(), QLatin1String(e.route));
    }
}

TEST_F(DrawerTest, SignOutEmptiesTheStoreAndLeadsToSignIn)
{
    signIn();
    appServices->loggedInProvider.set(true);
    db::AppDatabase& store = appServices->databaseProvider.read();
    // Gives the store something to lose; without this value, the check that it is gone would pass
    // on a store that was never emptied.
    test::await(store.setValue(QStringLiteral("onboarded"), QStringLiteral("1")));
    openDrawer();
    QTest::mouseClick(drawer->findChild<QPushButton*>(QStringLiteral("drawerSignOut")), Qt::LeftButton);
    // Signing out is the last step, after the clearing, so once this flips the store and the
    // tokens can be checked without further waiting.
    ASSERT_TRUE(test::waitUntil([&] { return !appServices->loggedInProvider.value(); }));
    EXPECT_FALSE(test::await(store.getValue(QStringLiteral("onboarded"))));
    EXPECT_FALSE(appServices->apiClientProvider.read().isSignedIn());
    EXPECT_FALSE(secureStore.value(QStringLiteral("refresh")).has_value());
    EXPECT_EQ(appServices->routerProvider.read().currentPath(), u"/login");
}

TEST_F(DrawerTest, SignOutWithUnsentChangesAsksBeforeDiscardingThem)
{
    signIn();
    appServices->loggedInProvider.set(true);
    // Creating a list leaves exactly one change waiting to be sent, which is the "1 change" in the
    // question's text.
    test::await(appServices->repositoryProvider.read().createList(QStringLiteral("Errands")));
    // The question is a window of its own, so it is searched for among the top-level widgets
    // rather than under the host. The visibility check skips a box that was already answered but
    // not yet deleted.
    const auto question = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible() && box->objectName() == u"signOutUnsentConfirm")
                return box;
        }
        return static_cast<QMessageBox*>(nullptr);
    };
    const auto queued = [&] {
        return test::await(sync::keptChanges(appServices->databaseProvider.read())).count;
    };
    openDrawer();
    // Cancelling comes first because confirming ends the sign-in. The second round also shows that
    // a cancelled sign-out can be asked for again.
    for (const bool confirm : {false, true}) {
        drawer->open();
        QTest::mouseClick(drawer->findChild<QPushButton*>(QStringLiteral("drawerSignOut")), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return question() != nullptr; }));
        EXPECT_EQ(question()->text(), u"1 change was not sent yet. Signing out discards it.");
        QAbstractButton* answer = nullptr;
        for (QAbstractButton* button : question()->buttons()) {
            // Picks the accepting button when confirm is true and one with another role when it is
            // false.
            if ((question()->buttonRole(button) == QMessageBox::AcceptRole) == confirm)
                answer = button;
        }
        ASSERT_NE(answer, nullptr);
        QTest::mouseClick(answer, Qt::LeftButton);
        if (!confirm) {
            // Lets any sign-out that was started by mistake show its effect before the state is
            // checked.
            test::drainEvents();
            EXPECT_TRUE(appServices->loggedInProvider.value()) << "cancelled: still signed in";
            EXPECT_TRUE(appServices->apiClientProvider.read().isSignedIn());
            EXPECT_EQ(queued(), 1);
        }
    }
    ASSERT_TRUE(test::waitUntil([&] { return !appServices->loggedInProvider.value(); }));
    EXPECT_EQ(queued(), 0);
}

} // namespace
} // namespace tavrik::ui

#include "../windows/sticky_overrides.h"
#include "scenario_fixture.h"

#include "features/home/main_section.h"
#include "features/home/main_section_controller.h"
#include "features/sync/sync_banner.h"
#include "l10n/gen/app_localizations_ar.h"

namespace tavrik::ui {
namespace {

using Outage = test::MemorySecureStore::Outage;

// The desktop's secret service keeps the sign-in between starts. While the application runs, it may
// restart without its entries, be locked or be out of reach: none of that signs the user out.
class SecretServiceScenarioTest : public ScenarioFixture {
protected:
    void signIn()
    {
        startAsMain();
        ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
        ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    }

    // Signed in as Ana; then the secret service loses the sign-in it held, and the server lets the access
    // token in hand expire, so that the next request is answered with 401.
    void signInThenLoseTheStoredSignIn(Outage outage)
    {
        ASSERT_NO_FATAL_FAILURE(signIn());
        secureStore.loseEntries();
        secureStore.setOutage(outage);
        server.expireAccessTokens();
    }

    // A task added to today's main list on the home screen, and the row the server holds once the sync
    // that follows the write has sent it.
    std::optional<Json> addTaskAndWaitForTheServer(const QString& title)
    {
        MainSection* section = nullptr;
        test::waitUntil([&] {
            section = shownWidget<MainSection>();
            return section && section->controller().mainList();
        });
        if (!section)
            return std::nullopt;
        test::await(section->controller().addTask(title));
        QString id;
        for (const db::Task& task : test::await(appServices->repositoryProvider.read().allTasks()))
            if (task.title == title)
                id = task.id;
        std::optional<Json> row;
        waitWhileTimePasses([&] { return (row = server.row("task", id.toStdString())).has_value(); });
        return row;
    }

    SyncBanner* banner()
    {
        return shownWidget<SyncBanner>([](SyncBanner* shown) { return !shown->text().isEmpty(); });
    }

    const AppLocalizationsEn en;
};

TEST_F(SecretServiceScenarioTest, ASecretServiceThatLostTheSignInSignsNoOneOutAndTheChangeIsSent)
{
    ASSERT_NO_FATAL_FAILURE(signInThenLoseTheStoredSignIn(Outage::none));

    EXPECT_TRUE(addTaskAndWaitForTheServer(QStringLiteral("Buy milk")).has_value())
        << "the change is sent with the refreshed sign-in";
    EXPECT_EQ(router().currentPath(), u"/");
    EXPECT_TRUE(appServices->loggedInProvider.value());
    EXPECT_TRUE(secureStore.value(QStringLiteral("refresh")).has_value())
        << "the refreshed sign-in is written back for the next start";
    EXPECT_TRUE(!banner() || banner()->text() != en.syncSignInNotKept());
}

TEST_F(SecretServiceScenarioTest, ALockedSecretServiceKeepsTheSignInForNowAndTheBannerSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(signInThenLoseTheStoredSignIn(Outage::locked));

    EXPECT_TRUE(addTaskAndWaitForTheServer(QStringLiteral("Buy milk")).has_value());
    EXPECT_EQ(router().currentPath(), u"/");
    ASSERT_TRUE(test::waitUntil([&] { return banner() && banner()->text() == en.syncSignInNotKept(); }));
    appServices->settings.setLocale(QStringLiteral("ar"));
    EXPECT_EQ(banner()->text(), AppLocalizationsAr().syncSignInNotKept());
    appServices->settings.setLocale(QStringLiteral("en"));

    // Unlocked, the banner's Retry writes the sign-in the window holds.
    secureStore.setOutage(Outage::none);
    ASSERT_EQ(banner()->buttonText(), en.retry());
    ASSERT_TRUE(click(banner()->findChild<QPushButton*>()));
    ASSERT_TRUE(test::waitUntil([&] { return !banner() || banner()->text() != en.syncSignInNotKept(); }));
    EXPECT_TRUE(secureStore.value(QStringLiteral("refresh")).has_value());
    EXPECT_TRUE(appServices->loggedInProvider.value());
}

TEST_F(SecretServiceScenarioTest, ASignOutThatTheLockedSecretServiceCannotForgetStillEndsTheSignIn)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    secureStore.setOutage(Outage::locked);
    AppShell* shell = shownWidget<AppShell>();
    shell->openDrawer();
    ASSERT_TRUE(click(shownButton(en.menuSignOut())));
    ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/login"; }));

    // Unlocked later, the service still holds the pair; the next start takes the store's word for it.
    secureStore.setOutage(Outage::none);
    ASSERT_TRUE(secureStore.value(QStringLiteral("refresh")).has_value());
    root.reset();
    appServices.reset();
    ProviderOverrides overrides = test::stickyOverrides(*this);
    overrides.stickyWindow = false;
    appServices = std::make_unique<Providers>(overrides);
    startAsMain();
    EXPECT_EQ(router().currentPath(), u"/login");
    EXPECT_FALSE(appServices->apiClientProvider.read().isSignedIn());
}

} // namespace
} // namespace tavrik::ui

/*
 * Changes language and theme in the settings of the running application and follows both choices
 * into the window, the local store and the server's profile. The test signs in, opens settings
 * from the drawer, picks Arabic and then dark, and finally lets a timed sync run to see that the
 * look survives it.
 */
#include "scenario_fixture.h"
#include "settings_sections.h"

#include "core/theme/app_colors.h"
#include "features/settings/settings_body.h"
#include "features/settings/settings_rows.h"
#include "features/settings/settings_screen.h"
#include "l10n/gen/app_localizations_ar.h"

#include <QListWidget>

namespace tavrik::ui {
namespace {

class SettingsScenarioTest : public ScenarioFixture {
protected:
    void openSettingsFromTheDrawer()
    {
        ASSERT_TRUE(click(shownWidget<QWidget>(
            [](QWidget* widget) { return widget->objectName() == u"shellMenuButton"; })));
        ASSERT_TRUE(test::waitUntil([] { return shownWidget<AppDrawer>() != nullptr; }));
        ASSERT_TRUE(click(shownButton(AppLocalizationsEn().menuSettings())));
        // The route is checked apart from the page, so a failure tells whether the navigation or
        // the page is at fault.
        ASSERT_TRUE(test::waitUntil([&] { return router().currentPath() == u"/settings"; }));
        ASSERT_TRUE(test::waitUntil([] { return shownWidget<SettingsScreen>() != nullptr; }));
        EXPECT_FALSE(shownWidget<AppDrawer>()) << "the drawer closes on its way to settings";
    }

    // Asks the window, the application and the theme as well as the palette, because one could
    // change without the others. Lightness runs from 0 to 255, so a window colour of #202020, with
    // lightness 32, counts as dark and white, with 255, does not.
    bool windowIsRightToLeftAndDark() const
    {
        return root->layoutDirection() == Qt::RightToLeft && QGuiApplication::isRightToLeft() &&
               AppColors::isDark() && root->palette().color(QPalette::Window).lightness() < 128;
    }
};

TEST_F(SettingsScenarioTest, ArabicAndDarkChosenInSettingsTakeEffectAndReachTheServer)
{
    startAsMain();
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    ASSERT_NO_FATAL_FAILURE(openSettingsFromTheDrawer());
    // Fixes the starting point, so that the later checks prove a change.
    EXPECT_EQ(root->layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(AppColors::isDark());

    const AppLocalizationsEn en;
    const AppLocalizationsAr ar;
    SettingsScreen* settings = shownWidget<SettingsScreen>();
    ASSERT_TRUE(chooseSettingsSection(en.settingsLanguage()));
    ASSERT_TRUE(click(settings->languageRow(QStringLiteral("ar"))));
    ASSERT_TRUE(test::waitUntil([&] { return root->layoutDirection() == Qt::RightToLeft; }));
    // The section is matched by its exact title, so the Arabic one is found only after the list
    // has been translated.
    ASSERT_TRUE(chooseSettingsSection(ar.settingsAppearance())) << "the section list speaks Arabic now";
    ASSERT_TRUE(click(settings->themeRow(domain::ThemeMode::dark)));

    ASSERT_TRUE(test::waitUntil([&] { return windowIsRightToLeftAndDark(); }));
    EXPECT_EQ(settings->findChild<QLabel*>(QStringLiteral("titleBarTitle"))->text(), ar.settingsTitle());
    EXPECT_TRUE(settings->languageRow(QStringLiteral("ar"))->isSelected());
    EXPECT_TRUE(settings->themeRow(domain::ThemeMode::dark)->isSelected());
    EXPECT_EQ(stored("locale"), u"ar");
    EXPECT_EQ(stored("theme_mode"), u"dark");

    const auto pulled = [&] { return server.requestCount("/sync/"); };
    // The count is taken before the timers move. A state of synced alone could be left from an
    // earlier sync, so the wait also asks for a new request.
    const int before = pulled();
    // Moves the fixture's timers a minute on, which sets off a sync without the test really
    // waiting.
    timers.advance(std::chrono::seconds(60));
    ASSERT_TRUE(test::waitUntil([&] { return pulled() > before && syncState() == sync::SyncState::synced; }));
    // Reads the profile from the server and not from the local store, which shows that the choice
    // was sent.
    const Json profile = test::await(appServices->apiClientProvider.read().me());
    EXPECT_EQ(profile.value("theme_mode", Json()), "dark") << profile.dump();
    EXPECT_TRUE(windowIsRightToLeftAndDark()) << "the sync leaves the chosen look in place";
}

} // namespace
} // namespace tavrik::ui

/*
 * Tests the choice of light or dark and of the accent palette at three levels. The controller is
 * checked alone, with lambdas for the platform's brightness and for storing. The page is then
 * driven by clicks, keys and resizing, with a store that only records what it is given. Last, the
 * picker runs with real services, and its result is read back from the database and from the
 * request the server received. Throughout, a choice stays within the page until Continue hands
 * over mode and palette together.
 */
#include "../shell/shell_fixture.h"
#include "async.h"

#include "features/appearance/accent_swatch.h"
#include "features/appearance/appearance_controller.h"
#include "features/appearance/appearance_page.h"
#include "features/appearance/palette_label.h"
#include "features/appearance/palette_swatches.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace tavrik::ui {
namespace {

using domain::ThemeMode;

TEST(AppearanceControllerTest, FollowingTheDeviceSelectsNoHalfAndBadgesThePlatformsLook)
{
    // The platform answers dark throughout, so any light result below comes from a choice and not
    // from the device.
    AppearanceController choice(
        ThemeMode::system, QStringLiteral("teal"), [] { return Brightness::dark; },
        [](ThemeMode, const QString&) { return test::finished(); });
    EXPECT_FALSE(choice.isSelected(Brightness::light));
    EXPECT_FALSE(choice.isSelected(Brightness::dark));
    EXPECT_TRUE(choice.hasCurrentBadge(Brightness::dark));
    EXPECT_FALSE(choice.hasCurrentBadge(Brightness::light));

    // Ending the following turns the platform's current look into an explicit choice: system
    // becomes dark, so the half is selected and its badge goes.
    choice.setFollowing(false);
    EXPECT_EQ(choice.mode(), ThemeMode::dark) << "the look on screen stays";
    EXPECT_TRUE(choice.isSelected(Brightness::dark));
    EXPECT_FALSE(choice.hasCurrentBadge(Brightness::dark));

    choice.setFollowing(true);
    // Tapping a half while following does two things at once: it ends the following and selects
    // that half, here the one the platform does not show.
    choice.tapHalf(Brightness::light);
    EXPECT_FALSE(choice.following());
    EXPECT_TRUE(choice.isSelected(Brightness::light));
    EXPECT_FALSE(choice.hasCurrentBadge(Brightness::light));
}

TEST(AppearanceControllerTest, ContinueStoresBothValuesEvenUnchanged)
{
    std::vector<std::pair<ThemeMode, QString>> stores;
    AppearanceController choice(
        ThemeMode::light, QStringLiteral("indigo"), [] { return Brightness::light; },
        [&](ThemeMode mode, const QString& palette) {
            stores.emplace_back(mode, palette);
            return test::finished();
        });
    test::await(choice.continueWithChoice());
    // Still saving after the store has finished: the state does not fall back once Continue has
    // succeeded.
    EXPECT_TRUE(choice.saving());
    ASSERT_EQ(stores.size(), 1u);
    EXPECT_EQ(stores[0], std::make_pair(ThemeMode::light, QStringLiteral("indigo")));
}

TEST(PaletteLabelTest, EveryAccentHasItsNameAndOthersAreIndigo)
{
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    const auto ar = lookupAppLocalizations(QStringLiteral("ar"));
    EXPECT_EQ(paletteLabel(*en, QStringLiteral("graphite")), u"Graphite");
    // Names are matched with their case, so "Violet" is not the accent "violet" and falls back to
    // Indigo, as the empty name does.
    EXPECT_EQ(paletteLabel(*en, QStringLiteral("Violet")), u"Indigo");
    EXPECT_EQ(paletteLabel(*en, QString()), u"Indigo");
    EXPECT_EQ(paletteLabel(*ar, QStringLiteral("teal")), u"أزرق مخضر");
}

class AppearancePageTest : public ::testing::Test {
protected:
    // Each call replaces the page made before, so a reference from an earlier call is no longer
    // valid. The platform value is captured by copy because the page keeps asking for it after
    // this method has returned.
    AppearancePage& page(ThemeMode mode, Brightness platform = Brightness::light)
    {
        m_page = std::make_unique<AppearancePage>(
            mode, QStringLiteral("indigo"), [platform] { return platform; },
            [this](ThemeMode m, const QString& p) {
                stored.emplace_back(m, p);
                return test::finished();
            },
            localization);
        return *m_page;
    }

    domain::Settings settings;
    Localization localization{settings, [] { return QStringList{QStringLiteral("en")}; }};
    std::vector<std::pair<ThemeMode, QString>> stored;
    // Declared last and so destroyed first, while the localization and the list that the page's
    // callbacks use still exist.
    std::unique_ptr<AppearancePage> m_page;
};

TEST_F(AppearancePageTest, HalvesSideBySideFrom700)
{
    AppearancePage& p = page(ThemeMode::light);
    p.resize(700, 800);
    p.show();
    // The size takes effect in the layout only when events are handled, so positions are read
    // after this.
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.sideBySide());
    EXPECT_EQ(p.lightHalf()->y(), p.darkHalf()->y());
    EXPECT_LT(p.lightHalf()->x(), p.darkHalf()->x()) << "light first, at the start edge";
    // One pixel below the limit: at 700 the halves share a row, at 699 the dark one goes under the
    // light one.
    p.resize(699, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(p.sideBySide());
    EXPECT_LT(p.lightHalf()->y(), p.darkHalf()->y());
    EXPECT_EQ(p.lightHalf()->height(), 300);
}

TEST_F(AppearancePageTest, TappingAndChoosingChangeOnlyThePage)
{
    AppearancePage& p = page(ThemeMode::system, Brightness::dark);
    p.resize(900, 800);
    p.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.followChip()->isChecked());
    EXPECT_TRUE(p.darkHalf()->hasCurrentBadge());
    // The look stays dark, but it is now chosen and no longer followed, so the selection replaces
    // the badge.
    QTest::mouseClick(p.darkHalf(), Qt::LeftButton);
    EXPECT_TRUE(p.darkHalf()->isSelected());
    EXPECT_FALSE(p.followChip()->isChecked());
    EXPECT_FALSE(p.darkHalf()->hasCurrentBadge());

    QTest::mouseClick(p.swatches()->swatch(4), Qt::LeftButton);
    EXPECT_EQ(p.controller().palette(), u"rose");
    // One palette has an accent for each brightness, so the two halves show different shades of
    // rose.
    EXPECT_EQ(p.lightHalf()->palette().accent, QColor(QStringLiteral("#E0447C")));
    EXPECT_EQ(p.darkHalf()->palette().accent, QColor(QStringLiteral("#EC6B9A")));
    EXPECT_EQ(p.swatches()->selected(), u"rose");
    EXPECT_EQ(settings.palette(), u"indigo") << "nothing is applied before Continue";
    EXPECT_TRUE(stored.empty());

    // A Qt dialog closes on Escape by default, so the page has to hold this key back.
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_TRUE(p.isVisible()) << "Continue is the only way out";
    QTest::mouseClick(p.continueButton(), Qt::LeftButton);
    // The page hides only after the store has finished, which may take further events, so this
    // waits instead of checking at once.
    ASSERT_TRUE(test::waitUntil([&] { return !p.isVisible(); }));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], std::make_pair(ThemeMode::dark, QStringLiteral("rose")));
}

TEST_F(AppearancePageTest, StandsOverTheMainWindowAndFollowsItsSize)
{
    QWidget window;
    window.setGeometry(40, 50, 1024, 720);
    window.show();
    // Built here and not through page(), which makes a page without a parent window.
    AppearancePage p(
        ThemeMode::light, QStringLiteral("indigo"), [] { return Brightness::light; },
        [](ThemeMode, const QString&) { return test::finished(); }, localization, &window);
    p.open();
    QCoreApplication::processEvents();
    EXPECT_EQ(p.geometry(), window.geometry());

    // Moves the window as well as resizing it, so position and size are both followed. At 680 the
    // width is below 700, and the halves must stack again.
    window.setGeometry(10, 20, 680, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.geometry(), window.geometry()) << "not the size it opened with";
    EXPECT_FALSE(p.sideBySide());

    p.close();
    EXPECT_TRUE(p.isVisible()) << "a close request of the window manager is no way out";
}

class AppearancePickerTest : public ::testing::Test, public test::ShellFixture {};

TEST_F(AppearancePickerTest, ContinueWithoutChangesStoresAndSendsBothValues)
{
    storeSignIn();
    // The tokens are loaded after the sign-in is stored and before the picker opens, so the
    // request to the server can be made as a signed-in user.
    test::await(appServices->apiClientProvider.read().loadTokens());
    // Dark is stored while the platform reports light below, so a selected dark half can come only
    // from the settings.
    appServices->settings.setThemeMode(ThemeMode::dark);
    appServices->settings.setPalette(QStringLiteral("amber"));
    QWidget host;
    host.resize(800, 700);
    host.show();
    auto closed = showAppearancePicker(&host, *appServices, [] { return Brightness::light; });
    auto* page = host.findChild<AppearancePage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->darkHalf()->isSelected()) << "it starts from the stored choice";
    QTest::mouseClick(page->continueButton(), Qt::LeftButton);
    // Disabled right after the click, so a second click cannot store again while the first is
    // under way.
    EXPECT_FALSE(page->continueButton()->isEnabled());
    // Both the database and the server are read after this, so the picker's future must not finish
    // before the two have the values.
    test::await(closed);
    db::AppDatabase& store = appServices->databaseProvider.read();
    EXPECT_EQ(test::await(store.getValue(QStringLiteral("theme_mode"))), QStringLiteral("dark"));
    EXPECT_EQ(test::await(store.getValue(QStringLiteral("palette"))), QStringLiteral("amber"));
    const auto patch = server.lastRequest("/auth/me/");
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->method, "PATCH");
    const Json body = Json::parse(patch->body);
    EXPECT_EQ(body["theme_mode"], "dark");
    EXPECT_EQ(body["palette"], "amber");
}

} // namespace
} // namespace tavrik::ui

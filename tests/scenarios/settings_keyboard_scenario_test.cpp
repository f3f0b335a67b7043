/*
 * Uses the settings page of the started application mostly through the keyboard: it compares the
 * font of the code snippets, moves through the accent swatches and then switches the language to
 * Arabic. The key presses go to whatever widget has the focus, so the steps build on each other
 * and cannot be reordered. The fixture sets the theme's font family for the life of a test and
 * takes it back at the end.
 */
#include "scenario_fixture.h"
#include "settings_sections.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/keyboard_focus.h"
#include "features/appearance/accent_swatch.h"
#include "features/appearance/palette_swatches.h"
#include "features/settings/code_box.h"
#include "features/settings/mcp_section.h"
#include "features/settings/settings_body.h"
#include "features/settings/settings_rows.h"
#include "features/settings/settings_screen.h"
#include "l10n/gen/app_localizations_ar.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>

namespace tavrik::ui {
namespace {

// Settings as the user meets them in the window main starts, with the interface font main loads.
class SettingsKeyboardScenarioTest : public ScenarioFixture {
protected:
    // The family is set before startAsMain builds the window, and the destructor resets it so that
    // it does not carry over into the next test in the process.
    SettingsKeyboardScenarioTest() { setThemeFontFamily(loadVerifiedFonts(bundledFonts())); }
    ~SettingsKeyboardScenarioTest() override { setThemeFontFamily(QString()); }

    void openSettingsFromTheDrawer()
    {
        ASSERT_TRUE(click(shownWidget<QWidget>(
            [](QWidget* widget) { return widget->objectName() == u"shellMenuButton"; })));
        ASSERT_TRUE(test::waitUntil([] { return shownWidget<AppDrawer>() != nullptr; }));
        ASSERT_TRUE(click(shownButton(AppLocalizationsEn().menuSettings())));
        ASSERT_TRUE(test::waitUntil([] { return shownWidget<SettingsScreen>() != nullptr; }));
    }

    // Needs an open settings page, which it uses without a check. The accessible name depends on
    // the language, so a name from another language finds nothing and gives null.
    static QToolButton* backButton(const QString& name)
    {
        return shownWidget<QToolButton>([&](QToolButton* button) {
            return button->accessibleName() == name && shownWidget<SettingsScreen>()->isAncestorOf(button);
        });
    }

    // Some widget must have the focus, which is why the test sets it before the first key.
    static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
};

TEST_F(SettingsKeyboardScenarioTest, SnippetsReadInMonospaceAndAnAccentIsChosenFromTheKeyboard)
{
    startAsMain();
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    ASSERT_NO_FATAL_FAILURE(openSettingsFromTheDrawer());
    const AppLocalizationsEn en;
    const AppLocalizationsAr ar;
    SettingsScreen* settings = shownWidget<SettingsScreen>();

    QToolButton* back = backButton(en.back());
    ASSERT_NE(back, nullptr) << "the back button says what it does";
    EXPECT_EQ(back->toolTip(), en.back());

    ASSERT_TRUE(chooseSettingsSection(en.settingsMcp()));
    auto* mcp = shownWidget<McpSection>();
    ASSERT_NE(mcp, nullptr);
    const QFont painted = mcp->commandBox()->codeLabel()->font();
    // QFontInfo describes the font that is really used for painting, while QFont holds what was
    // asked for.
    const QFontInfo snippet(painted);
    const QFontMetrics metrics(painted);
    // Four narrow and four wide letters take the same width only in a fixed-pitch font.
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")),
              metrics.horizontalAdvance(QStringLiteral("WWWW")))
        << "monospace: " << snippet.family().toStdString();
    EXPECT_NE(snippet.family(), themeFontFamily());
    EXPECT_EQ(snippet.pixelSize(), 12);

    ASSERT_TRUE(chooseSettingsSection(en.settingsAppearance()));
    // Qt gives keyboard focus to widgets of the active window, so the window is activated and
    // awaited before the keys.
    QApplication::setActiveWindow(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    PaletteSwatches* swatches = settings->accentSwatches();
    // The dark row gets the focus without being chosen. The look therefore stays light, and the
    // accent is compared with its light variant below.
    settings->themeRow(domain::ThemeMode::dark)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), swatches->swatch(0)) << "Tab reaches the chosen indigo";
    EXPECT_TRUE(showsFocusFrame(swatches->swatch(0)));

    // The arrow moves the focus from swatch 0 to swatch 1, and Space then chooses the focused one.
    press(Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), swatches->swatch(1));
    EXPECT_TRUE(showsFocusFrame(swatches->swatch(1)));
    press(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return stored("palette") == u"violet"; }));
    EXPECT_EQ(AppColors::current().accent, accentByName(QStringLiteral("violet")).light.accent);
    EXPECT_TRUE(swatches->swatch(1)->isChecked());
    EXPECT_TRUE(swatches->swatch(1)->hasFocus()) << "the new look leaves the focus where it was";

    // Goes on from swatch 1 to swatch 2, this time choosing with Return, so both keys are covered.
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return stored("palette") == u"emerald"; }));
    EXPECT_TRUE(swatches->swatch(2)->isChecked());

    ASSERT_TRUE(chooseSettingsSection(en.settingsLanguage()));
    ASSERT_TRUE(click(settings->languageRow(QStringLiteral("ar"))));
    ASSERT_TRUE(test::waitUntil([&] { return root->layoutDirection() == Qt::RightToLeft; }));
    // Searched again by the Arabic name, which shows that the open page was renamed along with the
    // window.
    back = backButton(ar.back());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->toolTip(), ar.back());
}

} // namespace
} // namespace tavrik::ui

/*
 * Checks how colours, labels, fonts and whole themes are derived, and how they reach the running
 * application. The pure lookups are compared with fixed values, while ThemedApp is driven through
 * real settings and a fake desktop brightness, with every theme it hands out recorded. AppColors
 * holds one palette for the whole process, so the fixture puts the default back after each test.
 * The fade test also changes the application's own style sheet and palette and has to reset those
 * itself.
 */
#include "core/theme/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_cross_fade.h"
#include "core/theme/themed_app.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QVariantAnimation>

namespace tavrik::ui {
namespace {

// Plays the desktop, so that a test can switch between light and dark at will.
class FakeBrightness final : public PlatformBrightness {
public:
    Brightness brightness() const override { return value; }
    void set(Brightness next)
    {
        // Stored before the signal goes out, because a listener that asks for brightness() in
        // response must get the new value. The signal is sent even when the value is unchanged.
        value = next;
        emit changed();
    }
    Brightness value = Brightness::light;
};

// Restores the light indigo palette, which other tests expect.
class ThemeTest : public ::testing::Test {
protected:
    void TearDown() override { AppColors::apply(Brightness::light, QStringLiteral("indigo")); }
};

// A wrong case, an empty name, an unknown name and no name at all fall back to indigo.
TEST_F(ThemeTest, AccentByNameMatchesExactNamesOnly)
{
    EXPECT_EQ(accentByName(QStringLiteral("violet")).name, u"violet");
    EXPECT_EQ(accentByName(QStringLiteral("graphite")).name, u"graphite");
    for (const std::optional<QString>& name :
         {std::optional<QString>(QStringLiteral("Violet")), std::optional<QString>(QString()),
          std::optional<QString>(QStringLiteral("mauve")), std::optional<QString>()})
        EXPECT_EQ(accentByName(name).name, u"indigo");
    ASSERT_EQ(appAccents().size(), 7u);
}

TEST_F(ThemeTest, ResolveTakesTheAccentTripleOfTheBrightness)
{
    // The same accent name is resolved for both brightnesses: the accent shades and the neutral
    // colours both depend on which one is asked for.
    const AppPalette light = AppPalette::resolve(Brightness::light, QStringLiteral("emerald"));
    EXPECT_EQ(light.accent, QColor("#1FA06B"));
    EXPECT_EQ(light.accent700, QColor("#146E49"));
    EXPECT_EQ(light.background, QColor("#F4F5FA"));
    const AppPalette dark = AppPalette::resolve(Brightness::dark, QStringLiteral("emerald"));
    EXPECT_EQ(dark.accent100, QColor("#16332A"));
    EXPECT_EQ(dark.surface, QColor("#181B24"));
    EXPECT_EQ(dark.neutral400, QColor("#6B7286"));
    EXPECT_TRUE(dark.isDark());
}

// On a dark palette, colours close to black give way to the neutral grey, while #808080 is light
// enough to stay. Text that cannot be read as a colour yields the accent of the palette in force.
// "#+12345" has the right length but must fail all the same, though a lenient number parser would
// accept the sign.
TEST_F(ThemeTest, FromHexKeepsStoredColoursVisibleOnDarkPalettes)
{
    struct Case {
        std::optional<QString> text;
        QColor light;
        QColor dark;
    };
    const QColor lightAccent("#3563E9");
    const QColor darkAccent("#5B82F0");
    const QColor darkNeutral("#6B7286");
    const std::vector<Case> cases{
        {QStringLiteral("#000000"), QColor("#000000"), darkNeutral},
        {QStringLiteral("#0A0A0A"), QColor("#0A0A0A"), darkNeutral},
        {QStringLiteral("#808080"), QColor("#808080"), QColor("#808080")},
        {QStringLiteral("#e0447c"), QColor("#E0447C"), QColor("#E0447C")},
        {QStringLiteral("#12345"), lightAccent, darkAccent},                 // too short
        {QStringLiteral("#1fa06bff"), QColor("#1FA06B"), QColor("#1FA06B")}, // eighth character ignored
        {QStringLiteral("#zz0000"), lightAccent, darkAccent},                // not hexadecimal
        {QStringLiteral("#+12345"), lightAccent, darkAccent},
        {std::nullopt, lightAccent, darkAccent},
    };
    for (const auto& c : cases) {
        // fromHex takes no palette and answers for the one applied last, so each expectation needs
        // its own apply just before it.
        AppColors::apply(Brightness::light, QStringLiteral("indigo"));
        EXPECT_EQ(AppColors::fromHex(c.text), c.light)
            << c.text.value_or(QStringLiteral("none")).toStdString();
        AppColors::apply(Brightness::dark, QStringLiteral("indigo"));
        EXPECT_EQ(AppColors::fromHex(c.text), c.dark)
            << c.text.value_or(QStringLiteral("none")).toStdString();
    }
}

TEST_F(ThemeTest, LabelsOfPrioritiesAndProjectStates)
{
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    EXPECT_EQ(AppColors::priorityLabelL10n(*en, 3), u"High");
    EXPECT_EQ(AppColors::priorityLabelL10n(*en, 1), u"Low");
    EXPECT_EQ(AppColors::priorityLabelL10n(*en, 0), u"No priority");
    // Priorities outside the known range read like 0, and an unknown project state below reads as
    // ongoing.
    EXPECT_EQ(AppColors::priorityLabelL10n(*en, 5), u"No priority");
    EXPECT_EQ(AppColors::projectStatusLabelL10n(*en, QStringLiteral("paused")), u"Paused");
    EXPECT_EQ(AppColors::projectStatusLabelL10n(*en, QStringLiteral("ongoing")), u"Ongoing");
    EXPECT_EQ(AppColors::projectStatusLabelL10n(*en, QStringLiteral("archived")), u"Ongoing");
    const auto ar = lookupAppLocalizations(QStringLiteral("ar"));
    // Only the difference from English is checked, so the Arabic wording can change freely.
    EXPECT_NE(AppColors::priorityLabelL10n(*ar, 3), u"High");
}

TEST_F(ThemeTest, ThemedAppFollowsModeAccentAndPlatformBrightness)
{
    domain::Settings settings;
    FakeBrightness platform;
    // Collects the themes in order. It is declared before the frame, whose callback holds a
    // reference to it.
    std::vector<AppTheme> applied;
    ThemedApp frame(settings, platform, [&](const AppTheme& theme) { applied.push_back(theme); });
    // Construction alone delivers the first theme, before any setting or brightness changes.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_FALSE(applied.back().colors.isDark());

    // System mode follows the desktop without any change of the settings.
    platform.set(Brightness::dark);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_TRUE(applied.back().colors.isDark());
    EXPECT_TRUE(AppColors::isDark());
    EXPECT_EQ(applied.back().palette.color(QPalette::Window), QColor("#0F1117"));

    settings.setThemeMode(domain::ThemeMode::light);
    EXPECT_FALSE(applied.back().colors.isDark());
    // The desktop was dark already, so it goes through light first to make a real change to dark.
    // The chosen light mode must survive both signals.
    platform.set(Brightness::light);
    platform.set(Brightness::dark);
    EXPECT_FALSE(applied.back().colors.isDark()) << "an explicit mode ignores the desktop";

    settings.setPalette(QStringLiteral("rose"));
    EXPECT_EQ(applied.back().colors.accent, QColor("#E0447C"));
    // The sheet is searched for the lower-case form because the comparison is case-sensitive and
    // QColor::name() writes its hex digits in lower case.
    EXPECT_TRUE(applied.back().styleSheet.contains(QStringLiteral("#e0447c")));
}

TEST_F(ThemeTest, FontsLoadOnlyWhenTheirDigestMatches)
{
    const auto& bundled = bundledFonts();
    ASSERT_FALSE(bundled.empty());
    EXPECT_EQ(loadVerifiedFonts(bundled), u"Plus Jakarta Sans");

    QTemporaryDir dir;
    // The copy comes from a bundled font, so a refusal is due to the digest listed beside it and
    // not to a broken file.
    QFile::copy(bundled.front().path, dir.filePath(QStringLiteral("font.woff2")));
    const std::vector<FontFile> tampered{{dir.filePath(QStringLiteral("font.woff2")), QByteArray(64, '0')}};
    EXPECT_TRUE(loadVerifiedFonts(tampered).isEmpty());
    // The reverse case: the digest belongs to a real font, but there is no file at the path. Both
    // cases answer with an empty family name.
    const std::vector<FontFile> missing{
        {dir.filePath(QStringLiteral("absent.woff2")), bundled.front().sha256}};
    EXPECT_TRUE(loadVerifiedFonts(missing).isEmpty());
}

TEST_F(ThemeTest, FocusedFieldsDrawNoOutline)
{
    for (const AppTheme& theme : {buildTheme({}), buildDarkTheme({})})
        EXPECT_FALSE(theme.styleSheet.contains(u":focus"));
}

TEST_F(ThemeTest, ANewThemeFadesOverTheShownWindowsLinearlyIn200Milliseconds)
{
    QWidget shown;
    shown.resize(200, 100);
    shown.show();
    // Never shown, so it must get no fade.
    QWidget hidden;
    ThemedApp::applyToApplication(buildTheme({}));
    // Applied right after the first theme, while that one's fade of 200 ms would still be running.
    ThemedApp::applyToApplication(buildDarkTheme({}));
    auto* fade = shown.findChild<ThemeCrossFade*>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->geometry(), shown.rect());
    EXPECT_EQ(fade->animation().duration(), 200);
    EXPECT_EQ(fade->animation().easingCurve().type(), QEasingCurve::Linear);
    // The fade covers the window and its value runs down to 0, which uncovers the new look
    // beneath.
    EXPECT_EQ(fade->animation().endValue().toDouble(), 0.0);
    EXPECT_EQ(shown.findChildren<ThemeCrossFade*>().size(), 1) << "a newer fade replaces the running one";
    EXPECT_EQ(hidden.findChild<ThemeCrossFade*>(), nullptr);
    // The fixture resets AppColors only; what was set on the application itself has to be cleared
    // here.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QPalette());
}

} // namespace
} // namespace tavrik::ui

/*
 * Opens the settings screen on a shell fixture and checks both ends of each control: what the row
 * shows, and what the settings object, the database or the server profile holds after a click. The
 * settings object changes first and the stored copy follows asynchronously, so memory can often be
 * checked at once while the database is waited for. Screens opened in one test share that object,
 * which is how a change made in one shows in the other. Language, style sheet and palette belong
 * to the application, so tests that change them put them back.
 */
#include "../shell/shell_fixture.h"
#include "readable_contrast.h"
#include "text_placement.h"
#include "still_brightness.h"

#include "core/theme/theme_cross_fade.h"
#include "core/theme/themed_app.h"

#include "core/theme/app_palette.h"
#include "core/window_bus.h"
#include "features/appearance/accent_swatch.h"
#include "features/appearance/palette_swatches.h"
#include "features/settings/account_section.h"
#include "features/settings/mcp_section.h"
#include "features/settings/settings_body.h"
#include "features/settings/settings_rows.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_services.h"
#include "features/shared/color_picker.h"
#include "features/shared/switch_toggle.h"
#include "features/shared/time_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPromise>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QTimeEdit>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

class SettingsScreenTest : public ::testing::Test {
protected:
    SettingsScreenTest()
    {
        // Awaited here, so every screen a test opens is built on settings that are already loaded.
        await(domain::loadSettings(appServices().settings, appServices().databaseProvider.read()));
    }

    Providers& appServices() { return *fixture.appServices; }
    domain::Settings& settings() { return appServices().settings; }
    // Asks the database and not the settings object, so it tells what has really been written. A
    // key that was never stored gives nullopt.
    std::optional<QString> stored(const QString& key)
    {
        return await(appServices().databaseProvider.read().getValue(key));
    }

    // The width decides between the two layouts. Events are drained before returning, so that
    // layout and visibility can be checked straight away.
    std::unique_ptr<SettingsScreen> open(int width, SettingsScreenServices services)
    {
        auto screen =
            std::make_unique<SettingsScreen>(std::move(services), appServices().localizationProvider.read());
        screen->resize(width, 700);
        screen->show();
        drainEvents();
        return screen;
    }
    std::unique_ptr<SettingsScreen> open(int width = 600) { return open(width, servicesWithoutServer()); }

    // Builds a new set on each call, so a test can replace single callbacks before it opens the
    // screen.
    SettingsScreenServices servicesWithoutServer() { return settingsScreenServices(appServices(), {}); }

    test::ShellFixture fixture;
};

TEST_F(SettingsScreenTest, BodyIsTwoPanesFrom760AndOneListBelow)
{
    // 760 is the first width with two panes; 759, opened further down, is the last with one list.
    auto wide = open(760);
    ASSERT_TRUE(wide->body()->isWide());
    QListWidget* list = wide->body()->sectionList();
    ASSERT_EQ(list->count(), 12);
    EXPECT_EQ(list->item(0)->text(), u"Account");
    EXPECT_EQ(list->item(1)->text(), u"Claude Code (MCP)");
    EXPECT_EQ(list->item(11)->text(), u"Windows");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(wide->accountSection()->isVisible());
    EXPECT_FALSE(wide->mcpSection()->isVisible());
    // Dividers belong to the single list. Here one section shows at a time, so there is nothing to
    // divide.
    EXPECT_TRUE(wide->body()->pane()->findChildren<QFrame*>(QStringLiteral("settingsDivider")).isEmpty());

    // Appearance scrolled down, then Windows, then Appearance again: it shows from its top.
    wide->resize(760, 300);
    drainEvents();
    QScrollBar* scroll = wide->body()->pane()->verticalScrollBar();
    list->setCurrentRow(3);
    drainEvents();
    // How far it scrolls depends on the fonts' metrics; any distance shows the reset.
    scroll->setValue(scroll->maximum());
    ASSERT_GT(scroll->value(), 0);
    // Going to another section and back is what must reset the scroll position. On the way only
    // the chosen section's rows are visible.
    list->setCurrentRow(11);
    EXPECT_TRUE(wide->launchAtStartupRow()->isVisible());
    EXPECT_FALSE(wide->themeRow(domain::ThemeMode::dark)->isVisible());
    list->setCurrentRow(3);
    EXPECT_TRUE(wide->themeRow(domain::ThemeMode::dark)->isVisible());
    EXPECT_FALSE(wide->launchAtStartupRow()->isVisible());
    EXPECT_EQ(scroll->value(), 0);

    auto narrow = open(759);
    EXPECT_FALSE(narrow->body()->isWide());
    // In the single list both rows are present at once, though in the wide layout their sections
    // exclude each other.
    EXPECT_TRUE(narrow->themeRow(domain::ThemeMode::dark)->isVisibleTo(narrow.get()));
    EXPECT_TRUE(narrow->launchAtStartupRow()->isVisibleTo(narrow.get()));
    // Twelve sections have eleven gaps between them.
    EXPECT_EQ(narrow->body()->narrowList()->findChildren<QFrame*>(QStringLiteral("settingsDivider")).size(),
              11);

    // Crossing the breakpoint keeps the chosen section.
    wide->body()->selectSection(8);
    // 700 is below the breakpoint and 900 above it, so the body changes to one list and back.
    wide->resize(700, 700);
    wide->resize(900, 700);
    EXPECT_EQ(wide->body()->selectedSection(), 8);
}

TEST_F(SettingsScreenTest, LanguageFollowsTheDeviceUntilChosenAndReachesEveryWindow)
{
    int refreshes = 0;
    // A bare listener takes the part of another window on the bus and counts the refresh messages
    // it gets.
    const int other = WindowBus::instance().registerWindow([&](const QString& message, const QVariant&) {
        if (message == QLatin1String(WindowBus::refresh))
            ++refreshes;
    });
    auto screen = open();
    auto second = open();
    EXPECT_TRUE(screen->languageRow(QString())->isSelected());
    // This row is already selected, so the click must neither store a value nor send a refresh.
    QTest::mouseClick(screen->languageRow(QString()), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(stored(QStringLiteral("locale")), std::nullopt);
    EXPECT_EQ(refreshes, 0);

    QTest::mouseClick(screen->languageRow(QStringLiteral("ar")), Qt::LeftButton);
    // One change sends one refresh, even with two screens open.
    EXPECT_TRUE(waitUntil([&] { return refreshes == 1; }));
    EXPECT_EQ(stored(QStringLiteral("locale")), u"ar");
    // The second screen was never clicked; it follows the shared settings.
    EXPECT_TRUE(second->languageRow(QStringLiteral("ar"))->isSelected());
    EXPECT_FALSE(second->languageRow(QString())->isSelected());
    // The screen itself now reads Arabic, laid out right to left.
    EXPECT_EQ(screen->languageRow(QStringLiteral("ar"))->title(), u"العربية");
    EXPECT_EQ(screen->languageRow(QStringLiteral("en"))->title(), u"English");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    // The layout direction checked above is the application's, so the language has to go back
    // before the next test.
    await(domain::setLocale(appServices().settingsRef(), QStringLiteral("en")));
    // The listener refers to the local counter, so it must leave the bus before this function
    // returns.
    WindowBus::instance().unregisterWindow(other);
}

TEST_F(SettingsScreenTest, ArabicWritesTheDigitsOfItsMessagesAndTranslatesQtsOwnTexts)
{
    // Runs however the test ends. An empty locale means following the device again.
    const auto english =
        qScopeGuard([this] { await(domain::setLocale(appServices().settingsRef(), QString())); });
    // A copy is edited and stored as a whole, so the fields not touched here keep their values.
    domain::WorkSchedule schedule = settings().workSchedule();
    schedule.enabled = true;
    schedule.start = {17, 30};
    await(domain::setWorkSchedule(appServices().settingsRef(), schedule));
    await(domain::setLocale(appServices().settingsRef(), QStringLiteral("ar")));
    auto screen = open();
    // The two ranges are the Arabic-Indic digits and their extended forms, used for Persian and
    // Urdu among others.
    static const QRegularExpression otherDigits(QStringLiteral("[\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]"));
    const QString start = screen->startRow()->subtitle();
    // 17:30 is written on the twelve-hour clock, hence 5:30.
    EXPECT_TRUE(start.contains(QStringLiteral("5:30"))) << start.toStdString();
    EXPECT_FALSE(start.contains(otherDigits)) << start.toStdString();
    EXPECT_TRUE(screen->shortcutsRow()->subtitle().contains(QStringLiteral("من أي مكان:")));
    // The toolkit's own buttons and dialogs speak the interface language, and change with it.
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel");

    await(domain::setLocale(appServices().settingsRef(), QStringLiteral("en")));
    // Where no translation is found, translate returns the source text, so equality means the
    // Arabic one is no longer in use.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel");
}

// Where the paragraph takes its direction from its first strong letter, the Arabic name must not turn
// the English line around into "(Arabic) العربية".
TEST_F(SettingsScreenTest, TheArabicOptionReadsArabicNameFirstInEnglish)
{
    auto screen = open();
    const QString title = screen->languageRow(QStringLiteral("ar"))->title();
    // U+2068 and U+2069 isolate the Arabic name, so its direction does not spread to the bracket
    // after it.
    EXPECT_EQ(title, u"\u2068العربية\u2069 (Arabic)");
    const qsizetype bracket = title.indexOf(u'(');
    // Auto is the delicate case: the direction comes from the first strong letter outside an
    // isolate, here the A of "(Arabic)", which gives left to right.
    for (const Qt::LayoutDirection direction : {Qt::LayoutDirectionAuto, Qt::LeftToRight}) {
        QTextLayout layout(title, QApplication::font());
        QTextOption option;
        option.setTextDirection(direction);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine().setLineWidth(1000);
        layout.endLayout();
        // The x position tells where a character is drawn. String order would prove nothing, since
        // bidirectional text is drawn in another order than it is stored.
        const qreal bracketX = layout.lineAt(0).cursorToX(bracket);
        for (qsizetype i = 0; i < title.size(); ++i) {
            if (title.at(i).script() == QChar::Script_Arabic) {
                EXPECT_LT(layout.lineAt(0).cursorToX(i), bracketX) << int(direction) << " at " << i;
            }
        }
    }
}

TEST_F(SettingsScreenTest, RowTitlesStandBesideTheirRadioInEitherInterfaceDirection)
{
    auto screen = open();
    // The helper returns the texts that stand away from their start side, so an empty list is a
    // pass.
    EXPECT_EQ(test::textsAwayFromTheirStart(*screen), QStringList());
    await(domain::setLocale(appServices().settingsRef(), QStringLiteral("ar")));
    drainEvents();
    // A Latin title in a right-to-left interface is the hard case: its own direction favours the
    // left, while its radio stands on the right.
    EXPECT_EQ(screen->languageRow(QStringLiteral("en"))->title(), u"English");
    EXPECT_EQ(test::textsAwayFromTheirStart(*screen), QStringList());
    await(domain::setLocale(appServices().settingsRef(), QStringLiteral("en")));
}

TEST_F(SettingsScreenTest, EachControlWritesItsSetting)
{
    auto screen = open();
    QTest::mouseClick(screen->themeRow(domain::ThemeMode::dark), Qt::LeftButton);
    PaletteSwatches* swatches = screen->accentSwatches();
    QTest::mouseClick(swatches->swatch(2), Qt::LeftButton);
    QTest::mouseClick(screen->celebrationsRow(), Qt::LeftButton);
    QTest::mouseClick(screen->layoutRow(domain::HomeLayout::combined), Qt::LeftButton);
    // This row is disabled, so the click must leave the engine as it was; the last checks of this
    // test confirm it.
    QTest::mouseClick(screen->speechRow(domain::SpeechEngine::device), Qt::LeftButton);
    // The layout is the last setting these clicks change. The database reads below count on the
    // earlier writes being done by then.
    EXPECT_TRUE(waitUntil([&] { return stored(QStringLiteral("home_layout")) == u"combined"; }));
    EXPECT_EQ(settings().themeMode(), domain::ThemeMode::dark);
    EXPECT_EQ(stored(QStringLiteral("theme_mode")), u"dark");
    // The accent is stored by its name and not by its place in the row of swatches.
    EXPECT_EQ(stored(QStringLiteral("palette")), appAccents()[2].name);
    // Celebrations start switched on, so a single click stores 0.
    EXPECT_EQ(stored(QStringLiteral("celebrations")), u"0");
    EXPECT_FALSE(screen->celebrationsRow()->value());
    EXPECT_EQ(swatches->selected(), appAccents()[2].name);
    // The device engine is not offered here.
    EXPECT_FALSE(screen->speechRow(domain::SpeechEngine::device)->isEnabled());
    EXPECT_EQ(settings().speechEngine(), domain::SpeechEngine::elevenlabs);
    EXPECT_TRUE(screen->speechRow(domain::SpeechEngine::elevenlabs)->isSelected());
}

TEST_F(SettingsScreenTest, WorkDaysCanBeEmptiedAndTimesChangeOnlyWhileTheirReminderIsOn)
{
    auto screen = open();
    const QList<QPushButton*> chips = screen->dayChips();
    ASSERT_EQ(chips.size(), 7);
    EXPECT_EQ(chips[0]->text(), u"Mon");
    EXPECT_EQ(chips[6]->text(), u"Sun");
    EXPECT_TRUE(screen->noDaysLine()->isHidden());
    // Monday to Friday are chosen by default and a click toggles a chip, so five clicks leave no
    // day.
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(chips[i], Qt::LeftButton);
    EXPECT_TRUE(settings().workSchedule().days.empty());
    EXPECT_FALSE(screen->noDaysLine()->isHidden());
    // The third field is empty because no day is left. Times are written without padding: 9:00
    // becomes 9:0.
    EXPECT_TRUE(waitUntil([&] { return stored(QStringLiteral("work_schedule")) == u"0|9:0||18:0|0|0"; }));
    QTest::mouseClick(chips[6], Qt::LeftButton);
    // Days count from 1 for Monday, so the chip at index 6 is day 7.
    EXPECT_EQ(settings().workSchedule().days, std::set<int>{7});
    EXPECT_TRUE(screen->noDaysLine()->isHidden());

    EXPECT_FALSE(screen->startRow()->isEnabled());
    EXPECT_FALSE(screen->endRow()->isEnabled());
    // The row is disabled while the reminder is off. Draining the events gives a picker the chance
    // to open before its absence is checked.
    QTest::mouseClick(screen->startRow(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(screen->window()->findChild<TimePickerDialog*>(), nullptr);

    QTest::mouseClick(screen->workdayReminderRow(), Qt::LeftButton);
    EXPECT_TRUE(settings().workSchedule().enabled);
    ASSERT_TRUE(screen->startRow()->isEnabled());
    // The expected text is built with QLocale, because the exact characters of a short time come
    // from Qt's locale data.
    EXPECT_EQ(screen->startRow()->subtitle(),
              QLocale(QStringLiteral("en")).toString(QTime(9, 0), QLocale::ShortFormat));
    QTest::mouseClick(screen->startRow(), Qt::LeftButton);
    drainEvents();
    auto* picker = screen->window()->findChild<TimePickerDialog*>();
    ASSERT_NE(picker, nullptr);
    // Setting the editor alone changes nothing in the schedule; the click on OK takes the time
    // over.
    picker->editor()->setTime(QTime(7, 30));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return settings().workSchedule().start == domain::TimeOfDay{7, 30}; }));
    // Changing the start must leave the end and the other reminder as they were.
    EXPECT_EQ(settings().workSchedule().end, (domain::TimeOfDay{18, 0}));
    EXPECT_FALSE(settings().workSchedule().review);
}

TEST_F(SettingsScreenTest, VoiceRowNamesTheChosenVoiceOrDefault)
{
    auto screen = open();
    EXPECT_EQ(screen->voiceRow()->subtitle(), u"Default");
    // Set for the engine in use while the screen is open, so the row has to follow the settings.
    // It shows the voice's name, not its identifier.
    await(domain::setTtsVoice(appServices().settingsRef(), domain::SpeechEngine::elevenlabs,
                              domain::TtsVoice{QStringLiteral("aria"), QStringLiteral("Aria")}));
    EXPECT_EQ(screen->voiceRow()->subtitle(), u"Aria");
}

TEST_F(SettingsScreenTest, StartAtLoginMovesOnlyWhenTheSystemReportsAndIsOffWithoutIntegration)
{
    // The fixture offers no integration with the system's start-up, so the row is off and cannot
    // be clicked.
    auto without = open();
    EXPECT_FALSE(without->launchAtStartupRow()->value());
    EXPECT_FALSE(without->launchAtStartupRow()->isEnabled());

    bool systemState = false;
    // The promises are kept here so that the test decides when a change is done. A QPromise
    // destroyed before it finishes would cancel its future.
    std::vector<std::shared_ptr<QPromise<void>>> pendingChanges;
    SettingsScreenServices services = servicesWithoutServer();
    services.settings.isLaunchAtStartup = [&] { return QtFuture::makeReadyFuture(systemState); };
    services.settings.setLaunchAtStartup = [&](bool enabled) {
        auto change = std::make_shared<QPromise<void>>();
        change->start();
        pendingChanges.push_back(change);
        // The system's state changes at once, but the future stays open, so the row has no report
        // to act on yet.
        systemState = enabled;
        return change->future();
    };
    auto screen = open(600, std::move(services));
    // The row becomes enabled once the first read of the system's state has come back.
    ASSERT_TRUE(waitUntil([&] { return screen->launchAtStartupRow()->isEnabled(); }));
    QTest::mouseClick(screen->launchAtStartupRow(), Qt::LeftButton);
    drainEvents();
    ASSERT_EQ(pendingChanges.size(), 1u);
    // One change was requested, yet the row still shows the old value. It moves only after finish
    // below.
    EXPECT_FALSE(screen->launchAtStartupRow()->value());
    pendingChanges[0]->finish();
    EXPECT_TRUE(waitUntil([&] { return screen->launchAtStartupRow()->value(); }));
}

TEST_F(SettingsScreenTest, StickyPinShowsOnUntilReadThenStoresTheChange)
{
    auto screen = open();
    // The row is enabled once the stored value has been read, so the click has to wait for that.
    // With nothing stored, the pin counts as on.
    EXPECT_TRUE(waitUntil([&] { return screen->stickyPinRow()->isEnabled(); }));
    EXPECT_TRUE(screen->stickyPinRow()->value());
    QTest::mouseClick(screen->stickyPinRow(), Qt::LeftButton);
    EXPECT_FALSE(screen->stickyPinRow()->value());
    EXPECT_TRUE(waitUntil([&] { return stored(QStringLiteral("sticky_pin_on_start")) == u"0"; }));
}

TEST_F(SettingsScreenTest, AppearanceAndWorkDaysReachTheServerProfile)
{
    // The order matters: the sign-in is stored, then the client loads its tokens, and only then
    // does the screen open and send changes to the profile.
    fixture.storeSignIn();
    api::ApiClient& api = appServices().apiClientProvider.read();
    await(api.loadTokens());
    auto screen = open();
    QTest::mouseClick(screen->accentSwatches()->swatch(4), Qt::LeftButton);
    QTest::mouseClick(screen->themeRow(domain::ThemeMode::dark), Qt::LeftButton);
    // Index 5 is Saturday. Added to the default Monday to Friday it gives "1,2,3,4,5,6" in the
    // profile.
    QTest::mouseClick(screen->dayChips().at(5), Qt::LeftButton);
    const auto profileHas = [&](const char* key, const std::string& value) {
        // Each try reads the profile from the server again, as the changes are sent in the
        // background. The contains check comes first because a const Json must not be indexed with
        // a missing key.
        const Json profile = await(api.me());
        return profile.contains(key) && profile[key] == value;
    };
    EXPECT_TRUE(waitUntil([&] { return profileHas("palette", appAccents()[4].name.toStdString()); }));
    EXPECT_TRUE(waitUntil([&] { return profileHas("theme_mode", "dark"); }));
    EXPECT_TRUE(waitUntil([&] { return profileHas("work_days", "1,2,3,4,5,6"); }));
}

TEST_F(SettingsScreenTest, EverySectionStaysReadableWhenTheThemeTurnsDarkAndBackWhileOpen)
{
    // The themed frame styles the whole application: later tests get it back as it was.
    const QString sheet = qApp->styleSheet();
    const QPalette palette = QApplication::palette();
    // Declared before the themed frame, so it runs after the frame has been destroyed and has the
    // last word on style sheet and palette.
    const auto restore = qScopeGuard([&] {
        qApp->setStyleSheet(sheet);
        QApplication::setPalette(palette);
    });
    test::StillBrightness desktop;
    ThemedApp themed(settings(), desktop);
    // At this width the screen has two panes, so each selected section is checked on its own.
    auto screen = open(1000);
    // Dark comes first and light second on the same open screen, so a widget that keeps the
    // colours of the earlier theme is caught.
    for (const domain::ThemeMode mode : {domain::ThemeMode::dark, domain::ThemeMode::light}) {
        settings().setThemeMode(mode);
        drainEvents();
        // A cross-fade still running would mix old and new colours, so it is removed before the
        // contrast is measured.
        qDeleteAll(screen->findChildren<ThemeCrossFade*>());
        for (int section = 0; section < screen->body()->sectionCount(); ++section) {
            screen->body()->selectSection(section);
            drainEvents();
            const test::ContrastReport report = test::checkContrast(*screen);
            EXPECT_TRUE(report.unreadable.empty())
                << (mode == domain::ThemeMode::dark ? "dark" : "light") << ", section " << section
                << test::describe(report.unreadable);
        }
    }
    settings().setThemeMode(domain::ThemeMode::system);
}

} // namespace
} // namespace tavrik::ui

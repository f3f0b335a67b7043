// Renders every screen of the frame to /tmp/shots for a look by eye; not part of the test run:
//   tests/tavrik_ui_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'
#include "screenshot_fixture.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/themed_app.h"
#include "data/domain/settings_actions.h"
#include "features/app_menu/app_menu.h"
#include "features/app_menu/help_dialog.h"
#include "features/appearance/appearance_page.h"
#include "features/drawer/app_drawer.h"
#include "features/onboarding/intro_dialog.h"
#include "features/onboarding/release_notes_sheet.h"
#include "features/settings/api_keys_dialog.h"
#include "features/settings/settings_body.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_services.h"
#include "features/settings/voice_picker.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/master_detail.h"
#include "features/shell/app_shell.h"
#include "features/shell/shell_tabs.h"
#include "features/tags/manage_tags_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace tavrik::ui {
namespace {

// Walks through the frame, drawer, menu, dialogs, sheets and settings and saves a picture of each
// in the looks that eachLook applies. SetUp makes a signed-in container; the test then opens one
// piece after another, saves it and closes it so that it doesn't cover the next. Nothing is
// asserted: the result is the set of files, each named by the name given here and the suffix of
// the look. What shows inside a window, such as a sheet or the drawer, is saved by grabbing that
// window, while menus and dialogs are grabbed themselves.
class ScreenshotsTest : public test::ScreenshotFixture {
protected:
    void SetUp() override
    {
        // The tokens must be in the secure store before loadTokens reads it. This SetUp replaces
        // the one of ScreenshotFixture, so the settings are loaded here as well.
        storeSignIn();
        test::await(appServices->apiClientProvider.read().loadTokens());
        test::await(domain::loadSettings(appServices->settings, appServices->databaseProvider.read()));
    }
    // Sheets slide in over 200 ms.
    void save(QWidget* widget, const QString& name) { m_look.save(widget, name, 260); }
    Localization& localization() { return appServices->localizationProvider.read(); }
};

TEST_F(ScreenshotsTest, DISABLED_EveryScreenOfTheFrame)
{
    // Created once, ahead of the looks: inside the lambda, createTag would run four times over the
    // same store.
    test::await(appServices->repositoryProvider.read().createTag(QStringLiteral("errands")));
    m_look.eachLook([&] {
        {
            AppShell shell(*appServices);
            shell.show();
            // The two sides of the rail's threshold: 760 still has the bottom bar, 761 is the
            // first width with the rail.
            for (const int width : {760, 761}) {
                shell.resize(width, 640);
                save(&shell, QStringLiteral("frame_%1").arg(width));
            }
            shell.resize(1100, 640);
            shell.select(tabs::lists);
            test::drainEvents();
            // The two-pane rule goes by the width of the tab, not of the frame, so the frame is
            // sized by the difference. If the tab is 1028 wide in a frame of 1100, a tab of 899
            // needs a frame of 1100 + 899 - 1028 = 971.
            const int tab = shell.masterDetailTab(tabs::lists)->width();
            for (const int width : {899, 900}) {
                shell.resize(1100 + width - tab, 640);
                save(&shell, QStringLiteral("lists_%1").arg(width));
            }
            shell.openDrawer();
            save(&shell, QStringLiteral("drawer"));
            shell.drawer()->closeDrawer();

            // A child of the shell, but on the stack: declared after the shell, it is destroyed
            // first and so leaves its parent before the shell deletes its children.
            AppMenuButton button(*appServices, &shell);
            QMenu* menu = button.buildMenu();
            // popup returns at once, where exec would block until the menu closed and leave no
            // moment to save it.
            menu->popup(shell.mapToGlobal(QPoint(300, 40)));
            save(menu, QStringLiteral("app_menu"));
            menu->close();
            HelpDialog* help = showHelpDialog(&shell, localization());
            save(help, QStringLiteral("help"));
            help->close();

            showIntroDialog(&shell, localization());
            auto* intro = shell.findChild<IntroDialog*>();
            save(intro, QStringLiteral("intro_1"));
            // The button is found by its localized text, which follows the language of the look.
            // Two clicks lead from the first page to the third, hence intro_3.
            for (QPushButton* b : intro->findChildren<QPushButton*>()) {
                if (b->text() == localization().l10n().introNext()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    QTest::mouseClick(b, Qt::LeftButton);
                    break;
                }
            }
            save(intro, QStringLiteral("intro_3"));
            intro->reject();

            showReleaseNotesSheet(&shell, localization(), QStringLiteral("1.4.0"),
                                  QStringLiteral("Faster sync.\nA calmer drawer.\nFixes for sticky notes."));
            save(&shell, QStringLiteral("release_notes"));
            BottomSheet::openOver(&shell)->closeSheet();
            test::drainEvents();
        }
        for (const int width : {600, 1000}) {
            // The page gets plain values and callbacks in place of the container; the callback for
            // a new choice stores nothing.
            AppearancePage page(
                domain::ThemeMode::system, QStringLiteral("indigo"), [] { return Brightness::light; },
                [](domain::ThemeMode, const QString&) { return QFuture<void>(); }, localization());
            page.resize(width, 700);
            page.show();
            save(&page, QStringLiteral("appearance_%1").arg(width));
        }
        {
            SettingsScreen narrow(settingsScreenServices(*appServices, {}), localization());
            narrow.resize(600, 700);
            narrow.show();
            test::drainEvents();
            // The content of the scroll area is grabbed, not the window, so the whole list is in
            // the picture and not just the part that fits a height of 700.
            save(narrow.body()->narrowList()->widget(), QStringLiteral("settings_narrow"));
            SettingsScreen wide(settingsScreenServices(*appServices, {}), localization());
            wide.resize(1000, 700);
            wide.show();
            for (int section = 0; section < wide.body()->sectionCount(); ++section) {
                wide.body()->selectSection(section);
                // Two digits keep the files in the order of the sections: section 3 is saved as
                // settings_wide_03.
                save(&wide, QStringLiteral("settings_wide_%1").arg(section, 2, 10, QLatin1Char('0')));
            }
        }
        QWidget window;
        window.resize(800, 640);
        window.show();
        ApiKeysDialog* keys =
            showApiKeysDialog(&window, appServices->apiClientProvider.read(), localization());
        save(keys, QStringLiteral("api_keys"));
        keys->close();
        VoicePickerController::Services voices;
        voices.api = &appServices->apiClientProvider.read();
        voices.settings = appServices->settingsRef();
        showVoicePicker(&window, voices, domain::SpeechEngine::elevenlabs, localization());
        save(&window, QStringLiteral("voice_picker"));
        BottomSheet::openOver(&window)->closeSheet();
        ManageTagsDialog* tags =
            showManageTagsDialog(&window, ManageTagsController::servicesOf(*appServices), localization());
        save(tags, QStringLiteral("tags"));
        tags->close();
        // Events left by the closed dialogs run while their parent window still exists; it goes at
        // the end of this lambda.
        test::drainEvents();
    });
}

} // namespace
} // namespace tavrik::ui

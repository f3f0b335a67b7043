// Renders the floating bubble and its panel to /tmp/shots for a look by eye; not part of the test run:
//   tests/tavrik_ui_tests --gtest_also_run_disabled_tests --gtest_filter='*OverlayScreenshots*'
#include "../features/shell/screenshot_look.h"
#include "../windows/sticky_overrides.h"
#include "fake_floating_window.h"
#include "still_brightness.h"

#include "overlay/bubble.h"
#include "overlay/overlay_app.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_root.h"
#include "overlay/overlay_task_row.h"

#include <gtest/gtest.h>

namespace tavrik::overlay {
namespace {

// The shell fixture base supplies appServices and storeSignIn(), and the fixture itself is handed
// to stickyOverrides for each overlay's own Providers.
class OverlayScreenshotsTest : public ::testing::Test, public test::ShellFixture {
protected:
    OverlayScreenshotsTest()
        : ShellFixture({.virtualClock = true})
    {
    }
};

TEST_F(OverlayScreenshotsTest, DISABLED_TheBubbleAndItsPanel)
{
    test::ScreenshotLook look(*appServices);
    repo::Repository& repository = appServices->repositoryProvider.read();
    // Leaves exactly four tasks in the given list, one of them toggled; the wait for four panel
    // rows below depends on that number. One title is long and one is Arabic, so both show up in
    // each picture of the panel.
    const auto fill = [&](const db::TaskList& main) {
        for (const char* title : {"Call the bank about the card that was blocked on Saturday morning",
                                  "Buy stamps", "مراجعة الفواتير قبل نهاية الشهر"})
            test::await(repository.createTask(main.id, QString::fromUtf8(title)));
        test::await(repository.toggleTask(
            test::await(repository.createTask(main.id, QStringLiteral("Book the dentist")))));
    };
    db::TaskList local = test::await(repository.createList(QStringLiteral("Today")));
    local.isMain = true;
    test::await(repository.updateList(local));
    fill(local);

    // Signed out has to come first: signing in changes the shared appServices and nothing in the
    // loop undoes it.
    for (const bool signedIn : {false, true}) {
        if (signedIn) {
            // Signed in, the main list is the account's own from the server.
            storeSignIn();
            test::await(appServices->apiClientProvider.read().loadTokens());
            // The first sync must finish before mainList() is read, because the result is
            // dereferenced at once and has to be the account's list. The second runs once the new
            // tasks are in it.
            test::await(appServices->syncServiceProvider.read().sync());
            fill(*test::await(repository.mainList()));
            test::await(appServices->syncServiceProvider.read().sync());
        }
        // Two languages by two themes give four passes per sign-in state: eight panel saves in
        // all, but only four of the bubble, which is saved when signed in.
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
            for (const bool dark : {false, true}) {
                look.apply(language, dark);
                test::FakeFloatingWindow window;
                test::StillBrightness brightness(dark ? ui::Brightness::dark : ui::Brightness::light);
                // Language and theme go into the store before the overlay is built, since it makes
                // its own Providers and learns the language from settings, as the wait after
                // show() confirms.
                test::await(
                    appServices->databaseProvider.read().setValue(QStringLiteral("locale"), language));
                test::await(appServices->databaseProvider.read().setValue(
                    QStringLiteral("theme_mode"), dark ? QStringLiteral("dark") : QStringLiteral("light")));
                OverlayApp app([this] { return std::make_unique<Providers>(test::stickyOverrides(*this)); },
                               window, brightness);
                app.setFixedSize(window.shape().size);
                app.show();
                test::waitUntil([&] { return app.appServices().settings.locale() == language; });
                if (signedIn)
                    look.save(&app, QStringLiteral("overlay_bubble"));
                app.root().expand();
                // Expanding changes what the window's shape reports, so the size taken for the
                // bubble is fetched again for the panel.
                app.setFixedSize(window.shape().size);
                // The panel pointer is tested first because it can still be null here; waiting for
                // all four rows keeps a half-filled panel out of the picture.
                test::waitUntil([&] { return app.root().panel() && app.root().panel()->rows().size() == 4; });
                look.save(&app, signedIn ? QStringLiteral("overlay_panel")
                                         : QStringLiteral("overlay_panel_signed_out"));
            }
        }
    }
}

} // namespace
} // namespace tavrik::overlay

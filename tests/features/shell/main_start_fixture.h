#pragma once

#include "../../windows/desktop_fakes.h"
#include "shell_fixture.h"
#include "still_brightness.h"

#include "features/shell/app_start.h"
#include "features/shell/tavrik_app.h"
#include "windows/desktop_integration.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavrik::ui {

// The real container on a virtual clock, with the desktop's tray, hotkey and start at login faked, and
// the main window started the way main starts it.
class MainStartFixture : public ::testing::Test, public test::ShellFixture {
protected:
    MainStartFixture()
        : ShellFixture({.virtualClock = true})
    {
    }
    explicit MainStartFixture(test::ShellOptions options)
        : ShellFixture([&] {
            options.virtualClock = true;
            return options;
        }())
    {
    }
    ~MainStartFixture() override { root.reset(); }

    // As main starts it: with the desktop's services, and shown.
    void startAsMain()
    {
        desktop = windows::DesktopPlatform{
            .tray = &tray,
            .hotkeys = &hotkeys,
            .launchAtStartup = &launchAtStartup,
            .installMessageHandler =
                [this](auto handler) { return appServices->setWindowMessageHandler(std::move(handler)); },
            .startFloatingBubble = [this] { return startBubbleProgram && startBubbleProgram(); },
        };
        test::await(startMainWindow(startStepsOf(*appServices,
                                                 [this](bool autostart) {
                                                     root = std::make_unique<TavrikApp>(
                                                         *appServices, autostart, brightness, &desktop);
                                                     root->show();
                                                 }),
                                    {QStringLiteral("tavrik")}));
    }

    test::StillBrightness brightness;
    test::FakeTray tray;
    test::FakeHotkeys hotkeys;
    test::FakeLaunchAtStartup launchAtStartup;
    // Stands in for starting the floating bubble's program; none can be started when empty.
    std::function<bool()> startBubbleProgram;
    windows::DesktopPlatform desktop;
    std::unique_ptr<TavrikApp> root;
};

} // namespace tavrik::ui

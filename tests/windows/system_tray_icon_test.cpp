/*
 * Checks what the tray icon does on a desktop without a tray, that its image is found among the
 * program's Qt resources, and how a check box item keeps its tick. Clicks are made by triggering
 * the menu's actions, so the tick test runs with or without a tray.
 */
#include "windows/system_tray_icon.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tavrik::windows {
namespace {

TEST(SystemTrayIcon, WithoutATrayShowingTheIconFailsAndTheRestWaits)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a tray";
    SystemTrayIcon tray;
    EXPECT_NO_THROW(tray.setToolTip(QStringLiteral("Tavrik")));
    EXPECT_NO_THROW(tray.setContextMenu({{.key = QStringLiteral("quit"), .label = QStringLiteral("Quit")}}));
    try {
        tray.setIcon(QStringLiteral(":/assets/tray.svg"));
        FAIL() << "no tray, yet the icon was shown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "no system tray available");
    }
    EXPECT_NO_THROW(tray.destroy());
}

TEST(SystemTrayIcon, TheTrayImageIsBuiltIn)
{
    const QIcon icon(QStringLiteral(":/assets/tray.svg"));
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(32, 32).isNull());
}

TEST(SystemTrayIcon, ACheckBoxItemShowsOnlyTheTickTheMenuWasBuiltWith)
{
    SystemTrayIcon tray;
    bool enabled = false;
    const auto build = [&] {
        tray.setContextMenu({{.kind = TrayMenuItem::Kind::checkBox,
                              .key = QStringLiteral("startup"),
                              .label = QStringLiteral("Launch at startup"),
                              .checked = enabled}});
    };
    bool changeWorks = false;
    tray.setListener({.onItemClicked = [&](const QString&) {
        if (!changeWorks)
            return;
        enabled = !enabled;
        build();
    }});
    build();
    // Looks the action up anew at each use, because build() inside the listener may replace the
    // menu's actions and leave an earlier pointer dangling.
    const auto startupAction = [&] { return tray.contextMenu()->actions().constFirst(); };

    // Triggering a checkable QAction flips its tick by itself. The listener returns without
    // rebuilding here, so the tick has to be back at the false it was built with.
    startupAction()->trigger();
    EXPECT_FALSE(startupAction()->isChecked()) << "the change failed: no tick";

    changeWorks = true;
    startupAction()->trigger();
    EXPECT_TRUE(startupAction()->isChecked());
}

} // namespace
} // namespace tavrik::windows

/*
 * Runs the desktop integration against a real widget, a temporary store and the fake platform
 * services. The fixture builds the platform and options, init is awaited, and tests then act
 * through the fakes, the window or the window bus. Callbacks append to one shared event list, so
 * their order can be checked as well as their presence. Setting the stored language, the sign-in
 * flag or a fake's failure flags before init decides what start-up finds.
 */
#include "desktop_fakes.h"

#include "async.h"
#include "core/window_bus.h"
#include "debug_log.h"
#include "temp_store.h"
#include "windows/desktop_integration.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

namespace tavrik::windows {
namespace {

using test::DebugLog;

class DesktopIntegrationTest : public ::testing::Test {
protected:
    // The integration goes first, while the fakes and window it points to still exist and while it
    // can still take back its own message handler. What is left on the bus is then removed,
    // because the bus is shared by the whole process and the handler must not outlive the test.
    ~DesktopIntegrationTest() override
    {
        desktop.reset();
        if (busId != 0)
            ui::WindowBus::instance().unregisterWindow(busId);
    }

    // Hands out pointers to the fixture's own fakes, so the fixture must outlive the integration.
    // A test that needs a service missing changes the returned value before use.
    DesktopPlatform platform()
    {
        return {
            .tray = &tray,
            .hotkeys = &hotkeys,
            .launchAtStartup = &launchAtStartup,
            .stickies = &stickies,
            .installMessageHandler =
                [this](std::function<void(const QString&, const QVariant&)> handler) {
                    // A new handler replaces the old one, so at most one registration is held
                    // here. An empty handler just removes it and leaves the id at 0, which means
                    // not registered.
                    if (busId != 0)
                        ui::WindowBus::instance().unregisterWindow(busId);
                    busId = handler ? ui::WindowBus::instance().registerWindow(std::move(handler)) : 0;
                    return busId;
                },
            .trayIconPath = QStringLiteral(":/assets/tray.svg"),
            .appName = QStringLiteral("Tavrik"),
            .executablePath = QStringLiteral("/opt/tavrik/tavrik"),
            .systemLanguages = [this] { return systemLanguages; },
            .quitApplication = [this] { events << QStringLiteral("quit"); },
        };
    }

    // The new object is fully built before the assignment destroys an earlier one, so for a moment
    // both refer to the same window and fakes. Its init has not run yet at that point.
    DesktopIntegration& make(bool autostart = false)
    {
        desktop = std::make_unique<DesktopIntegration>(
            window,
            DesktopIntegration::Options{
                .onFocus = [this] { events << QStringLiteral("focus"); },
                .autostart = autostart,
                .isLoggedIn = [this] { return loggedIn; },
                .database = &store.db(),
                .quickAdd =
                    [this] {
                        // Records whether the window was visible at the moment of the call, which
                        // shows that showing came before capturing.
                        events << (window.isVisible() ? QStringLiteral("quickAdd shown")
                                                      : QStringLiteral("quickAdd hidden"));
                        return QtFuture::makeReadyFuture();
                    },
                .onShow = [this] { events << QStringLiteral("shown"); },
                .navigate = [this](const QString& route) { events << QStringLiteral("navigate ") + route; },
                .syncNow = [this] { events << QStringLiteral("syncNow"); },
            },
            platform());
        return *desktop;
    }

    // Returns once init has finished, so tests can check its results directly.
    DesktopIntegration& started(bool autostart = false)
    {
        test::await(make(autostart).init());
        return *desktop;
    }

    // Writes the setting and waits for it. The tray does not follow until refreshTray is called or
    // a new integration starts.
    void storeLocale(const QString& code) { test::await(store->setValue(QStringLiteral("locale"), code)); }

    test::TempStore store;
    QWidget window;
    test::FakeTray tray;
    test::FakeHotkeys hotkeys;
    test::FakeLaunchAtStartup launchAtStartup;
    test::FakeStickies stickies;
    QStringList systemLanguages{QStringLiteral("en-US")};
    bool loggedIn = false;
    int busId = 0;
    QStringList events;
    // Declared last, so it would be destroyed before the members it points to even without the
    // explicit reset.
    std::unique_ptr<DesktopIntegration> desktop;
};

TEST_F(DesktopIntegrationTest, InitSetsUpTitleHotkeyMessagesStartupAndTray)
{
    // Set before init, to show that the tick is read from the platform and does not just start as
    // off.
    launchAtStartup.enabled = true;
    auto& d = started();
    EXPECT_EQ(window.windowTitle(), u"Tavrik");
    EXPECT_TRUE(d.closePrevented());

    // Old registrations are dropped before the new one is made. The other order would remove the
    // new hotkey too, since the fake clears its callback in unregisterAll.
    EXPECT_EQ(hotkeys.calls, (QStringList{QStringLiteral("unregisterAll"), QStringLiteral("register")}));
    EXPECT_EQ(hotkeys.hotkey.key, QChar(u'N'));
    EXPECT_TRUE(hotkeys.hotkey.control && hotkeys.hotkey.alt);
    EXPECT_EQ(hotkeys.id.size(), 36);

    // The id given back by the message handler's registration is the one the integration keeps as
    // its own.
    EXPECT_EQ(d.ownWindowId(), busId);
    EXPECT_NE(busId, 0);

    EXPECT_EQ(launchAtStartup.appName, u"Tavrik");
    EXPECT_EQ(launchAtStartup.executablePath, u"/opt/tavrik/tavrik");
    EXPECT_EQ(launchAtStartup.arguments, QStringList{QStringLiteral("--autostart")});
    EXPECT_TRUE(d.startupEnabled());

    EXPECT_EQ(tray.icon, u":/assets/tray.svg");
    EXPECT_EQ(tray.toolTip, u"Tavrik");
    // The empty keys are the separators at positions 3 and 5, which the checks on menu below rely
    // on.
    EXPECT_EQ(tray.keys(),
              (QStringList{QStringLiteral("show"), QStringLiteral("add"), QStringLiteral("main"), QString(),
                           QStringLiteral("startup"), QString(), QStringLiteral("quit")}));
    EXPECT_EQ(tray.labels(),
              (QStringList{QStringLiteral("Open Tavrik"), QStringLiteral("New task for today…"),
                           QStringLiteral("Today as sticky note"), QStringLiteral("Launch at startup"),
                           QStringLiteral("Quit")}));
    using Kind = TrayMenuItem::Kind;
    EXPECT_EQ(tray.menu[3].kind, Kind::separator);
    EXPECT_FALSE(tray.menu[3].enabled);
    EXPECT_EQ(tray.menu[4].kind, Kind::checkBox);
    EXPECT_TRUE(tray.menu[4].enabled);
    EXPECT_TRUE(tray.startupTicked());
    EXPECT_EQ(tray.menu[5].kind, Kind::separator);
}

TEST_F(DesktopIntegrationTest, EachSetUpBlockFailsOnItsOwnWithOneLine)
{
    // Every block is made to fail in the same run: a failure that stopped init would lose the log
    // lines of the blocks after it, and the sticky notes would not be restored.
    hotkeys.failure = "not available on Wayland";
    launchAtStartup.failSetup = true;
    tray.available = false;
    auto platformWithoutMessages = platform();
    platformWithoutMessages.installMessageHandler = {};
    loggedIn = true;
    // Created before the integration, so that lines written while it starts are caught.
    DebugLog log;
    desktop = std::make_unique<DesktopIntegration>(
        window,
        DesktopIntegration::Options{.isLoggedIn = [this] { return loggedIn; }, .database = &store.db()},
        platformWithoutMessages);
    test::await(desktop->init());

    EXPECT_EQ(log.linesStartingWith(QStringLiteral("global hotkey: ")),
              QStringList{QStringLiteral("global hotkey: not available on Wayland")});
    // Just the number of lines is checked here, since no fake supplies the wording of this
    // failure.
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("multi-window handler: ")).size(), 1);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("launch_at_startup: ")),
              QStringList{QStringLiteral("launch_at_startup: registry unavailable")});
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("tray: ")),
              QStringList{QStringLiteral("tray: no system tray available")});
    EXPECT_FALSE(desktop->startupEnabled());
    EXPECT_EQ(stickies.calls, QStringList{QStringLiteral("restore")}) << "later steps still run";
    // Without a tray icon a hidden window could not be brought back from there, so closing must
    // really close and end the application.
    EXPECT_FALSE(desktop->closePrevented()) << "no tray to hide into";
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(DesktopIntegrationTest, StartReopensStickiesAndAutostartHidesTheWindowOnlyWhenSignedIn)
{
    struct Case {
        bool loggedIn;
        bool autostart;
        QStringList stickyCalls;
        bool windowVisible;
    };
    // All four combinations of the two flags. Signing in is what restores the notes; autostart
    // adds the main note and hides the window, but just for a signed-in user, because otherwise
    // nothing would be left on screen.
    const std::vector<Case> cases{
        {false, false, {}, true},
        {false, true, {}, true},
        {true, false, {QStringLiteral("restore")}, true},
        {true, true, {QStringLiteral("restore"), QStringLiteral("open main")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "signed in " << c.loggedIn << ", autostart " << c.autostart);
        // The fake and the window live through all rounds, so the calls are emptied and the window
        // shown again before each start.
        stickies.calls.clear();
        window.show();
        loggedIn = c.loggedIn;
        started(c.autostart);
        EXPECT_EQ(stickies.calls, c.stickyCalls);
        EXPECT_EQ(window.isVisible(), c.windowVisible);
    }
}

TEST_F(DesktopIntegrationTest, HotkeyShowsTheHiddenWindowBeforeTheQuickCapture)
{
    started();
    ASSERT_FALSE(window.isVisible());
    hotkeys.press();
    EXPECT_TRUE(window.isVisible());
    // The order matters: a capture opened over a hidden window would be recorded as "quickAdd
    // hidden".
    EXPECT_EQ(events, (QStringList{QStringLiteral("shown"), QStringLiteral("quickAdd shown")}));
}

TEST_F(DesktopIntegrationTest, TrayPressesAndItems)
{
    started();
    tray.listener.onLeftPress();
    EXPECT_TRUE(window.isVisible());
    tray.listener.onRightPress();
    EXPECT_EQ(tray.popUps, 1);

    // The left press has shown the window, so it is hidden again to prove that the add item shows
    // it by itself.
    window.hide();
    events.clear();
    tray.click(QStringLiteral("add"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("shown"), QStringLiteral("quickAdd shown")}));

    tray.click(QStringLiteral("main"));
    EXPECT_EQ(stickies.calls.last(), u"open main");

    events.clear();
    tray.click(QStringLiteral("show"));
    EXPECT_EQ(events, QStringList{QStringLiteral("shown")});
}

TEST_F(DesktopIntegrationTest, StartupItemTogglesTheRegistrationAndItsTick)
{
    auto& d = started();
    // The fake starts disabled, so the first click must turn the registration on and the second
    // one off.
    ASSERT_FALSE(tray.startupTicked());
    tray.click(QStringLiteral("startup"));
    EXPECT_TRUE(launchAtStartup.enabled);
    EXPECT_TRUE(tray.startupTicked());
    // Asks through the integration as well, so the platform's state, the tick and the public
    // answer are all compared.
    EXPECT_TRUE(test::await(d.isLaunchAtStartup()));

    tray.click(QStringLiteral("startup"));
    EXPECT_FALSE(launchAtStartup.enabled);
    EXPECT_FALSE(tray.startupTicked());
}

TEST_F(DesktopIntegrationTest, AFailedStartupChangeKeepsTheOldTickAndWritesOneLine)
{
    launchAtStartup.enabled = true;
    auto& d = started();
    // Switched on after start-up, so that set-up and the first reading of the state succeed and
    // just the click fails.
    launchAtStartup.failChanges = true;
    DebugLog log;
    tray.click(QStringLiteral("startup"));
    // The fake refuses before changing anything, so a tick that had moved would no longer match
    // the real registration.
    EXPECT_TRUE(tray.startupTicked());
    EXPECT_TRUE(d.startupEnabled());
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("launch_at_startup: ")),
              QStringList{QStringLiteral("launch_at_startup: access denied")});
}

TEST_F(DesktopIntegrationTest, ClosingHidesToTheTrayUntilQuit)
{
    started();
    window.show();
    // close returns false because the close event is refused; the window is hidden instead and the
    // tray stays.
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(tray.destroyed);

    window.show();
    tray.click(QStringLiteral("quit"));
    EXPECT_TRUE(tray.destroyed);
    // The fake keeps its listener when destroyed, so an empty one shows that the integration let
    // go of it itself.
    EXPECT_FALSE(tray.listener.onItemClicked);
    // Closing has to be allowed again by now, or the window would refuse to close and hold up the
    // quit.
    EXPECT_FALSE(desktop->closePrevented());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(events.last(), u"quit");
}

TEST_F(DesktopIntegrationTest, FocusRunsOnFocus)
{
    started();
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers at once, so no window system has to give the window real focus.
    QCoreApplication::sendEvent(&window, &activate);
    EXPECT_EQ(events, QStringList{QStringLiteral("focus")});
}

TEST_F(DesktopIntegrationTest, ShowMainShowsAndOpensOnlyANonEmptyTextRoute)
{
    started();
    // Messages need a sender other than the integration's own window; this one ignores whatever it
    // receives.
    const int sender = ui::WindowBus::instance().registerWindow([](const QString&, const QVariant&) {});
    struct Case {
        QVariant argument;
        QStringList expected;
    };
    // The number 42 would convert to the text "42", so this case shows that the argument must
    // really be text and not just convertible to it. A missing or empty route still shows the
    // window but does not navigate.
    const std::vector<Case> cases{
        {QVariant(), {QStringLiteral("shown")}},
        {QVariant(QString()), {QStringLiteral("shown")}},
        {QVariant(42), {QStringLiteral("shown")}},
        {QVariant(QStringLiteral("/project/p1")),
         {QStringLiteral("shown"), QStringLiteral("navigate /project/p1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toString().toStdString());
        // Hidden before each round, so that a visible window afterwards is the work of this
        // message.
        window.hide();
        events.clear();
        ui::WindowBus::instance().broadcast(sender, QStringLiteral("show_main"), c.argument);
        test::drainEvents();
        // Showing the window may also activate it, depending on the platform, so that event is
        // dropped before comparing.
        events.removeAll(QStringLiteral("focus"));
        EXPECT_EQ(events, c.expected);
        EXPECT_TRUE(window.isVisible());
    }
    window.hide();
    events.clear();
    // Another message on the same bus must neither show the window nor run any callback.
    ui::WindowBus::instance().broadcast(sender, QStringLiteral("session_lost"));
    test::drainEvents();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(window.isVisible());
    // The bus lives on after the test, so the extra sender has to be removed by hand.
    ui::WindowBus::instance().unregisterWindow(sender);
}

TEST_F(DesktopIntegrationTest, TrayFollowsTheStoredLanguage)
{
    auto& d = started();
    storeLocale(QStringLiteral("ar"));
    test::await(d.refreshTray());
    // The labels change with the language, while the tooltip and window title keep the name
    // Tavrik.
    EXPECT_EQ(tray.labels(), (QStringList{QStringLiteral("فتح Tavrik"), QStringLiteral("مهمة جديدة لليوم…"),
                                          QStringLiteral("اليوم كملاحظة لاصقة"),
                                          QStringLiteral("التشغيل مع بدء النظام"), QStringLiteral("إنهاء")}));
    EXPECT_EQ(tray.toolTip, u"Tavrik");
    EXPECT_EQ(window.windowTitle(), u"Tavrik");

    DebugLog log;
    // French is not among the languages the tray can use: one line is logged and the Arabic labels
    // from the last refresh stay.
    storeLocale(QStringLiteral("fr"));
    test::await(d.refreshTray());
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("tray locale: ")).size(), 1);
    EXPECT_EQ(tray.labels().first(), u"فتح Tavrik") << "an unusable language keeps the previous one";
}

TEST_F(DesktopIntegrationTest, NoStoredLanguageFollowsTheSystemOrEnglish)
{
    // Storing a null string means that no language was chosen, so the system's list decides.
    storeLocale(QString());
    systemLanguages = {QStringLiteral("fr-FR")};
    started();
    // French cannot be used here either, but at the first start there are no earlier labels to
    // keep, so English is the fallback.
    EXPECT_EQ(tray.labels().first(), u"Open Tavrik");

    // Just the language part counts: ar-EG selects the Arabic labels.
    systemLanguages = {QStringLiteral("ar-EG")};
    test::await(desktop->refreshTray());
    EXPECT_EQ(tray.labels().first(), u"فتح Tavrik");
}

TEST_F(DesktopIntegrationTest, WithoutStickyWindowsTheirCallsDoNothingAndAutostartKeepsTheWindow)
{
    auto withoutStickies = platform();
    // A null pointer means that the platform has no sticky windows. Signed in with autostart is
    // the one combination that would otherwise hide the window, so it is the one tested.
    withoutStickies.stickies = nullptr;
    loggedIn = true;
    desktop = std::make_unique<DesktopIntegration>(
        window,
        DesktopIntegration::Options{
            .autostart = true, .isLoggedIn = [this] { return loggedIn; }, .database = &store.db()},
        withoutStickies);
    window.show();
    test::await(desktop->init());
    EXPECT_TRUE(window.isVisible()) << "no sticky note to show instead, so the window stays";
    // Neither the menu item nor the direct call may touch the null pointer, and the returned
    // future must still finish, or the wait would never end.
    tray.click(QStringLiteral("main"));
    test::await(desktop->openSticky(QStringLiteral("main")));
}

} // namespace
} // namespace tavrik::windows

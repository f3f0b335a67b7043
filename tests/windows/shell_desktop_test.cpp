/*
 * Drives the main window's root view through quick add, sign-in, syncs asked for by other windows,
 * and the desktop integration. start() builds the view through the application's own start steps;
 * a test then acts through its widgets or the window bus, and reads the outcome from the store,
 * the server's request count or a second window on the bus. Store and network work ends
 * asynchronously, so tests await futures or poll with waitUntil, while the delays under test pass
 * when a test advances the timers.
 */
#include "../features/shell/shell_fixture.h"
#include "desktop_fakes.h"
#include "still_brightness.h"

#include "core/routing/router.h"
#include "core/window_bus.h"
#include "features/auth/login_screen.h"
#include "features/shell/app_start.h"
#include "features/shell/quick_add_prompt.h"
#include "features/shell/tavrik_app.h"
#include "windows/desktop_integration.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tavrik::ui {
namespace {

class ShellDesktopTest : public ::testing::Test, public test::ShellFixture {
protected:
    ~ShellDesktopTest() override
    {
        // The view was built over appServices and brightness, so it goes while both still stand.
        // The bus outlives each test, and a handler left on it would write into the message list
        // of a fixture already destroyed.
        root.reset();
        if (otherWindow != 0)
            WindowBus::instance().unregisterWindow(otherWindow);
    }

    // Waits for the start steps to end, so root is set on return. Tests without desktop
    // integration leave platform null; any other pointer is handed on as it is, and what it points
    // to has to outlive the view.
    void start(const windows::DesktopPlatform* platform = nullptr)
    {
        test::await(startMainWindow(startStepsOf(*appServices,
                                                 [this, platform](bool autostart) {
                                                     root = std::make_unique<TavrikApp>(
                                                         *appServices, autostart, brightness, platform);
                                                 }),
                                    {}));
    }

    // Another window on the bus, counting the messages it receives.
    void listenAsOtherWindow()
    {
        otherWindow = WindowBus::instance().registerWindow(
            [this](const QString& message, const QVariant&) { otherWindowMessages << message; });
    }

    // Writes straight to the repository, which sends no window message;
    // QuickAddWithoutTextOrMainListAddsNothing relies on that, as it calls this with the other
    // window already listening. The list becomes main by a second write, and the copy returned is
    // the one with isMain set.
    db::TaskList makeMainList()
    {
        auto& repository = appServices->repositoryProvider.read();
        const db::TaskList list = test::await(repository.createList(QStringLiteral("Today")));
        db::TaskList main = list;
        main.isMain = true;
        test::await(repository.updateList(main));
        return main;
    }

    // The prompt is looked up as soon as quickAdd returns, and is null if none was made. The
    // capture that made it stays unfinished until the prompt is answered, so a test has to answer
    // first and await afterwards.
    QuickAddPrompt* openPrompt(QFuture<void>& capture)
    {
        capture = quickAdd(*appServices);
        return root->findChild<QuickAddPrompt*>(QStringLiteral("quickAddPrompt"));
    }

    test::StillBrightness brightness;
    std::unique_ptr<TavrikApp> root;
    int otherWindow = 0;
    QStringList otherWindowMessages;
};

TEST_F(ShellDesktopTest, QuickAddPromptSpeaksTheInterfaceLanguage)
{
    struct Case {
        QString language;
        QString title;
        QString hint;
        QString button;
        QString cancel;
    };
    const std::vector<Case> cases{
        {QStringLiteral("en"), QStringLiteral("New task for today"), QStringLiteral("Task…"),
         QStringLiteral("Add"), QStringLiteral("Cancel")},
        {QStringLiteral("ar"), QStringLiteral("مهمة جديدة لليوم"), QStringLiteral("المهمة…"),
         QStringLiteral("إضافة"), QStringLiteral("إلغاء")},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        appServices->settings.setLocale(c.language);
        QFuture<void> capture;
        QuickAddPrompt* prompt = openPrompt(capture);
        ASSERT_NE(prompt, nullptr);
        EXPECT_TRUE(prompt->isVisible());
        auto* heading = prompt->findChild<QLabel*>(QStringLiteral("quickAddHeading"));
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->text(), c.title);
        EXPECT_NE(prompt->windowTitle(), c.title) << "the title is not repeated";
        EXPECT_EQ(prompt->field()->placeholderText(), c.hint);
        EXPECT_EQ(prompt->addButton()->text(), c.button);
        EXPECT_EQ(prompt->cancelButton()->text(), c.cancel);
        EXPECT_EQ(prompt->addButton()->objectName(), u"filledButton");
        const Qt::WindowFlags flags = prompt->windowFlags();
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
        // The capture has to end before the next language: with a prompt still open, quickAdd
        // would bring that one forward and make no new one.
        test::await(capture);
        test::drainEvents();
    }
}

TEST_F(ShellDesktopTest, QuickAddWritesTodaysTaskThroughTheWritePath)
{
    start();
    const db::TaskList main = makeMainList();
    listenAsOtherWindow();
    QFuture<void> capture;
    QuickAddPrompt* prompt = openPrompt(capture);
    ASSERT_NE(prompt, nullptr);
    // The second capture has to be finished without any waiting, while the first goes on until the
    // prompt is answered.
    QFuture<void> again;
    EXPECT_EQ(openPrompt(again), prompt);
    EXPECT_TRUE(again.isFinished()) << "a second capture brings the open prompt forward";
    EXPECT_EQ(root->findChildren<QuickAddPrompt*>().size(), 1);
    prompt->field()->setText(QStringLiteral("  Call the bank "));
    prompt->addButton()->click();
    test::await(capture);
    test::drainEvents();

    const auto tasks = test::await(appServices->repositoryProvider.read().allTasks());
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].title, u"Call the bank");
    EXPECT_EQ(tasks[0].listId, main.id);
    ASSERT_TRUE(tasks[0].scheduledDate.has_value());
    EXPECT_EQ(tasks[0].scheduledDate->date(), QDate::currentDate());
    EXPECT_EQ(otherWindowMessages, QStringList{QStringLiteral("refresh")});
    EXPECT_GT(timers.activeCount(), 0) << "a sync is scheduled";

    auto* notice = root->findChild<QuickAddNotice*>();
    ASSERT_NE(notice, nullptr) << "the user sees that the task was added";
    EXPECT_EQ(notice->text(), u"Task added to today");
    EXPECT_FALSE(notice->isHidden());
    timers.advance(QuickAddNotice::duration);
    // The notice goes by a deferred deletion once its time is up. Sending those events here makes
    // it vanish now, so the search after the second task cannot find the first notice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(root->findChild<QuickAddNotice*>(), nullptr);

    appServices->settings.setLocale(QStringLiteral("ar"));
    prompt = openPrompt(capture);
    ASSERT_NE(prompt, nullptr);
    prompt->field()->setText(QStringLiteral("اتصل بالبنك"));
    QTest::keyClick(prompt->field(), Qt::Key_Return);
    test::await(capture);
    test::drainEvents();
    ASSERT_NE(root->findChild<QuickAddNotice*>(), nullptr);
    EXPECT_EQ(root->findChild<QuickAddNotice*>()->text(), u"أُضيفت المهمة إلى اليوم");
}

TEST_F(ShellDesktopTest, QuickAddWithoutTextOrMainListAddsNothing)
{
    start();
    listenAsOtherWindow();
    // Answers one prompt: a null text rejects it, any other text, even one of blanks only, is
    // typed and added. The capture is awaited before returning, so the next call gets a prompt of
    // its own.
    const auto answer = [&](const QString& text) {
        QFuture<void> capture;
        QuickAddPrompt* prompt = openPrompt(capture);
        ASSERT_NE(prompt, nullptr);
        if (text.isNull()) {
            prompt->reject();
        } else {
            prompt->field()->setText(text);
            prompt->addButton()->click();
        }
        test::await(capture);
        test::drainEvents();
    };
    // The order gives each call one reason to add nothing: a good text without a main list, then
    // with the list a rejected prompt, then a text of blanks only.
    answer(QStringLiteral("No main list yet"));
    makeMainList();
    answer(QString());
    answer(QStringLiteral("   "));
    EXPECT_TRUE(test::await(appServices->repositoryProvider.read().allTasks()).empty());
    EXPECT_TRUE(otherWindowMessages.isEmpty());
    EXPECT_EQ(root->findChild<QuickAddNotice*>(), nullptr) << "nothing added, nothing confirmed";
}

TEST_F(ShellDesktopTest, SignInScreenTellsOnlyALostSessionApart)
{
    const auto loginScreen = [this] {
        LoginScreen* shown = nullptr;
        test::waitUntil([&] {
            for (auto* screen : root->findChildren<LoginScreen*>()) {
                if (!screen->isHidden())
                    shown = screen;
            }
            return shown != nullptr;
        });
        return shown;
    };
    start();
    root->show();
    ASSERT_NE(loginScreen(), nullptr);
    EXPECT_FALSE(loginScreen()->controller().isSessionLost()) << "a start signed out says nothing";
    // start() builds the new view before it lets go of the old one, so without this reset two
    // views would stand over one container for a while.
    root.reset();

    storeSignIn();
    start();
    root->show();
    auto& service = appServices->syncServiceProvider.read();
    ASSERT_TRUE(test::waitUntil([&] { return service.state() == sync::SyncState::synced; }));
    // Both steps are needed to lose the session: the expired access token makes the sync ask for a
    // new one, and the 401 on that request ends the sign-in.
    server.expireAccessTokens();
    server.refuseRefresh(401);
    test::await(service.sync());
    ASSERT_TRUE(test::waitUntil([&] { return !appServices->loggedInProvider.value(); }));
    ASSERT_NE(loginScreen(), nullptr);
    EXPECT_TRUE(loginScreen()->controller().isSessionLost());
}

TEST_F(ShellDesktopTest, RefreshesWithinTwoSecondsGiveOneSyncAndRerunTheLiveQueries)
{
    storeSignIn();
    start();
    auto& service = appServices->syncServiceProvider.read();
    ASSERT_TRUE(test::waitUntil([&] { return service.state() == sync::SyncState::synced; }));
    auto& lists = appServices->allListsProvider;
    ASSERT_TRUE(test::waitUntil([&] { return lists.value().hasData(); }));
    QSignalSpy listsChanged(&lists, &ProviderNotifier::changed);
    listenAsOtherWindow();
    // Counted after the sync of the start has ended, so that one is not taken for a sync caused by
    // a refresh.
    const int before = server.requestCount("/sync/");

    // The messages come at 0, 900 and 1800 ms, and the loop ends at 2700 ms. A delay counted from
    // the first message would be over by then, yet no request has been made: each message starts
    // the two seconds again. The further 1100 ms make 900 + 1100 = 2000 since the last message,
    // and the one sync comes then.
    for (int i = 0; i < 3; ++i) {
        WindowBus::instance().broadcast(otherWindow, QStringLiteral("refresh"));
        test::drainEvents();
        timers.advance(std::chrono::milliseconds(900));
    }
    EXPECT_TRUE(test::waitUntil([&] { return listsChanged.count() >= 1; })) << "the live queries ran again";
    test::drainEvents();
    EXPECT_EQ(server.requestCount("/sync/"), before);
    timers.advance(std::chrono::milliseconds(1100));
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount("/sync/") == before + 1; }));
    timers.advance(std::chrono::seconds(5));
    test::drainEvents();
    EXPECT_EQ(server.requestCount("/sync/"), before + 1);
}

TEST_F(ShellDesktopTest, RootViewPublishesTheIntegrationAfterTheFirstFrameAndLanguageChangesReachTheTray)
{
    test::FakeTray tray;
    test::FakeHotkeys hotkeys;
    test::FakeLaunchAtStartup launchAtStartup;
    // The fakes and this description are locals, which go before the fixture's destructor runs.
    // That is why the test resets root itself at the end, while they still stand.
    const windows::DesktopPlatform platform{
        .tray = &tray,
        .hotkeys = &hotkeys,
        .launchAtStartup = &launchAtStartup,
        .installMessageHandler =
            [this](auto handler) { return appServices->setWindowMessageHandler(handler); },
        .appName = QStringLiteral("Tavrik"),
        .executablePath = QStringLiteral("/opt/tavrik/tavrik"),
        .systemLanguages = [] { return QStringList{QStringLiteral("en")}; },
        .quitApplication = [] {},
    };
    start(&platform);
    EXPECT_EQ(appServices->desktopProvider.value(), nullptr);
    root->show();
    ASSERT_TRUE(test::waitUntil([&] { return !tray.menu.empty(); }));
    auto* desktop = dynamic_cast<windows::DesktopIntegration*>(appServices->desktopProvider.value());
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->ownWindowId(), appServices->windowId());
    EXPECT_EQ(tray.labels().first(), u"Open Tavrik");

    test::await(domain::setLocale(appServices->settingsRef(), QStringLiteral("ar")));
    ASSERT_TRUE(test::waitUntil([&] { return tray.labels().first() == u"فتح Tavrik"; }));

    root->hide();
    listenAsOtherWindow();
    appServices->requestShowMain();
    WindowBus::instance().broadcast(otherWindow, QStringLiteral("show_main"), QStringLiteral("/settings"));
    ASSERT_TRUE(test::waitUntil([&] { return root->isVisible(); }));
    EXPECT_TRUE(otherWindowMessages.contains(QStringLiteral("show_main")));

    root.reset();
    EXPECT_EQ(appServices->desktopProvider.value(), nullptr);
}

} // namespace
} // namespace tavrik::ui

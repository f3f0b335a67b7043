/*
 * Starts a main window and follows its sign-in, syncs and writes from end to end. The StartUp
 * tests hand startMainWindow steps of their own and check their order, waiting and failure. The
 * ShellTest ones use the steps of startStepsOf over the fixture's container, so requests reach the
 * local server, while delays on the container's timers pass by timers.advance. A stored sign-in
 * has to be written before start, which reads the tokens. Work that ends in the event loop is
 * awaited with waitUntil, or given its turn by drainEvents before a count is read.
 */
#include "async.h"
#include "shell_fixture.h"
#include "still_brightness.h"

#include "core/routing/router.h"
#include "core/window_bus.h"
#include "features/auth/login_screen.h"
#include "features/shell/app_start.h"
#include "features/shell/tavrik_app.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tavrik::ui {
namespace {

TEST(StartUp, StepsRunInOrderAndAutostartIsRead)
{
    std::vector<QString> steps;
    // readFirstScreen stays empty in this test, and the start has to manage without it.
    StartSteps s;
    s.loadTokens = [&] {
        steps.push_back(QStringLiteral("tokens"));
        return test::finished();
    };
    s.loadSettings = [&] {
        steps.push_back(QStringLiteral("settings"));
        return test::finished();
    };
    s.hasRefreshToken = [] { return true; };
    // Gets the answer of hasRefreshToken, true here, so the recorded step is "in".
    s.setLoggedIn = [&](bool loggedIn) {
        steps.push_back(loggedIn ? QStringLiteral("in") : QStringLiteral("out"));
    };
    s.runRootView = [&](bool autostart) {
        steps.push_back(autostart ? QStringLiteral("root autostart") : QStringLiteral("root"));
    };
    // The flag is looked for among the arguments, after the program's name, and is handed on to
    // the root view.
    test::await(startMainWindow(s, {QStringLiteral("tavrik"), QStringLiteral("--autostart")}));
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("tokens"), QStringLiteral("settings"),
                                           QStringLiteral("in"), QStringLiteral("root autostart")}));
}

TEST(StartUp, TheSettingsAndTheFirstScreenAreReadWhileTheKeyringIsStillAnswering)
{
    // Promises held open by hand let the test decide when the keyring and the first screen answer.
    // start marks them as running, so their futures count as unfinished until finish is called.
    QPromise<void> keyring;
    keyring.start();
    bool settingsAsked = false;
    bool firstScreenRead = false;
    bool rootStarted = false;
    StartSteps s;
    s.loadTokens = [&] { return keyring.future(); };
    s.loadSettings = [&] {
        settingsAsked = true;
        return test::finished();
    };
    QPromise<void> firstScreen;
    firstScreen.start();
    s.readFirstScreen = [&] {
        // Stores whether the settings had been asked for, not simply true, so the check below
        // proves the order as well as the call.
        firstScreenRead = settingsAsked;
        return firstScreen.future();
    };
    s.hasRefreshToken = [] { return false; };
    s.setLoggedIn = [](bool) {};
    s.runRootView = [&](bool) { rootStarted = true; };
    auto started = startMainWindow(s, {});
    test::drainEvents();
    EXPECT_TRUE(settingsAsked);
    EXPECT_TRUE(firstScreenRead) << "after the settings, which choose the space";
    EXPECT_FALSE(rootStarted) << "the root view waits for the stored sign-in";
    // The root view needs both answers. After the keyring alone it still waits; finishing
    // firstScreen releases it.
    keyring.finish();
    test::drainEvents();
    EXPECT_FALSE(rootStarted) << "and for the first screen's rows to be asked for";
    firstScreen.finish();
    test::await(started);
    EXPECT_TRUE(rootStarted);
}

TEST(StartUp, FailedTokensEndTheStartBeforeTheRootView)
{
    bool rootStarted = false;
    StartSteps s;
    s.loadTokens = [] {
        QPromise<void> promise;
        promise.start();
        // The exception travels inside the future and is thrown when the future is waited for, not
        // at this line.
        promise.setException(std::make_exception_ptr(std::runtime_error("no secret service")));
        promise.finish();
        return promise.future();
    };
    s.loadSettings = test::finished;
    s.hasRefreshToken = [] { return false; };
    s.setLoggedIn = [](bool) {};
    s.runRootView = [&](bool) { rootStarted = true; };
    auto started = startMainWindow(s, {});
    // Waits for the end without taking the result, so the exception comes out inside EXPECT_THROW.
    test::waitUntil([&] { return started.isFinished(); });
    EXPECT_THROW(started.waitForFinished(), std::runtime_error);
    EXPECT_FALSE(rootStarted);
}

class ShellTest : public ::testing::Test, public test::ShellFixture {
protected:
    // Returns once the steps are through. The callback builds the root into a member, so the
    // application outlives this call.
    void start()
    {
        test::await(startMainWindow(startStepsOf(*appServices,
                                                 [this](bool autostart) {
                                                     root = std::make_unique<TavrikApp>(
                                                         *appServices, autostart, brightness);
                                                 }),
                                    {}));
    }
    // Read afresh on each call: a sign-in change replaces the router, so a reference kept across
    // one would point at the old router.
    Router& router() { return appServices->routerProvider.read(); }

    // Declared before root, which is handed this object, so root is destroyed first.
    test::StillBrightness brightness;
    std::unique_ptr<TavrikApp> root;
};

TEST_F(ShellTest, SignedOutStartShowsTheSignInPageWithoutSyncing)
{
    start();
    EXPECT_FALSE(appServices->loggedInProvider.value());
    EXPECT_EQ(router().currentPath(), u"/login");
    // Signed out, even a direct push to another page ends at the sign-in page.
    router().push(QStringLiteral("/settings"));
    EXPECT_EQ(router().currentPath(), u"/login");
    // Gives a sync started by mistake the chance to send its request before the count is checked.
    test::drainEvents();
    EXPECT_EQ(server.requestCount("/sync/"), 0);
}

TEST_F(ShellTest, StoredSignInStartsOnTheMainScreenAndSyncs)
{
    storeSignIn();
    start();
    EXPECT_TRUE(appServices->loggedInProvider.value());
    EXPECT_EQ(router().currentPath(), u"/");
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount("/sync/") > 0; }));
    ASSERT_TRUE(test::waitUntil(
        [&] { return appServices->syncServiceProvider.read().state() == sync::SyncState::synced; }));
    // The start hook goes on from the sync's end in an event of its own.
    test::drainEvents();
    // Counted after the start has settled, so a late request of the first sync can't pass for the
    // periodic one.
    const int afterStart = server.requestCount("/sync/");
    timers.advance(std::chrono::seconds(60));
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount("/sync/") > afterStart; }))
        << "the start hook restarts the periodic sync";
}

TEST_F(ShellTest, SigningInWithTheCodeEmptiesTheStoreThenLeadsToTheMainScreen)
{
    start();
    // A mark left in the store. Its absence after the sign-in shows that the store was emptied.
    test::await(
        appServices->databaseProvider.read().setValue(QStringLiteral("onboarded"), QStringLiteral("1")));
    auto* screen = qobject_cast<LoginScreen*>(router().currentPage());
    ASSERT_NE(screen, nullptr);
    // The controller belongs to the page of the current router, so it isn't used after the
    // sign-in, which replaces that router.
    LoginController& login = screen->controller();
    // The address is given with blanks around it; the check on email shows they are trimmed. The
    // code below gets the same treatment.
    login.setEmail(QStringLiteral(" ana@example.org "));
    login.send();
    ASSERT_TRUE(test::waitUntil([&] { return login.step() == LoginController::Step::sent; }));
    EXPECT_EQ(login.email(), u"ana@example.org");

    // A wrong code sets an error and leaves the user signed out, and the same controller can then
    // try again.
    login.setCode(QStringLiteral("000000"));
    login.verify();
    ASSERT_TRUE(test::waitUntil([&] { return !login.error().isEmpty(); }));
    EXPECT_FALSE(appServices->loggedInProvider.value());

    // The spy starts after the failed attempt, so the single change it counts is the one made by
    // the successful sign-in.
    QSignalSpy routerChanged(&appServices->routerProvider, &ProviderNotifier::changed);
    login.setCode(QStringLiteral(" ") + QString::fromStdString(server.lastEmailCode()) + QStringLiteral(" "));
    login.verify();
    ASSERT_TRUE(test::waitUntil([&] { return appServices->loggedInProvider.value(); }));
    EXPECT_EQ(routerChanged.count(), 1);
    EXPECT_FALSE(
        test::await(appServices->databaseProvider.read().getValue(QStringLiteral("onboarded"))).has_value());
    EXPECT_EQ(router().currentPath(), u"/");
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount("/sync/") > 0; }))
        << "sign-in runs the start hook";
}

TEST_F(ShellTest, LostSessionEmptiesTheStoreAndReturnsToSignIn)
{
    storeSignIn();
    start();
    ASSERT_TRUE(test::waitUntil(
        [&] { return appServices->syncServiceProvider.read().state() == sync::SyncState::synced; }));
    // Two pages lie on top of the main one, so a stack of one afterwards shows that they are gone
    // and not merely covered.
    router().push(QStringLiteral("/settings"));
    router().push(QStringLiteral("/review"));
    int otherWindowMessages = 0;
    // Stands for a second window on the bus. The handler refers to a local counter, so it has to
    // be unregistered before the test returns.
    const int other = WindowBus::instance().registerWindow([&](const QString& message, const QVariant&) {
        if (message == u"session_lost")
            ++otherWindowMessages;
    });
    test::await(
        appServices->databaseProvider.read().setValue(QStringLiteral("onboarded"), QStringLiteral("1")));
    // Both are needed: with the access tokens alone expired, the client could renew them by the
    // refresh token and the session would go on.
    server.expireAccessTokens();
    server.refuseRefresh(401);
    test::await(appServices->syncServiceProvider.read().sync());
    ASSERT_TRUE(test::waitUntil([&] { return !appServices->loggedInProvider.value(); }));
    EXPECT_EQ(router().currentPath(), u"/login");
    EXPECT_EQ(router().stack().size(), 1);
    EXPECT_FALSE(
        test::await(appServices->databaseProvider.read().getValue(QStringLiteral("onboarded"))).has_value());
    // Runs what is still queued, so a second session_lost message would be counted too.
    test::drainEvents();
    EXPECT_EQ(otherWindowMessages, 1);
    WindowBus::instance().unregisterWindow(other);
}

TEST_F(ShellTest, WritesScheduleOneSyncAndRefreshTheOtherWindows)
{
    storeSignIn();
    start();
    ASSERT_TRUE(test::waitUntil(
        [&] { return appServices->syncServiceProvider.read().state() == sync::SyncState::synced; }));
    int refreshes = 0;
    const int other = WindowBus::instance().registerWindow([&](const QString& message, const QVariant&) {
        if (message == u"refresh")
            ++refreshes;
    });
    // The starting sync is already done, so a higher count later must come from the write.
    const int before = server.requestCount("/sync/");
    test::await(
        appServices->write([](repo::Repository& r) { return r.createList(QStringLiteral("Errands")); }));
    test::drainEvents();
    EXPECT_EQ(refreshes, 1);
    // The write's sync is due after 2000 ms: nothing is sent at 1999, and the one millisecond more
    // sets it off.
    timers.advance(std::chrono::milliseconds(1999));
    test::drainEvents();
    EXPECT_EQ(server.requestCount("/sync/"), before);
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount("/sync/") > before; }));
    WindowBus::instance().unregisterWindow(other);
}

TEST_F(ShellTest, ScopedProvidersFollowTheActiveSpace)
{
    auto& notes = appServices->notesProvider;
    auto& tags = appServices->tagsProvider;
    test::await(appServices->repositoryProvider.read().createNote(QStringLiteral("Work note")));
    // Both providers must have their first rows before the spies are made, or that first load
    // would count as a change.
    ASSERT_TRUE(test::waitUntil([&] { return notes.value().hasData() && tags.value().hasData(); }));
    ASSERT_EQ(notes.value().data->size(), 1u);
    QSignalSpy notesChanged(&notes, &ProviderNotifier::changed);
    QSignalSpy tagsChanged(&tags, &ProviderNotifier::changed);
    // The space is changed in the settings and in the repository. The notes load again for the new
    // space and come back empty.
    appServices->settings.setActiveSpace(QStringLiteral("personal"));
    test::await(appServices->repositoryProvider.read().setActiveSpace(QStringLiteral("personal")));
    ASSERT_TRUE(test::waitUntil([&] { return !notes.value().loading && notes.value().data->empty(); }));
    EXPECT_GE(notesChanged.count(), 1);
    // The tags don't depend on the space, so their provider must stay quiet.
    EXPECT_EQ(tagsChanged.count(), 0);
}

TEST_F(ShellTest, QuickCaptureAddsTodaysTaskOnlyWithAMainList)
{
    // No main list has been put into the store, so the capture has nowhere to go: no task is
    // added, and no timer is started as it would be after a write.
    test::await(appServices->quickCapture(QStringLiteral("Call the bank")));
    const auto none = test::await(appServices->repositoryProvider.read().allTasks());
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(timers.activeCount(), 0) << "no sync scheduled without a main list";
}

TEST_F(ShellTest, RecordingsQueuedOfflineGoUpAfterASyncAndAnotherSyncFollows)
{
    storeSignIn();
    start();
    auto& service = appServices->syncServiceProvider.read();
    ASSERT_TRUE(test::waitUntil([&] { return service.state() == sync::SyncState::synced; }));
    const QString recording = dir.filePath(QStringLiteral("memo.m4a"));
    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("recorded sound");
    file.close();
    // No task with this id is created here; the recording has to go up all the same.
    test::await(appServices->pendingUploadsProvider.read().add(recording, 1200, QStringLiteral("gone-task")));

    test::await(service.sync());
    // Read after the sync has ended, so what comes on top is the follow-up run.
    const int syncsBefore = server.requestCount("/sync/");
    EXPECT_EQ(server.requestCount("/media/"), 1);
    // The local file is removed once the server has the recording.
    EXPECT_FALSE(QFile::exists(recording));
    timers.advance(sync::SyncService::followUpDelay);
    ASSERT_TRUE(test::waitUntil([&] { return server.requestCount("/sync/") > syncsBefore; }))
        << "the follow-up run";
}

TEST_F(ShellTest, ContinueWithGoogleSignsInThroughTheBrowser)
{
    // The account has to be known to the server before the browser round trip asks for it.
    server.setGoogleAccount("gil@example.org", "Gil");
    start();
    auto* screen = qobject_cast<LoginScreen*>(router().currentPage());
    ASSERT_NE(screen, nullptr);
    screen->controller().google();
    // On a timeout the message carries the controller's error, which tells at which point the
    // sign-in stopped.
    ASSERT_TRUE(test::waitUntil([&] { return appServices->loggedInProvider.value(); }))
        << screen->controller().error().toStdString();
    EXPECT_EQ(router().currentPath(), u"/");
    // One page came back from the local listener, the one that tells the user the sign-in is done.
    ASSERT_EQ(browser.listenerPages.size(), 1u);
    EXPECT_TRUE(browser.listenerPages[0].body.contains("Signed in"));
    EXPECT_TRUE(appServices->apiClientProvider.read().isSignedIn());
}
} // namespace
} // namespace tavrik::ui

/*
 * Drives the sign-in controller step by step, with a fake server, fake timers and a fixed clock,
 * and checks its state after each answer. Both ways in, the mailed link or code and Google, end in
 * the same sequence: learn the account, prepare the local store, report the sign-in. The fixture's
 * callbacks write that sequence into one list, so a test can compare both what happened and in
 * which order. A test settles a server answer and then drains the events before it looks at the
 * controller.
 */
#include "features/auth/login_controller.h"

#include "fake_login_api.h"

#include "async.h"
#include "fake_clock.h"
#include "fake_timers.h"

#include <gtest/gtest.h>

#include <QPromise>
#include <QTimeZone>

#include <deque>

namespace tavrik::ui {
namespace {

using test::ApiError;
using test::FakeLoginApi;

// Holds everything the controller points to and can build the controller anew with other starting
// values.
class LoginControllerTest : public ::testing::Test {
protected:
    LoginControllerTest() { makeController(); }

    void makeController()
    {
        LoginController::Services services;
        services.api = &api;
        // Keeps the callback and the open promise, so the test decides when the browser fails to
        // open and how the Google sign-in ends.
        services.googleSignIn = [this](const UnopenedBrowser& unopenedBrowser) {
            unopened = unopenedBrowser;
            googleAsked = std::make_shared<QPromise<std::optional<QString>>>();
            googleAsked->start();
            return googleAsked->future();
        };
        // Reads the member when it is called, so a test may change the account after the
        // controller is built.
        services.accountId = [this] { return ready(account); };
        services.keptChanges = [this] { return ready(kept); };
        services.prepareStore = [this](const QString& accountId, bool keepChanges) {
            // The flag becomes part of the text: account 7 gives "keep for 7" when the changes
            // stay and "clear for 7" when they do not.
            steps.push_back((keepChanges ? QStringLiteral("keep for ") : QStringLiteral("clear for ")) +
                            accountId);
            return QtFuture::makeReadyFuture();
        };
        services.forgetSignIn = [this] {
            steps.push_back(QStringLiteral("forget"));
            return QtFuture::makeReadyFuture();
        };
        services.signedIn = [this] { steps.push_back(QStringLiteral("signedIn")); };
        services.timers = &timers;
        services.clock = &clock;
        // The new controller is built before the assignment destroys the old one, so for a moment
        // both use the same timers.
        controller = std::make_unique<LoginController>(services);
    }

    // Builds a controller as at a program start, with or without a lost session. The account,
    // store and signed-in callbacks stay unset, so a test using this stops before a sign-in
    // completes.
    void startAgain(bool sessionLost)
    {
        LoginController::Services services;
        services.api = &api;
        services.googleSignIn = [](const UnopenedBrowser&) { return QFuture<std::optional<QString>>(); };
        services.sessionLost = sessionLost;
        services.keptChanges = [] { return ready(sync::KeptChanges{}); };
        services.timers = &timers;
        services.clock = &clock;
        controller = std::make_unique<LoginController>(services);
    }

    // Brings the controller to the point where the mail is sent. The answer's address and session
    // are what the controller holds afterwards, and polling has begun if the answer was good.
    void sendTo(const QString& email, const Json& answer)
    {
        controller->setEmail(email);
        controller->send();
        FakeLoginApi::settle(api.startAnswers, std::optional<Json>(answer));
        // The controller takes up the answer while the events are drained; before that it still
        // looks busy.
        test::drainEvents();
    }

    template <class T>
    static QFuture<T> ready(T value)
    {
        return QtFuture::makeReadyFuture(std::move(value));
    }
    // Signs in with the code; the fake server accepts it.
    void signInWithCode()
    {
        // Works from a fresh controller as well as from one that went back to the first step. No
        // older void answer may be waiting, or that one would be settled in place of this code's.
        sendTo(QStringLiteral("ana@example.org"), Json{{"email", "ana@example.org"}, {"session", "s1"}});
        controller->setCode(QStringLiteral("123456"));
        controller->verify();
        FakeLoginApi::settleVoid(api.voidAnswers);
        test::drainEvents();
    }

    QString account = QStringLiteral("7");
    // A test that changes this builds the controller again afterwards.
    sync::KeptChanges kept;
    FakeLoginApi api;
    test::FakeTimerFactory timers;
    // The zone is three hours ahead of UTC, which the send test expects to see as 180 minutes.
    test::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone(3 * 3600))};
    // Empty until the controller asks for a Google sign-in, and replaced by each further request.
    std::shared_ptr<QPromise<std::optional<QString>>> googleAsked;
    UnopenedBrowser unopened;
    // The store, forget and signed-in calls in the order they came; an empty list means the local
    // data was not touched.
    std::vector<QString> steps;
    // Declared last so that it is destroyed first, while the fake server, timers and clock it
    // points to still exist.
    std::unique_ptr<LoginController> controller;
};

TEST_F(LoginControllerTest, BlankEmailDoesNothing)
{
    controller->setEmail(QStringLiteral("   "));
    controller->send();
    // Three blanks trim to nothing, so no request goes out and the controller does not become
    // busy.
    EXPECT_TRUE(api.started.empty());
    EXPECT_FALSE(controller->isBusy());
}

TEST_F(LoginControllerTest, SendingTrimsTheAddressAndTakesTheServersForm)
{
    controller->setEmail(QStringLiteral("  Ana@Example.org "));
    controller->send();
    EXPECT_TRUE(controller->isBusy());
    // Comes before the first answer is settled, so a controller that ignored its busy state would
    // record a second address.
    controller->send();
    // Trimming takes the outer blanks but leaves the capital letters; the lower-case form checked
    // further down comes from the server's answer.
    EXPECT_EQ(api.started, std::vector<QString>{QStringLiteral("Ana@Example.org")})
        << "busy: a second send waits";
    EXPECT_EQ(api.lastOffset, 180);
    FakeLoginApi::settle(api.startAnswers,
                         std::optional<Json>(Json{{"email", "ana@example.org"}, {"session", "s1"}}));
    test::drainEvents();
    EXPECT_EQ(controller->step(), LoginController::Step::sent);
    EXPECT_EQ(controller->email(), u"ana@example.org");
    EXPECT_EQ(controller->session(), u"s1");
    EXPECT_FALSE(controller->isBusy());
    EXPECT_TRUE(controller->isPolling());
}

TEST_F(LoginControllerTest, FailedSendShowsTheErrorAndStays)
{
    controller->setEmail(QStringLiteral("ana@example.org"));
    controller->send();
    // The type has to be named, because it cannot be deduced from an empty optional.
    FakeLoginApi::settle<Json>(api.startAnswers, std::nullopt, "Enter a valid email address.");
    test::drainEvents();
    EXPECT_EQ(controller->step(), LoginController::Step::enter);
    EXPECT_EQ(controller->error(), u"Enter a valid email address.");
    EXPECT_FALSE(controller->isBusy());
}

TEST_F(LoginControllerTest, PollsEveryThreeSecondsUntilDone)
{
    sendTo(QStringLiteral("ana@example.org"), Json{{"email", "ana@example.org"}, {"session", "s1"}});
    // One millisecond short of the interval must not ask yet; the next single millisecond reaches
    // 3000 and does.
    timers.advance(std::chrono::milliseconds(2999));
    EXPECT_TRUE(api.polled.empty());
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(api.polled.size(), 1u);
    // The tick at 6000 ms passes unused, since the question from 3000 ms has no answer yet.
    timers.advance(std::chrono::milliseconds(3000));
    EXPECT_EQ(api.polled.size(), 1u) << "no second question while one is open";
    FakeLoginApi::settle(api.statusAnswers, std::optional<QString>(QStringLiteral("pending")));
    test::drainEvents();
    // The pending answer frees the way, so the tick at 9000 ms asks the second time.
    timers.advance(std::chrono::milliseconds(3000));
    ASSERT_EQ(api.polled.size(), 2u);
    FakeLoginApi::settle(api.statusAnswers, std::optional<QString>(QStringLiteral("done")));
    test::drainEvents();
    // With no kept changes the store is cleared for the account before the sign-in is reported.
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("clear for 7"), QStringLiteral("signedIn")}));
    EXPECT_FALSE(controller->isPolling());
}

TEST_F(LoginControllerTest, FailedPollIsSilentAndTheNextTickAsksAgain)
{
    sendTo(QStringLiteral("ana@example.org"), Json{{"email", "ana@example.org"}, {"session", "s1"}});
    timers.advance(std::chrono::milliseconds(3000));
    FakeLoginApi::settle<QString>(api.statusAnswers, std::nullopt, "Network error");
    test::drainEvents();
    // A poll runs without the user asking for it, so its failure leaves the error text empty and
    // polling goes on.
    EXPECT_TRUE(controller->error().isEmpty());
    timers.advance(std::chrono::milliseconds(3000));
    EXPECT_EQ(api.polled.size(), 2u);
}

TEST_F(LoginControllerTest, ExpiredLinkStopsPollingAndAsksForANewMail)
{
    sendTo(QStringLiteral("ana@example.org"), Json{{"email", "ana@example.org"}, {"session", "s1"}});
    timers.advance(std::chrono::milliseconds(3000));
    FakeLoginApi::settle(api.statusAnswers, std::optional<QString>(QStringLiteral("expired")));
    test::drainEvents();
    EXPECT_TRUE(controller->isExpired());
    EXPECT_FALSE(controller->isPolling());
    EXPECT_TRUE(controller->session().isEmpty());
    // Three more intervals pass, and the count stays at one because the timer no longer asks.
    timers.advance(std::chrono::milliseconds(9000));
    EXPECT_EQ(api.polled.size(), 1u);

    // The address is still held from the first mail, so it need not be set again; the answer
    // replaces the dropped session with a new one.
    controller->send(); // "Send again"
    FakeLoginApi::settle(api.startAnswers,
                         std::optional<Json>(Json{{"email", "ana@example.org"}, {"session", "s2"}}));
    test::drainEvents();
    EXPECT_FALSE(controller->isExpired());
    EXPECT_EQ(controller->session(), u"s2");
    EXPECT_TRUE(controller->isPolling());
}

TEST_F(LoginControllerTest, CodeIsTrimmedAndMustHaveSixCharacters)
{
    sendTo(QStringLiteral("ana@example.org"), Json{{"email", "ana@example.org"}, {"session", "s1"}});
    // Five characters are one too few, so nothing reaches the server.
    controller->setCode(QStringLiteral("12345"));
    controller->verify();
    EXPECT_TRUE(api.verified.empty());
    // Eight characters with the blanks, six once trimmed, so the length must be checked after
    // trimming.
    controller->setCode(QStringLiteral(" 123456 "));
    controller->verify();
    ASSERT_EQ(api.verified, std::vector<QString>{QStringLiteral("ana@example.org/123456")});
    FakeLoginApi::settleVoid(api.voidAnswers);
    test::drainEvents();
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("clear for 7"), QStringLiteral("signedIn")}));
}

TEST_F(LoginControllerTest, WrongCodeShowsTheServersWords)
{
    sendTo(QStringLiteral("ana@example.org"), Json{{"email", "ana@example.org"}, {"session", "s1"}});
    controller->setCode(QStringLiteral("000000"));
    controller->verify();
    FakeLoginApi::settleVoid(api.voidAnswers, "Invalid or expired code.");
    test::drainEvents();
    EXPECT_EQ(controller->error(), u"Invalid or expired code.");
    EXPECT_FALSE(controller->isBusy());
    // The code is refused before the account is asked for, so neither the store nor the tokens are
    // touched.
    EXPECT_TRUE(steps.empty());
}

TEST_F(LoginControllerTest, DifferentAddressGoesBackKeepingTheEmail)
{
    sendTo(QStringLiteral("ana@example.org"), Json{{"email", "ana@example.org"}, {"session", "s1"}});
    controller->back();
    EXPECT_EQ(controller->step(), LoginController::Step::enter);
    EXPECT_FALSE(controller->isPolling());
    // The session goes with the step, so a late click on the old mail is no longer waited for.
    EXPECT_TRUE(controller->session().isEmpty());
    EXPECT_EQ(controller->email(), u"ana@example.org");
}

TEST_F(LoginControllerTest, GoogleCancelledClearsBusyWithoutError)
{
    controller->google();
    EXPECT_TRUE(controller->isBusy());
    // An empty result means the user gave up, which differs from an exception: no error is shown
    // and no token is sent.
    googleAsked->addResult(std::nullopt);
    googleAsked->finish();
    test::drainEvents();
    EXPECT_FALSE(controller->isBusy());
    EXPECT_TRUE(controller->error().isEmpty());
    EXPECT_TRUE(api.googleTokens.empty());
}

TEST_F(LoginControllerTest, GoogleTokenSignsIn)
{
    controller->google();
    googleAsked->addResult(std::optional<QString>(QStringLiteral("id-token")));
    googleAsked->finish();
    test::drainEvents();
    ASSERT_EQ(api.googleTokens, std::vector<QString>{QStringLiteral("id-token")});
    // The server's answer to the token uses the same queue as a code check, and from here on both
    // ways run alike.
    FakeLoginApi::settleVoid(api.voidAnswers);
    test::drainEvents();
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("clear for 7"), QStringLiteral("signedIn")}));
}

TEST_F(LoginControllerTest, BrowserFailureIsShown)
{
    controller->google();
    // The failure arrives through the sign-in's own future, so it ends the attempt, unlike the
    // callback for an unopened browser.
    googleAsked->setException(std::make_exception_ptr(ApiError("Could not open the browser")));
    googleAsked->finish();
    test::drainEvents();
    EXPECT_EQ(controller->error(), u"Could not open the browser");
    EXPECT_FALSE(controller->isBusy());
}

TEST_F(LoginControllerTest, UnopenedBrowserOffersTheAddressWhileTheSignInWaits)
{
    controller->google();
    ASSERT_TRUE(unopened);
    // The test calls the handed-over callback itself, in place of the sign-in service, while the
    // promise is still open.
    unopened(QUrl(QStringLiteral("http://127.0.0.1:9/o/oauth2/v2/auth?client_id=c&state=s")));
    EXPECT_EQ(controller->unopenedAddress(), u"http://127.0.0.1:9/o/oauth2/v2/auth?client_id=c&state=s");
    EXPECT_TRUE(controller->isBusy()) << "the sign-in goes on once the user opens the address";
    EXPECT_TRUE(controller->error().isEmpty());
    googleAsked->addResult(std::optional<QString>(QStringLiteral("id-token")));
    googleAsked->finish();
    test::drainEvents();
    // The address is dropped once the sign-in has its token, so no stale one stays on offer.
    EXPECT_TRUE(controller->unopenedAddress().isEmpty());
    EXPECT_EQ(api.googleTokens, std::vector<QString>{QStringLiteral("id-token")});
}

TEST_F(LoginControllerTest, LostSessionIsToldUntilTheUserSignsInAgain)
{
    startAgain(false);
    EXPECT_FALSE(controller->isSessionLost()) << "a sign-out of the user's own says nothing";
    startAgain(true);
    EXPECT_TRUE(controller->isSessionLost());
    controller->setEmail(QStringLiteral("ana@example.org"));
    controller->send();
    // The notice goes as soon as the mail is requested; the server has not answered yet.
    EXPECT_FALSE(controller->isSessionLost());
}

TEST_F(LoginControllerTest, KeptChangesAreCountedAndGoOnlyToTheirAccount)
{
    // One row per relation between the owner of the kept changes and the account signed in to.
    struct Case {
        std::optional<QString> owner;
        QString signedInTo;
        bool asked;
    };
    // Owner 7 into account 7 keeps without asking. Owner 7 into account 8 asks, and so does an
    // unknown owner, since nothing shows that the changes belong to account 8.
    const std::vector<Case> cases{
        {QStringLiteral("7"), QStringLiteral("7"), false},
        {QStringLiteral("7"), QStringLiteral("8"), true},
        {std::nullopt, QStringLiteral("8"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signedInTo.toStdString());
        kept = {.count = 2, .owner = c.owner};
        account = c.signedInTo;
        steps.clear();
        // Replaces the controller of the previous case, which may still be waiting with its
        // question open.
        makeController();
        test::drainEvents();
        // The number is known before any sign-in, so the user can be told which account to use.
        EXPECT_EQ(controller->unsentChanges(), 2);
        signInWithCode();
        EXPECT_EQ(controller->isAskingToDiscard(), c.asked);
        if (c.asked) {
            EXPECT_TRUE(steps.empty()) << "nothing is emptied before the user answers";
            // The sign-in is only paused by the question, so the controller stays busy until it is
            // answered.
            EXPECT_TRUE(controller->isBusy());
        } else {
            EXPECT_EQ(steps,
                      (std::vector<QString>{QStringLiteral("keep for 7"), QStringLiteral("signedIn")}));
            // Once handed to their own account the changes no longer count as unsent.
            EXPECT_EQ(controller->unsentChanges(), 0);
        }
    }
}

TEST_F(LoginControllerTest, AnotherAccountDiscardsOnlyWhenTheUserSaysSo)
{
    kept = {.count = 3, .owner = QStringLiteral("7")};
    account = QStringLiteral("8");
    makeController();
    signInWithCode();
    ASSERT_TRUE(controller->isAskingToDiscard());
    // The server has already accepted the code by now, so cancelling must also undo the sign-in;
    // that is why "forget" is expected.
    controller->keepChangesAndCancel();
    test::drainEvents();
    EXPECT_EQ(steps, std::vector<QString>{QStringLiteral("forget")}) << "the other account's tokens go";
    EXPECT_FALSE(controller->isAskingToDiscard());
    EXPECT_FALSE(controller->isBusy());
    EXPECT_EQ(controller->step(), LoginController::Step::enter);
    EXPECT_EQ(controller->unsentChanges(), 3);

    steps.clear();
    // Cancelling left the changes and their owner in place, so the second sign-in to account 8
    // runs into the same question.
    signInWithCode();
    ASSERT_TRUE(controller->isAskingToDiscard());
    controller->discardAndSignIn();
    test::drainEvents();
    // Only the user's consent brings the clearing, and it comes before the sign-in is reported.
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("clear for 8"), QStringLiteral("signedIn")}));
}

TEST_F(LoginControllerTest, AnAccountThatCannotBeToldLeavesNoSignInBehind)
{
    // Built by hand because the fixture's account callback cannot fail; Google stays unset, as the
    // test signs in by code.
    LoginController::Services services;
    services.api = &api;
    services.keptChanges = [] { return ready(sync::KeptChanges{}); };
    services.accountId = [] {
        QPromise<QString> failed;
        failed.start();
        failed.setException(std::make_exception_ptr(ApiError("No connection to the server.")));
        // Finished before the future is returned, so the controller gets an answer that has
        // already failed.
        failed.finish();
        return failed.future();
    };
    // Recorded only to show that it is not called: the expected list holds "forget" alone.
    services.prepareStore = [this](const QString&, bool) {
        steps.push_back(QStringLiteral("prepare"));
        return QtFuture::makeReadyFuture();
    };
    services.forgetSignIn = [this] {
        steps.push_back(QStringLiteral("forget"));
        return QtFuture::makeReadyFuture();
    };
    services.signedIn = [this] { steps.push_back(QStringLiteral("signedIn")); };
    services.timers = &timers;
    services.clock = &clock;
    controller = std::make_unique<LoginController>(services);
    signInWithCode();
    // The code was accepted but the account is unknown, so the tokens are dropped and the store is
    // left as it was.
    EXPECT_EQ(steps, std::vector<QString>{QStringLiteral("forget")});
    EXPECT_EQ(controller->error(), u"No connection to the server.");
    EXPECT_FALSE(controller->isBusy());
}

} // namespace
} // namespace tavrik::ui

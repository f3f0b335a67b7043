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

class LoginControllerTest : public ::testing::Test {
protected:
    LoginControllerTest()
    {
        LoginController::Services services;
        services.api = &api;
        services.googleSignIn = [this](const UnopenedBrowser& unopenedBrowser) {
            unopened = unopenedBrowser;
            googleAsked = std::make_shared<QPromise<std::optional<QString>>>();
            googleAsked->start();
            return googleAsked->future();
        };
        services.clearStore = [this] {
            steps.push_back(QStringLiteral("clear"));
            QPromise<void> promise;
            promise.start();
            promise.finish();
            return promise.future();
        };
        services.signedIn = [this] { steps.push_back(QStringLiteral("signedIn")); };
        services.timers = &timers;
        services.clock = &clock;
        controller = std::make_unique<LoginController>(services);
    }

    void startAgain(bool sessionLost)
    {
        LoginController::Services services;
        services.api = &api;
        services.googleSignIn = [](const UnopenedBrowser&) { return QFuture<std::optional<QString>>(); };
        services.sessionLost = sessionLost;
        services.timers = &timers;
        services.clock = &clock;
        controller = std::make_unique<LoginController>(services);
    }

    void sendTo(const QString& email, const Json& answer)
    {
        controller->setEmail(email);
        controller->send();
        FakeLoginApi::settle(api.startAnswers, std::optional<Json>(answer));
        test::drainEvents();
    }

    FakeLoginApi api;
    test::FakeTimerFactory timers;
    test::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone(3 * 3600))};
    std::shared_ptr<QPromise<std::optional<QString>>> googleAsked;
    UnopenedBrowser unopened;
    std::vector<QString> steps;
    std::unique_ptr<LoginController> controller;
};

TEST_F(LoginControllerTest, BlankEmailDoesNothing)
{
    controller->setEmail(QStringLiteral("   "));
    controller->send();
    EXPECT_TRUE(api.started.empty());
    EXPECT_FALSE(controller->isBusy());
}

TEST_F(LoginControllerTest, SendingTrimsTheAddressAndTakesTheServersForm)
{
    controller->setEmail(QStringLiteral("  Ana@Example.org "));
    controller->send();
    EXPECT_TRUE(controller->isBusy());
    controller->send();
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
    FakeLoginApi::settle<Json>(api.startAnswers, std::nullopt, "Enter a valid email address.");
    test::drainEvents();
    EXPECT_EQ(controller->step(), LoginController::Step::enter);
    EXPECT_EQ(controller->error(), u"Enter a valid email address.");
    EXPECT_FALSE(controller->isBusy());
}

TEST_F(LoginControllerTest, PollsEveryThreeSecondsUntilDone)
{
    sendTo(QStringLiteral("ana@example.org"), Json{{"email", "ana@example.org"}, {"session", "s1"}});
    timers.advance(std::chrono::milliseconds(2999));
    EXPECT_TRUE(api.polled.empty());
    timers.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(api.polled.size(), 1u);
    timers.advance(std::chrono::milliseconds(3000));
    EXPECT_EQ(api.polled.size(), 1u) << "no second question while one is open";
    FakeLoginApi::settle(api.statusAnswers, std::optional<QString>(QStringLiteral("pending")));
    test::drainEvents();
    timers.advance(std::chrono::milliseconds(3000));
    ASSERT_EQ(api.polled.size(), 2u);
    FakeLoginApi::settle(api.statusAnswers, std::optional<QString>(QStringLiteral("done")));
    test::drainEvents();
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("clear"), QStringLiteral("signedIn")}));
    EXPECT_FALSE(controller->isPolling());
}

TEST_F(LoginControllerTest, FailedPollIsSilentAndTheNextTickAsksAgain)
{
    sendTo(QStringLiteral("ana@example.org"), Json{{"email", "ana@example.org"}, {"session", "s1"}});
    timers.advance(std::chrono::milliseconds(3000));
    FakeLoginApi::settle<QString>(api.statusAnswers, std::nullopt, "Network error");
    test::drainEvents();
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
    timers.advance(std::chrono::milliseconds(9000));
    EXPECT_EQ(api.polled.size(), 1u);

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
    controller->setCode(QStringLiteral("12345"));
    controller->verify();
    EXPECT_TRUE(api.verified.empty());
    controller->setCode(QStringLiteral(" 123456 "));
    controller->verify();
    ASSERT_EQ(api.verified, std::vector<QString>{QStringLiteral("ana@example.org/123456")});
    FakeLoginApi::settleVoid(api.voidAnswers);
    test::drainEvents();
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("clear"), QStringLiteral("signedIn")}));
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
    EXPECT_TRUE(steps.empty());
}

TEST_F(LoginControllerTest, DifferentAddressGoesBackKeepingTheEmail)
{
    sendTo(QStringLiteral("ana@example.org"), Json{{"email", "ana@example.org"}, {"session", "s1"}});
    controller->back();
    EXPECT_EQ(controller->step(), LoginController::Step::enter);
    EXPECT_FALSE(controller->isPolling());
    EXPECT_TRUE(controller->session().isEmpty());
    EXPECT_EQ(controller->email(), u"ana@example.org");
}

TEST_F(LoginControllerTest, GoogleCancelledClearsBusyWithoutError)
{
    controller->google();
    EXPECT_TRUE(controller->isBusy());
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
    FakeLoginApi::settleVoid(api.voidAnswers);
    test::drainEvents();
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("clear"), QStringLiteral("signedIn")}));
}

TEST_F(LoginControllerTest, BrowserFailureIsShown)
{
    controller->google();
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
    unopened(QUrl(QStringLiteral("http://127.0.0.1:9/o/oauth2/v2/auth?client_id=c&state=s")));
    EXPECT_EQ(controller->unopenedAddress(), u"http://127.0.0.1:9/o/oauth2/v2/auth?client_id=c&state=s");
    EXPECT_TRUE(controller->isBusy()) << "the sign-in goes on once the user opens the address";
    EXPECT_TRUE(controller->error().isEmpty());
    googleAsked->addResult(std::optional<QString>(QStringLiteral("id-token")));
    googleAsked->finish();
    test::drainEvents();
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
    EXPECT_FALSE(controller->isSessionLost());
}

} // namespace
} // namespace tavrik::ui

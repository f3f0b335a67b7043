#include "features/auth/login_screen.h"

#include "fake_login_api.h"
#include "async.h"
#include "core/l10n/localization.h"
#include "fake_timers.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tavrik::ui {
namespace {

class LoginScreenTest : public ::testing::Test {
protected:
    LoginScreenTest()
    {
        LoginController::Services services;
        services.api = &api;
        services.googleSignIn = [] { return QFuture<std::optional<QString>>(); };
        services.clearStore = [] {
            QPromise<void> promise;
            promise.start();
            promise.finish();
            return promise.future();
        };
        services.signedIn = [] {};
        services.timers = &timers;
        screen = std::make_unique<LoginScreen>(services, localization);
        screen->resize(480, 720);
        screen->show();
    }
    ~LoginScreenTest() override { settings.setLocale(QString()); }

    QLineEdit* field(const char* name = nullptr)
    {
        for (auto* edit : screen->findChildren<QLineEdit*>()) {
            if (edit->isVisible() && (!name || edit->objectName() == QLatin1String(name)))
                return edit;
        }
        return nullptr;
    }
    bool showsText(const QString& text)
    {
        for (auto* label : screen->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == text)
                return true;
        }
        return false;
    }
    QPushButton* button(const QString& text)
    {
        for (auto* candidate : screen->findChildren<QPushButton*>()) {
            if (candidate->isVisible() && candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    test::FakeLoginApi api;
    test::FakeTimerFactory timers;
    domain::Settings settings;
    Localization localization{settings, [] { return QStringList{QStringLiteral("en")}; }};
    std::unique_ptr<LoginScreen> screen;
};

TEST_F(LoginScreenTest, EnterSendsAndTheCodeStepTakesOver)
{
    ASSERT_NE(button(QStringLiteral("Continue with Google")), nullptr);
    QLineEdit* email = field();
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->layoutDirection(), Qt::LeftToRight);
    QTest::keyClicks(email, QStringLiteral("ana@example.org"));
    QTest::keyClick(email, Qt::Key_Return);
    ASSERT_EQ(api.started.size(), 1u);
    EXPECT_FALSE(button(QStringLiteral("Send me a link"))->isEnabled()) << "busy while the server answers";
    test::FakeLoginApi::settle(api.startAnswers,
                               std::optional<Json>(Json{{"email", "ana@example.org"}, {"session", "s1"}}));
    test::drainEvents();
    EXPECT_TRUE(
        showsText(QStringLiteral("We e-mailed a sign-in link to ana@example.org. Click it on any device — "
                                 "the app signs in by itself. Or type the 6-digit code from the mail:")));
    EXPECT_TRUE(showsText(QStringLiteral("Waiting for you to open the e-mail…")));
    QLineEdit* code = field("codeField");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->maxLength(), 6);
}

TEST_F(LoginScreenTest, ExpiredLinkTextInBothLanguages)
{
    QTest::keyClicks(field(), QStringLiteral("ana@example.org"));
    QTest::mouseClick(button(QStringLiteral("Send me a link")), Qt::LeftButton);
    test::FakeLoginApi::settle(api.startAnswers,
                               std::optional<Json>(Json{{"email", "ana@example.org"}, {"session", "s1"}}));
    test::drainEvents();
    timers.advance(std::chrono::milliseconds(3000));
    test::FakeLoginApi::settle(api.statusAnswers, std::optional<QString>(QStringLiteral("expired")));
    test::drainEvents();
    EXPECT_TRUE(showsText(QStringLiteral("The 10 minutes are over — request a new e-mail.")));
    EXPECT_FALSE(showsText(QStringLiteral("Waiting for you to open the e-mail…")));
    settings.setLocale(QStringLiteral("ar"));
    EXPECT_TRUE(showsText(QStringLiteral("انقضت الدقائق العشر — اطلب رسالة جديدة.")));
    EXPECT_NE(button(QStringLiteral("إعادة الإرسال")), nullptr);
}

TEST_F(LoginScreenTest, WrongCodeShowsTheServersWordsInRed)
{
    QTest::keyClicks(field(), QStringLiteral("ana@example.org"));
    QTest::keyClick(field(), Qt::Key_Return);
    test::FakeLoginApi::settle(api.startAnswers,
                               std::optional<Json>(Json{{"email", "ana@example.org"}, {"session", "s1"}}));
    test::drainEvents();
    QTest::keyClicks(field("codeField"), QStringLiteral("111111"));
    QTest::keyClick(field("codeField"), Qt::Key_Return);
    ASSERT_EQ(api.verified.size(), 1u);
    test::FakeLoginApi::settleVoid(api.voidAnswers, "Invalid or expired code.");
    test::drainEvents();
    EXPECT_TRUE(showsText(QStringLiteral("Invalid or expired code.")));
    QTest::mouseClick(button(QStringLiteral("Use a different address")), Qt::LeftButton);
    EXPECT_EQ(field()->text(), u"ana@example.org");
    EXPECT_FALSE(showsText(QStringLiteral("Invalid or expired code.")));
}

} // namespace
} // namespace tavrik::ui

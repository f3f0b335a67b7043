/*
 * Shows the real sign-in screen over the fake server and works it as a user would, by keys and
 * clicks, then reads back the visible texts, fields and focus. The lookup helpers skip hidden
 * widgets, so what they find is what the current step shows. Requests are settled by hand and the
 * events drained, after which the screen has followed its controller. Language changes go through
 * the shared settings object while the screen is open.
 */
#include "features/auth/login_screen.h"

#include "fake_login_api.h"
#include "async.h"
#include "core/l10n/localization.h"
#include "features/auth/code_field.h"
#include "fake_timers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace tavrik::ui {
namespace {

class LoginScreenTest : public ::testing::Test {
protected:
    LoginScreenTest() { open(false); }

    // Replaces the screen with a new one, as at a program start. A test that sets other kept
    // changes calls this again, since the constructor has already opened a screen without them.
    void open(bool sessionLost)
    {
        // The old screen goes before the new one is built, so the two do not exist side by side.
        screen.reset();
        LoginController::Services services;
        services.api = &api;
        // Keeps the callback and the promise so that the test can play the browser and end the
        // sign-in itself.
        services.googleSignIn = [this](const UnopenedBrowser& unopenedBrowser) {
            unopened = unopenedBrowser;
            google = std::make_shared<QPromise<std::optional<QString>>>();
            google->start();
            return google->future();
        };
        services.sessionLost = sessionLost;
        // The server's account is always 7 here; a test makes it a foreign one by giving the kept
        // changes another owner.
        services.accountId = [] { return QtFuture::makeReadyFuture(QStringLiteral("7")); };
        services.keptChanges = [this] { return QtFuture::makeReadyFuture(kept); };
        services.prepareStore = [](const QString&, bool) { return QtFuture::makeReadyFuture(); };
        services.forgetSignIn = [] { return QtFuture::makeReadyFuture(); };
        services.signedIn = [] {};
        services.timers = &timers;
        screen = std::make_unique<LoginScreen>(services, localization);
        screen->resize(480, 720);
        screen->show();
        // Lets the ready-made answers, such as the count of kept changes, reach the screen before
        // the test looks.
        test::drainEvents();
    }
    // The body runs before the members are destroyed, so the locale changes while the localization
    // and the screen still exist.
    ~LoginScreenTest() override { settings.setLocale(QString()); }

    // Gives the first visible line edit, or null. Without a name it suits a step that shows a
    // single field; the code and the sign-in address are looked up by name.
    QLineEdit* field(const char* name = nullptr)
    {
        for (auto* edit : screen->findChildren<QLineEdit*>()) {
            if (edit->isVisible() && (!name || edit->objectName() == QLatin1String(name)))
                return edit;
        }
        return nullptr;
    }
    // The whole text of one visible label must match; a part of it is not enough.
    bool showsText(const QString& text)
    {
        for (auto* label : screen->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == text)
                return true;
        }
        return false;
    }
    // Compares the accessible name too, so a button that draws its caption by other means than its
    // own text is found as well.
    QPushButton* button(const QString& text)
    {
        for (auto* candidate : screen->findChildren<QPushButton*>()) {
            if (candidate->isVisible() && (candidate->text() == text || candidate->accessibleName() == text))
                return candidate;
        }
        return nullptr;
    }

    // Read when the screen asks for it, so set it before calling open.
    sync::KeptChanges kept;
    test::FakeLoginApi api;
    UnopenedBrowser unopened;
    std::shared_ptr<QPromise<std::optional<QString>>> google;
    test::FakeTimerFactory timers;
    domain::Settings settings;
    // Declared after the settings it uses and before the screen that uses it. The system languages
    // are fixed to English, so the expected texts do not depend on the machine.
    Localization localization{settings, [] { return QStringList{QStringLiteral("en")}; }};
    std::unique_ptr<LoginScreen> screen;
};

TEST_F(LoginScreenTest, EnterSendsAndTheCodeStepTakesOver)
{
    ASSERT_NE(button(QStringLiteral("Continue with Google")), nullptr);
    QLineEdit* email = field();
    ASSERT_NE(email, nullptr);
    // An address reads from left to right in an Arabic interface too.
    EXPECT_EQ(email->layoutDirection(), Qt::LeftToRight);
    QTest::keyClicks(email, QStringLiteral("ana@example.org"));
    QTest::keyClick(email, Qt::Key_Return);
    ASSERT_EQ(api.started.size(), 1u);
    // The answer is still held back, so this is the moment between the request and the next step.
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
    // The field itself stops at six characters, the length the controller asks for.
    EXPECT_EQ(code->maxLength(), 6);
}

TEST_F(LoginScreenTest, ExpiredLinkTextInBothLanguages)
{
    QTest::keyClicks(field(), QStringLiteral("ana@example.org"));
    QTest::mouseClick(button(QStringLiteral("Send me a link")), Qt::LeftButton);
    test::FakeLoginApi::settle(api.startAnswers,
                               std::optional<Json>(Json{{"email", "ana@example.org"}, {"session", "s1"}}));
    test::drainEvents();
    // One polling interval, so exactly one status question is waiting to be settled.
    timers.advance(std::chrono::milliseconds(3000));
    test::FakeLoginApi::settle(api.statusAnswers, std::optional<QString>(QStringLiteral("expired")));
    test::drainEvents();
    EXPECT_TRUE(showsText(QStringLiteral("The 10 minutes are over — request a new e-mail.")));
    EXPECT_FALSE(showsText(QStringLiteral("Waiting for you to open the e-mail…")));
    // The screen is already showing the expired state, so this checks that visible texts are
    // translated again and not only those set later.
    settings.setLocale(QStringLiteral("ar"));
    EXPECT_TRUE(showsText(QStringLiteral("انقضت الدقائق العشر — اطلب رسالة جديدة.")));
    EXPECT_NE(button(QStringLiteral("إعادة الإرسال")), nullptr);
}

TEST_F(LoginScreenTest, WrongCodeShowsTheServersWordsInRed)
{
    QTest::keyClicks(field(), QStringLiteral("ana@example.org"));
    // The field is looked up anew by visibility; it is still the e-mail field until the answer is
    // settled.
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
    // Going back keeps the typed address but clears the error that belonged to the code.
    EXPECT_EQ(field()->text(), u"ana@example.org");
    EXPECT_FALSE(showsText(QStringLiteral("Invalid or expired code.")));
}

TEST_F(LoginScreenTest, LostSessionIsExplainedOnlyWhenTheSyncSignedTheUserOut)
{
    const QString english =
        QStringLiteral("You were signed out because your session ended. Please sign in again.");
    // The fixture's constructor opened the screen without a lost session, so the notice must be
    // absent here.
    EXPECT_FALSE(showsText(english));
    open(true);
    EXPECT_TRUE(showsText(english));
    settings.setLocale(QStringLiteral("ar"));
    EXPECT_TRUE(showsText(QStringLiteral("تم تسجيل خروجك لأن جلستك انتهت. يُرجى تسجيل الدخول مرة أخرى.")));
}

TEST_F(LoginScreenTest, UnsentChangesAreCountedInBothLanguagesAndAnotherAccountIsAsked)
{
    // The label is looked up directly because the helpers would not return it while hidden; it
    // exists from the start and is shown only when there is something to count.
    EXPECT_FALSE(screen->findChild<QLabel*>(QStringLiteral("unsentChangesNotice"))->isVisible());
    // Owner 5 differs from the server's account 7, which later leads to the question.
    kept = {.count = 3, .owner = QStringLiteral("5")};
    open(true);
    EXPECT_TRUE(
        showsText(QStringLiteral("3 changes were not sent. Sign in to the same account to send them.")));
    settings.setLocale(QStringLiteral("ar"));
    EXPECT_TRUE(showsText(QStringLiteral("لم تُرسَل 3 تغييرات. سجّل الدخول إلى الحساب نفسه لإرسالها.")));
    // The texts compared below are English again.
    settings.setLocale(QStringLiteral("en"));

    // The fake server signs in to account 7, not the changes' account 5.
    QTest::keyClicks(field(), QStringLiteral("bo@example.org"));
    QTest::keyClick(field(), Qt::Key_Return);
    test::FakeLoginApi::settle(api.startAnswers,
                               std::optional<Json>(Json{{"email", "bo@example.org"}, {"session", "s1"}}));
    test::drainEvents();
    QTest::keyClicks(field("codeField"), QStringLiteral("123456"));
    QTest::keyClick(field("codeField"), Qt::Key_Return);
    test::FakeLoginApi::settleVoid(api.voidAnswers);
    test::drainEvents();
    auto* question = screen->findChild<QMessageBox*>(QStringLiteral("discardUnsentQuestion"));
    ASSERT_NE(question, nullptr);
    // The sign-in has been accepted by the server at this point and waits for the answer to this
    // box.
    ASSERT_TRUE(question->isVisible());
    EXPECT_EQ(question->text(), u"Discard 3 unsent changes?");
    // Escape takes the cautious way out: the changes stay, the sign-in is dropped and the first
    // step returns with its notice.
    QTest::keyClick(question, Qt::Key_Escape);
    test::drainEvents();
    EXPECT_FALSE(screen->controller().isAskingToDiscard()) << "Esc keeps the changes";
    EXPECT_EQ(screen->controller().step(), LoginController::Step::enter);
    EXPECT_TRUE(
        showsText(QStringLiteral("3 changes were not sent. Sign in to the same account to send them.")));
}

TEST_F(LoginScreenTest, FieldsTakeTheFocusAndTheColumnKeepsItsWidth)
{
    auto* column = screen->findChild<QWidget*>(QStringLiteral("loginColumn"));
    ASSERT_NE(column, nullptr);
    QLineEdit* email = field();
    EXPECT_EQ(screen->focusWidget(), email) << "the e-mail field is ready for typing";
    // Checked again after each step, since a longer text or another field must not stretch or
    // shrink the column.
    EXPECT_EQ(column->width(), 360);

    QTest::keyClicks(email, QStringLiteral("ana@example.org"));
    QTest::keyClick(email, Qt::Key_Return);
    test::FakeLoginApi::settle(api.startAnswers,
                               std::optional<Json>(Json{{"email", "ana@example.org"}, {"session", "s1"}}));
    test::drainEvents();
    // The cast is unchecked and relies on the object name being given to a CodeField.
    auto* code = static_cast<CodeField*>(field("codeField"));
    EXPECT_EQ(screen->focusWidget(), code);
    EXPECT_EQ(column->width(), 360);
    EXPECT_EQ(code->hint(), u"6-digit code");
    // The hint is drawn while the empty field has the focus.
    const QImage withHint = code->grab().toImage();
    // Taking the hint away must change the picture; were it hidden under focus, both images would
    // be equal.
    code->setHint(QString());
    EXPECT_NE(code->grab().toImage(), withHint);

    QTest::mouseClick(button(QStringLiteral("Use a different address")), Qt::LeftButton);
    test::drainEvents();
    // The focus has to move back as well, because the code field that held it is hidden now.
    EXPECT_EQ(screen->focusWidget(), field());
    EXPECT_EQ(column->width(), 360);
}

TEST_F(LoginScreenTest, ArabicKeepsTheGoogleIconBesideItsLabelAndErrorsAtTheLeadingEdge)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(language.toStdString());
        settings.setLocale(language);
        // The locale alone changes the texts here; the test sets the direction itself to get the
        // mirrored layout.
        screen->setLayoutDirection(language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        test::drainEvents();
        auto* label = screen->findChild<QLabel*>(QStringLiteral("googleLabel"));
        ASSERT_NE(label, nullptr);
        QLabel* icon = nullptr;
        // The icon has no name to look for, so it is taken as the other label under the same
        // parent.
        for (auto* child : label->parentWidget()->findChildren<QLabel*>()) {
            if (child != label)
                icon = child;
        }
        ASSERT_NE(icon, nullptr);
        const QRect text = label->geometry();
        const QRect image = icon->geometry();
        // QRect::right() is the last pixel inside, hence the extra one. In English an icon ending
        // at pixel 19 and a label starting at 28 give 28 - 19 - 1 = 8; in Arabic the icon stands
        // to the right, so the two change places.
        const int gap = language == u"ar" ? image.left() - text.right() - 1 : text.left() - image.right() - 1;
        EXPECT_EQ(gap, 8) << "the icon sits on the reading side of the label, 8 pixels from it";
    }

    // The loop ended with Arabic, so the error below appears in the right-to-left layout.
    QTest::keyClicks(field(), QStringLiteral("ana@example.org"));
    QTest::keyClick(field(), Qt::Key_Return);
    test::FakeLoginApi::settle<Json>(api.startAnswers, std::nullopt, "Enter a valid email address.");
    test::drainEvents();
    for (auto* label : screen->findChildren<QLabel*>()) {
        if (label->text() == u"Enter a valid email address.") {
            // Right is the leading edge in Arabic. The absolute flag keeps Qt from mirroring the
            // alignment to the left once more.
            EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
        }
    }
}

TEST_F(LoginScreenTest, UnopenedBrowserOffersTheAddressToCopy)
{
    QTest::mouseClick(button(QStringLiteral("Continue with Google")), Qt::LeftButton);
    ASSERT_TRUE(unopened);
    const QString address = QStringLiteral("http://127.0.0.1:9/o/oauth2/v2/auth?client_id=c&state=s");
    // Plays the service reporting that no browser opened, while the sign-in itself goes on
    // waiting.
    unopened(QUrl(address));
    test::drainEvents();
    EXPECT_TRUE(showsText(
        QStringLiteral("Could not open the browser. Open this address in your browser to continue:")));
    QLineEdit* shown = field("signInAddress");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), address);
    EXPECT_TRUE(shown->isReadOnly());
    QTest::mouseClick(button(QStringLiteral("Copy")), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), address);
    // The button's caption changes to confirm the copy.
    EXPECT_NE(button(QStringLiteral("Copied")), nullptr);

    // An empty result ends the sign-in as cancelled, which is enough to take the address away.
    google->addResult(std::nullopt);
    google->finish();
    test::drainEvents();
    EXPECT_EQ(field("signInAddress"), nullptr) << "gone once the sign-in ends";
}

} // namespace
} // namespace tavrik::ui

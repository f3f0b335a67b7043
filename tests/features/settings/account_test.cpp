/*
 * Runs the account and API key controllers against a test server and checks what they hold after
 * each answer. The answers arrive asynchronously, so a test starts a request, waits for a
 * condition or a signal, and only then looks at the state. Request counts on the server show which
 * calls were held back. The last test needs no server: it hands fixed input to two static text
 * builders.
 */
#include "server_session.h"

#include "core/l10n/localization.h"
#include "features/settings/account_controller.h"
#include "features/settings/api_keys_controller.h"
#include "features/settings/api_keys_dialog.h"
#include "features/settings/code_box.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

class AccountTest : public ::testing::Test {
protected:
    test::ServerSession session;
    // The session owns the client. Controllers are locals of the test body, so they are gone
    // before the fixture takes the client down.
    api::ApiClient& api() { return *session.client; }
};

TEST_F(AccountTest, ProfileLoadsAndChangesGoToTheServer)
{
    AccountController account(api());
    EXPECT_FALSE(account.isLoaded());
    // Still unloaded here, so this edit must neither reach the server nor survive the load: the
    // address read below is the server's.
    account.changeEmail(QStringLiteral("early@example.org"));
    account.load();
    ASSERT_TRUE(waitUntil([&] { return account.isLoaded(); }));
    EXPECT_EQ(account.username(), u"ann");
    EXPECT_EQ(account.email(), u"ann@example.org");
    EXPECT_TRUE(account.phoneNumber().isEmpty());
    EXPECT_TRUE(account.whatsappNumber().isEmpty());
    // Nothing was sent before the profile had loaded.
    EXPECT_EQ(session.server.requestCount("/auth/me/"), 1);

    // The spaces and the plus sign go: " +971 50 123 4567 " ends up as 971501234567. The number
    // was empty before, so non-empty means the change has arrived.
    account.changePhoneNumber(QStringLiteral(" +971 50 123 4567 "));
    ASSERT_TRUE(waitUntil([&] { return !account.phoneNumber().isEmpty(); }));
    EXPECT_EQ(account.phoneNumber(), u"971501234567");
    // A GET as the last request means the profile was read again after the change.
    EXPECT_EQ(session.server.lastRequest("/auth/me/")->method, "GET");

    QSignalSpy failed(&account, &AccountController::failed);
    account.changeEmail(QStringLiteral("not an address"));
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(failed.at(0).at(0).toString(), u"Enter a valid e-mail address.");
    // A refused change leaves the loaded address in place.
    EXPECT_EQ(account.email(), u"ann@example.org");
}

TEST_F(AccountTest, LoadFailureBecomesTheErrorAndTheWhatsappNumberShowsWhenOffered)
{
    // Good for one request only, so the second load below gets the server's normal answer.
    session.server.respondWith(503, {{"detail", "Down for maintenance"}},
                               {.pathPrefix = "/auth/me/", .times = 1});
    AccountController account(api());
    account.load();
    ASSERT_TRUE(waitUntil([&] { return !account.error().isEmpty(); }));
    EXPECT_EQ(account.error(), u"Down for maintenance");
    EXPECT_FALSE(account.isLoaded());

    // Set between the two loads, so the number can only come from the retry.
    session.server.setWhatsappNumber("971500000001");
    account.load();
    ASSERT_TRUE(waitUntil([&] { return account.isLoaded(); }));
    EXPECT_EQ(account.whatsappNumber(), u"971500000001");
}

TEST_F(AccountTest, NewKeySecretShowsOnceAndTheListShowsOnlyItsStart)
{
    ApiKeysController keys(api());
    keys.load();
    ASSERT_TRUE(waitUntil([&] { return keys.isLoaded(); }));
    EXPECT_TRUE(keys.keys().empty());

    keys.create(QStringLiteral("   "));
    keys.create(QStringLiteral("Zapier"));
    ASSERT_TRUE(waitUntil([&] { return keys.keys().size() == 1; }));
    // The name made of blanks sent nothing; the load and the one real creation account for all
    // three requests.
    EXPECT_EQ(session.server.requestCount("/auth/api-keys/"), 3);
    ASSERT_TRUE(keys.newSecret().has_value());
    const QString secret = *keys.newSecret();
    EXPECT_TRUE(secret.startsWith(u"tvk_"));

    const auto l10n = lookupAppLocalizations(QStringLiteral("en"));
    const QString subtitle =
        ApiKeysController::subtitleOf(keys.keys()[0], *l10n, QLocale(QStringLiteral("en")));
    // Eight characters are shown: the prefix "tvk_" and four more.
    EXPECT_EQ(subtitle, secret.left(8) + QStringLiteral("…  ·  never used"));

    keys.dismissNewSecret();
    EXPECT_FALSE(keys.newSecret().has_value());

    keys.revoke(QString::fromStdString(keys.keys()[0]["id"].get<std::string>()));
    ASSERT_TRUE(waitUntil([&] { return keys.keys().empty(); }));
}

TEST_F(AccountTest, EachListedKeyCanBeCopiedWhole)
{
    // A separate controller makes the key, so the dialog has to fetch it from the server itself.
    ApiKeysController maker(api());
    maker.create(QStringLiteral("Zapier"));
    ASSERT_TRUE(waitUntil([&] { return maker.keys().size() == 1; }));
    const QString fullKey = QString::fromStdString(maker.keys()[0]["key"].get<std::string>());

    domain::Settings settings;
    Localization localization(settings, [] { return QStringList{QStringLiteral("en")}; });
    QWidget window;
    ApiKeysDialog* dialog = showApiKeysDialog(&window, api(), localization);
    QToolButton* copy = nullptr;
    // The rows appear only after the dialog's own read, so the button is looked up again on each
    // try.
    ASSERT_TRUE(waitUntil([&] {
        copy = dialog->keyRows()->findChild<QToolButton*>(QStringLiteral("copyKey"));
        return copy != nullptr;
    }));
    EXPECT_EQ(copy->toolTip(), u"Copy key");
    // Emptied first, so that the text checked below can only come from this click.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), fullKey) << "the whole key, not the start the row shows";
    EXPECT_NE(dialog->keyRows()->findChild<QToolButton*>(QStringLiteral("revokeKey")), nullptr);
    dialog->close();
}

TEST(ApiKeysText, UsedKeysShowWhenAndTheExampleCallsTheTaskEndpoint)
{
    const auto l10n = lookupAppLocalizations(QStringLiteral("en"));
    // This key has five characters, fewer than the eight a row shows, so it appears whole and
    // still gets the ellipsis.
    const Json key = {
        {"id", "k"}, {"name", "Jira"}, {"key", "tvk_1"}, {"last_used_at", "2026-03-01T09:05:00Z"}};
    EXPECT_EQ(ApiKeysController::subtitleOf(key, *l10n, QLocale(QStringLiteral("en"))),
              QStringLiteral("tvk_1…  ·  used Mar 1 09:05"));
    EXPECT_EQ(ApiKeysController::exampleCall(QUrl(QStringLiteral("https://tasks.example.com/api/v1"))),
              QStringLiteral("curl -X POST https://tasks.example.com/api/v1/external/tasks/ \\\n"
                             "  -H \"X-API-Key: <key>\" -H \"Content-Type: application/json\" \\\n"
                             "  -d '{\"title\": \"Reply to the vendor\", \"source\": \"email\"}'"));
}

} // namespace
} // namespace tavrik::ui

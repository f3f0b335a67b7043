/*
 * Checks that an account signing in after another one gets a fresh image look-up and a briefing
 * that is not dismissed. The first account downloads an image, dismisses the briefing and signs
 * out. Its copy is then removed from the disk, so a result remembered from before would name a
 * file that no longer exists. The second look-up has to download again, which the request count of
 * 2 shows.
 */
#include "media_fixture.h"

#include "features/home/briefing_card_state.h"
#include "features/lifecycle/sign_out.h"
#include "features/media/image_lookups.h"

#include <QFile>

namespace tavrik::ui {
namespace {

using test::await;

class AccountChangeTest : public test::MediaWindowTest {
protected:
    void signInAs(const std::string& email)
    {
        const auto user = server.createSignedInUser(email);
        // The tokens go into the store first because loadTokens brings them into the client from
        // there. The logged-in flag comes last, so whatever reacts to it finds the tokens loaded.
        secureStore.set(QStringLiteral("access"), QString::fromStdString(user.tokens.access));
        secureStore.set(QStringLiteral("refresh"), QString::fromStdString(user.tokens.refresh));
        await(appServices->apiClientProvider.read().loadTokens());
        appServices->loggedInProvider.set(true);
    }
};

TEST_F(AccountChangeTest, TheNextAccountStartsWithoutThePreviousDownloadsOrBriefingDismissal)
{
    const QString url =
        QString::fromStdString(storedMedia(QStringLiteral("img-account"), QByteArray("image bytes"),
                                           QStringLiteral("photo.png"), QStringLiteral("image"))["url"]
                                   .get<std::string>());
    const auto lookUp = [&] {
        return await(lookupImage(appServices->apiClientProvider.read(), appServices->mediaFolder(),
                                 QStringLiteral("img-account"), url));
    };
    const std::optional<QString> copy = lookUp();
    ASSERT_TRUE(copy);
    EXPECT_EQ(requestsFor(url), 1);
    BriefingCardState::dismissedDay().set(QDate(2026, 12, 15).startOfDay());

    await(signOut(signOutSteps(*appServices)));
    // The previous account's copies are gone from the folder by the time the next one looks.
    ASSERT_TRUE(QFile::remove(*copy));
    signInAs("bo@example.org");

    EXPECT_FALSE(BriefingCardState::dismissedDay().value());
    const std::optional<QString> again = lookUp();
    ASSERT_TRUE(again);
    EXPECT_TRUE(QFile::exists(*again));
    EXPECT_EQ(requestsFor(url), 2);
}

} // namespace
} // namespace tavrik::ui

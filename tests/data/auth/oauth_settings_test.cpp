/*
 * Checks which host addresses become sign-in endpoints and which are refused with SignInError.
 */
#include "data/auth/oauth_settings.h"

#include <gtest/gtest.h>

using namespace tavrik::auth;

TEST(OAuthSettings, EndpointsNeedHttpsUnlessOnThisComputer)
{
    struct Case {
        const char* host;
        const char* endpoint; // empty: refused
    };
    // The first two hosts differ only by a trailing slash and must give the same endpoint, so
    // joining must not double the slash.
    const Case cases[] = {
        {"https://accounts.example.com", "https://accounts.example.com/o/oauth2/v2/auth"},
        {"https://accounts.example.com/", "https://accounts.example.com/o/oauth2/v2/auth"},
        {"http://127.0.0.1:8765", "http://127.0.0.1:8765/o/oauth2/v2/auth"},
        {"http://localhost:9000", "http://localhost:9000/o/oauth2/v2/auth"},
        {"http://accounts.example.com", ""},
        {"ftp://127.0.0.1", ""},
        {"https://user:pw@accounts.example.com", ""},
        {"https://accounts.example.com/?x=1", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Building the settings accepts any of these hosts; a refusal comes only when the endpoint
        // is asked for.
        const OAuthSettings settings{.authorizationHost = QString::fromUtf8(c.host)};
        if (*c.endpoint) {
            EXPECT_EQ(settings.authorizationEndpoint().toString(), QString::fromUtf8(c.endpoint)) << c.host;
        } else {
            EXPECT_THROW(settings.authorizationEndpoint(), SignInError) << c.host;
        }
    }
    // The token endpoint has its own host field and the path /token, so it works without an
    // authorizationHost being given here.
    EXPECT_EQ(
        OAuthSettings{.tokenHost = QStringLiteral("https://oauth2.example.com")}.tokenEndpoint().toString(),
        QStringLiteral("https://oauth2.example.com/token"));
}

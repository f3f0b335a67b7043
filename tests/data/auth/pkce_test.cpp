/*
 * Checks the PKCE challenge against a known pair and random tokens for length and alphabet.
 */
#include "data/auth/pkce.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace tavrik::auth;

TEST(Pkce, ChallengeMatchesTheReferenceExample)
{
    EXPECT_EQ(codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(Pkce, TokensAreUnpaddedBase64UrlOfTheirLength)
{
    const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // Each character carries 6 bits: 16 bytes are 128 bits and need 22, 48 bytes fill 64 exactly,
    // and 1 byte needs 2.
    for (const auto& [bytes, length] : {std::pair{16, 22}, std::pair{48, 64}, std::pair{1, 2}}) {
        const QString token = randomUrlToken(bytes);
        EXPECT_EQ(token.size(), length) << bytes;
        EXPECT_TRUE(alphabet.match(token).hasMatch()) << token.toStdString();
    }
    EXPECT_NE(randomUrlToken(16), randomUrlToken(16));
    // A SHA-256 digest is 32 bytes, hence 43 characters.
    EXPECT_EQ(codeChallenge(randomUrlToken(48)).size(), 43);
}

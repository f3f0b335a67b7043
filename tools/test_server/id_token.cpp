/*
 * Makes and checks HS256 tokens of the form header.claims.signature. `makeIdToken` and
 * `readIdToken` share `signature`, which covers the encoded first two parts with the key from the
 * database. A token is accepted when signature, audience, issuer, expiry and email all hold.
 */
#include "test_server/id_token.h"

#include "test_server/crypto.h"
#include "test_server/json_access.h"
#include "test_server/server_schema.h"
#include "platform/json.h"

namespace tavrik::testserver {

namespace {

constexpr qint64 lifetimeSeconds = 3600;

std::string signature(ServerContext& context, const std::string& signedPart)
{
    return base64Url(hmacSha256(signingKey(context.sql()), signedPart));
}

} // namespace

std::string makeIdToken(ServerContext& context, const std::string& clientId, const std::string& email,
                        const std::string& name)
{
    // Token times are in seconds while the server's clock is in milliseconds; `readIdToken`
    // multiplies `exp` by 1000 to compare.
    const qint64 now = context.nowMs() / 1000;
    const Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    const Json claims = {{"iss", context.origin},
                         {"aud", clientId},
                         {"sub", sha256Hex(email).substr(0, 21)},
                         {"email", email},
                         {"email_verified", true},
                         {"name", name},
                         {"iat", now},
                         {"exp", now + lifetimeSeconds}};
    const std::string signedPart = base64Url(header.dump()) + "." + base64Url(claims.dump());
    return signedPart + "." + signature(context, signedPart);
}

std::optional<GoogleIdentity> readIdToken(ServerContext& context, const std::string& token)
{
    const auto lastDot = token.rfind('.');
    // With a single dot the first and the last are the same, so the token lacks a part.
    if (lastDot == std::string::npos || token.find('.') == lastDot)
        return std::nullopt;
    const std::string signedPart = token.substr(0, lastDot);
    // Checked before the claims are parsed, so content without a valid signature is not
    // interpreted.
    if (!equalSecrets(token.substr(lastDot + 1), signature(context, signedPart)))
        return std::nullopt;
    const Json claims =
        Json::parse(fromBase64Url(signedPart.substr(signedPart.find('.') + 1)), nullptr, false);
    // Null defaults make missing claims fail the comparisons instead of throwing. The type test on
    // `exp` must precede its use. An `exp` of 4600 is refused from 4600000 ms on.
    if (!claims.is_object() || claims.value("aud", Json()) != context.settings.oauthClientId ||
        claims.value("iss", Json()) != context.origin || !claims.value("exp", Json()).is_number_integer() ||
        claims["exp"].get<qint64>() * 1000 <= context.nowMs() || !claims.value("email", Json()).is_string())
        return std::nullopt;
    return GoogleIdentity{claims["email"].get<std::string>(), stringAt(claims, "name")};
}

} // namespace tavrik::testserver

/*
 * Plays the OAuth identity provider and the application's own Google sign-in. `authorise` checks
 * the request and redirects with a one-time code, `exchangeCode` trades that code and its verifier
 * for tokens, and `signInWithGoogle` accepts the resulting `id_token`. The first two steps meet in
 * the `google_codes` table, where a code is found by its hash.
 */
#include "test_server/crypto.h"
#include "test_server/html_page.h"
#include "test_server/id_token.h"
#include "test_server/routes.h"
#include "test_server/sign_in.h"
#include "test_server/sql_values.h"

#include <QByteArray>

#include <regex>

namespace tavrik::testserver {

namespace {

constexpr qint64 codeLifetimeMs = 10 * 60 * 1000;

std::string percentEncoded(const std::string& text)
{
    return QByteArray::fromStdString(text).toPercentEncoding().toStdString();
}

// Only a listener on this computer may receive a code, so no code ever leaves for another host.
bool isLoopbackRedirect(const std::string& uri)
{
    // The whole address has to match: plain http, a port of one to five digits, an optional path,
    // and no query or fragment.
    static const std::regex loopback(R"(http://(127\.0\.0\.1|localhost|\[::1\]):[0-9]{1,5}(/[^?#]*)?)");
    return std::regex_match(uri, loopback);
}

void redirect(Call& call, const std::string& uri, const std::string& query)
{
    call.response.status = 302;
    call.response.set_header("Location", uri + (uri.find('?') == std::string::npos ? "?" : "&") + query);
}

void authorise(Call& call)
{
    ServerContext& context = call.context;
    const auto param = [&](const char* key) { return call.query(key).value_or(""); };
    const std::string redirectUri = param("redirect_uri");
    // The redirect address and the client are checked first and refused with a page, since an
    // address that is not allowed must not receive even an error. Later refusals go to the
    // redirect address.
    if (!isLoopbackRedirect(redirectUri)) {
        call.html(400, htmlPage("Error 400: invalid_request", "<p>The redirect URI is not allowed.</p>"));
        return;
    }
    if (!call.query("client_id") || param("client_id") != context.settings.oauthClientId) {
        call.html(401, htmlPage("Error 401: invalid_client", "<p>The OAuth client was not found.</p>"));
        return;
    }
    // The client's state goes back with errors and codes alike, so that it can tie the answer to
    // its request. Encoding keeps characters such as "&" from splitting the query.
    const std::string stateParameter = "&state=" + percentEncoded(param("state"));
    if (param("response_type") != "code") {
        redirect(call, redirectUri, "error=unsupported_response_type" + stateParameter);
        return;
    }
    // A SHA-256 hash is 256 bits, and at six bits a character unpadded Base64url needs 43
    // characters for it.
    if (param("code_challenge_method") != "S256" || param("code_challenge").size() != 43 ||
        param("scope").empty()) {
        redirect(call, redirectUri, "error=invalid_request" + stateParameter);
        return;
    }
    // This setting takes the place of the user's decision on a consent screen.
    if (!context.settings.googleConsent) {
        redirect(call, redirectUri, "error=access_denied" + stateParameter);
        return;
    }
    const std::string code = randomToken(24);
    const GoogleAccount& account = context.settings.googleAccount;
    // The code is stored as a hash, and the row keeps the client, redirect address and challenge
    // for `exchangeCode` to compare. The email and name are fixed here, so changing the configured
    // account later does not affect a code already issued.
    context.sql().execute(QStringLiteral("INSERT INTO google_codes (hash, client_id, redirect_uri, "
                                         "challenge, scope, offline, email, name, "
                                         "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {textValue(sha256Hex(code)), textValue(param("client_id")), textValue(redirectUri),
                           textValue(param("code_challenge")), textValue(param("scope")),
                           qint64(param("access_type") == "offline"), textValue(account.email),
                           textValue(account.name), context.nowMs()});
    redirect(call, redirectUri,
             "state=" + percentEncoded(param("state")) + "&code=" + percentEncoded(code) +
                 "&scope=" + percentEncoded(param("scope")));
}

HttpError oauthError(int status, const std::string& error, const std::string& description)
{
    return HttpError(status, {{"error", error}, {"error_description", description}});
}

void exchangeCode(Call& call)
{
    ServerContext& context = call.context;
    const auto param = [&](const char* key) { return call.query(key).value_or(""); };
    if (param("grant_type") != "authorization_code")
        throw oauthError(400, "unsupported_grant_type", "Invalid grant_type: " + param("grant_type"));
    if (param("client_id") != context.settings.oauthClientId ||
        !equalSecrets(param("client_secret"), context.settings.oauthClientSecret))
        throw oauthError(401, "invalid_client", "The OAuth client was not found.");
    const std::string hash = sha256Hex(param("code"));
    const auto grant = context.sql().selectOne(QStringLiteral("SELECT * FROM google_codes WHERE hash = ?"),
                                               {textValue(hash)});
    if (!grant)
        throw oauthError(400, "invalid_grant", "Malformed auth code.");
    // Deleted before the remaining checks, so a code works once, and an attempt with a wrong
    // verifier uses it up as well.
    context.sql().execute(QStringLiteral("DELETE FROM google_codes WHERE hash = ?"), {textValue(hash)});
    // Ten minutes are 600000 ms: a code made at 1000000 is still taken at 1600000 and refused one
    // millisecond later.
    if (integerOf(*grant, "created_at") + codeLifetimeMs < context.nowMs() ||
        textOf(*grant, "client_id") != param("client_id"))
        throw oauthError(400, "invalid_grant", "Bad Request");
    if (textOf(*grant, "redirect_uri") != param("redirect_uri"))
        throw oauthError(400, "redirect_uri_mismatch", "Bad Request");
    // Hashing the verifier must give the challenge from the authorisation request, which shows
    // that the caller is the one who started the flow.
    const std::string verifier = param("code_verifier");
    if (verifier.size() < 43 || verifier.size() > 128 ||
        base64Url(sha256(verifier)) != textOf(*grant, "challenge"))
        throw oauthError(400, "invalid_grant", "Invalid code verifier.");

    const std::string scope = textOf(*grant, "scope");
    Json answer = {
        {"access_token", randomToken()}, {"expires_in", 3599}, {"scope", scope}, {"token_type", "Bearer"}};
    // Without "openid" in the scope the answer has no `id_token`, which `signInWithGoogle` needs.
    if (scope.find("openid") != std::string::npos)
        answer["id_token"] =
            makeIdToken(context, param("client_id"), textOf(*grant, "email"), textOf(*grant, "name"));
    // A refresh token is given when the authorisation asked for offline access. Its hash is stored
    // and the token itself appears just in this answer.
    if (integerOf(*grant, "offline") != 0) {
        const std::string refresh = "1//" + randomToken(32);
        context.sql().execute(QStringLiteral("INSERT INTO google_grants (hash, email) VALUES (?, ?)"),
                              {textValue(sha256Hex(refresh)), textValue(textOf(*grant, "email"))});
        answer["refresh_token"] = refresh;
    }
    call.json(200, answer);
}

// A missing, non-string or rejected token gets the same 400. Email and name come from the signed
// token, and the body adds the time zone.
void signInWithGoogle(Call& call)
{
    const Json body = call.body();
    const Json token = body.value("id_token", Json());
    const auto identity =
        token.is_string() ? readIdToken(call.context, token.get<std::string>()) : std::nullopt;
    if (!identity)
        throw badRequest("Invalid Google token.");
    call.json(200, completeSignIn(call.context, identity->email, identity->name, timeZoneOf(body)));
}

} // namespace

// The routes are public because the caller has no access token of this server yet. The provider's
// two paths lie outside the API base, the application's sign-in under it.
void addIdentityProviderRoutes(Router& router)
{
    router.get("/o/oauth2/v2/auth", Access::Public, authorise);
    router.post("/token", Access::Public, exchangeCode);
    router.post(api("/auth/google/"), Access::Public, signInWithGoogle);
}

} // namespace tavrik::testserver

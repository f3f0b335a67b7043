/*
 * Signs users in by e-mail and renews their tokens. start() stores a pending row and produces a
 * code and a link for it, and the client then finishes in one of two ways: it sends the code to
 * verify(), or it polls status() until confirmLink() has marked the row confirmed. Both ways end
 * in finishSignIn(), which closes the row and hands over to completeSignIn(). The row's status
 * column carries the state between requests, from pending through confirmed to done.
 */
#include "test_server/crypto.h"
#include "test_server/html_page.h"
#include "test_server/routes.h"
#include "test_server/sign_in.h"
#include "test_server/sql_values.h"
#include "test_server/tokens.h"
#include "test_server/users.h"

namespace tavrik::testserver {

namespace {

constexpr qint64 signInLifetimeMs = 10 * 60 * 1000;
constexpr qint64 maxCodeAttempts = 5;

// An e-mail sign-in that may still finish: "pending", or "confirmed" once its link was opened.
std::optional<sql::Row> liveSignIn(ServerContext& context, const QString& where,
                                   const std::vector<sql::Value>& args)
{
    // The condition is pasted into the SQL as text, so it must be a fixed string with its values
    // in args. The cutoff is bound last because its placeholder follows those of the condition. A
    // row created at 0 ms is gone at 600,000 ms, as 0 > 0 fails. Several rows can match one
    // address: the newest wins, and rowid settles a tie within the same millisecond.
    std::vector<sql::Value> all = args;
    all.push_back(context.nowMs() - signInLifetimeMs);
    return context.sql().selectOne(
        QStringLiteral("SELECT * FROM email_sign_ins WHERE %1 AND status IN ('pending', 'confirmed') "
                       "AND created_at > ? ORDER BY created_at DESC, rowid DESC LIMIT 1")
            .arg(where),
        all);
}

// A row marked done no longer matches liveSignIn(), which is what makes a code or a link session
// usable for one sign-in only.
void closeSignIn(ServerContext& context, const std::string& session)
{
    context.sql().execute(QStringLiteral("UPDATE email_sign_ins SET status = 'done' WHERE session = ?"),
                          {textValue(session)});
}

// The name is empty because an e-mail sign-in never asks for one, and the profile column holds the
// time zone that start() wrote as JSON.
Json finishSignIn(ServerContext& context, const sql::Row& signIn)
{
    closeSignIn(context, textOf(signIn, "session"));
    return completeSignIn(context, textOf(signIn, "email"), {},
                          Json::parse(textOf(signIn, "profile"), nullptr, false));
}

// A missing key and a value of another type get the same error; an empty string passes and is left
// to the caller.
std::string requiredText(const Json& body, const std::string& key)
{
    if (!body.contains(key) || !body[key].is_string())
        throw fieldError(key, "This field is required.");
    return body[key].get<std::string>();
}

void start(Call& call)
{
    const Json body = call.body();
    const std::string email = normaliseEmail(requiredText(body, "email"));
    if (!isValidEmail(email))
        throw fieldError("email", "Enter a valid e-mail address.");
    const Json timeZone = timeZoneOf(body);
    ServerContext& context = call.context;
    const std::string session = randomToken(18);
    const std::string code = sixDigitCode();
    // Only the hash of the link token is stored, and the plain token leaves in the link alone;
    // confirmLink() hashes what it receives to find the row.
    const std::string linkToken = randomToken(24);
    context.sql().execute(
        QStringLiteral(
            "INSERT INTO email_sign_ins (session, email, code, link_hash, status, created_at, profile) "
            "VALUES (?, ?, ?, ?, 'pending', ?, ?)"),
        {textValue(session), textValue(email), textValue(code), textValue(sha256Hex(linkToken)),
         context.nowMs(), textValue(timeZone.dump())});
    const EmailSignIn mail{email, code, context.origin + api("/auth/email/confirm/?token=") + linkToken};
    context.lastSignIn = mail;
    if (context.signInObserver)
        context.signInObserver(mail);
    // The client needs the session to poll status(). The lifetime is sent in seconds: 600,000 /
    // 1000 = 600.
    call.json(200, {{"email", email}, {"session", session}, {"expires_in", signInLifetimeMs / 1000}});
}

void status(Call& call)
{
    const std::string session = call.query("session").value_or("");
    const auto signIn = liveSignIn(call.context, QStringLiteral("session = ?"), {textValue(session)});
    // An unknown session, one past its lifetime and one already finished all read as expired. A
    // poll repeated after "done" therefore gets "expired", so the client must keep the tokens from
    // the first answer.
    if (!signIn) {
        call.json(200, {{"status", "expired"}});
        return;
    }
    if (textOf(*signIn, "status") != "confirmed") {
        call.json(200, {{"status", "pending"}});
        return;
    }
    Json answer = {{"status", "done"}};
    answer.update(finishSignIn(call.context, *signIn));
    call.json(200, answer);
}

// Opening the link gives the browser no tokens. It only marks the row, and the client that holds
// the session collects them with its next status() poll.
void confirmLink(Call& call)
{
    const std::string token = call.query("token").value_or("");
    const auto signIn =
        liveSignIn(call.context, QStringLiteral("link_hash = ?"), {textValue(sha256Hex(token))});
    if (!signIn) {
        call.html(410, htmlPage("This link has expired", "<p>Request a new e-mail in Tavrik.</p>"));
        return;
    }
    // Column 0 must be the session: SELECT * returns columns in table order, so moving it in the
    // schema would break this update and the one in verify().
    call.context.sql().execute(
        QStringLiteral("UPDATE email_sign_ins SET status = 'confirmed' WHERE session = ?"),
        {sql::textOf(signIn->at(0))});
    call.html(200, htmlPage("Signed in", "<p>You can close this tab and return to Tavrik.</p>"));
}

void verify(Call& call)
{
    const Json body = call.body();
    const std::string email = normaliseEmail(requiredText(body, "email"));
    const std::string code = requiredText(body, "code");
    ServerContext& context = call.context;
    const auto signIn = liveSignIn(context, QStringLiteral("email = ?"), {textValue(email)});
    // One error serves both a missing sign-in and a wrong code, so the answer does not tell which
    // it was.
    const HttpError refused = badRequest("Invalid or expired code.");
    if (!signIn)
        throw refused;
    if (!equalSecrets(code, textOf(*signIn, "code"))) {
        // A six-digit code falls to guessing, so a few wrong tries end the sign-in.
        const qint64 attempts = integerOf(*signIn, "attempts") + 1;
        // With 4 wrong tries stored, the next one makes 5 and sets the row to done, after which
        // even the right code no longer finds it.
        context.sql().execute(
            QStringLiteral("UPDATE email_sign_ins SET attempts = ?, status = ? WHERE session = ?"),
            {attempts, QString::fromLatin1(attempts >= maxCodeAttempts ? "done" : "pending"),
             sql::textOf(signIn->at(0))});
        throw refused;
    }
    call.json(200, finishSignIn(context, *signIn));
}

void refresh(Call& call)
{
    ServerContext& context = call.context;
    const HttpError refused(401, {{"detail", "Token is invalid or expired"}, {"code", "token_not_valid"}});
    // Checked before the body is read, so a forced refusal leaves the client's refresh token
    // unrotated. Only the status differs from a real refusal; the body is the same.
    if (context.refuseRefreshStatus)
        throw HttpError(*context.refuseRefreshStatus, refused.body());
    const auto pair = rotateRefreshToken(context, requiredText(call.body(), "refresh"));
    if (!pair)
        throw refused;
    call.json(200, {{"access", pair->access}, {"refresh", pair->refresh}});
}

} // namespace

void addSignInRoutes(Router& router)
{
    // These routes are public because their callers have no valid access token yet, or no longer
    // have one.
    router.post(api("/auth/email/start/"), Access::Public, start);
    router.get(api("/auth/email/status/"), Access::Public, status);
    router.get(api("/auth/email/confirm/"), Access::Public, confirmLink);
    router.post(api("/auth/email/verify/"), Access::Public, verify);
    router.post(api("/auth/token/refresh/"), Access::Public, refresh);
}

} // namespace tavrik::testserver

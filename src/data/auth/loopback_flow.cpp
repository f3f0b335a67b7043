/*
 * Runs one authorisation from building the browser URL to delivering the token endpoint's answer.
 * Starting it opens the local listener, arms the wait and launches the browser; the redirect then
 * leads to the code exchange. The redirect URI and the PKCE verifier are kept between those two
 * halves because the exchange must match the first request. Once started, a flow ends in either
 * finish() or fail(), which complete the promise and schedule deletion.
 */
#include "data/auth/loopback_flow.h"

#include "data/api/api_errors.h"
#include "data/auth/loopback_listener.h"
#include "data/auth/pkce.h"
#include "platform/http/future_support.h"
#include "platform/http/http_client.h"
#include "platform/http/url_rules.h"

namespace tavrik::auth {
namespace {

constexpr int stateBytes = 16;
constexpr int verifierBytes = 48;

} // namespace

LoopbackFlow::LoopbackFlow(OAuthSettings settings, BrowserOpener openBrowser, TimerFactory& timers,
                           QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_openBrowser(std::move(openBrowser))
    , m_timers(timers)
{
}

LoopbackFlow::~LoopbackFlow() = default;

QFuture<std::optional<Json>> LoopbackFlow::start(const Request& request)
{
    const QUrl authorizationEndpoint = m_settings.authorizationEndpoint();
    m_tokenEndpoint = m_settings.tokenEndpoint();

    const QString state = randomUrlToken(stateBytes);
    m_listener = new LoopbackListener(state, m_timers, this);
    // Listening comes before reading the redirect URI, since the port is chosen only when the
    // server binds.
    m_listener->listen();
    m_redirectUri = m_listener->redirectUri();
    // The browser URL carries only the challenge derived from this; the verifier itself is sent in
    // exchange().
    m_verifier = randomUrlToken(verifierBytes);

    QUrl url = authorizationEndpoint;
    QList<QPair<QString, QString>> query{
        {QStringLiteral("client_id"), m_settings.clientId},
        {QStringLiteral("redirect_uri"), m_redirectUri},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), request.scope},
        {QStringLiteral("state"), state},
        {QStringLiteral("code_challenge"), codeChallenge(m_verifier)},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
    };
    // Google returns a refresh token for offline access, and asking for consent again makes it do
    // so even for a user who agreed earlier.
    if (request.offline)
        query.append({QStringLiteral("access_type"), QStringLiteral("offline")});
    query.append({QStringLiteral("prompt"),
                  request.offline ? QStringLiteral("consent") : QStringLiteral("select_account")});
    // The query is already encoded, so strict mode is used to stop QUrl from correcting it.
    url.setQuery(http::encodeQuery(query), QUrl::StrictMode);

    // Ready before the browser opens: an opener may run the event loop, and the redirect with it.
    m_wait = m_timers.create();
    // Every well-formed request starts the five minutes over. For the redirect itself the listener
    // reports the request first, so redirected() stops the wait afterwards.
    const auto restartWait = [this] { m_wait->start(redirectWait, [this] { finish(std::nullopt); }); };
    m_listener->setOnRequest(restartWait);
    m_listener->setOnRedirect([this](std::optional<QString> code) { redirected(std::move(code)); });
    m_promise.start();
    restartWait();

    // A missing opener counts as a failure. The wait is stopped so that it cannot call finish() on
    // a flow that never started; the caller deletes the flow.
    if (!m_openBrowser || !m_openBrowser(url)) {
        m_wait->stop();
        m_listener->close();
        throw SignInError("Could not open the browser");
    }
    return m_promise.future();
}

// Called from inside the listener, which has already answered the browser, so closing it does not
// cut off the page.
void LoopbackFlow::redirected(std::optional<QString> code)
{
    m_wait->stop();
    m_listener->close();
    if (!code) {
        finish(std::nullopt);
        return;
    }
    exchange(*code);
}

void LoopbackFlow::exchange(const QString& code)
{
    // A client of its own: the application server's address and credentials have no business here.
    m_http =
        std::make_unique<http::HttpClient>(http::HttpClient::Options{.timers = &m_timers, .maxRedirects = 0});
    http::HttpRequest request{.method = http::Method::Post,
                              .path = m_tokenEndpoint.toString(QUrl::FullyEncoded)};
    request.setHeader("Accept", "application/json");
    // The redirect URI must equal the one in the authorisation request, and the verifier must hash
    // to the challenge sent there. With no redirects followed, this form goes to the token
    // endpoint alone.
    request.body = http::UrlEncodedForm{{
        {QStringLiteral("client_id"), m_settings.clientId},
        {QStringLiteral("client_secret"), m_settings.clientSecret},
        {QStringLiteral("code"), code},
        {QStringLiteral("code_verifier"), m_verifier},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("redirect_uri"), m_redirectUri},
    }};
    // Taking the future rather than its value makes this run for failed requests too. With `this`
    // as context it is cancelled if the flow is destroyed first.
    m_http->send(std::move(request)).then(this, [this](QFuture<http::HttpResponse> done) {
        try {
            const http::HttpResponse response = http::resultOf(done);
            std::optional<Json> answer = parseJson(response.body);
            if (!answer || !answer->is_object())
                throw api::ApiFormatError("Unexpected answer from the sign-in service.");
            finish(std::move(answer));
        } catch (...) {
            fail(std::current_exception());
        }
    });
}

// Nothing is delivered as an empty result, not as a cancelled future. Deletion is deferred because
// the caller may be the wait's callback or the HTTP continuation, both working on objects this
// flow owns.
void LoopbackFlow::finish(std::optional<Json> answer)
{
    m_listener->close();
    m_promise.addResult(std::move(answer));
    m_promise.finish();
    deleteLater();
}

// Like finish(), but the future carries the exception.
void LoopbackFlow::fail(std::exception_ptr error)
{
    m_listener->close();
    m_promise.setException(error);
    m_promise.finish();
    deleteLater();
}

} // namespace tavrik::auth

/*
 * Sends HTTP requests over a network manager that is either passed in or owned. send() lets the
 * request hook change the request, then transmit() builds the URL, refuses bad input and starts an
 * HttpExchange. If an error hook is set, an HttpError goes to it and the future it returns
 * replaces the failed one.
 */
#include "platform/http/http_client.h"

#include "platform/http/future_support.h"
#include "platform/http/http_exchange.h"
#include "platform/http/url_rules.h"

#include <QNetworkAccessManager>

namespace tavrik::http {
namespace {

bool hasLineBreak(const QByteArray& value)
{
    return value.contains('\r') || value.contains('\n');
}

} // namespace

HttpClient::HttpClient(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_ownNetwork(m_options.network ? nullptr : std::make_unique<QNetworkAccessManager>())
    , m_network(m_options.network ? m_options.network : m_ownNetwork.get())
    , m_timers(m_options.timers ? *m_options.timers : QtTimerFactory::instance())
{
}

// Members are destroyed before the QObject base deletes its children, which would be too late for
// an owned manager.
HttpClient::~HttpClient()
{
    // Exchanges still running hold replies of the manager; end them while it exists.
    qDeleteAll(findChildren<HttpExchange*>(Qt::FindDirectChildrenOnly));
}

bool HttpClient::isAbsolute(const QString& path)
{
    // Any scheme counts as absolute here; transmit() decides whether it is supported.
    return !QUrl(path).scheme().isEmpty();
}

QUrl HttpClient::urlOf(const HttpRequest& request) const
{
    // Plain concatenation, with no slash added: a base ending in /api and the path /items give
    // /api/items.
    QUrl url = isAbsolute(request.path)
                   ? QUrl(request.path)
                   : QUrl(m_options.baseUrl.toString(QUrl::FullyEncoded) + request.path, QUrl::TolerantMode);
    if (!request.query.isEmpty()) {
        // A query already in the URL is kept: a=1 with an added b=2 becomes a=1&b=2. Both stay
        // encoded, so a %26 inside a value does not turn into a separator.
        const QString existing = url.query(QUrl::FullyEncoded);
        const QString added = encodeQuery(request.query);
        url.setQuery(existing.isEmpty() ? added : existing + QLatin1Char('&') + added, QUrl::StrictMode);
    }
    return url;
}

QFuture<HttpResponse> HttpClient::send(HttpRequest request)
{
    if (m_requestHook)
        m_requestHook(request);
    QFuture<HttpResponse> attempt = transmit(request);
    if (!m_errorHook)
        return attempt;
    // The continuation takes the future itself and so runs after a failure too. It keeps the
    // request as the request hook left it. Errors other than HttpError pass by the error hook, and
    // unwrap() flattens the nested future.
    return attempt
        .then(this,
              [this, request](QFuture<HttpResponse> done) -> QFuture<HttpResponse> {
                  try {
                      return QtFuture::makeReadyFuture(resultOf(done));
                  } catch (const HttpError& error) {
                      return m_errorHook(error, request);
                  }
              })
        .unwrap();
}

QFuture<HttpResponse> HttpClient::transmit(const HttpRequest& request)
{
    const QUrl url = urlOf(request);
    // Checked after the request hook, so its changes are covered. Refusals are failed futures and
    // reach the error hook like transport errors.
    if (!isHttpUrl(url)) {
        return failedFuture<HttpResponse>(
            HttpError(HttpError::Kind::Refused, QStringLiteral("Unsupported address.")));
    }
    for (const auto& header : request.headers) {
        // A line break would end the header early and let the rest pass as another header.
        if (hasLineBreak(header.first) || hasLineBreak(header.second)) {
            return failedFuture<HttpResponse>(
                HttpError(HttpError::Kind::Refused, QStringLiteral("Invalid request header.")));
        }
    }
    // The destructor looks for running exchanges among the client's children, hence the client as
    // the last argument.
    auto* exchange =
        new HttpExchange(*m_network, m_timers, request, url, request.timeouts.over(m_options.timeouts),
                         m_options.maxRedirects, this);
    return exchange->start();
}

} // namespace tavrik::http

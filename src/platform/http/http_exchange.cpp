#include "platform/http/http_exchange.h"

#include "platform/http/url_rules.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>

namespace tavrik::http {
namespace {

constexpr int firstSuccess = 200;
constexpr int lastSuccess = 299;

// Quotes would end the parameter and line breaks would start a header of the file's choosing.
QByteArray quotedParameter(const QString& value)
{
    QByteArray bytes = value.toUtf8();
    for (char& c : bytes) {
        if (c == '"' || c == '\\' || c == '\r' || c == '\n')
            c = '_';
    }
    return '"' + bytes + '"';
}

QHttpMultiPart* buildMultipart(const MultipartForm& form)
{
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const auto& part : form.parts) {
        QHttpPart httpPart;
        if (const auto* field = std::get_if<MultipartForm::Field>(&part)) {
            httpPart.setHeader(QNetworkRequest::ContentDispositionHeader,
                               QByteArrayLiteral("form-data; name=") + quotedParameter(field->name));
            httpPart.setBody(field->value.toUtf8());
        } else {
            const auto& filePart = std::get<MultipartForm::File>(part);
            const QString fileName = QFileInfo(filePart.path).fileName();
            auto* file = new QFile(filePart.path, multipart.get());
            if (!file->open(QIODevice::ReadOnly)) {
                throw HttpError(HttpError::Kind::Refused,
                                QStringLiteral("Cannot read the file \u201C%1\u201D.").arg(fileName),
                                std::nullopt, file->errorString());
            }
            httpPart.setHeader(QNetworkRequest::ContentTypeHeader,
                               QByteArrayLiteral("application/octet-stream"));
            httpPart.setHeader(QNetworkRequest::ContentDispositionHeader,
                               QByteArrayLiteral("form-data; name=") + quotedParameter(filePart.name) +
                                   QByteArrayLiteral("; filename=") + quotedParameter(fileName));
            httpPart.setBodyDevice(file);
        }
        multipart->append(httpPart);
    }
    return multipart.release();
}

QByteArray urlEncoded(const UrlEncodedForm& form)
{
    return encodeQuery(form.fields).toLatin1();
}

QString statusMessage(int status)
{
    if (status >= 500)
        return QStringLiteral("The server is having trouble (HTTP %1).").arg(status);
    return QStringLiteral("The request failed (HTTP %1).").arg(status);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Errors below 200 are failures of the connection itself; above are answers the server gave.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

// Qt's own error texts name the URL, which is not to appear in logs; the error's name says enough.
QString detailOf(QNetworkReply::NetworkError error)
{
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

} // namespace

HttpExchange::HttpExchange(QNetworkAccessManager& network, TimerFactory& timers, HttpRequest request,
                           QUrl url, Timeouts timeouts, int maxRedirects, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_timer(timers.create())
    , m_request(std::move(request))
    , m_firstUrl(std::move(url))
    , m_timeouts(timeouts)
    , m_redirectsLeft(maxRedirects)
{
}

HttpExchange::~HttpExchange()
{
    release();
}

QFuture<HttpResponse> HttpExchange::start()
{
    m_promise.start();
    QFuture<HttpResponse> future = m_promise.future();
    open(m_firstUrl);
    return future;
}

void HttpExchange::open(const QUrl& url)
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : m_request.headers)
        request.setRawHeader(name, value);
    // Redirects are followed here, where the credentials can be dropped on the way to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // HTTP/1.1 reports every phase of the exchange, which the time-outs rely on.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    try {
        m_reply = issue(request);
    } catch (const HttpError& error) {
        fail(error);
        return;
    }
    m_phase = Phase::Connecting;
    arm(m_timeouts.connect, HttpError::Kind::ConnectTimeout);

    connect(m_reply, &QNetworkReply::encrypted, this, &HttpExchange::connected);
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0)
            connected();
    });
    connect(m_reply, &QNetworkReply::requestSent, this, &HttpExchange::requestSent);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpExchange::receiving);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpExchange::receiving);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (received > 0)
            receiving();
        if (m_request.onProgress)
            m_request.onProgress(received, total);
    });
    connect(m_reply, &QNetworkReply::finished, this, &HttpExchange::finished);
}

QNetworkReply* HttpExchange::issue(const QNetworkRequest& request)
{
    const QByteArray verb = methodName(m_request.method);
    QNetworkRequest typed = request;
    const bool hasType = !m_request.header(QByteArrayLiteral("Content-Type")).isEmpty();
    if (const auto* json = std::get_if<Json>(&m_request.body)) {
        if (!hasType)
            typed.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        return m_network.sendCustomRequest(typed, verb, QByteArray::fromStdString(json->dump()));
    }
    if (const auto* json = std::get_if<JsonText>(&m_request.body)) {
        if (!hasType)
            typed.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        return m_network.sendCustomRequest(typed, verb, json->text);
    }
    if (const auto* form = std::get_if<UrlEncodedForm>(&m_request.body)) {
        if (!hasType) {
            typed.setHeader(QNetworkRequest::ContentTypeHeader,
                            QByteArrayLiteral("application/x-www-form-urlencoded"));
        }
        return m_network.sendCustomRequest(typed, verb, urlEncoded(*form));
    }
    if (const auto* form = std::get_if<MultipartForm>(&m_request.body)) {
        QHttpMultiPart* multipart = buildMultipart(*form);
        QNetworkReply* reply = m_network.sendCustomRequest(typed, verb, multipart);
        multipart->setParent(reply);
        return reply;
    }
    if (m_request.method == Method::Get)
        return m_network.get(typed);
    if (m_request.method == Method::Delete)
        return m_network.deleteResource(typed);
    return m_network.sendCustomRequest(typed, verb, QByteArray());
}

void HttpExchange::connected()
{
    if (m_phase != Phase::Connecting)
        return;
    m_phase = Phase::Sending;
    arm(m_timeouts.send, HttpError::Kind::SendTimeout);
}

void HttpExchange::requestSent()
{
    if (m_phase == Phase::Receiving)
        return;
    m_phase = Phase::Receiving;
    arm(m_timeouts.receive, HttpError::Kind::ReceiveTimeout);
}

void HttpExchange::receiving()
{
    // Each sign of the answer restarts the receive time-out: it limits a stall, not a long download.
    m_phase = Phase::Receiving;
    arm(m_timeouts.receive, HttpError::Kind::ReceiveTimeout);
}

void HttpExchange::arm(std::optional<std::chrono::milliseconds> limit, HttpError::Kind kind)
{
    m_timer->stop();
    if (!limit)
        return;
    m_timer->start(*limit, [this, kind] {
        m_timedOut = kind;
        if (m_reply)
            m_reply->abort();
    });
}

void HttpExchange::finished()
{
    m_timer->stop();
    QNetworkReply* reply = m_reply;
    if (!reply || m_done)
        return;

    if (m_timedOut) {
        const QString message = *m_timedOut == HttpError::Kind::ReceiveTimeout
                                    ? QStringLiteral("The server took too long to answer.")
                                : *m_timedOut == HttpError::Kind::SendTimeout
                                    ? QStringLiteral("Sending to the server took too long.")
                                    : QString();
        fail(HttpError(*m_timedOut, message));
        return;
    }

    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportError(reply->error()) || !statusValue.isValid()) {
        const bool tls = reply->error() == QNetworkReply::SslHandshakeFailedError;
        fail(HttpError(HttpError::Kind::Connection,
                       tls ? QStringLiteral("Could not make a secure connection to the server.") : QString(),
                       std::nullopt, detailOf(reply->error())));
        return;
    }

    const int status = statusValue.toInt();
    if (isRedirect(status) && followRedirect())
        return;

    HttpResponse response{.status = status, .body = reply->readAll(), .url = reply->url()};
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    if (status >= firstSuccess && status <= lastSuccess) {
        // A 2xx answer that reports an error lost part of its body on the way.
        if (reply->error() != QNetworkReply::NoError) {
            fail(HttpError(HttpError::Kind::Connection, QString(), std::nullopt, detailOf(reply->error())));
            return;
        }
        succeed(std::move(response));
        return;
    }
    fail(HttpError(HttpError::Kind::Status, statusMessage(status), std::move(response)));
}

bool HttpExchange::followRedirect()
{
    const QByteArray location = m_reply->rawHeader(QByteArrayLiteral("Location"));
    if (m_request.method != Method::Get || location.isEmpty())
        return false;
    const QUrl from = m_reply->url();
    const QUrl to = from.resolved(QUrl::fromEncoded(location));
    if (!isHttpUrl(to)) {
        fail(HttpError(HttpError::Kind::Refused,
                       QStringLiteral("The server redirected to an unsupported address.")));
        return true;
    }
    if (from.scheme().toLower() == QLatin1String("https") &&
        to.scheme().toLower() != QLatin1String("https")) {
        fail(HttpError(HttpError::Kind::Refused,
                       QStringLiteral("The server redirected to an insecure address.")));
        return true;
    }
    if (m_redirectsLeft-- <= 0) {
        fail(HttpError(HttpError::Kind::Refused, QStringLiteral("The server redirected too many times.")));
        return true;
    }
    // Credentials belong to the origin they were meant for.
    if (!sameOrigin(to, m_firstUrl)) {
        m_request.removeHeader(QByteArrayLiteral("Authorization"));
        m_request.removeHeader(QByteArrayLiteral("Cookie"));
    }
    release();
    open(to);
    return true;
}

void HttpExchange::succeed(HttpResponse response)
{
    m_done = true;
    m_promise.addResult(std::move(response));
    m_promise.finish();
    release();
    deleteLater();
}

void HttpExchange::fail(const HttpError& error)
{
    m_done = true;
    m_promise.setException(std::make_exception_ptr(error));
    m_promise.finish();
    release();
    deleteLater();
}

void HttpExchange::release()
{
    m_timer->stop();
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

} // namespace tavrik::http

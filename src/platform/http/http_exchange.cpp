/*
 * Carries one request through connecting, sending and receiving, follows redirects, and settles a
 * single future with the answer or an error. start() sets any total deadline and calls open(),
 * which issues a reply and wires its signals; these advance the phase and re-arm the phase timer.
 * finished() sorts the outcome into a redirect, a failure or an answer for conclude(). When the
 * body has a limit, takeBody() drains it as it arrives, into memory or a file. m_done marks an
 * outcome as decided, and release() detaches the current reply before another is opened or the
 * exchange deletes itself.
 */
#include "platform/http/http_exchange.h"

#include "platform/http/single_send_body.h"
#include "platform/http/url_rules.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QRandomGenerator>

#include <utility>

namespace tavrik::http {
namespace {

constexpr int firstSuccess = 200;
constexpr int lastSuccess = 299;
// What the network layer holds of a limited body before it is handed on: without a bound, a fast server
// fills the interface thread's queue with pieces that it then takes in one long turn.
constexpr qint64 savedPieceBytes = 64 * 1024;

// Quotes would end the parameter and line breaks would start a header of the file's choosing.
QByteArray quotedParameter(const QString& value)
{
    // Matched after the conversion to UTF-8, whose multi-byte characters use only bytes from 0x80
    // up, so no other character is hit: a"b.txt becomes a_b.txt.
    QByteArray bytes = value.toUtf8();
    for (char& c : bytes) {
        if (c == '"' || c == '\\' || c == '\r' || c == '\n')
            c = '_';
    }
    return '"' + bytes + '"';
}

QByteArray newBoundary()
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray boundary = QByteArrayLiteral("tavrik-");
    // The files are not searched for the boundary; 32 random picks make a clash too unlikely to
    // matter. sizeof counts the closing null, so 63 - 1 keeps the index within 0 to 61.
    for (int i = 0; i < 32; ++i)
        boundary += alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))];
    return boundary;
}

// Files are read as the body goes out, not held in memory.
std::unique_ptr<SingleSendBody> multipartBody(const MultipartForm& form, const QByteArray& boundary)
{
    std::vector<SingleSendBody::Piece> pieces;
    // Collects everything between two files, so a field followed by a file gives three pieces: the
    // field with the file's part headers, the file itself, and the line break with the closing
    // boundary.
    QByteArray text;
    for (const auto& part : form.parts) {
        text += "--" + boundary + "\r\n";
        if (const auto* field = std::get_if<MultipartForm::Field>(&part)) {
            text += "Content-Disposition: form-data; name=" + quotedParameter(field->name) + "\r\n\r\n";
            text += field->value.toUtf8() + "\r\n";
            continue;
        }
        const auto& filePart = std::get<MultipartForm::File>(part);
        const QString fileName = QFileInfo(filePart.path).fileName();
        auto file = std::make_unique<QFile>(filePart.path);
        if (!file->open(QIODevice::ReadOnly)) {
            throw HttpError(HttpError::Kind::Refused,
                            QStringLiteral("Cannot read the file \u201C%1\u201D.").arg(fileName),
                            std::nullopt, file->errorString());
        }
        text += "Content-Type: application/octet-stream\r\n";
        text += "Content-Disposition: form-data; name=" + quotedParameter(filePart.name) +
                "; filename=" + quotedParameter(fileName) + "\r\n\r\n";
        pieces.emplace_back(std::exchange(text, QByteArray()));
        pieces.emplace_back(std::move(file));
        text += "\r\n";
    }
    text += "--" + boundary + "--\r\n";
    pieces.emplace_back(std::move(text));
    return std::make_unique<SingleSendBody>(std::move(pieces));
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

bool isSuccess(int status)
{
    return status >= firstSuccess && status <= lastSuccess;
}

HttpError tooLarge(const HttpRequest& request)
{
    return HttpError(HttpError::Kind::TooLarge, request.saveTo && !request.saveTo->isAnswer
                                                    ? QStringLiteral("The file is too large.")
                                                    : QStringLiteral("The server's answer is too large."));
}

QString timeOutMessage(HttpError::Kind kind)
{
    switch (kind) {
    case HttpError::Kind::ReceiveTimeout:
        return QStringLiteral("The server took too long to answer.");
    case HttpError::Kind::SendTimeout:
        return QStringLiteral("Sending to the server took too long.");
    case HttpError::Kind::TotalTimeout:
        return QStringLiteral("The request took too long to complete.");
    default:
        return {};
    }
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
    , m_deadline(timers.create())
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
    // Taken before open(), which can settle the promise at once when a form's file is unreadable.
    // The caller then gets a future that already holds the error.
    QFuture<HttpResponse> future = m_promise.future();
    // Started once here and not in open(), so all redirects share it: with a total of 30 seconds,
    // a hop begun after 20 has 10 left.
    if (m_timeouts.total)
        m_deadline->start(*m_timeouts.total, [this] { timeOut(HttpError::Kind::TotalTimeout); });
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
    // A file is kept as it arrives: asked for as it is, no answer is inflated past its limit in memory
    // before the limit can see it, and the limit counts the bytes that land on disk.
    if (m_request.saveTo && !m_request.saveTo->isAnswer &&
        m_request.header(QByteArrayLiteral("Accept-Encoding")).isEmpty())
        request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));

    try {
        m_reply = issue(request);
    } catch (const HttpError& error) {
        // Caught here, an unreadable form file reaches the future instead of start()'s caller or,
        // on a redirect, the event loop.
        fail(error);
        return;
    }
    m_phase = Phase::Connecting;
    arm(m_timeouts.connect, HttpError::Kind::ConnectTimeout);
    // Counted afresh for each hop, so the text of a redirect does not use up the limit of the
    // answer it leads to.
    m_bodyBytes = 0;
    m_bodyFile.reset();
    m_body.clear();
    if (bodyLimit()) {
        // A full buffer makes the network layer stop reading from the socket, so takeBody() must
        // keep emptying it or the transfer stalls.
        m_reply->setReadBufferSize(savedPieceBytes);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpExchange::checkDeclaredLength);
        connect(m_reply, &QNetworkReply::readyRead, this, &HttpExchange::takeBody);
    }

    connect(m_reply, &QNetworkReply::encrypted, this, &HttpExchange::connected);
    // Plain HTTP has no handshake to report, so the first bytes of an upload also prove the
    // connection. A report of 0 bytes proves nothing.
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
    // Reading is safe to repeat, and the network layer may do so on a dropped connection.
    if (m_request.method == Method::Get && std::holds_alternative<std::monostate>(m_request.body))
        return m_network.get(request);

    QNetworkRequest typed = request;
    std::unique_ptr<SingleSendBody> body;
    QByteArray type;
    if (const auto* json = std::get_if<Json>(&m_request.body)) {
        body = std::make_unique<SingleSendBody>(QByteArray::fromStdString(json->dump()));
        type = QByteArrayLiteral("application/json");
    } else if (const auto* text = std::get_if<JsonText>(&m_request.body)) {
        body = std::make_unique<SingleSendBody>(text->text);
        type = QByteArrayLiteral("application/json");
    } else if (const auto* form = std::get_if<UrlEncodedForm>(&m_request.body)) {
        body = std::make_unique<SingleSendBody>(urlEncoded(*form));
        type = QByteArrayLiteral("application/x-www-form-urlencoded");
    } else if (const auto* form = std::get_if<MultipartForm>(&m_request.body)) {
        const QByteArray boundary = newBoundary();
        body = multipartBody(*form, boundary);
        // Set even over a Content-Type of the request's own, because the header must name the
        // boundary the body was built with. For the other bodies a type given by the request wins.
        typed.setHeader(QNetworkRequest::ContentTypeHeader,
                        QByteArrayLiteral("multipart/form-data; boundary=\"") + boundary + '"');
    } else {
        body = std::make_unique<SingleSendBody>(QByteArray());
    }
    if (!type.isEmpty() && m_request.header(QByteArrayLiteral("Content-Type")).isEmpty())
        typed.setHeader(QNetworkRequest::ContentTypeHeader, type);
    typed.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
    // Buffered, the body could be read again; its single read is what keeps the request from repeating.
    typed.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    // The body is read while the upload runs, so it must live as long as the reply. The unique_ptr
    // owns it until the reply exists; then it becomes the reply's child and is deleted with it.
    QNetworkReply* reply = m_network.sendCustomRequest(typed, methodName(m_request.method), body.get());
    body.release()->setParent(reply);
    return reply;
}

void HttpExchange::connected()
{
    // Handshake and upload reports both lead here, and only the first counts. The send time-out
    // thus covers the whole upload: with 30 seconds, one still progressing steadily at that point
    // is aborted.
    if (m_phase != Phase::Connecting)
        return;
    m_phase = Phase::Sending;
    arm(m_timeouts.send, HttpError::Kind::SendTimeout);
}

void HttpExchange::requestSent()
{
    // A server may answer before the upload ends, and the receive timer then already runs.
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
    // Stopped even when the new phase has no limit: with a connect limit of 10 seconds and no send
    // limit, the old timer would otherwise fire in the middle of the upload.
    m_timer->stop();
    if (!limit)
        return;
    m_timer->start(*limit, [this, kind] { timeOut(kind); });
}

void HttpExchange::timeOut(HttpError::Kind kind)
{
    // Recorded before abort(), which emits the finished signal on the spot; finished() then reads
    // the kind to tell a time-out from a dropped connection.
    m_timedOut = kind;
    if (m_reply)
        m_reply->abort();
}

std::optional<qint64> HttpExchange::bodyLimit() const
{
    // A save target's limit takes precedence over maxBodyBytes, and its default of 0 is a real
    // limit that admits only an empty body.
    return m_request.saveTo ? std::optional(m_request.saveTo->maxBytes) : m_request.maxBodyBytes;
}

// An answer that says at once it is too large is not read at all.
void HttpExchange::checkDeclaredLength()
{
    if (m_done || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (!status.isValid() || !isSuccess(status.toInt()) || !length.isValid())
        return;
    if (length.toLongLong() > *bodyLimit())
        fail(tooLarge(m_request));
}

void HttpExchange::takeBody()
{
    if (m_done || !m_reply)
        return;
    QByteArray piece = m_reply->readAll();
    if (piece.isEmpty())
        return;
    m_bodyBytes += piece.size();
    // Judged before the piece is kept: with a limit of 100 bytes, pieces of 60 and 50 fail at 110
    // and the second is stored nowhere. Exactly 100 is accepted. Error texts count too.
    if (m_bodyBytes > *bodyLimit()) {
        fail(tooLarge(m_request));
        return;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!m_request.saveTo || !status.isValid() || !isSuccess(status.toInt())) {
        m_body.append(std::move(piece));
        return;
    }
    // Made with the first piece of a successful answer, so an error status creates no file and an
    // empty body leaves m_bodyFile null for saveBody() to handle.
    if (!m_bodyFile)
        m_bodyFile = std::make_unique<BodyFile>(m_request.saveTo->path);
    m_bodyFile->append(std::move(piece));
}

void HttpExchange::finished()
{
    m_timer->stop();
    QNetworkReply* reply = m_reply;
    if (!reply || m_done)
        return;
    const bool limited = bodyLimit().has_value();
    // An aborted answer has nothing more to read.
    if (limited && reply->isOpen()) {
        takeBody();
        if (m_done)
            return;
    }

    // Checked before the reply's error: abort() leaves OperationCanceledError, which the transport
    // test below would report as a failed connection.
    if (m_timedOut) {
        fail(HttpError(*m_timedOut, timeOutMessage(*m_timedOut)));
        return;
    }

    // The network layer wanted to send a request that changes the server a second time.
    if (reply->error() == QNetworkReply::ContentReSendError) {
        fail(
            HttpError(HttpError::Kind::Connection,
                      QStringLiteral("The connection dropped before the server answered. The request was not "
                                     "sent again, as the server may have carried it out."),
                      std::nullopt, detailOf(reply->error())));
        return;
    }
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no usable answer, whatever the error says. Outside a TLS failure the message
    // stays empty, so a refused connection reads "connection failed (ConnectionRefusedError)" in
    // what().
    if (isTransportError(reply->error()) || !statusValue.isValid()) {
        const bool tls = reply->error() == QNetworkReply::SslHandshakeFailedError;
        fail(HttpError(HttpError::Kind::Connection,
                       tls ? QStringLiteral("Could not make a secure connection to the server.") : QString(),
                       std::nullopt, detailOf(reply->error())));
        return;
    }

    const int status = statusValue.toInt();
    // True also covers a redirect that failed the exchange; either way the reply is released and
    // nothing below may run. False makes the redirect the final answer, which conclude() turns
    // into a status error.
    if (isRedirect(status) && followRedirect())
        return;

    HttpResponse response{.status = status, .url = reply->url()};
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    if (!limited) {
        response.body = reply->readAll();
        conclude(std::move(response), reply->error());
        return;
    }
    // Bound to this object, the continuation runs on its thread and is dropped if the exchange is
    // destroyed first.
    m_body.take().then(
        this, [this, response = std::move(response), error = reply->error()](QByteArray body) mutable {
            response.body = std::move(body);
            conclude(std::move(response), error);
        });
}

void HttpExchange::conclude(HttpResponse response, QNetworkReply::NetworkError error)
{
    // Tested before the error because Qt also sets an error for statuses such as 404; the other
    // way round, those would be reported as undecodable.
    if (!isSuccess(response.status)) {
        const int status = response.status;
        fail(HttpError(HttpError::Kind::Status, statusMessage(status), std::move(response)));
        return;
    }
    // Not a failure of the connection: the network layer could not inflate what the server sent.
    if (error != QNetworkReply::NoError) {
        fail(HttpError(HttpError::Kind::Undecodable, QStringLiteral("The server's answer could not be read."),
                       std::nullopt, detailOf(error)));
        return;
    }
    if (m_request.saveTo)
        saveBody(std::move(response));
    else
        succeed(std::move(response));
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
    // The value is tested before it is lowered: a limit of 2 follows two redirects and fails at
    // the third, and 0 follows none.
    if (m_redirectsLeft-- <= 0) {
        fail(HttpError(HttpError::Kind::Redirects, QStringLiteral("The server redirected too many times.")));
        return true;
    }
    // Credentials belong to the origin they were meant for.
    if (!sameOrigin(to, m_firstUrl)) {
        // Taken from the stored request, so they stay gone for all later hops: a chain that leaves
        // the first origin and comes back to it arrives without credentials.
        m_request.removeHeader(QByteArrayLiteral("Authorization"));
        m_request.removeHeader(QByteArrayLiteral("Cookie"));
    }
    release();
    open(to);
    return true;
}

void HttpExchange::saveBody(HttpResponse response)
{
    // Only the file's last pieces are still being written: the answer is complete.
    std::unique_ptr<BodyFile> file = std::move(m_bodyFile);
    // The file was moved out above because release() drops m_bodyFile. With the deadline stopped,
    // a total time-out can no longer fail an answer that has fully arrived.
    m_done = true;
    m_deadline->stop();
    release();
    // An empty body brought no piece, yet the file asked for must still be written.
    if (!file)
        file = std::make_unique<BodyFile>(m_request.saveTo->path);
    file->commit().then(this, [this, response = std::move(response)](QFuture<void> written) mutable {
        try {
            // Rethrows a write error. Taking the future rather than its result lets the
            // continuation run on failure as well, so the promise is settled either way.
            written.waitForFinished();
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        succeed(std::move(response));
    });
}

void HttpExchange::succeed(HttpResponse response)
{
    m_done = true;
    m_deadline->stop();
    m_promise.addResult(std::move(response));
    m_promise.finish();
    release();
    // Deferred, because callers up the stack, often slots of this object, still have to return.
    deleteLater();
}

void HttpExchange::fail(const HttpError& error)
{
    fail(std::make_exception_ptr(error));
}

void HttpExchange::fail(std::exception_ptr error)
{
    m_done = true;
    m_deadline->stop();
    m_promise.setException(error);
    m_promise.finish();
    release();
    deleteLater();
}

void HttpExchange::release()
{
    m_timer->stop();
    m_bodyFile.reset();
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    // Cleared and disconnected before abort(), whose finished signal comes at once and would lead
    // back into finished() for a reply already given up.
    m_reply = nullptr;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

} // namespace tavrik::http

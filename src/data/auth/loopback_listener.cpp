/*
 * Serves just enough HTTP on the loopback address to receive the browser's redirect. A new
 * connection is held in m_pending with its buffer and deadline until its request head is complete,
 * then it leaves the table and is answered. Being in that table decides who owns the next step:
 * drop() aborts only connections still listed, so an answered one can finish sending. The first
 * redirect with the right state sets m_done and is reported once; close() sets the same flag.
 */
#include "data/auth/loopback_listener.h"

#include "data/auth/oauth_settings.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace tavrik::auth {
namespace {

// The blank line that ends a request head. Anything after it is not examined.
const QByteArray headEnd = QByteArrayLiteral("\r\n\r\n");

// The pages never include anything from the request, so nothing a caller sends can end up in them.
QByteArray page(const QByteArray& content)
{
    return QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tavrik</title></head>"
                             "<body style=\"font-family:sans-serif;text-align:center;padding-top:60px\">") +
           content + QByteArrayLiteral("</body></html>");
}

// The length is counted in bytes of the finished page. The address of this page holds the code and
// state, so it is neither cached nor passed on as a referrer.
QByteArray htmlResponse(const QByteArray& content)
{
    const QByteArray body = page(content);
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\n"
                             "Content-Type: text/html; charset=utf-8\r\n"
                             "Content-Length: ") +
           QByteArray::number(body.size()) +
           QByteArrayLiteral("\r\n"
                             "Cache-Control: no-store\r\n"
                             "Referrer-Policy: no-referrer\r\n"
                             "Connection: close\r\n\r\n") +
           body;
}

// `status` is the code with its reason, such as "404 Not Found". The explicit zero length tells
// the client not to wait for a body.
QByteArray emptyResponse(const QByteArray& status)
{
    return QByteArrayLiteral("HTTP/1.1 ") + status +
           QByteArrayLiteral("\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

const QByteArray signedInResponse =
    htmlResponse(QByteArrayLiteral("<h2>Signed in</h2><p>You can close this tab and return to Tavrik.</p>"));
const QByteArray cancelledResponse = htmlResponse(QByteArrayLiteral("<h2>Sign-in cancelled</h2>"));
const QByteArray notFoundResponse = emptyResponse(QByteArrayLiteral("404 Not Found"));

// A parameter that appears once; a repeated one is ambiguous and counts as absent.
std::optional<QString> single(const QUrlQuery& query, const QString& key)
{
    // Full decoding turns a code such as 4%2Fab back into 4/ab.
    const QStringList values = query.allQueryItemValues(key, QUrl::FullyDecoded);
    if (values.size() != 1)
        return std::nullopt;
    return values.first();
}

} // namespace

LoopbackListener::LoopbackListener(QString expectedState, TimerFactory& timers, QObject* parent)
    : QObject(parent)
    , m_expectedState(std::move(expectedState))
    , m_timers(timers)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackListener::accept);
}

LoopbackListener::~LoopbackListener()
{
    close();
}

void LoopbackListener::listen()
{
    // LocalHost is the IPv4 loopback address, the same one redirectUri() writes out. Port 0 lets
    // the system choose.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        throw SignInError("Could not wait for the browser: " + m_server->errorString().toStdString());
    }
}

void LoopbackListener::close()
{
    m_done = true;
    m_server->close();
    // The keys are copied because drop() removes entries from the table.
    const auto sockets = m_pending.keys();
    for (QTcpSocket* socket : sockets)
        drop(socket);
}

quint16 LoopbackListener::port() const
{
    return m_server->serverPort();
}

// Valid only while listening: after close() the port reads 0. LoopbackFlow therefore stores the
// result for its later exchange.
QString LoopbackListener::redirectUri() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void LoopbackListener::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // Only connections still being read count towards the limit, as answered ones have left
        // the table.
        if (m_pending.size() >= maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto pending = std::make_shared<Pending>();
        pending->deadline = m_timers.create();
        // A peer that never finishes its request must not hold a connection open.
        pending->deadline->start(readDeadline, [this, guard = QPointer<QTcpSocket>(socket)] {
            // Queued, because dropping the connection ends the timer that is calling.
            QMetaObject::invokeMethod(
                this,
                [this, guard] {
                    if (guard)
                        drop(guard);
                },
                Qt::QueuedConnection);
        });
        m_pending.insert(socket, pending);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        // Data may have arrived before readyRead was connected, so it is read once directly.
        read(socket);
    }
}

// Collects bytes until the head is complete or too long. Connections no longer in the table are
// ignored, so late data after an answer has no effect.
void LoopbackListener::read(QTcpSocket* socket)
{
    const auto found = m_pending.constFind(socket);
    if (found == m_pending.cend())
        return;
    QByteArray& received = found.value()->received;
    // One byte beyond the limit is enough to detect an oversized request: with 16,000 bytes held,
    // at most 385 more are read.
    received += socket->read(maxRequestBytes + 1 - received.size());
    const qsizetype end = received.indexOf(headEnd);
    if (end >= 0) {
        // Copied out first, because removing the entry destroys the buffer and its timer.
        const QByteArray head = received.left(end);
        m_pending.remove(socket);
        handle(socket, head);
    } else if (received.size() > maxRequestBytes) {
        m_pending.remove(socket);
        answer(socket, emptyResponse(QByteArrayLiteral("431 Request Header Fields Too Large")));
    }
}

void LoopbackListener::handle(QTcpSocket* socket, const QByteArray& head)
{
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || !requestLine[1].startsWith('/')) {
        answer(socket, emptyResponse(QByteArrayLiteral("400 Bad Request")));
        return;
    }
    // Reported before the target is examined, so a request for /favicon.ico also extends the wait
    // although it gets a 404. A malformed request line does not.
    if (m_onRequest)
        m_onRequest();

    const QByteArray& target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    const QByteArray path = target.left(question);
    const QUrlQuery query(question < 0 ? QString() : QString::fromUtf8(target.mid(question + 1)));
    const bool carriesRedirect =
        query.hasQueryItem(QStringLiteral("code")) || query.hasQueryItem(QStringLiteral("error"));
    if (requestLine[0] != "GET" || path != "/" || !carriesRedirect) {
        answer(socket, notFoundResponse);
        return;
    }
    // A missing or repeated state is none and never equals the expected one. The browser sees the
    // cancelled page, but m_done stays as it was and the listener keeps waiting.
    if (m_done || single(query, QStringLiteral("state")) != m_expectedState) {
        answer(socket, cancelledResponse);
        return;
    }

    const std::optional<QString> code = single(query, QStringLiteral("code"));
    // An error parameter outweighs a code, and an empty code counts as a refusal.
    const bool granted = !query.hasQueryItem(QStringLiteral("error")) && code && !code->isEmpty();
    answer(socket, granted ? signedInResponse : cancelledResponse);
    // Set before the callback, so that a second redirect arriving meanwhile is not reported. The
    // answer is sent earlier still, since the callback closes the listener.
    m_done = true;
    if (m_onRedirect)
        m_onRedirect(granted ? code : std::nullopt);
}

// The socket must already be out of m_pending, or its disconnected signal would make drop() abort
// it. Flushing passes the bytes to the system before the deferred deletion.
void LoopbackListener::answer(QTcpSocket* socket, const QByteArray& response)
{
    socket->write(response);
    socket->flush();
    socket->disconnectFromHost();
    socket->deleteLater();
}

void LoopbackListener::drop(QTcpSocket* socket)
{
    // Removing the entry first makes repeated calls harmless: abort() can emit disconnected, which
    // calls drop() again and finds nothing.
    if (m_pending.remove(socket) == 0)
        return;
    socket->abort();
    socket->deleteLater();
}

} // namespace tavrik::auth

#pragma once

#include "platform/http/body_file.h"
#include "platform/http/body_pieces.h"
#include "platform/http/http_error.h"
#include "platform/timers.h"

#include <QFuture>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QPromise>

class QNetworkAccessManager;

namespace tavrik::http {

// One request on the wire, from the first connection to the final answer, redirects included. It watches
// the connect, send and receive phases with their own time-outs, and the whole exchange with its total
// one, and deletes itself when done.
class HttpExchange final : public QObject {
    Q_OBJECT
public:
    HttpExchange(QNetworkAccessManager& network, TimerFactory& timers, HttpRequest request, QUrl url,
                 Timeouts timeouts, int maxRedirects, QObject* parent);
    ~HttpExchange() override;

    QFuture<HttpResponse> start();

private:
    enum class Phase { Connecting, Sending, Receiving };

    void open(const QUrl& url);
    QNetworkReply* issue(const QNetworkRequest& request);
    void connected();
    void requestSent();
    void receiving();
    void arm(std::optional<std::chrono::milliseconds> limit, HttpError::Kind kind);
    void timeOut(HttpError::Kind kind);
    std::optional<qint64> bodyLimit() const;
    void checkDeclaredLength();
    void takeBody();
    void finished();
    void conclude(HttpResponse response, QNetworkReply::NetworkError error);
    void saveBody(HttpResponse response);
    bool followRedirect();
    void succeed(HttpResponse response);
    void fail(const HttpError& error);
    void fail(std::exception_ptr error);
    void release();

    QNetworkAccessManager& m_network;
    std::unique_ptr<Timer> m_timer;
    std::unique_ptr<Timer> m_deadline;
    HttpRequest m_request;
    QUrl m_firstUrl;
    Timeouts m_timeouts;
    int m_redirectsLeft;
    QPromise<HttpResponse> m_promise;
    QPointer<QNetworkReply> m_reply;
    Phase m_phase = Phase::Connecting;
    std::optional<HttpError::Kind> m_timedOut;
    // Of a request with a limit on its body, read as it arrives: the bytes of the answer so far, the file
    // of a successful one that goes to a file, and the body kept in memory (what any other answer, an
    // error or a redirect, said of one that goes to a file).
    qint64 m_bodyBytes = 0;
    std::unique_ptr<BodyFile> m_bodyFile;
    BodyPieces m_body;
    bool m_done = false;
};

} // namespace tavrik::http

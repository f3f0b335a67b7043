#pragma once

#include "platform/http/http_error.h"
#include "platform/timers.h"

#include <QFuture>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace tavrik::http {

// Requests as values over QNetworkAccessManager: a base URL, default time-outs, no cookies, and two hooks.
// The request hook may change every request before it goes out; the error hook may turn a failure into a
// new attempt (which goes through send() again). Results arrive on the thread that sent the request.
class HttpClient final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultConnectTimeout{10'000};
    static constexpr std::chrono::milliseconds defaultReceiveTimeout{30'000};

    struct Options {
        // Relative request paths are appended to it; may be empty when only absolute URLs are used.
        QUrl baseUrl;
        Timeouts timeouts{
            .connect = defaultConnectTimeout, .send = std::nullopt, .receive = defaultReceiveTimeout};
        // The client's own manager when not given.
        QNetworkAccessManager* network = nullptr;
        // Qt's timers when not given.
        TimerFactory* timers = nullptr;
        int maxRedirects = 5;
    };

    using RequestHook = std::function<void(HttpRequest&)>;
    using ErrorHook = std::function<QFuture<HttpResponse>(const HttpError&, const HttpRequest&)>;

    explicit HttpClient(Options options, QObject* parent = nullptr);
    ~HttpClient() override;

    void setRequestHook(RequestHook hook) { m_requestHook = std::move(hook); }
    void setErrorHook(ErrorHook hook) { m_errorHook = std::move(hook); }

    // Fails with HttpError on a transport error, a time-out or a status outside 200 to 299.
    QFuture<HttpResponse> send(HttpRequest request);

    const QUrl& baseUrl() const { return m_options.baseUrl; }
    // The absolute URL a request goes to, its query included.
    QUrl urlOf(const HttpRequest& request) const;
    static bool isAbsolute(const QString& path);

private:
    QFuture<HttpResponse> transmit(const HttpRequest& request);

    Options m_options;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    QNetworkAccessManager* m_network;
    TimerFactory& m_timers;
    RequestHook m_requestHook;
    ErrorHook m_errorHook;
};

} // namespace tavrik::http

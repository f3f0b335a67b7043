#pragma once

#include "data/auth/oauth_settings.h"
#include "platform/json.h"
#include "platform/timers.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tavrik::http {
class HttpClient;
}

namespace tavrik::auth {

class LoopbackListener;

// One authorisation-code flow with PKCE: the listener, the browser, the wait and the code exchange. It owns
// its listener from start to end and deletes itself once the result is delivered.
class LoopbackFlow final : public QObject {
public:
    using BrowserOpener = std::function<bool(const QUrl&)>;

    static constexpr std::chrono::milliseconds redirectWait{300'000};

    struct Request {
        QString scope;
        bool offline = false;
    };

    LoopbackFlow(OAuthSettings settings, BrowserOpener openBrowser, TimerFactory& timers, QObject* parent);
    ~LoopbackFlow() override;

    // The token endpoint's answer, or nothing when no code came back. Throws when the flow cannot start.
    QFuture<std::optional<Json>> start(const Request& request);

private:
    void redirected(std::optional<QString> code);
    void exchange(const QString& code);
    void finish(std::optional<Json> answer);
    void fail(std::exception_ptr error);

    OAuthSettings m_settings;
    BrowserOpener m_openBrowser;
    TimerFactory& m_timers;
    QUrl m_tokenEndpoint;
    QString m_redirectUri;
    QString m_verifier;
    LoopbackListener* m_listener = nullptr;
    std::unique_ptr<Timer> m_wait;
    std::unique_ptr<http::HttpClient> m_http;
    QPromise<std::optional<Json>> m_promise;
};

} // namespace tavrik::auth

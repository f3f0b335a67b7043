#pragma once

#include "data/auth/oauth_settings.h"
#include "platform/json.h"
#include "platform/timers.h"

#include <QFuture>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

namespace tavrik::auth {

// Google sign-in and calendar authorisation through the system browser. Each call runs a flow of its own
// on its own port; nothing is kept between calls. Errors, "Could not open the browser" among them, fail
// the returned future; a cancelled or abandoned sign-in gives nothing.
class GoogleAuth final : public QObject {
    Q_OBJECT
public:
    // Opens the URL in the system browser; false when it could not.
    using BrowserOpener = std::function<bool(const QUrl&)>;

    struct Options {
        // The shell supplies the desktop's opener; without one every flow fails as the browser would.
        BrowserOpener openBrowser;
        OAuthSettings settings = OAuthSettings::fromBuild();
        // Qt's timers when not given.
        TimerFactory* timers = nullptr;
    };

    explicit GoogleAuth(Options options, QObject* parent = nullptr);
    ~GoogleAuth() override;

    // The ID token, or nothing.
    QFuture<std::optional<QString>> signIn();
    // {"refresh_token": …, "client": "desktop"} for the server's calendar connection, or nothing.
    QFuture<std::optional<Json>> authorizeCalendar();

private:
    QFuture<std::optional<Json>> loopback();
    QFuture<std::optional<Json>> loopbackFlow(const QString& scope, bool offline = false);

    Options m_options;
    TimerFactory& m_timers;
};

} // namespace tavrik::auth

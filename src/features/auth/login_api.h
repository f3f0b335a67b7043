#pragma once

#include "platform/json.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

namespace tavrik::ui {

// The server operations of the sign-in screen. Each successful sign-in has stored the token pair
// before its future completes.
class LoginApi {
public:
    virtual ~LoginApi() = default;

    // {"email", "session"}: the address as the server keeps it and the id of the pending sign-in.
    virtual QFuture<Json> startEmailLogin(const QString& email, const QString& timezone,
                                          int offsetMinutes) = 0;
    // "pending", "done" or "expired".
    virtual QFuture<QString> emailLoginStatus(const QString& session) = 0;
    virtual QFuture<void> verifyEmailCode(const QString& email, const QString& code) = 0;
    virtual QFuture<void> loginWithGoogle(const QString& idToken, const QString& timezone,
                                          int offsetMinutes) = 0;
    // The one line shown for a failure.
    virtual QString describe(const std::exception_ptr& error) const = 0;
};

// Called with the sign-in address when the desktop could not open a browser; the sign-in then goes on
// waiting for the user to open that address by hand.
using UnopenedBrowser = std::function<void(const QUrl& address)>;

// The browser sign-in with Google: the ID token, or none when the user cancelled or never came back.
using GoogleSignIn = std::function<QFuture<std::optional<QString>>(const UnopenedBrowser& unopened)>;

} // namespace tavrik::ui

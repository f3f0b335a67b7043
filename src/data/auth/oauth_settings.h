#pragma once

#include <QString>
#include <QUrl>

#include <stdexcept>

namespace tavrik::auth {

// A browser sign-in that could not run or did not complete; the text is for the user.
class SignInError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The desktop application's OAuth client and the identity provider's two endpoints.
struct OAuthSettings {
    // Origins, such as "https://accounts.google.com".
    QString authorizationHost;
    QString tokenHost;
    QString clientId;
    QString clientSecret;

    static OAuthSettings fromBuild();

    // Throw SignInError unless the host is https, or plain http on this computer.
    QUrl authorizationEndpoint() const;
    QUrl tokenEndpoint() const;
};

} // namespace tavrik::auth

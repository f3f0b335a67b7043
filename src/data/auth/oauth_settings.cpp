/*
 * Builds the sign-in URLs from host values compiled into the program; a host is checked when its
 * endpoint is asked for, not when fromBuild() copies it.
 */
#include "data/auth/oauth_settings.h"

#include "platform/http/url_rules.h"

#include "build_settings.h"

namespace tavrik::auth {
namespace {

QUrl endpoint(QString host, const QString& path)
{
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    const QUrl url(host + path, QUrl::StrictMode);
    // A code or the client secret must never cross the network in the clear.
    if (!http::isAllowedServerUrl(url) || url.hasQuery() || url.hasFragment()) {
        throw SignInError("Sign-in with Google is not set up correctly: the identity provider must be "
                          "reached over https.");
    }
    return url;
}

} // namespace

OAuthSettings OAuthSettings::fromBuild()
{
    return {.authorizationHost = QString::fromUtf8(build::oauthAuthHost),
            .tokenHost = QString::fromUtf8(build::oauthTokenHost),
            .clientId = QString::fromUtf8(build::oauthClientId),
            .clientSecret = QString::fromUtf8(build::oauthClientSecret)};
}

QUrl OAuthSettings::authorizationEndpoint() const
{
    return endpoint(authorizationHost, QStringLiteral("/o/oauth2/v2/auth"));
}

QUrl OAuthSettings::tokenEndpoint() const
{
    return endpoint(tokenHost, QStringLiteral("/token"));
}

} // namespace tavrik::auth

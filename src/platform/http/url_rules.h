#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace tavrik::http {

// One path segment, percent-encoded so that no value can add a segment, a query or a fragment.
// Throws std::invalid_argument for the empty text, "." and "..", which would change the path itself.
QString pathSegment(const QString& value);

// "name=value" pairs joined with "&", every reserved character percent-encoded.
QString encodeQuery(const QList<QPair<QString, QString>>& items);

bool isHttpUrl(const QUrl& url);

// Same scheme, host and port (an absent port counts as the scheme's default).
bool sameOrigin(const QUrl& a, const QUrl& b);

bool isLoopbackHost(const QString& host);

// A server address may use plain http only on this computer; anything else must be https.
bool isAllowedServerUrl(const QUrl& url);

} // namespace tavrik::http
